// Getting ready for real: uv (the fake one under tests/fixtures) and git on
// the search path, a local bare repository as the release, an extra
// download from a loopback server, and the host check through uv.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../fixtures/http/loopback.h"
#include "../fixtures/envguard.h"
#include "../fixtures/shell.h"
#include "../fixtures/tempdir.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "fetch/fetch.h"
#include "ready/prepare.h"
#include "repo/mark.h"

namespace fs = std::filesystem;

namespace {

using testenv::EnvGuard;
using testsh::sh;

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PrepareForReal, ReleaseCloneDownloadAndHostCheck) {
  testfs::TempDir d("ready-real");
  EnvGuard env;
  // Commits need an author; the user's own git configuration stays out.
  fs::create_directories(d.dir / "home");
  env.set("HOME", (d.dir / "home").string());
  env.set("GIT_CONFIG_NOSYSTEM", "1");
  env.set("GIT_AUTHOR_NAME", "t");
  env.set("GIT_AUTHOR_EMAIL", "t@example.org");
  env.set("GIT_COMMITTER_NAME", "t");
  env.set("GIT_COMMITTER_EMAIL", "t@example.org");

  // The search path holds the fake uv, git and Python, and nothing else.
  const fs::path bin = d.dir / "bin";
  fs::create_directories(bin);
  auto git = base::lookPath("git");
  ASSERT_TRUE(git) << git.error().message();
  fs::create_symlink(fs::path(WIZARD_FIXTURES) / "uv", bin / "uv");
  fs::create_symlink(*git, bin / "git");
  fs::path python = fs::exists("/usr/bin/python3") ? fs::path("/usr/bin/python3") : *base::lookPath("python3");
  fs::create_symlink(python, bin / "python3");

  // The release: a bare repository holding the fake build command line.
  const fs::path work = d.dir / "port";
  fs::create_directories(work);
  fs::copy(fs::path(WIZARD_FIXTURES) / "qln", work, fs::copy_options::recursive);
  sh(work, "git init -q -b main . && git add -A && git commit -q -m port && git tag v1");
  const std::string commit = sh(work, "git rev-parse HEAD");
  sh(d.dir, "git clone -q --bare port port.git");

  // One extra download, served on 127.0.0.1.
  const fs::path served = d.dir / "served";
  fs::create_directories(served);
  { std::ofstream(served / "pack.bin", std::ios::binary) << std::string(3000, 'p'); }
  std::optional<testhttp::LoopbackServer> server(std::in_place, served);
  auto sum = fetch::fileSHA256(served / "pack.bin");
  ASSERT_TRUE(sum);

  gamecfg::Config cfg;
  cfg.game.slug = "glidex";
  cfg.release = {"file://" + (d.dir / "port.git").string(), "v1", commit, false};
  cfg.targets = {"windows", "steamos"};
  gamecfg::Fetch f;
  f.name = "pack";
  f.url = server->url("/files/pack.bin");
  f.sha256 = *sum;
  f.size = 3000;
  f.dest = "assets/pack.bin";
  f.unpack = false;
  cfg.fetch = {f};
  fetch::Pins pins;  // nothing pinned: both tools come from the search path

  env.set("PATH", bin.string());
  const fs::path root = d.dir / "build";
  std::vector<std::string> lines, steps;
  auto run = [&] {
    lines.clear();
    steps.clear();
    return ready::prepareAndDoctor(
        base::Scope(), cfg, pins, root, {}, std::nullopt, [&](const std::string& l) { lines.push_back(l); },
        [&](int64_t done, int64_t total) { steps.push_back(std::to_string(done) + "/" + std::to_string(total)); });
  };

  ready::readyResult r = run();
  ASSERT_FALSE(r.err) << r.err->message();
  ASSERT_TRUE(r.env && r.doctor);
  const std::string src = base::pathText(root / "src");
  EXPECT_EQ(r.env->UV, bin / "uv");
  EXPECT_EQ(r.env->Git, bin / "git");
  EXPECT_EQ(r.env->Game, root / "src");
  EXPECT_EQ(r.env->Commit, commit);
  EXPECT_EQ(r.env->Before, "");
  EXPECT_EQ(r.env->Checked, 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));
  EXPECT_TRUE(has(lines, "uv: " + (bin / "uv").string()));
  EXPECT_TRUE(has(lines, "git: " + (bin / "git").string()));
  EXPECT_TRUE(has(lines, "game: " + cfg.release.repo + " v1 into " + src));
  EXPECT_TRUE(has(lines, "game: cloned at " + commit.substr(0, 7)));
  EXPECT_TRUE(has(lines, "fetch: pack into assets/pack.bin"));
  EXPECT_EQ(lines.back(), "doctor: ./glidex doctor --json");
  EXPECT_EQ(base::readFile(root / "src" / "assets" / "pack.bin").value_or(""), std::string(3000, 'p'));
  auto mark = repo::MarkIn(root / "src");
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->Commit, commit);
  // The answer came from the fake command line in the clone, through uv.
  EXPECT_EQ(r.doctor->Host.OS, "linux");
  EXPECT_TRUE(r.doctor->Target("windows").first);
  EXPECT_FALSE(r.doctor->Target("macos").first);

  // A second run with everything in place moves nothing and fetches
  // nothing (the server is gone), yet counts the download it checked.
  server.reset();
  r = run();
  ASSERT_FALSE(r.err) << r.err->message();
  EXPECT_TRUE(has(lines, "game: already at " + commit.substr(0, 7)));
  EXPECT_EQ(r.env->Before, commit);
  EXPECT_EQ(r.env->Checked, 1);
  EXPECT_TRUE(r.doctor);
}

}  // namespace
