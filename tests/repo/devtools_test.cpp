#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "repo/git.h"

namespace fs = std::filesystem;

namespace {

TEST(DeveloperTools, AskXcodeSelect) {
  fs::path dir = fs::temp_directory_path() / ("devtools-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  auto fake = [&](const char* body) {
    std::ofstream(dir / "xcode-select") << "#!/bin/sh\n" << body << "\n";
    fs::permissions(dir / "xcode-select", fs::perms(0755));
  };
  ::setenv("PATH", dir.c_str(), 1);
  EXPECT_FALSE(repo::HaveDeveloperTools());  // none on the search path
  EXPECT_FALSE(repo::InstallDeveloperTools());
  fake("[ \"$1\" = -p ] && echo /Library/Developer/CommandLineTools");
  EXPECT_TRUE(repo::HaveDeveloperTools());
  fake("[ \"$1\" = --install ] && exit 1; exit 2");
  EXPECT_FALSE(repo::HaveDeveloperTools());
  auto st = repo::InstallDeveloperTools();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "exit status 1");
  ::setenv("PATH", oldPath.c_str(), 1);
  fs::remove_all(dir);
}

}  // namespace
