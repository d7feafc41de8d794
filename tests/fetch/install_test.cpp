/*
 * Checks the steps around a download: installing an archive into a folder, fetching one configured
 * entry into a clone, choosing entries by host, and finding a usable uv. Install keeps a stamp
 * file with the pinned digest beside the target folder, and the tests read the server's request
 * log to tell a real download from a skipped one. The fixture builds small archives with tar and
 * zip, serves them from a loopback server and installs into a separate work folder. The uv tests
 * put small shell scripts on PATH in place of the real program.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>

#include "../fixtures/http/loopback.h"
#include "base/json.h"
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
using fetchtest::sh;
using fetchtest::slurp;
using testhttp::LoopbackServer;

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(v);
    put(files.dir / "src" / "uv-x" / "uv", "#!/bin/sh\n");
    // Both archives are written outside src, so neither can pack itself.
    sh(files.dir, "tar -czf uv.tar.gz -C src .");
    sh(files.dir, "cd src && zip -qr ../data.zip .");
    put(files.dir / "font.ttf", "font bytes");
    // The archive records file times and so differs from run to run; its digest has to be computed
    // here and cannot be a constant.
    sha = base::sha256Hex(slurp(files.dir / "uv.tar.gz"));
    size = static_cast<int64_t>(fs::file_size(files.dir / "uv.tar.gz"));
    srv = std::make_unique<LoopbackServer>(files.dir);
    tools = work.dir / "tools";
  }
  // How many requests the server has had for `path`.
  int requests(const std::string& path) {
    base::http::Client c;
    auto r = c.get(scope, srv->url("/requests"));
    EXPECT_TRUE(r);
    auto doc = base::json::parse(r->body);
    int n = 0;
    for (const auto& p : *doc)
      if (p.get<std::string>() == path) ++n;
    return n;
  }
  base::Status install(const std::string& digest, const fs::path& target) {
    auto c = fetch::Client();
    // Size and address are fixed to uv.tar.gz, so a test varies only the digest and the target.
    return fetch::Install(scope, c, srv->url("/files/uv.tar.gz"), digest, size, {}, target, 2s);
  }
  fetchtest::TempDir files, work;
  std::unique_ptr<LoopbackServer> srv;
  base::Scope scope;
  std::string sha;
  int64_t size = 0;
  fs::path tools;
};

TEST_F(Install, OnceThenOnlyWhenTheStampOrFolderSaysSo) {
  fs::path uv = tools / "uv";
  ASSERT_TRUE(install(sha, uv));
  EXPECT_TRUE(fs::exists(uv / "uv-x" / "uv"));
  // The stamp's name is the target's with .sha256 added, so it lies beside the folder and survives
  // when the folder is replaced.
  EXPECT_EQ(slurp(tools / "uv.sha256"), sha + "\n");
  EXPECT_EQ(fetchtest::permsOf(tools / "uv.sha256"), fs::perms(0644));
  EXPECT_EQ(names(tools), (std::vector<std::string>{"uv", "uv.sha256"})) << "the archive is removed";
  EXPECT_EQ(requests("/files/uv.tar.gz"), 1);

  ASSERT_TRUE(install(sha, uv));
  EXPECT_EQ(requests("/files/uv.tar.gz"), 1) << "installed: nothing to do";

  put(tools / "uv.sha256", "  " + sha + "\n\n");
  ASSERT_TRUE(install(sha, uv));
  EXPECT_EQ(requests("/files/uv.tar.gz"), 1) << "white space around the stamp does not count";

  // The same digest in capitals is another pin: installed again.
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The stamp is compared as exact text, while the check of the downloaded bytes ignores case. So
  // the capitals cause a second download, which passes, and the stamp then holds them.
  ASSERT_TRUE(install(upper, uv));
  EXPECT_EQ(requests("/files/uv.tar.gz"), 2);
  EXPECT_EQ(slurp(tools / "uv.sha256"), upper + "\n");

  // The stamp still matches the capitals passed next, so the missing folder alone must cause the
  // third request.
  fs::remove_all(uv);
  ASSERT_TRUE(install(upper, uv));
  EXPECT_EQ(requests("/files/uv.tar.gz"), 3) << "a deleted folder is installed again";
  EXPECT_TRUE(fs::exists(uv / "uv-x" / "uv"));
}

TEST_F(Install, AFailedInstallKeepsTheOldFolderAndStamp) {
  fs::path uv = tools / "uv";
  put(uv / "old", "old");
  // This stamp differs from the digest asked for, so Install has to try the download and cannot
  // return early.
  put(tools / "uv.sha256", "oldpin\n");
  // The size is right and only the digest is wrong, so the failure comes after the archive has
  // been fetched.
  auto st = install(base::sha256Hex("another archive"), uv);
  ASSERT_FALSE(st);
  EXPECT_NE(st.error().message().find(": sha256 "), std::string::npos) << st.error().message();
  EXPECT_EQ(names(uv), std::vector<std::string>{"old"});
  EXPECT_EQ(slurp(tools / "uv.sha256"), "oldpin\n");
  EXPECT_EQ(names(tools), (std::vector<std::string>{"uv", "uv.sha256"}));

  // The placeholder of a pin is no pin: refused before any request, even
  // where a stamp holds it.
  const std::string placeholder(fetch::placeholderDigest);
  put(tools / "uv.sha256", placeholder + "\n");
  // The failed install above already asked for the archive, so the check compares with this count
  // and not with zero.
  int before = requests("/files/uv.tar.gz");
  st = install(placeholder, uv);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().message().starts_with(srv->url("/files/uv.tar.gz") + ": no sha256 pinned: "))
      << st.error().message();
  EXPECT_EQ(requests("/files/uv.tar.gz"), before);
  EXPECT_EQ(names(uv), std::vector<std::string>{"old"});
}

TEST_F(Install, ExtraDownloadsIntoTheClone) {
  fs::path clone = work.dir / "src";
  auto c = fetch::Client();
  // The size matches the ten characters of "font bytes". With unpack off, dest names the file
  // itself.
  gamecfg::Fetch font{.name = "font", .url = srv->url("/files/font.ttf"), .sha256 = base::sha256Hex("font bytes"),
                      .size = 10, .dest = "assets/fonts/main.ttf", .unpack = false};
  ASSERT_TRUE(fetch::Entry(scope, c, clone, {}, font, 2s));
  EXPECT_EQ(slurp(clone / "assets" / "fonts" / "main.ttf"), "font bytes");
  EXPECT_EQ(requests("/files/font.ttf"), 1);
  ASSERT_TRUE(fetch::Entry(scope, c, clone, {}, font, 2s));
  EXPECT_EQ(requests("/files/font.ttf"), 1) << "the file already has the pinned digest";
  // For a single file the content is what counts: the changed text no longer has the pinned
  // digest, so it is fetched again.
  put(clone / "assets" / "fonts" / "main.ttf", "changed");
  ASSERT_TRUE(fetch::Entry(scope, c, clone, {}, font, 2s));
  EXPECT_EQ(slurp(clone / "assets" / "fonts" / "main.ttf"), "font bytes");
  EXPECT_EQ(requests("/files/font.ttf"), 2);

  // With unpack left at its default, the entry is installed as a folder: the files go into
  // assets/data and the stamp into assets/data.sha256.
  gamecfg::Fetch data{.name = "data", .url = srv->url("/files/data.zip"),
                      .sha256 = base::sha256Hex(slurp(files.dir / "data.zip")), .dest = "assets/data"};
  ASSERT_TRUE(fetch::Entry(scope, c, clone, {}, data, 2s));
  EXPECT_TRUE(fs::exists(clone / "assets" / "data" / "uv-x" / "uv"));
  EXPECT_EQ(slurp(clone / "assets" / "data.sha256"), data.sha256 + "\n");

  // This check is stricter than the one for archive entries: "a//b" and "a\b" would stay inside
  // the clone but are refused too.
  for (const char* dest : {"../outside", "/abs", "a\\b", "a//b", ""}) {
    gamecfg::Fetch bad = font;
    bad.dest = dest;
    auto st = fetch::Entry(scope, c, clone, {}, bad, 2s);
    ASSERT_FALSE(st) << dest;
    EXPECT_EQ(st.error().message(), "fetch font: dest " + base::quote(dest) + " is not a path inside the clone");
  }
}

TEST(ForHost, EntriesForThisComputerInOrder) {
  // An entry without hosts applies to every computer.
  std::vector<gamecfg::Fetch> list{
      {.name = "all"}, {.name = "win", .hosts = {"windows"}}, {.name = "mac", .hosts = {"macos"}},
      {.name = "both", .hosts = {"linux", "windows"}}};
  // Hides the folder-listing helper of the same name; this one lists entry names in their given
  // order.
  auto names = [](const std::vector<gamecfg::Fetch>& l) {
    std::vector<std::string> n;
    for (const auto& f : l) n.push_back(f.name);
    return n;
  };
  EXPECT_EQ(names(fetch::ForHost(list, "windows")), (std::vector<std::string>{"all", "win", "both"}));
  EXPECT_EQ(names(fetch::ForHost(list, "macos")), (std::vector<std::string>{"all", "mac"}));
  EXPECT_EQ(names(fetch::ForHost(list)), (std::vector<std::string>{"all", "both"}));  // this Linux build
}

TEST(Find, FirstFileByNameInLexicalWalkOrder) {
  fetchtest::TempDir t;
  put(t.dir / "b" / "uv", "1");
  put(t.dir / "a" / "z" / "uv", "2");
  // Order goes by folder name at each level, so "a" comes before "a-later". Comparing whole paths
  // as text would turn that round, because '-' sorts before '/'.
  put(t.dir / "a-later" / "uv", "3");
  // "0" sorts before "a", so the walk meets this folder first and has to pass over it.
  fs::create_directories(t.dir / "0" / "uv");  // a folder of that name does not count
  EXPECT_EQ(fetch::Find(t.dir, "uv"), t.dir / "a" / "z" / "uv");
  EXPECT_EQ(fetch::Find(t.dir, "UV"), fs::path());
  // A missing start folder gives an empty path, the same answer as for no match.
  EXPECT_EQ(fetch::Find(t.dir / "missing", "uv"), fs::path());
}

TEST(UV, VersionFromItsAnswer) {
  struct Case { const char* text; std::optional<fetch::Version> want; };
  // Three numbers must follow "uv ", so "uv 1.2" and "uv-build 1.2" give nothing. The version may
  // stand on a later line, after a warning.
  const Case cases[] = {
      {"uv 0.13.1 (abc1234 2025-01-01)\n", fetch::Version{0, 13, 1}},
      {"warning: x\nuv 0.5.31", fetch::Version{0, 5, 31}},
      {"uv-build 1.2", std::nullopt},
      {"", std::nullopt},
      {"uv 1.2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch::ParseUVVersion(c.text), c.want) << c.text;
}

TEST(UV, OnPathOnlyWhenNewEnough) {
  fetchtest::TempDir t;
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  struct Case { const char* script; bool used; };
  // 0.5.31 is accepted and 0.5.30 is not, which pins the lowest usable version. The last script
  // prints a good version but exits with 2, so its answer does not count.
  const Case cases[] = {
      {"echo 'uv 0.13.1 (abc 2025-01-01)'", true},
      {"echo 'uv 0.5.31'", true},
      {"echo 'uv 0.5.30'", false},
      {"echo 'something else'", false},
      {"echo 'uv 0.13.1'; exit 2", false},
  };
  int i = 0;
  for (const auto& c : cases) {
    fs::path dir = t.dir / std::to_string(i++);
    put(dir / "uv", std::string("#!/bin/sh\n") + c.script + "\n");
    // put() creates the file without execute permission, and without that bit the script could not
    // be run.
    fs::permissions(dir / "uv", fs::perms(0755));
    setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(fetch::UVOnPath(), c.used ? dir / "uv" : fs::path()) << c.script;
  }
  // The scripts lie one level down, in folders 0 to 4, so this folder itself offers no uv.
  setenv("PATH", t.dir.string().c_str(), 1);  // no uv at all
  EXPECT_EQ(fetch::UVOnPath(), fs::path());

  // A uv that hangs ends with the scope it was asked under.
  const fs::path hung = t.dir / "hung";
  put(hung / "uv", "#!/bin/sh\nsleep 30\necho 'uv 0.13.1'\n");
  fs::permissions(hung / "uv", fs::perms(0755));
  // The system folders stay on PATH because the script needs to find sleep.
  setenv("PATH", (hung.string() + ":/usr/bin:/bin").c_str(), 1);
  const auto asked = std::chrono::steady_clock::now();
  // The script would print a good version after 30 seconds, so an empty path well before that
  // shows that the scope's 200ms ended the wait.
  EXPECT_EQ(fetch::UVOnPath(base::Scope().withTimeout(std::chrono::milliseconds(200))), fs::path());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
  // PATH belongs to the whole process and later tests share it. The checks above are EXPECT, which
  // carry on after a failure, so this line is still reached.
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
