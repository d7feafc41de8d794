#!/usr/bin/env python3
"""A loopback stand-in for the release service's latest-release request.

Prints its port on the first line. GET /reply/NAME answers the file NAME
under --root as JSON, but only to a request whose Accept header is the
service's JSON type (406 otherwise); /status/CODE answers that status;
/slow waits 30 s before answering.
"""
import argparse
import http.server
import os
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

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
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=".")
    args = ap.parse_args()
    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    srv.daemon_threads = True
    srv.root = args.root
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
