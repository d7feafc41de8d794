#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../fixtures/http/loopback.h"
#include "../fixtures/envguard.h"
#include "../fixtures/tempdir.h"
#include "base/credentials.h"
#include "base/http.h"
#include "base/json.h"
#include "base/scope.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using base::http::Client;
using testhttp::LoopbackServer;

struct TempDir : testfs::TempDir {
  TempDir() : testfs::TempDir("http-test") {}
};

using testenv::EnvGuard;

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(tmp.dir / "hello.txt") << "hello, world\n";
    env.set("http_proxy", nullptr);
    env.set("HTTPS_PROXY", nullptr);
    env.set("https_proxy", nullptr);
    env.set("ALL_PROXY", nullptr);
    env.set("all_proxy", nullptr);
  }
  TempDir tmp;
  EnvGuard env;
  base::Scope scope;
};

TEST_F(Http, GetsABodyWithStatusLengthAndUserAgent) {
  LoopbackServer srv(tmp.dir);
  Client c;
  auto r = c.get(scope, srv.url("/files/hello.txt"));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "hello, world\n");
  EXPECT_EQ(r->contentLength, 13);

  auto h = c.get(scope, srv.url("/headers"), {{"Accept", "application/vnd.test+json"}});
  ASSERT_TRUE(h) << h.error().message();
  auto doc = base::json::parse(h->body);
  ASSERT_TRUE(doc);
  std::string ua, accept;
  ASSERT_TRUE(base::json::get(*doc, "User-Agent", ua));
  ASSERT_TRUE(base::json::get(*doc, "Accept", accept));
  EXPECT_EQ(ua, "wizard");
  EXPECT_EQ(accept, "application/vnd.test+json");

  auto p = c.post(scope, srv.url("/echo"), "a=1", {{"Content-Type", "text/plain"}});
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->body, R"({"got": "a=1"})");
}

TEST_F(Http, StatusOtherThanOkIsAnAnswerNotAnError) {
  LoopbackServer srv(tmp.dir);
  Client c;
  auto r = c.get(scope, srv.url("/status/404"));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->statusText(), "404 Not Found");
  EXPECT_EQ(base::http::reasonPhrase(503), "Service Unavailable");
}

TEST_F(Http, StreamsTheBodyAfterTheHeadAndStopsOnACallbacksError) {
  LoopbackServer srv(tmp.dir);
  Client c;
  std::string order;
  int64_t seenLength = -2;
  auto r = c.get(
      scope, srv.url("/nolength/hello.txt"), {},
      [&](const base::http::Response& resp) {
        order += "H";
        seenLength = resp.contentLength;
        return base::Status{};
      },
      [&](std::string_view chunk) {
        order += "B";
        EXPECT_EQ(chunk, "hello, world\n");
        return base::Status{};
      });
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(order.substr(0, 2), "HB");
  EXPECT_EQ(seenLength, -1);
  EXPECT_TRUE(r->body.empty());

  static const base::Error full("disk full");
  auto stopped = c.get(scope, srv.url("/endless"), {}, {}, [](std::string_view) { return base::Status(base::fail(full)); });
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(base::is(stopped.error(), full));

  static const base::Error refuse("not this one");
  auto headStop = c.get(scope, srv.url("/endless"), {}, [](const base::http::Response&) {
    return base::Status(base::fail(refuse));
  });
  ASSERT_FALSE(headStop);
  EXPECT_TRUE(base::is(headStop.error(), refuse));
}

TEST_F(Http, EndedScopeStopsAStalledTransferAtOnceWithItsCause) {
  LoopbackServer srv(tmp.dir);
  Client c;
  base::Scope child = scope.child();
  std::jthread canceller([child] {
    std::this_thread::sleep_for(300ms);
    child.cancel();
  });
  auto start = std::chrono::steady_clock::now();
  auto r = c.get(child, srv.url("/stall?send=10&length=100"));
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r);
  EXPECT_TRUE(base::is(r.error(), base::errCanceled)) << r.error().message();
  EXPECT_LT(took, 2s);

  auto d = c.get(scope.withTimeout(200ms), srv.url("/stallhead"));
  ASSERT_FALSE(d);
  EXPECT_TRUE(base::is(d.error(), base::errDeadlineExceeded)) << d.error().message();
  EXPECT_NE(d.error().message().find(srv.url("/stallhead")), std::string::npos) << d.error().message();
}

TEST_F(Http, GivesUpWaitingForResponseHeaders) {
  LoopbackServer srv(tmp.dir);
  base::http::Options o;
  o.headerTimeout = 300ms;
  Client c(o);
  auto r = c.get(scope, srv.url("/stallhead"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "GET " + srv.url("/stallhead") + ": timeout awaiting response headers");
  // Headers that came in time end that limit: a body that stalls is not cut by it.
  base::Scope s = scope.withTimeout(800ms);
  auto body = c.get(s, srv.url("/stall?send=5"));
  ASSERT_FALSE(body);
  EXPECT_TRUE(base::is(body.error(), base::errDeadlineExceeded)) << body.error().message();
}

TEST_F(Http, RedirectsAreFollowedOnlyToHttps) {
  LoopbackServer srv(tmp.dir);
  Client c;
  std::string target = srv.url("/files/hello.txt");
  auto r = c.get(scope, srv.url("/redirect?to=") + target);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("redirect to \"" + target + "\" refused"), std::string::npos)
      << r.error().message();
}

TEST_F(Http, TlsIsVerifiedAndRedirectsBetweenHttpsAddressesWork) {
  TempDir certs;
  LoopbackServer tls(tmp.dir, certs.dir);
  LoopbackServer plain(tmp.dir);
  {
    Client c;  // the system's roots do not know the test certificate
    auto r = c.get(scope, tls.url("/files/hello.txt"));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("GET " + tls.url("/files/hello.txt") + ": "), std::string::npos);
  }
  base::http::Options o;
  o.caFile = (certs.dir / "cert.pem").string();
  Client c(o);
  auto ok = c.get(scope, tls.url("/files/hello.txt"));
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->body, "hello, world\n");

  auto hop = c.get(scope, tls.url("/redirect?to=") + tls.url("/files/hello.txt"));
  ASSERT_TRUE(hop) << hop.error().message();
  EXPECT_EQ(hop->status, 200);
  EXPECT_EQ(hop->body, "hello, world\n");
  EXPECT_EQ(hop->url, tls.url("/files/hello.txt"));

  auto down = c.get(scope, tls.url("/redirect?to=") + plain.url("/files/hello.txt"));
  ASSERT_FALSE(down);
  EXPECT_NE(down.error().message().find("refused"), std::string::npos) << down.error().message();
}

TEST_F(Http, ProxyCredentialsNeverReachAnErrorText) {
  env.set("NO_PROXY", nullptr);
  env.set("no_proxy", nullptr);
  env.set("HTTPS_PROXY", "http://proxyuser:pr0xy-secret@127.0.0.1:9");
  Client c;
  auto r = c.get(scope, "https://deploy:url-secret@example.invalid/x");
  ASSERT_FALSE(r);
  const std::string& m = r.error().message();
  EXPECT_EQ(m.find("pr0xy-secret"), std::string::npos) << m;
  EXPECT_EQ(m.find("url-secret"), std::string::npos) << m;
  EXPECT_TRUE(m.starts_with("GET https://***@example.invalid/x: ")) << m;
}

TEST(HttpRedact, CredentialsInAddressesAndProxyVariables) {
  EnvGuard env;
  env.set("HTTPS_PROXY", "http://u:hunter22@proxy:3128");
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"GET https://a:b@host/x: refused", "GET https://***@host/x: refused"},
      {"no address here", "no address here"},
      {"proxy said hunter22 and u:hunter22", "proxy said *** and ***"},
      {"\"http://tok@h\" and git://h/x", "\"http://***@h\" and git://h/x"},
      {"https://host/path@x", "https://host/path@x"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::redactCredentials(c.in), c.want) << c.in;
}

}  // namespace
