// The release check against a loopback stand-in of the release service.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../fixtures/http/loopback.h"
#include "update/update.h"

namespace fs = std::filesystem;
using testhttp::LoopbackServer;

namespace {

class LatestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("update-test-" + std::to_string(::getpid()));
    fs::create_directories(root_);
    // A stand-in for the release service's latest-release request.
    server_ = std::make_unique<LoopbackServer>(
        LoopbackServer::Script{std::string(WIZARD_SOURCE_DIR) + "/tests/update/release_server.py"}, root_);
    ASSERT_GT(server_->port(), 0);
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }
  void reply(const std::string& name, const std::string& json) { std::ofstream(root_ / name) << json; }
  update::Outcome ask(const std::string& path, const std::string& current = "v2026.11.3",
                      std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    return update::latestFrom(scope_, client_, server_->url(path), repo_, current, limit);
  }

  fs::path root_;
  std::unique_ptr<LoopbackServer> server_;
  base::Scope scope_;
  base::http::Client client_;
  const std::string repo_ = "https://github.com/o/r.git/";
};

TEST_F(LatestTest, ANewerReleaseWithItsPage) {
  reply("newer.json", R"({"tag_name":"v2026.11.10","body":"* fixes","html_url":"https://github.com/o/r/releases/tag/v2026.11.10","id":7})");
  auto o = ask("/reply/newer.json");
  ASSERT_TRUE(o.Found) << o.Note;
  EXPECT_EQ(o.Note, "newer: v2026.11.10");
  EXPECT_EQ(o.Found->Body, "* fixes");
  EXPECT_EQ(o.Found->URL, "https://github.com/o/r/releases/tag/v2026.11.10");

  // A page address that is missing or points elsewhere is built from the
  // repository address.
  for (const char* url : {"", "https://evil.example/x", "javascript:alert(1)"}) {
    reply("nopage.json", std::string(R"({"tag_name":"v2027 rc/1","html_url":")") + url + R"("})");
    o = ask("/reply/nopage.json");
    ASSERT_TRUE(o.Found) << o.Note;
    EXPECT_EQ(o.Found->URL, "https://github.com/o/r/releases/tag/v2027%20rc%2F1") << url;
  }
}

TEST_F(LatestTest, EveryOtherOutcomeIsANote) {
  reply("same.json", R"({"tag_name":"v2026.11.3.0"})");
  reply("nightly.json", R"({"tag_name":"nightly"})");
  reply("bad.json", R"({"tag_name":7})");
  reply("list.json", R"([])");
  reply("broken.json", R"({"tag_name":)");
  reply("creds.json", R"({"tag_name":"https://mirror:t0ken@host/x"})");
  struct Case {
    std::string path;
    std::string note;
  } cases[] = {
      {"/reply/same.json", "latest is v2026.11.3.0, this is v2026.11.3"},
      {"/reply/nightly.json", "latest is nightly, this is v2026.11.3"},
      {"/status/403", "HTTP 403 Forbidden"},
      {"/reply/bad.json", "bad reply: tag_name: want string, got number"},
      {"/reply/list.json", "bad reply: want object, got array"},
      // The note goes to the log: no address in it keeps its credentials.
      {"/reply/creds.json", "latest is https://***@host/x, this is v2026.11.3"},
  };
  for (const auto& c : cases) {
    auto o = ask(c.path);
    EXPECT_FALSE(o.Found) << c.path;
    EXPECT_EQ(o.Note, c.note) << c.path;
  }
  auto o = ask("/reply/broken.json");
  EXPECT_FALSE(o.Found);
  EXPECT_EQ(o.Note.rfind("bad reply: ", 0), 0u) << o.Note;
}

TEST_F(LatestTest, ASlowServiceCostsNoMoreThanTheLimit) {
  auto start = std::chrono::steady_clock::now();
  auto o = ask("/slow", "v1", std::chrono::milliseconds(300));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(o.Found);
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_NE(o.Note.find(server_->url("/slow")), std::string::npos) << o.Note;
  EXPECT_FALSE(scope_.done());  // only the request's own scope ended
}

TEST(Latest, NoRequestForAnAddressThatDoesNotQualifyOrNoTag) {
  base::Scope scope;
  base::http::Client client;
  for (auto [repo, tag] : {std::pair{"https://github.com/o/r?x=1", "v1"}, {"https://github.com/o/r/extra", "v1"},
                           {"https://github.com/o/r", ""}, {"", "v1"}}) {
    auto o = update::Latest(scope, client, repo, tag);
    EXPECT_FALSE(o.Found);
    EXPECT_EQ(o.Note, "no GitHub repo or no release tag to compare") << repo;
  }
}

}  // namespace
