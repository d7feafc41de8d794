#!/usr/bin/env python3
"""A loopback stand-in for the release service's latest-release request.

Prints its port on the first line. GET /reply/NAME answers the file NAME
under --root as JSON, but only to a request whose Accept header is the
service's JSON type (406 otherwise); /status/CODE answers that status;
/slow waits 30 s before answering.
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "http"))
import loopback  # noqa: E402


class Handler(loopback.Handler):
    def answer(self, code, data):
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/slow":
            time.sleep(30)
            return self.answer(200, b"{}")
        if self.path.startswith("/status/"):
            return self.answer(int(self.path.split("/")[2]), b'{"message":"no"}')
        if self.path.startswith("/reply/"):
            if self.headers.get("Accept") != "application/vnd.github+json":
                return self.answer(406, b"{}")
            name = self.path.split("/", 2)[2]
            full = os.path.join(self.server.root, name)
            if "/" in name or not os.path.isfile(full):
                return self.answer(404, b"{}")
            with open(full, "rb") as f:
                return self.answer(200, f.read())
        return self.answer(404, b"{}")


def main():
    loopback.serve(Handler)


if __name__ == "__main__":
    main()
