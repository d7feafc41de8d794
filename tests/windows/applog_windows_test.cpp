// The log file on Windows: entries appended through the append-only handle,
// whole from several threads, onto a file already there, under a folder
// name that is not ASCII.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/applog.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowsAppLog, WholeEntriesAppendedAfterWhatIsThere) {
  const fs::path dir = fs::temp_directory_path() / ("wizard-applog-" + std::to_string(GetCurrentProcessId())) /
                       fs::path(L"v\u00e9lo-wizard");
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  base::appLog log(dir);
  std::ofstream(log.file(), std::ios::binary) << "kept\n";
  const std::string a(3000, 'a'), b(3000, 'b');
  std::thread t1([&] {
    for (int i = 0; i < 100; ++i) log.write(a);
  });
  std::thread t2([&] {
    for (int i = 0; i < 100; ++i) log.write(b);
  });
  t1.join();
  t2.join();

  std::ifstream f(log.file(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  std::istringstream in(s.str());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "kept");
  int lines = 0;
  for (; std::getline(in, line); ++lines) {
    ASSERT_EQ(line.size(), 20 + 3000u) << lines;
    EXPECT_TRUE(line.substr(20) == a || line.substr(20) == b) << "interleaved line " << lines;
  }
  EXPECT_EQ(lines, 200);
  std::error_code ec;
  fs::remove_all(dir.parent_path(), ec);
}

}  // namespace
