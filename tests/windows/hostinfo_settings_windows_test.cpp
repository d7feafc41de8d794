// More of hostinfo on Windows: the free-space look-up from several threads at
// once, settings replaced over an existing file, data folders expanded and
// folder overlaps with the host's own path rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "hostinfo/hostinfo.h"

namespace {

namespace fs = std::filesystem;

struct WinTemp {
  fs::path dir;
  WinTemp() {
    dir = fs::temp_directory_path() / ("wizard-hostinfo-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~WinTemp() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST(WindowsHostMore, FreeSpaceLookedUpOnceFromManyThreads) {
  WinTemp t;
  std::vector<uint64_t> got(8, 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] {
      if (auto r = hostinfo::Free(t.dir / "not" / "made" / "yet")) got[i] = *r;
    });
  for (auto& th : threads) th.join();
  for (uint64_t g : got) EXPECT_GT(g, 0u);
}

TEST(WindowsHostMore, SettingsWrittenTwiceReplaceTheFile) {
  WinTemp t;
  fs::path folder = t.dir / "velo-wizard";
  hostinfo::Settings s{.root = "C:\\Builds", .targets = {"windows"}};
  ASSERT_TRUE(hostinfo::SaveSettings(folder, s));
  s.jobs = 3;
  s.out = "D:\\Out";
  auto again = hostinfo::SaveSettings(folder, s);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(hostinfo::LoadSettings(folder), s);
  EXPECT_FALSE(fs::exists(folder / "settings.json.tmp"));
  EXPECT_EQ(hostinfo::TreeSize(folder), fs::file_size(folder / "settings.json"));
}

TEST(WindowsHostMore, DataFoldersAndOverlapsWithTheHostsRules) {
  std::string local = hostinfo::envValue("LOCALAPPDATA");
  ASSERT_FALSE(local.empty());
  EXPECT_EQ(base::pathText(hostinfo::ExpandData("%LOCALAPPDATA%\\Velocitune")), local + "\\Velocitune");
  EXPECT_EQ(base::pathText(hostinfo::ExpandData("~/Games/Velocitune")),
            hostinfo::envValue("USERPROFILE") + "\\Games\\Velocitune");
  EXPECT_EQ(base::pathText(hostinfo::ExpandData("%NO_SUCH_VARIABLE_HERE%\\x")), "");
  EXPECT_TRUE(hostinfo::Overlaps(fs::path("C:\\Games\\Velo"), fs::path("c:/games/velo/out")));
  EXPECT_FALSE(hostinfo::Overlaps(fs::path("C:\\Games\\Velo"), fs::path("C:\\Games\\Velo2")));
  EXPECT_EQ(hostinfo::OutClash(fs::path("C:\\B\\SRC\\dist"), fs::path("c:\\b"), fs::path(), fs::path()), "src");
}

}  // namespace
