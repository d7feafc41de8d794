/*
 * Runs fetch::Download against a loopback HTTP server and checks what reaches the disk, what
 * progress is reported and which error comes back. The fixture writes one payload into the folder
 * the server serves and keeps its digest and size as the matching pin; a test then bends the pin,
 * the address or the scope. Failed downloads are judged by their message and by the destination
 * folder, where an old file must survive and no temporary file may remain. The server's special
 * paths (stall, lie, endless, redirect) supply the misbehaviour.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "../fixtures/http/loopback.h"
#include <fmt/format.h>

#include "base/sha256.h"
#include "base/text.h"
#include "fetch/fetch.h"
#include "fetch/pins.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fetchtest::names;
using fetchtest::put;
using fetchtest::slurp;
using testhttp::LoopbackServer;

// Short enough to keep the stall tests quick; get() passes it to each download it starts.
constexpr auto shortIdle = 400ms;

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy set in the environment could otherwise come between the client and the loopback
    // server.
    for (const char* v : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(v);
    // 300003 bytes, with a distinct tail so that a cut-off copy cannot compare equal.
    payload = std::string(300000, 'p') + "end";
    put(files.dir / "tool.bin", payload);
    sha = base::sha256Hex(payload);
    size = static_cast<int64_t>(payload.size());
  }
  fetchtest::TempDir files, out;
  // The server starts on first use and serves the files folder under /files/, so a test needs no
  // separate start call.
  LoopbackServer& srv() {
    if (!server) server = std::make_unique<LoopbackServer>(files.dir);
    return *server;
  }
  base::Status get(const std::string& path, const std::string& digest, int64_t sz, const fs::path& dest,
                   const fetch::Progress& p = {}) {
    // A fresh client for each call, so nothing carries over from one download to the next.
    auto c = fetch::Client();
    return fetch::Download(scope, c, address(path), digest, sz, p, dest, shortIdle);
  }
  // The server's address for `path`, with `user` ("name:password") in it when set.
  std::string address(const std::string& path) {
    std::string a = srv().url(path);
    if (!user.empty()) a.insert(a.find("://") + 3, user + "@");
    return a;
  }
  std::string user;
  std::unique_ptr<LoopbackServer> server;
  base::Scope scope;
  std::string payload, sha;
  int64_t size = 0;
};

TEST_F(Download, VerifiedFileLandsWith0644AndProgressUpToTheTotal) {
  fs::path dest = out.dir / "deep" / "tool.bin";
  int64_t lastGot = 0, lastTotal = -1;
  int calls = 0;
  // The pin's digest in capitals matches the file's lower-case digest.
  std::string upper = sha;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ::umask(077);  // the final file's permissions must not come from the temporary file's or the umask
  auto st = get("/files/tool.bin", upper, size, dest, [&](int64_t got, int64_t total) {
    // Progress counts bytes so far, so it may repeat a value but must not go back.
    EXPECT_GE(got, lastGot);
    lastGot = got;
    lastTotal = total;
    ++calls;
  });
  ::umask(022);
  ASSERT_TRUE(st) << st.error().message();
  EXPECT_EQ(slurp(dest), payload);
  // Under umask 077 a file created with 0666 would end up as 0600, so 0644 shows that the mode is
  // set explicitly.
  EXPECT_EQ(fetchtest::permsOf(dest), fs::perms(0644));
  EXPECT_EQ(names(dest.parent_path()), std::vector<std::string>{"tool.bin"});
  EXPECT_GT(calls, 0);
  EXPECT_EQ(lastGot, size);
  EXPECT_EQ(lastTotal, size);
}

TEST_F(Download, UnpinnedSizeTakesTheContentLengthOrNothing) {
  int64_t total = -1;
  auto p = [&](int64_t, int64_t t) { total = t; };
  // A size of 0 means that none is pinned: the total then comes from Content-Length, here 300003,
  // and the digest alone decides.
  ASSERT_TRUE(get("/files/tool.bin", sha, 0, out.dir / "a", p));
  EXPECT_EQ(total, size);
  // With neither a pinned size nor a Content-Length the total is reported as 0, and the download
  // still succeeds.
  ASSERT_TRUE(get("/nolength/tool.bin", sha, 0, out.dir / "b", p));
  EXPECT_EQ(total, 0);
  EXPECT_EQ(slurp(out.dir / "b"), payload);
}

TEST_F(Download, FailuresLeaveTheOldFileAndNoPartFile) {
  fs::path dest = out.dir / "tool.bin";
  std::string wrongSha = base::sha256Hex("something else");
  // Every text names the address, and never with the credentials in it.
  for (std::string who : {"", "deploy:s3cret"}) {
    user = who;
    std::string base = srv().url("");
    // The expected text has *** in place of the whole name:password part.
    if (!who.empty()) base.insert(base.find("://") + 3, "***@");
    struct Case { std::string path, digest; int64_t size; std::string want; };
    // Each case breaks one thing. The first keeps the right digest but pins 300004 bytes against
    // 300003 sent, so only the size can fail; the second keeps the size and changes the digest.
    // The last pins no size, so the early close has to surface as the client's own error, which
    // starts with "GET ".
    const Case cases[] = {
        {"/files/tool.bin", sha, size + 1,
         fmt::format("{}/files/tool.bin: got {} bytes, the pin says {}", base, size, size + 1)},
        {"/files/tool.bin", wrongSha, size,
         fmt::format("{}/files/tool.bin: sha256 {}, the pin says {}", base, sha, wrongSha)},
        {"/status/404", sha, size, base + "/status/404: HTTP 404 Not Found"},
        {"/files/tool.bin", "", size, base + "/files/tool.bin: no sha256 pinned"},
        {"/stall?send=1000&length=5000", sha, 5000,
         base + "/stall?send=1000&length=5000: " + fetch::errIdle.message()},
        {"/lie?claim=5000&send=10", sha, 0, ""},  // the server closes early: the client's own error
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(address(c.path));
      put(dest, "old");
      auto st = get(c.path, c.digest, c.size, dest);
      ASSERT_FALSE(st);
      if (!c.want.empty()) EXPECT_EQ(st.error().message(), c.want);
      else EXPECT_TRUE(st.error().message().starts_with("GET " + base + c.path + ": ")) << st.error().message();
      EXPECT_EQ(slurp(dest), "old");
      // A temporary file left beside the destination would show up as a second name.
      EXPECT_EQ(names(out.dir), std::vector<std::string>{"tool.bin"});
    }
  }
}

TEST_F(Download, NoPinNoRequest) {
  ASSERT_FALSE(get("/files/tool.bin", "", size, out.dir / "x"));
  auto st = get("/files/tool.bin", std::string(fetch::placeholderDigest), 0, out.dir / "x");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), srv().url("/files/tool.bin") +
                                      ": no sha256 pinned: the pin holds the placeholder \"not-pinned-yet\", not a "
                                      "digest; the real digest and size are still to be taken from the project's release");
  base::http::Client plain;
  // The server lists the paths it was asked for; an empty list shows that both calls above failed
  // before sending anything.
  auto seen = plain.get(scope, srv().url("/requests"));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->body, "[]");
}

TEST_F(Download, AServerSendingPastThePinnedSizeIsCutOffAtOnce) {
  // The endless answer never ends by itself; only the size check stops it.
  auto c = fetch::Client();
  // The 10s deadline is only a backstop: without the size check the scope would end the download,
  // and the deadline check below would catch that.
  auto st = fetch::Download(scope.withTimeout(10s), c, srv().url("/endless"), sha, 100000, {}, out.dir / "tool.bin",
                            shortIdle);
  ASSERT_FALSE(st);
  EXPECT_FALSE(base::is(st.error(), base::errDeadlineExceeded));
  // How far past the limit the count gets depends on chunk sizes, so only the text around the
  // number is compared.
  const std::string prefix = srv().url("/endless") + ": got ";
  EXPECT_TRUE(st.error().message().starts_with(prefix)) << st.error().message();
  EXPECT_TRUE(st.error().message().ends_with(" bytes, the pin says 100000")) << st.error().message();
  EXPECT_TRUE(names(out.dir).empty());
}

TEST_F(Download, SilenceFailsWithTheIdleErrorBeforeAndAfterTheHeaders) {
  // The first path sends 1000 of the 5000 bytes it announces, and 5000 is also the pinned size, so
  // nothing but the silence can fail it.
  for (std::string path : {"/stall?send=1000&length=5000", "/stallhead"}) {
    put(out.dir / "tool.bin", "old");
    auto start = std::chrono::steady_clock::now();
    auto st = get(path, sha, 5000, out.dir / "tool.bin");
    ASSERT_FALSE(st) << path;
    EXPECT_TRUE(base::is(st.error(), fetch::errIdle)) << st.error().message();
    EXPECT_EQ(st.error().message(), srv().url(path) + ": " + fetch::errIdle.message());
    // Far above the 400ms limit to allow for a slow machine, yet low enough to show that the idle
    // timer ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(slurp(out.dir / "tool.bin"), "old");
    EXPECT_EQ(names(out.dir), std::vector<std::string>{"tool.bin"}) << path;
  }
}

TEST_F(Download, DataKeepsTheIdleTimerAwayAndTheCallersCancelIsNotIdle) {
  // Chunks arrive more often than the idle limit: the download goes through.
  auto c = fetch::Client();
  ASSERT_TRUE(fetch::Download(scope, c, srv().url("/files/tool.bin"), sha, size, {}, out.dir / "ok", 2s));

  base::Scope caller = scope.child();
  // The thread holds a copy of the scope, so the test relies on copies sharing one cancel state.
  // The jthread joins when the test ends.
  std::jthread stop([caller] {
    std::this_thread::sleep_for(150ms);
    caller.cancel();
  });
  // With an idle limit of 10s, the cancel after 150ms comes first and the two errors cannot be
  // confused.
  auto st = fetch::Download(caller, c, srv().url("/stall?send=10"), sha, 0, {}, out.dir / "cancelled", 10s);
  ASSERT_FALSE(st);
  EXPECT_TRUE(base::is(st.error(), base::errCanceled)) << st.error().message();
  EXPECT_FALSE(base::is(st.error(), fetch::errIdle));
  EXPECT_FALSE(fs::exists(out.dir / "cancelled"));
}

TEST_F(Download, PlainRedirectIsRefused) {
  // The redirect leads to the genuine file and the pin matches it, so only the redirect itself can
  // make this fail.
  auto st = get("/redirect?to=" + srv().url("/files/tool.bin"), sha, size, out.dir / "tool.bin");
  ASSERT_FALSE(st);
  EXPECT_NE(st.error().message().find("refused"), std::string::npos) << st.error().message();
  EXPECT_TRUE(names(out.dir).empty());
}

TEST_F(Download, FileDigestIsLowerCaseHex) {
  put(out.dir / "f", "abc");
  auto d = fetch::fileSHA256(out.dir / "f");
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A file that cannot be read gives an error, not the digest of empty data.
  EXPECT_FALSE(fetch::fileSHA256(out.dir / "missing"));
}

}  // namespace
