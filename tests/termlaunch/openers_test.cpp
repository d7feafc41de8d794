#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../fixtures/tempdir.h"
#include "termlaunch/openers.h"

namespace {

namespace fs = std::filesystem;

TEST(OpenPath, NeverRunsAFile) {
  testfs::TempDir tmp("openers");
  const fs::path dir = tmp.dir;
  fs::create_directories(dir / "out");
  std::ofstream(dir / "out" / "setup.exe") << "MZ";
  std::vector<termlaunch::opener> started;
  termlaunch::starter record = [&started](const termlaunch::opener& o) -> base::Status {
    started.push_back(o);
    return {};
  };
  ASSERT_TRUE(termlaunch::OpenPath(dir / "out" / "setup.exe", record, "windows"));
  ASSERT_TRUE(termlaunch::OpenPath(dir / "out", record, "windows"));
  ASSERT_TRUE(termlaunch::OpenPath(dir / "out" / "gone" / "bundle.tar", record, "steamos"));
  fs::create_directories(dir / "out" / "Velocitune.app" / "Contents");
  ASSERT_TRUE(termlaunch::OpenPath(dir / "out" / "Velocitune.app", record, "macos"));
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started[3].program, "open");
  EXPECT_EQ(started[3].args, std::vector<std::string>{(dir / "out").string()}) << "an app bundle is shown, not started";
  EXPECT_EQ(started[0].program, "explorer");
  EXPECT_EQ(started[0].args, std::vector<std::string>{(dir / "out").string()});
  EXPECT_EQ(started[1].args, std::vector<std::string>{(dir / "out").string()});
  EXPECT_EQ(started[2].program, "xdg-open");
  EXPECT_EQ(started[2].args, std::vector<std::string>{(dir / "out" / "gone").string()});
  EXPECT_EQ(termlaunch::urlOpener("macos", "https://x.org").program, "open");
}

}  // namespace
