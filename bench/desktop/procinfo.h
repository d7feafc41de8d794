// Programs started for the window's figures, and what the kernel says about
// them: their threads' wake-ups, their CPU time and their memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bench {

/// A program started in a process group of its own; ended (the whole group)
/// when it goes.
class program {
 public:
  /// Starts argv[0] (a path, or a name looked up on the path) with exactly
  /// `env`, its output thrown away; `handOver`, when given, is its
  /// descriptor 3. None when it cannot start. `started` is taken just before
  /// the exec.
  static std::optional<program> start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      int handOver = -1);
  program(program&& o) noexcept : pid(o.pid), started(o.started) { o.pid = -1; }
  program& operator=(program&&) = delete;
  ~program() { end(); }
  /// Ends it and everything in its group, and reaps it.
  void end();

  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;

 private:
  program() = default;
};

/// Context switches of all the process's threads so far: each is a wake-up
/// or a preemption. -1 when the process is gone.
[[nodiscard]] long switches(pid_t pid);
/// User and system CPU seconds of all its threads so far.
[[nodiscard]] double cpuSeconds(pid_t pid);
/// The same of its children that have ended and been waited for: grows
/// once a program it started has run.
[[nodiscard]] double childCpuSeconds(pid_t pid);
/// Its proportional and resident memory in MiB, from smaps_rollup.
struct memoryUse {
  double pss = 0, rss = 0;
};
[[nodiscard]] memoryUse memoryOf(pid_t pid);
/// Whether some live process has it as its parent: work it started still
/// runs.
[[nodiscard]] bool hasChildren(pid_t pid);

/// This process's environment without the entries named, plus `add`.
[[nodiscard]] std::vector<std::string> environmentWith(const std::vector<std::string>& drop,
                                                       const std::vector<std::string>& add);

}  // namespace bench
