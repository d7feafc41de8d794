// Starting the measured programs and reading /proc about them.
#include "procinfo.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

std::optional<program> program::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      int handOver) {
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that ending it also ends what it started.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  // What it prints is not the benchmark's.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  if (handOver >= 0) posix_spawn_file_actions_adddup2(&fa, handOver, 3);
  program p;
  p.started = std::chrono::steady_clock::now();
  const int rc = ::posix_spawnp(&p.pid, args[0], &fa, &attr, args.data(), vars.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    p.pid = -1;
    return std::nullopt;
  }
  return p;
}

void program::end() {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  int st = 0;
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, &st, WNOHANG) == pid) {
      ::kill(-pid, SIGKILL);
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, &st, 0);
  pid = -1;
}

namespace {

// The value of a "Name:   123 kB"-style line of a /proc file.
long field(const fs::path& file, std::string_view name) {
  std::ifstream f(file);
  std::string line;
  while (std::getline(f, line))
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':')
      return std::stol(line.substr(name.size() + 1));
  return -1;
}

// The fields of /proc/PID/stat after the command's closing parenthesis,
// numbered as proc(5) numbers them (the state is field 3).
std::vector<std::string> statFields(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  // Read through the stream, which turns a process gone mid-read (the
  // read fails with ESRCH) into an empty text rather than an exception.
  std::string text;
  std::getline(f, text, '\0');
  std::vector<std::string> out(3);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(text.substr(close + 1));
  std::string w;
  while (rest >> w) out.push_back(w);
  return out;
}

}  // namespace

long switches(pid_t pid) {
  std::error_code ec;
  long sum = 0;
  bool any = false;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const long v = field(task.path() / "status", "voluntary_ctxt_switches");
    const long n = field(task.path() / "status", "nonvoluntary_ctxt_switches");
    if (v < 0 || n < 0) continue;  // a thread that ended meanwhile
    sum += v + n;
    any = true;
  }
  return any ? sum : -1;
}

namespace {

// Two adjacent tick counts of /proc/PID/stat, in seconds.
double ticks(pid_t pid, size_t first) {
  const std::vector<std::string> f = statFields(pid);
  if (f.size() < first + 2) return 0;
  return double(std::stol(f[first]) + std::stol(f[first + 1])) / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace

double cpuSeconds(pid_t pid) { return ticks(pid, 14); }

double childCpuSeconds(pid_t pid) { return ticks(pid, 16); }

memoryUse memoryOf(pid_t pid) {
  const fs::path file = "/proc/" + std::to_string(pid) + "/smaps_rollup";
  return {double(field(file, "Pss")) / 1024, double(field(file, "Rss")) / 1024};
}

bool hasChildren(pid_t pid) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> f = statFields(std::stoi(name));
    // A zombie waits only to be reaped: its work is over.
    if (f.size() > 4 && f[3] != "Z" && std::stol(f[4]) == pid) return true;
  }
  return false;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  std::vector<std::string> out;
  auto named = [](std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
  };
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    bool skip = false;
    for (const std::string& d : drop) skip = skip || named(entry, d);
    for (const std::string& a : add) skip = skip || named(entry, std::string_view(a).substr(0, a.find('=')));
    if (!skip) out.emplace_back(entry);
  }
  out.insert(out.end(), add.begin(), add.end());
  return out;
}

}  // namespace bench
