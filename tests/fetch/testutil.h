// Small helpers shared by the fetch tests: a temporary folder, files, shell
// commands and a test scope.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../fixtures/tempdir.h"

namespace fetchtest {

namespace fs = std::filesystem;

struct TempDir : testfs::TempDir {
  TempDir() : testfs::TempDir("fetch-test") {}
};

inline void put(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command in `dir`; the test fails when it does not succeed.
inline void sh(const fs::path& dir, const std::string& cmd) {
  std::string full = "cd '" + dir.string() + "' && " + cmd + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(full.c_str()), 0) << cmd;
}

// The names in a folder, sorted.
inline std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline fs::perms permsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

}  // namespace fetchtest
