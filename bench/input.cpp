// The generated build log and the `cat` yardstick.
#include "input.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include <fmt/format.h>

extern char** environ;

namespace bench {
namespace {

// One generated line and its ending.
std::string line(int i) {
  if (i == 0) return "plan: setup, generate (2 of 3, cached), build, package";
  if (i % 250000 == 1) return fmt::format("== [{}/4] {} ==", i / 250000 + 1, i < 500000 ? "generate" : "build");
  if (i % 500 == 2) return fmt::format("  compile unit {:04} ...", i / 500);
  if (i % 500 == 3) return fmt::format("  compile unit {:04} ... 0:{:02}, 12 files | ninja [12/12]", i / 500, i % 60);
  if (i % 50 == 4) return fmt::format("  compile: {}% ({}/{})", (i / 50) % 100, i % 4000, 4000);
  if (i % 10 == 5)
    return fmt::format("  warning: unused variable 'x{}' in render_{:05}.cpp [-Wunused-variable]", i % 97, i % 40000);
  if (i % 1000 == 6) return fmt::format("  downloading textures: {}% ...", i % 100);
  return fmt::format("[{:4}/4000] Building CXX object src/engine/CMakeFiles/engine.dir/render_{:05}.cpp.o", i % 4000,
                     i % 40000);
}

const char* ending(int i) {
  if (i % 7 == 0) return "\r\n";
  if (i % 1009 == 0) return "\r";
  return "\n";
}

}  // namespace

const std::vector<std::string>& logLinesText() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> v;
    v.reserve(logLines);
    for (int i = 0; i < logLines; ++i) v.push_back(line(i));
    return v;
  }();
  return lines;
}

const std::string& log() {
  static const std::string text = [] {
    std::string s;
    const auto& lines = logLinesText();
    s.reserve(lines.size() * 80);
    for (int i = 0; i < int(lines.size()); ++i) {
      s += lines[size_t(i)];
      s += ending(i);
    }
    return s;
  }();
  return text;
}

namespace {
bool made = false;
}

const std::filesystem::path& tempDir() {
  static const std::filesystem::path dir = [] {
    auto p = std::filesystem::temp_directory_path() / fmt::format("wizard-bench-{}", ::getpid());
    std::filesystem::create_directories(p);
    made = true;
    return p;
  }();
  return dir;
}

const std::filesystem::path& logFile() {
  static const std::filesystem::path file = [] {
    auto p = tempDir() / "build.log";
    std::ofstream(p, std::ios::binary) << log();
    return p;
  }();
  return file;
}

void removeTemporaries() {
  std::error_code ec;
  if (made) std::filesystem::remove_all(tempDir(), ec);
}

double catSeconds(const std::filesystem::path& file) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  std::string path = file.string();
  char cat[] = "cat";
  char* argv[] = {cat, path.data(), nullptr};
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, "cat", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return 0;
  }
  std::vector<char> buf(65536);
  while (::read(fds[0], buf.data(), buf.size()) > 0) {
  }
  ::close(fds[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
