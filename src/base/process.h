// Child processes: look-up on the search path, start with arguments, folder
// and a full environment, output captured or split into lines, held standard
// input, waiting, and ending the whole process tree. Linux: fork and exec
// into its own process group as a child subreaper, the tree ended through
// /proc. macOS: posix_spawn into its own process group, killpg. Windows:
// CreateProcessW, taskkill /T /F. No third-party code here, so this part
// also builds with mingw-w64.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/scope.h"

namespace base {

/// The look-up found no program: the cause of lookPath's error.
extern const Error errNotFound;
/// `kill()` on a process that has ended already (nothing was signalled).
extern const Error errProcessDone;

/// How a process ended, carried by the error of a run that did not exit with
/// status 0: `if (auto* x = base::as<ExitStatus>(err)) x->code ...`.
struct ExitStatus {
  int code = -1;   ///< exit code; -1 when ended by a signal
  int signal = 0;  ///< POSIX signal number that ended it, else 0
};

/// Windows creation flags (ignored elsewhere).
inline constexpr std::uint32_t createNoWindow = 0x08000000;         // CREATE_NO_WINDOW
inline constexpr std::uint32_t createNewProcessGroup = 0x00000200;  // CREATE_NEW_PROCESS_GROUP

/// What to start.
///
///   base::Command c;
///   c.program = *base::lookPath("git");
///   c.args = {"status", "--porcelain"};
///   c.dir = repoFolder;
///   c.env = myEnvList;                      // NAME=value entries; nothing else is inherited
///   c.creationFlags = base::createNoWindow;
struct Command {
  /// The program's path (see lookPath), never looked up; a relative path is
  /// taken from the wizard's current folder, not from `dir`.
  std::filesystem::path program;
  std::vector<std::string> args;  ///< arguments after the program, UTF-8
  std::filesystem::path dir;      ///< working folder; empty: the wizard's own
  /// The complete environment, entries "NAME=value". When a name occurs more
  /// than once only its last entry reaches the child (names compared without
  /// regard to case on Windows, exactly elsewhere). nullopt: inherit ours.
  std::optional<std::vector<std::string>> env;
  std::uint32_t creationFlags = 0;  ///< Windows only: createNoWindow, createNewProcessGroup
};

/// Receives bytes or lines, always on one of the process's reader threads,
/// never twice at once, in order.
using ByteSink = std::function<void(std::string_view)>;

/// Where the output goes and what else to set up.
struct Io {
  /// Standard output as it comes. Empty: dropped (unless `lines` is set).
  ByteSink out;
  /// Standard error as it comes. Empty: dropped. Not used with `merge`.
  ByteSink err;
  /// Standard output and standard error share one pipe, so the two arrive
  /// merged in the order in which the child wrote them (to `out`/`lines`).
  bool merge = false;
  /// When set, standard output (merged with standard error when `merge`) is
  /// also split into lines (see lines.h: "\n", "\r", "\r\n"; at most 1 MiB a
  /// line, a longer one ends the delivery and the rest is read and dropped).
  ByteSink lines;
  /// Standard input is a pipe whose writing end the wizard keeps, unwritten,
  /// until the process has ended; otherwise it reads from the null device.
  bool holdStdin = false;
  /// After the direct child has exited, how long to wait for the end of its
  /// output. A descendant that keeps the pipe open past it is cut off: the
  /// read side is closed and `outputCut()` says so.
  std::chrono::milliseconds drainGrace{2000};
};

/// A started child process. A cheap handle: copies share one state, so any
/// thread may wait or kill.
///
///   base::Io io;
///   io.merge = true;
///   io.lines = [&](std::string_view line) { pane.add(line); };  // reader thread
///   auto p = base::Process::start(cmd, io, scope);              // scope: see below
///   if (!p) return base::failWrap("start", p.error());
///   ...                                                         // elsewhere: p->kill();
///   base::Status st = p->wait();       // after the last line was delivered
///   if (p->outputCut()) log("output cut: a descendant kept it open");
///
/// The process obeys `scope`: when the scope ends before the process, the
/// whole tree is ended by force, and `wait()` returns the scope's cause
/// (errCanceled or errDeadlineExceeded, so `base::is` finds it). The scope's
/// `cancel()` never waits for that: on Windows taskkill runs on a thread of
/// its own, so neither the caller nor the deadline timer is held up.
class Process {
 public:
  /// Starts `cmd`. A start failure is returned; then no thread runs and no
  /// sink is called.
  [[nodiscard]] static Result<Process> start(const Command& cmd, Io io, const Scope& scope);

  /// Process id (number); also its process group id on POSIX.
  [[nodiscard]] std::int64_t pid() const;

  /// Blocks until the process has ended and its last output byte and line
  /// were delivered. Success on exit status 0; otherwise an error carrying an
  /// ExitStatus ("exit status 3", "signal: killed"), or the scope's cause when
  /// the scope ended it. Every call, from any thread, gets the same answer.
  [[nodiscard]] Status wait() const;
  /// As `wait()` but gives up after `timeout`: true when it has finished.
  [[nodiscard]] bool waitFor(std::chrono::milliseconds timeout) const;
  /// True once `wait()` would return at once.
  [[nodiscard]] bool finished() const;

  /// Ends the process and all its descendants by force. Linux: every
  /// descendant, whatever session or process group it moved to (the child
  /// is a child subreaper, so one whose parent ends stays in its tree): the
  /// child is stopped, the descendants are killed pass by pass over /proc
  /// until none is left, then SIGKILL goes to its process group. macOS:
  /// SIGKILL to its process group. Windows: taskkill /T /F /PID by its full
  /// path in the system folder, and when that fails while the process still
  /// runs, as under wine, whose taskkill has no /T, the tree is walked and
  /// each process terminated. Returns that step's error.
  /// It never signals an id that may have been reused: once `wait()` has its
  /// answer (POSIX) or the process has exited (Windows) it signals nothing and
  /// returns errProcessDone. On POSIX the exited child stays unreaped until
  /// its output is done, so a kill in that window still reaches descendants
  /// left in its group (but no longer those that left it: the child's end
  /// has handed them on).
  [[nodiscard]] Status kill() const;

  /// True when the read side was closed after `drainGrace` because the pipe
  /// was still held open by a descendant when the direct child had exited.
  [[nodiscard]] bool outputCut() const;

  struct State;

 private:
  explicit Process(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

/// The result of a run to completion.
struct Captured {
  std::string out;  ///< all of standard output, also when the run failed
  std::string err;  ///< all of standard error
  Status status;    ///< start error, exit error or the scope's cause
  bool outputCut = false;
};

/// Runs `cmd` to completion with both outputs buffered; `errSink`, when set,
/// also receives standard error as it comes. A scope that ends first ends the
/// whole tree, and the call returns then (bounded by the drain grace).
///
///   auto r = base::runCapture(cmd, scope.withTimeout(std::chrono::seconds(60)));
///   if (!r.status) return base::failWrap("font check", r.status.error());
[[nodiscard]] Captured runCapture(const Command& cmd, const Scope& scope, ByteSink errSink = {});

/// Finds `name` on the search path `searchPath` (the value of PATH, entries
/// separated by ';' on Windows, ':' elsewhere). A name holding a path
/// separator is checked as given. Only absolute search-path entries are
/// used, never the current folder. Windows: only ".exe" programs ("git"
/// finds git.exe; "x.cmd" or "x.bat" are never taken).
/// The error: "<quoted name>: executable file not found in PATH" (errNotFound).
[[nodiscard]] Result<std::filesystem::path> lookPath(std::string_view name, std::string_view searchPath);
/// As above with the wizard's own PATH.
[[nodiscard]] Result<std::filesystem::path> lookPath(std::string_view name);

/// The wizard's own environment as "NAME=value" entries (UTF-8).
[[nodiscard]] std::vector<std::string> processEnvironment();

/// One variable of the wizard's own environment in UTF-8, empty when unset.
/// On Windows it is read through the wide API, so a user folder such as
/// C:\Users\Jörg arrives intact (getenv would give the ANSI code page).
[[nodiscard]] std::string envValue(std::string_view name);

/// The environment after the duplicate rule: for each name only its last
/// entry, at the place of that last entry. `foldCase`: names compared without
/// regard to ASCII case (the Windows rule).
[[nodiscard]] std::vector<std::string> dedupEnv(const std::vector<std::string>& env, bool foldCase);

/// The host's search-path list separator: ';' on Windows, ':' elsewhere.
inline constexpr char pathListSeparator =
#ifdef _WIN32
    ';';
#else
    ':';
#endif

}  // namespace base
