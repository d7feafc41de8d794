// How the wizard runs the game's build command line: always through uv, in
// an environment it controls, to completion or streamed line by line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"
#include "base/scope.h"
#include "gamecfg/gamecfg.h"
#include "runner/answers.h"
#include "runner/command.h"

namespace runner {

using Args = std::vector<std::string>;
/// Receives a child's standard error as it comes (bytes, not lines).
using ErrorSink = base::ByteSink;
/// Receives each output line of a streamed run, in order, on its reader task.
using LineFunc = std::function<void(std::string_view)>;

class Proc;

/// How to start the build command line. A plain value, never changed once
/// made; any number of tasks may run commands with one at the same time.
///
///   runner::Runner r{uvPath, cloneFolder, "glidex", runner::Environ(base::processEnvironment(), tools, dirs)};
///   auto doc = r.Doctor(scope, logSink);
///   auto proc = r.Start(scope, {"CI=1"}, onLine, {"package", "windows", "--plain"});
struct Runner {
  std::string UV;    ///< the uv program
  std::string Game;  ///< the game's source folder, also every run's working folder
  std::string Slug;  ///< the entry script is Slug + ".py" inside Game
  std::vector<std::string> Env;  ///< the complete environment, "NAME=value"

  /// The whole argument list of one call, the uv program first.
  [[nodiscard]] Args Command(const Args& args) const;
  /// The prepared process for `args` (not started): uv in `Game` with
  /// exactly `Env`, without a console window, in its own process group.
  [[nodiscard]] base::Command cmd(const Args& args) const;

  /// Runs to completion and returns standard output. `sink` (may be empty)
  /// also receives standard error as it comes. When `scope` ends first, the
  /// whole process tree is ended and the call returns. A failure reads
  /// "DISPLAY: CAUSE: LAST STDERR LINE" with the run's error as its cause;
  /// the standard output gathered so far goes to `partial` when given.
  [[nodiscard]] base::Result<std::string> Output(const base::Scope& scope, const ErrorSink& sink,
                                                 const Args& args, std::string* partial = nullptr) const;

  /// Starts a streamed run: standard output and error merged into lines
  /// for `onLine`; `extra` entries follow `Env` (later names win).
  [[nodiscard]] base::Result<Proc> Start(const base::Scope& scope, const std::vector<std::string>& extra,
                                         LineFunc onLine, const Args& args) const;
  /// As `Start`, with standard input held open (never written) for the
  /// process's whole life.
  [[nodiscard]] base::Result<Proc> StartHeld(const base::Scope& scope, const std::vector<std::string>& extra,
                                             LineFunc onLine, const Args& args) const;
  [[nodiscard]] base::Result<Proc> start(const base::Scope& scope, const std::vector<std::string>& extra,
                                         LineFunc onLine, bool holdStdin, const Args& args) const;

  /// The host check ("doctor --json"). A document printed by a doctor that
  /// exits non-zero is still its answer.
  [[nodiscard]] base::Result<::runner::Doctor> Doctor(const base::Scope& scope, const ErrorSink& sink) const;
  /// A plan; `args` is the whole request as the build state makes it.
  [[nodiscard]] base::Result<::runner::Plan> Plan(const base::Scope& scope, const ErrorSink& sink,
                                                  const Args& args) const;
  /// The font check ("wizard font --json").
  [[nodiscard]] base::Result<::runner::Font> Font(const base::Scope& scope, const ErrorSink& sink) const;
  /// Frees the build folder ("clean --bundles --build --yes --json"); the bytes freed.
  [[nodiscard]] base::Result<int64_t> Clean(const base::Scope& scope, const ErrorSink& sink) const;
  /// A developer checkout's game config ("wizard config --json --dev"),
  /// read and validated by the game config reader.
  [[nodiscard]] base::Result<gamecfg::Config> DevConfig(const base::Scope& scope, const ErrorSink& sink) const;
};

/// One running streamed command. A cheap handle: copies share the process,
/// so the build task may `Wait` while the window's close handler `Cancel`s.
///
///   auto p = r.Start(scope, {"CI=1"}, [&](std::string_view l) { progress.Feed(l); }, args);
///   if (!p) return p.error();
///   base::Status st = p->Wait();   // after the last line was delivered
class Proc {
 public:
  /// Blocks until the process has ended and its last line was delivered;
  /// none on exit status 0, else the exit or wait error. Every call, from
  /// any task, returns the same result.
  [[nodiscard]] base::Status Wait() const;
  /// End the process and all its descendants by force. Once the process
  /// has ended they signal nothing and return base::errProcessDone.
  [[nodiscard]] base::Status Cancel() const;
  [[nodiscard]] base::Status Kill() const;
  /// True when, after uv had exited, a descendant still held the output
  /// open and reading was cut off after a short grace; the caller logs it.
  [[nodiscard]] bool OutputCut() const;
  [[nodiscard]] std::int64_t Pid() const;

 private:
  friend struct Runner;
  explicit Proc(base::Process p) : cmd_(std::move(p)) {}
  base::Process cmd_;
};

}  // namespace runner
