// Shared helpers of the runner tests: a Runner on the fake uv and the fake
// build command line under tests/fixtures, and process checks.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "base/process.h"
#include "runner/runner.h"

namespace runnertest {

inline const std::string kFixtures = WIZARD_FIXTURES;

/// A runner for the fake command line in `scenario` (a name under
/// tests/fixtures/qln/scenarios or an absolute folder), with `extra`
/// environment entries.
inline runner::Runner fakeRunner(const std::string& scenario, const std::vector<std::string>& extra = {}) {
  runner::Runner r;
  r.UV = kFixtures + "/uv";
  r.Game = kFixtures + "/qln";
  r.Slug = "glidex";
  // The system's interpreter first: a version manager's python3 shim costs
  // a second or more per start on a busy machine, and every call starts two.
  std::vector<std::string> dirs;
  if (std::filesystem::exists("/usr/bin/python3")) dirs.push_back("/usr/bin");
  r.Env = runner::Environ(base::processEnvironment(), "", dirs);
  r.Env.push_back("QLN_SCENARIO=" + scenario);
  r.Env.insert(r.Env.end(), extra.begin(), extra.end());
  return r;
}

/// A fresh empty folder for one test.
inline std::filesystem::path tempDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() /
           ("runner-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

inline void writeText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

/// The pids noted in a QLN_PIDFILE, by kind ("qln", "grandchild").
inline std::vector<long> pidsOf(const std::filesystem::path& pidfile, const std::string& kind) {
  std::ifstream f(pidfile);
  std::vector<long> out;
  std::string k;
  long pid = 0;
  while (f >> k >> pid)
    if (k == kind) out.push_back(pid);
  return out;
}

/// Whether a process is still there and not a zombie (an orphan's zombie
/// may linger in a container whose first process never reaps). Without
/// /proc (macOS) only whether the id still exists.
inline bool alive(long pid) {
  if (!std::filesystem::exists("/proc/self/stat")) return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  if (!f) return false;
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

/// Waits up to `limit` for the pid file to name a process of `kind`.
inline std::vector<long> waitForPids(const std::filesystem::path& pidfile, const std::string& kind,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    auto p = pidsOf(pidfile, kind);
    if (!p.empty()) return p;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

/// Waits up to `limit` for a process to be gone.
inline bool goneWithin(long pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (alive(pid)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace runnertest
