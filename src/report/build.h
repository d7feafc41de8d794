// The build run: the build command line's steps one after another on a task
// of their own, one end per target, cancelling, and the end's summary.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/scope.h"
#include "model/state.h"
#include "report/result.h"
#include "runner/checklist.h"
#include "runner/progress.h"
#include "runner/runner.h"

namespace report {

/// The player stopped the build; also the run's own error then. The same
/// value as a cancelled scope's cause, so every "was it cancelled?" test in
/// the program agrees.
inline const base::Error& errCanceled = base::errCanceled;
/// A target's step ended without error but printed no "bundle: " line.
extern const base::Error errNoBundle;
/// The target's step never ran because an earlier failure covers it.
extern const base::Error errNotBuilt;

/// The stages in which a target step's failure stops every later target:
/// "" (before any stage header), "import", "setup", "generate".
[[nodiscard]] const std::vector<std::string>& sharedStages();

/// The targets whose "build" stage shares compiled work: "macos" for macOS,
/// "windows" for every other target.
[[nodiscard]] std::string buildTree(std::string_view target);

/// `args` without any "--clean", then one "--clean" at the end when `clean`.
[[nodiscard]] runner::Args withClean(const runner::Args& args, bool clean);


/// A started step as the build run sees it. The real one wraps a streamed
/// run's `runner::Proc`; tests script their own.
struct stepProc {
  /// Blocks until the command has ended and its last line was delivered.
  std::function<base::Status()> Wait;
  /// Ends the command's whole process tree; may block while it does.
  std::function<base::Status()> Cancel;
  /// True when reading was cut off because a descendant kept the output
  /// open after the command had ended. May be empty.
  std::function<bool()> OutputCut;
};

/// Starts one step: `extra` environment entries, `onLine` for every output
/// line (on a task of the starter's), the step's arguments.
using stepStarter = std::function<base::Result<stepProc>(
    const std::vector<std::string>& extra, runner::LineFunc onLine, const runner::Args& args)>;

/// The real starter: a streamed run of `r` bound to no cancellation scope.
[[nodiscard]] stepStarter runnerStarter(runner::Runner r);

/// What the build task and the window share for as long as the window lives:
/// the process lock and what it guards. Every field changes only under
/// `procMu`, which is never held while a command is waited for.
struct procRecord {
  std::mutex procMu;
  std::optional<stepProc> proc;  ///< the running command, or none between commands
  bool canceled = false;         ///< the player asked to stop the current build
  /// A platform step has run with "--clean" and printed its stages since the
  /// player last turned "Rebuild everything" on; kept from build to build.
  bool cleaned = false;
};

/// The player turned "Rebuild everything" on again: the next build cleans
/// its build tree once more.
void clearCleaned(procRecord& rec);

/// Everything a build needs, copied when it starts.
struct buildInputs {
  runner::Runner Run;                ///< its slug names the commands in logs
  std::vector<runner::Args> steps;   ///< in order: the shared steps, then one step per target
  std::vector<std::string> groups;   ///< each step's target; empty for a shared step
  std::string seedPath;              ///< the seed file to write first; empty: none
  base::Result<std::string> seed;    ///< the seed text, or why it could not be made
  bool clean = false;                ///< "Rebuild everything"
  stepStarter start;                 ///< empty: `runnerStarter(Run)`
};

/// The inputs for a build of `s`: the seed text and, when it is not empty,
/// its file in `buildFolder`; the steps and targets for that seed and `out`.
[[nodiscard]] buildInputs inputsFor(const model::State& s, runner::Runner r,
                                    const std::filesystem::path& buildFolder, std::string_view out);

/// A line for wizard.log.
using logFunc = std::function<void(const std::string&)>;

/// How a build ended.
struct buildOutcome {
  std::vector<targetResult> results;  ///< one per target, in step order
  std::optional<base::Error> err;     ///< none, errCanceled or the first failure record
  runner::Progress prog;              ///< the last step's progress record
};

/// Where a build's news goes. Every hook may be empty.
struct buildHooks {
  /// Every line of the build log, "$ " command lines included, in order and
  /// never two at once: on the build task or the step's reader task. None
  /// of it goes to wizard.log.
  std::function<void(std::string_view)> line;
  /// The checklist changed: a redraw is due (any thread). Called once, then
  /// not again until `snapParts` has been called.
  std::function<void()> parts;
  /// wizard.log entries (any thread): the end's summary, "cancel: ...".
  logFunc log;
  /// The end, on the build task, after the summary was logged; hand it to
  /// the window's thread without waiting there.
  std::function<void(buildOutcome)> end;
};

/// Copies of the checklist's parts and its overall fraction.
struct partsSnap {
  std::vector<runner::Part> parts;
  double fraction = 0;
};

/// Writes the end's summary to wizard.log: the cancel, each target's end,
/// then the run's failure when no target's entry told it.
void logBuildEnd(const std::vector<targetResult>& results, const std::optional<base::Error>& err,
                 const logFunc& log);

/// One build:
///
///   auto b = std::make_shared<report::Build>(inputsFor(state, runner, buildDir, outDir), hooks, rec);
///   b->snapParts();     // the waiting parts, to draw at once
///   b->start();         // the build task runs the steps
///   b->cancel();        // "Cancel Build": returns at once
///   b->wait();          // e.g. before the window closes
///
/// The parts come from copies (`snapParts`, `partLines`), taken under the
/// build's own parts lock; the progress record and the results arrive with
/// the end hook. A build that is dropped while it runs is waited for.
class Build {
 public:
  /// Makes the checklist (grouped by target when two or more are built) and
  /// clears the record's cancelled flag; nothing runs yet.
  Build(buildInputs in, buildHooks hooks, std::shared_ptr<procRecord> rec);
  ~Build();
  Build(const Build&) = delete;
  Build& operator=(const Build&) = delete;

  /// Starts the build task; a second call does nothing.
  void start();
  /// Stops the build (any thread, never blocks): the running command's
  /// process tree is ended on a task of its own, and the run stops once
  /// that command has ended, or before the next command starts.
  void cancel();
  /// Blocks until the build task has ended, end hook included. Returns at
  /// once for a build that was never started.
  void wait() const;
  /// True once the build task has ended (or it was never started).
  [[nodiscard]] bool ended() const;

  /// Copies of the parts (each with its last 500 lines) and the fraction;
  /// a later change calls the parts hook again.
  [[nodiscard]] partsSnap snapParts();
  /// All kept lines of part `i`, joined by "\n"; empty when there is none.
  [[nodiscard]] std::string partLines(std::size_t i) const;

 private:
  struct stepsEnd {
    std::vector<targetResult> results;
    std::optional<base::Error> err;
  };
  void run();
  stepsEnd runSteps();
  void endTree(const stepProc& p);
  // Not "emit": Qt defines that word away in every file that includes it.
  void logLine(std::string_view line);
  [[nodiscard]] std::vector<std::string> tail() const;
  template <typename F>
  void partsDo(F&& change);

  buildInputs in_;
  buildHooks hooks_;
  std::shared_ptr<procRecord> rec_;
  std::shared_ptr<runner::Progress> prog_;

  mutable std::mutex partsMu_;
  runner::Checklist parts_;  ///< under partsMu_
  bool armed_ = false;       ///< under partsMu_: the parts hook was called since the last snapshot

  // The build log's last lines, for failure records. Written by the step's
  // reader task while the step runs and by the build task between steps.
  std::vector<std::string> ring_;
  std::size_t ringNext_ = 0;
  std::size_t ringSize_ = 0;

  std::thread stopper_;  ///< under rec_->procMu: ends the tree after a cancel
  std::thread task_;
  mutable std::mutex endMu_;
  mutable std::condition_variable endCv_;
  bool started_ = false;  ///< under endMu_
  bool ended_ = false;    ///< under endMu_
};

}  // namespace report
