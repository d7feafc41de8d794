// A blocking HTTP(S) client over libcurl, bound to a cancellation scope:
// GET and POST with headers, the status, the content length and a body
// streamed to a callback.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/scope.h"

namespace base::http {

struct Header {
  std::string name;
  std::string value;
};
using Headers = std::vector<Header>;

/// How a client connects. The defaults are the download client's.
///
/// Certificates are always checked against the system's roots (or `caFile`
/// when one is given); proxies come from the environment (HTTPS_PROXY,
/// https_proxy, http_proxy, ALL_PROXY, NO_PROXY) unless `direct`; a redirect
/// is followed only to an https address, and only with `followRedirects`;
/// every request carries `userAgent`.
struct Options {
  /// TCP connect plus the TLS handshake.
  std::chrono::milliseconds connectTimeout{30000};
  /// TCP keep-alive probes: idle time before the first and between probes.
  std::chrono::seconds keepAlive{30};
  /// From sending a request to the end of its response headers.
  std::chrono::milliseconds headerTimeout{60000};
  std::string userAgent = "wizard";
  /// A PEM bundle of trusted roots instead of the system's; empty: system.
  std::string caFile;
  /// The most body bytes kept in Response::body when no body callback is
  /// given; a longer body fails the request.
  int64_t maxBody = 16 << 20;
  /// False: a redirect is not followed but is itself the response.
  bool followRedirects = true;
  /// True: connect straight to the host, whatever proxy the environment names.
  bool direct = false;
};

/// The final response (after redirects).
struct Response {
  int status = 0;
  /// The reason phrase ("Not Found"); the standard one when the server gave
  /// none (HTTP/2).
  std::string reason;
  /// Content-Length, or -1 when the server gave none.
  int64_t contentLength = -1;
  Headers headers;
  /// The body, when the request had no body callback.
  std::string body;
  /// The address that answered (after redirects).
  std::string url;

  /// "404 Not Found".
  [[nodiscard]] std::string statusText() const;
  /// The first header of that name (case ignored), or "".
  [[nodiscard]] std::string header(std::string_view name) const;
};

/// Called once with the final response's status and headers, before any
/// body chunk. An error ends the transfer and is what the request returns.
using HeadFn = std::function<Status(const Response&)>;
/// Called with each chunk of the body as it arrives. An error ends the
/// transfer and is what the request returns.
using BodyFn = std::function<Status(std::string_view chunk)>;

/// One request.
struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;  ///< sent for POST
};

/// A client. Each caller makes its own; a Client is not shared between
/// threads.
///
///   base::http::Client c;
///   auto r = c.get(scope, "https://example.org/x", {{"Accept", "application/json"}});
///   if (r && r->status == 200) use(r->body);
///
/// A failed request's error names the method and address:
/// "GET https://example.org/x: Could not resolve host: example.org". When the
/// scope ends the transfer stops at once and the error carries the scope's
/// cause (base::is(err, cause) holds). Credentials inside any address (a
/// proxy's among them) are never part of an error text (see
/// base::redactCredentials).
class Client {
 public:
  explicit Client(Options options = {});

  [[nodiscard]] Result<Response> send(const Scope& scope, const Request& req, const HeadFn& head = {},
                                      const BodyFn& body = {});
  [[nodiscard]] Result<Response> get(const Scope& scope, std::string_view url, const Headers& headers = {},
                                     const HeadFn& head = {}, const BodyFn& body = {});
  [[nodiscard]] Result<Response> post(const Scope& scope, std::string_view url, std::string_view body,
                                      const Headers& headers = {});

  [[nodiscard]] const Options& options() const { return options_; }

 private:
  Options options_;
};

/// The standard reason phrase of a status code ("Not Found"), or "".
[[nodiscard]] std::string_view reasonPhrase(int status);

}  // namespace base::http
