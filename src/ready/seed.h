// The seed file a fresh build's plans and steps read, and the one way it is
// written: whole, through the atomic write, one task at a time, the newest
// task winning.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/state.h"
#include "ready/plans.h"
#include "runner/runner.h"

namespace ready {

namespace fs = std::filesystem;

/// The seed file's path in the build folder when the state has a seed
/// (or its seed cannot be made: the writer then reports why), else "".
[[nodiscard]] std::string seedArg(const fs::path& root, const model::State& st);

/// Replaces the seed file whole (permissions 0644): a reader sees the old
/// text or the new one, never a part.
[[nodiscard]] base::Status writeSeed(const fs::path& path, std::string_view text);

/// What a task writes before it asks: the path ("" writes nothing) and the
/// text, or the error that kept the text from being made.
struct seedJob {
  std::string path;
  base::Result<std::string> text = std::string();
};

/// Writes a job's seed: nothing without a path, the text's own error, or
/// the write's.
[[nodiscard]] base::Status writeSeed(const seedJob& job);

/// Serialises the tasks that write the seed file and then run the command
/// line that reads it, so no command line reads a seed that another task is
/// replacing, and an older task never writes after a newer one has run.
/// Shared by every writer (plan tasks and the build's start):
///
///   auto ticket = gate->take();                    // on the GUI thread, at the fill
///   async([gate, ticket, ...] {
///     bool ran = gate->run(ticket, [&] { write the seed, then ask; });
///   });
class seedGate {
 public:
  /// A ticket for a task about to be started; each is larger than the last.
  [[nodiscard]] uint64_t take();
  /// Runs `fn` while no other task of this gate runs. Gives false without
  /// running it when a task with a newer ticket has already run.
  bool run(uint64_t ticket, const std::function<void()>& fn);

 private:
  std::atomic<uint64_t> taken_{0};
  std::mutex mu_;
  uint64_t ran_ = 0;  ///< under mu_
};

/// The answer of a task that a newer one made needless.
extern const base::Error errSuperseded;

/// One plan request: given the runner and a whole argument list.
using planAskFn = std::function<base::Result<runner::Plan>(const runner::Runner&, const std::vector<std::string>&)>;

/// What a plan task hands back: one entry per argument list (none where
/// no plan came), and the error that ended it early.
struct planAnswer {
  planList plans;
  std::optional<base::Error> err;
};

/// The work of one plan task, on its own thread: through the gate, write
/// the seed, then ask each argument list in order, stopping at the first
/// error (a seed that cannot be written asks nothing). A task a newer one
/// has overtaken asks nothing and ends with `errSuperseded`.
[[nodiscard]] planAnswer askPlans(seedGate& gate, uint64_t ticket, const seedJob& seed,
                                  const runner::Runner& runner, const std::vector<model::Args>& lists,
                                  const planAskFn& ask);

}  // namespace ready
