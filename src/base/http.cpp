// The HTTP client over libcurl's multi interface, driven in a short poll loop
// so that the scope, the header time limit and the callbacks can end a
// transfer at once.
#include "base/http.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include <curl/curl.h>
#include <fmt/format.h>

#include "base/credentials.h"
#include "base/dynlib.h"
#include "base/text.h"

namespace base::http {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for network activity may take before the scope and the
// time limits are looked at again.
constexpr int pollMillis = 50;

// libcurl's functions, from the library opened by the first request.
struct curlFns {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  std::string why;  // empty once every function was found and set up
};

// Opens the library and looks up its functions once per process: the first call runs the
// initializer and later calls return the same table. A failure is kept too, so once `why` is set
// every later request fails with that same reason.
const curlFns& curlLoad() {
  static const curlFns f = [] {
    // Static, so the library stays open after the initializer returns; the pointers in the table
    // are useless once it is closed.
    static dynLib lib{WIZARD_CURL_LIB};
    curlFns c;
    // The && chain stops at the first function that isn't found, so the pointers after it stay
    // null. A caller must therefore check `why` before using any of them.
    const bool all = lib.get(c.global_init, "curl_global_init") && lib.get(c.easy_init, "curl_easy_init") &&
                     lib.get(c.easy_cleanup, "curl_easy_cleanup") && lib.get(c.easy_setopt, "curl_easy_setopt") &&
                     lib.get(c.easy_getinfo, "curl_easy_getinfo") &&
                     lib.get(c.easy_strerror, "curl_easy_strerror") && lib.get(c.multi_init, "curl_multi_init") &&
                     lib.get(c.multi_cleanup, "curl_multi_cleanup") &&
                     lib.get(c.multi_add_handle, "curl_multi_add_handle") &&
                     lib.get(c.multi_remove_handle, "curl_multi_remove_handle") &&
                     lib.get(c.multi_perform, "curl_multi_perform") && lib.get(c.multi_poll, "curl_multi_poll") &&
                     lib.get(c.multi_info_read, "curl_multi_info_read") &&
                     lib.get(c.multi_strerror, "curl_multi_strerror") &&
                     lib.get(c.slist_append, "curl_slist_append") &&
                     lib.get(c.slist_free_all, "curl_slist_free_all");
    if (!all)
      c.why = lib.why();
    else if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      c.why = "libcurl could not be set up";
    return c;
  }();
  return f;
}

// The functions once loaded: only used after `send` found them all.
const curlFns& curl() { return curlLoad(); }

// The state of one running request. `send` keeps it on its stack and hands its address to libcurl
// as the user data of `onHeader` and `onWrite`. The callbacks run inside multi_perform on the
// calling thread, so nothing here needs a lock.
struct Transfer {
  const Options* opt = nullptr;
  const HeadFn* head = nullptr;
  const BodyFn* body = nullptr;
  CURL* easy = nullptr;
  Response resp;
  bool headCalled = false;
  bool headersDone = false;
  std::string location;  // of the last redirect seen
  Clock::time_point headerStart;
  std::optional<Error> stop;  // a callback's error or the body limit

  // Fills in the length and the final address, then shows the response to the head callback. It is
  // reached from the first body chunk and again when the transfer ends, which covers answers
  // without a body; the flag makes the second call do nothing.
  void callHead() {
    if (headCalled) return;
    headCalled = true;
    curl_off_t len = -1;
    // libcurl reports -1 here when the server gave no length, the same value `contentLength` uses
    // for unknown.
    if (curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK) resp.contentLength = len;
    char* eff = nullptr;
    // The string belongs to the easy handle, so it is copied before the handle goes away.
    if (curl().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) resp.url = eff;
    if (head && *head) {
      if (auto st = (*head)(resp); !st) stop = st.error();
    }
  }
};

// libcurl calls this once per header line, for the headers of every answer in a redirect chain. It
// always returns the full count, since any other value would abort the transfer. The buffer is not
// zero-terminated, hence the view with an explicit length.
size_t onHeader(char* buf, size_t size, size_t n, void* ud) {
  auto* t = static_cast<Transfer*>(ud);
  size_t total = size * n;
  std::string_view line(buf, total);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a 1xx or a redirect): forget the last one.
    t->resp.headers.clear();
    t->resp.reason.clear();
    t->resp.status = 0;
    // For "HTTP/1.1 404 Not Found" the rest is "404 Not Found", the code "404" and the reason "Not
    // Found". For "HTTP/2 200" there is no second space, so the reason stays empty and the table
    // below supplies "OK".
    size_t sp = line.find(' ');
    if (sp != std::string_view::npos) {
      std::string_view rest = line.substr(sp + 1);
      size_t sp2 = rest.find(' ');
      std::string code(rest.substr(0, sp2));
      t->resp.status = std::atoi(code.c_str());
      if (sp2 != std::string_view::npos) t->resp.reason = std::string(trim(rest.substr(sp2 + 1)));
    }
    if (t->resp.reason.empty()) t->resp.reason = std::string(reasonPhrase(t->resp.status));
  } else if (line.empty()) {
    // The empty line ends one header block; the status decides whether another block is to follow.
    int code = t->resp.status;
    std::string loc = t->resp.header("Location");
    if (code >= 100 && code < 200) {
      // An interim answer; the real one follows.
    } else if (code >= 300 && code < 400 && !loc.empty() && t->opt->followRedirects) {
      // libcurl follows it (or refuses it): a new request, a new time limit.
      t->location = loc;
      t->headerStart = Clock::now();
    } else {
      // A final answer, which includes a 3xx without a Location or with redirects turned off. From
      // here on the header time limit no longer applies.
      t->headersDone = true;
    }
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    t->resp.headers.push_back(
        {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return total;
}

// Receives the body in chunks. Returning a count other than `total` makes libcurl abort the
// transfer with a write error; `send` looks at `stop` first, so the caller gets the stored error
// and not libcurl's general one.
size_t onWrite(char* ptr, size_t size, size_t n, void* ud) {
  auto* t = static_cast<Transfer*>(ud);
  size_t total = size * n;
  t->headersDone = true;
  // The head callback has to see the response before the first chunk is handed on, and its error
  // must keep that chunk from being delivered.
  t->callHead();
  if (t->stop) return 0;
  std::string_view chunk(ptr, total);
  // With a body callback nothing is collected: `resp.body` stays empty and `maxBody` is not
  // applied.
  if (t->body && *t->body) {
    if (auto st = (*t->body)(chunk); !st) {
      t->stop = st.error();
      return 0;
    }
    return total;
  }
  // Checked before appending, so the kept body never exceeds the limit. With the default of
  // 16777216 bytes, 16777000 bytes held and a chunk of 300 make 16777300, and the request fails.
  if (static_cast<int64_t>(t->resp.body.size() + total) > t->opt->maxBody) {
    t->stop = Error(fmt::format("the answer is larger than {} bytes", t->opt->maxBody));
    return 0;
  }
  t->resp.body.append(chunk);
  return total;
}

// Owns the list of request headers. libcurl doesn't copy the list given to it, so this must live
// until the transfer is over.
struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl().slist_free_all(list); }
  void add(const std::string& s) {
    // A failed append returns null and leaves the old list intact; assigning only on success keeps
    // the head that the destructor must free.
    if (curl_slist* l = curl().slist_append(list, s.c_str())) list = l;
  }
};

struct Handles {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  // Frees the handles on every way out of `send`. The order matters: the easy handle leaves the
  // multi handle before either one is cleaned up.
  ~Handles() {
    if (multi && easy) curl().multi_remove_handle(multi, easy);
    if (easy) curl().easy_cleanup(easy);
    if (multi) curl().multi_cleanup(multi);
  }
};

}  // namespace

std::string Response::statusText() const {
  if (reason.empty()) return std::to_string(status);
  return fmt::format("{} {}", status, reason);
}

std::string Response::header(std::string_view name) const {
  for (const auto& h : headers)
    if (equalFoldASCII(h.name, name)) return h.value;
  return "";
}

// The views point at string literals, so they stay valid for good. A code not listed, such as 418,
// gives "", and `statusText` then shows just the number.
std::string_view reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 416: return "Requested Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

Client::Client(Options options) : options_(std::move(options)) {}

Result<Response> Client::get(const Scope& scope, std::string_view url, const Headers& headers, const HeadFn& head,
                             const BodyFn& body) {
  Request r;
  r.url = std::string(url);
  r.headers = headers;
  return send(scope, r, head, body);
}

// Passes no callbacks, so the answer's body is collected in the response, up to `maxBody`.
Result<Response> Client::post(const Scope& scope, std::string_view url, std::string_view body,
                              const Headers& headers) {
  Request r;
  r.method = "POST";
  r.url = std::string(url);
  r.headers = headers;
  r.body = std::string(body);
  return send(scope, r);
}

// Runs one transfer to its end on the calling thread. libcurl is stepped in a loop, and between
// steps the callbacks' errors, the scope and the header time limit are checked in turn. Returning
// early is enough to abort, because the handles are released on the way out.
Result<Response> Client::send(const Scope& scope, const Request& req, const HeadFn& head, const BodyFn& body) {
  const std::string what = redactCredentials(fmt::format("{} {}", req.method, req.url));
  // Redacted again as a whole, because `msg` can bring in an address of its own, such as a
  // redirect's target.
  auto failWith = [&](std::string_view msg) { return fail(redactCredentials(fmt::format("{}: {}", what, msg))); };
  auto canceled = [&]() -> std::unexpected<Error> {
    // The cause is passed along as well as put in the text, so a caller can still test for it.
    Error cause = scope.cause().value_or(errCanceled);
    return std::unexpected<Error>(Error(fmt::format("{}: {}", what, cause.message()), cause));
  };
  if (scope.done()) return canceled();
  // Must come before `Handles` and `SList` are created, since their destructors call through the
  // function table.
  if (const curlFns& c = curlLoad(); !c.why.empty()) return failWith("cannot make web requests: " + c.why);

  Handles h;
  h.easy = curl().easy_init();
  h.multi = curl().multi_init();
  if (!h.easy || !h.multi) return failWith("cannot start a transfer");

  Transfer t;
  t.opt = &options_;
  t.head = &head;
  t.body = &body;
  t.easy = h.easy;
  // Starts out empty so that, after a failure, an empty buffer tells that libcurl wrote no
  // details.
  char errbuf[CURL_ERROR_SIZE] = {0};

  SList hdrs;
  for (const auto& hd : req.headers) hdrs.add(hd.name + ": " + hd.value);

  CURL* e = h.easy;
  curl().easy_setopt(e, CURLOPT_URL, req.url.c_str());
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  // Limits the first address; redirects have a narrower list of their own below.
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, options_.followRedirects ? 1L : 0L);
  curl().easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  // A redirect never leads away from TLS.
  curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
  curl().easy_setopt(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
  if (!options_.caFile.empty()) curl().easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());
  if (options_.direct) {
    // An empty proxy turns the environment's proxies off; "*" covers every host.
    curl().easy_setopt(e, CURLOPT_PROXY, "");
    curl().easy_setopt(e, CURLOPT_NOPROXY, "*");
  }
  curl().easy_setopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str());
  curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  // Zero means no limit on the whole transfer, so a long download may take as long as it needs.
  // Connecting and waiting for headers have their own limits, and the scope can end the rest.
  curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
  curl().easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
  curl().easy_setopt(e, CURLOPT_TCP_KEEPIDLE, static_cast<long>(options_.keepAlive.count()));
  curl().easy_setopt(e, CURLOPT_TCP_KEEPINTVL, static_cast<long>(options_.keepAlive.count()));
  curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
  curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
  if (hdrs.list) curl().easy_setopt(e, CURLOPT_HTTPHEADER, hdrs.list);
  if (req.method == "GET") {
    curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (req.method == "POST") {
    curl().easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the data, so `req.body` must stay unchanged until
    // the transfer ends. The explicit size lets a body hold zero bytes, where libcurl would
    // otherwise measure it with strlen.
    curl().easy_setopt(e, CURLOPT_POSTFIELDS, req.body.data());
    curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  } else {
    curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }

  if (curl().multi_add_handle(h.multi, e) != CURLM_OK) return failWith("cannot start a transfer");
  // The clock starts before the connection is made, so name lookup and connecting count towards
  // the header time limit too.
  t.headerStart = Clock::now();
  int running = 1;
  for (;;) {
    CURLMcode mc = curl().multi_perform(h.multi, &running);
    // Looked at before libcurl's own result, because a callback's error must be returned
    // unchanged.
    if (t.stop) return std::unexpected<Error>(*t.stop);
    if (mc != CURLM_OK) return failWith(curl().multi_strerror(mc));
    if (!running) break;
    if (scope.done()) return canceled();
    if (!t.headersDone && Clock::now() - t.headerStart > options_.headerTimeout)
      return failWith("timeout awaiting response headers");
    // Wakes on network activity or after `pollMillis`, so a canceled scope is noticed within about
    // 50 ms even on a silent connection.
    curl().multi_poll(h.multi, nullptr, 0, pollMillis, nullptr);
    if (scope.done()) return canceled();
  }

  CURLcode rc = CURLE_OK;
  int left = 0;
  // multi_perform reports only trouble with the multi handle; how the transfer itself ended is
  // found in its DONE message.
  while (CURLMsg* msg = curl().multi_info_read(h.multi, &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) rc = msg->data.result;
  if (t.stop) return std::unexpected<Error>(*t.stop);
  if (rc != CURLE_OK) {
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && !t.location.empty() &&
        !startsWith(toLowerASCII(t.location), "https://"))
      return failWith(fmt::format("redirect to {} refused: only https addresses are followed",
                                  quote(t.location)));
    return failWith(errbuf[0] ? errbuf : curl().easy_strerror(rc));
  }
  // An answer without a body never reached `onWrite`, so the head callback gets its one call here.
  t.callHead();
  if (t.stop) return std::unexpected<Error>(*t.stop);
  return std::move(t.resp);
}

}  // namespace base::http
