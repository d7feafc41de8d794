// The build's checklist of parts, moved along by every output line.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace runner {

/// The clock of parts' start and end times; a zero time means "not yet".
using Clock = std::chrono::system_clock;
using Time = Clock::time_point;

/// A part's state; the numbers are stable.
enum PartState : int {
  PartWaiting = 0,  ///< not started
  PartRunning = 1,
  PartDone = 2,
  PartFailed = 3,   ///< its command failed while it ran
  PartSkipped = 4,  ///< not needed: its command ended without it, or a later stage began
  PartStopped = 5,  ///< stopped by the player
};

/// One entry of the checklist: a build command, or one stage of it.
struct Part {
  std::string Name;  ///< stage name, the command's name, or "plan" before a package step's plan
  std::string Group;  ///< the target it is shown under, or empty
  PartState State = PartWaiting;
  std::string Step;  ///< label of the step it is on
  int Pct = -1;      ///< that step's percentage, -1 when none
  std::string Count;  ///< "done/total" of that step, or empty
  Time Start{};
  Time End{};
  std::vector<std::string> Lines;  ///< its most recent output lines, at most 2000
  long long Seq = 0;               ///< lines ever added (a change counter for views)
  int cmd = 0;                     ///< index of its build command

  /// How long it ran: zero before it started, fixed once it ended, else
  /// growing with `now`.
  [[nodiscard]] Clock::duration Took(Time now) const;
};

/// The parts of a whole build, across all its commands:
///
///   auto cl = runner::NewGroupedChecklist({{"import", dump}, {"package", "windows", ...}}, {});
///   cl.StartCommand(0, now);   // "import" runs
///   cl.Feed(line, now);        // for every output line
///   cl.EndCommand(proc.Wait(), cancelled, now);
///
/// It has no lock: the build guards it with one, and `Fraction` writes the
/// floor, so it too is called under that lock.
struct Checklist {
  std::vector<std::shared_ptr<Part>> Parts;
  int cur = -1;  ///< index of the current part; -1 before the first command
  int cmd = -1;  ///< index of the current command; -1 before the first command
  double floor = 0;

  /// Command j starts: its first part runs.
  void StartCommand(int j, Time t);
  /// One output line; true when the list changed shape (a part was added,
  /// renamed or replaced).
  bool Feed(std::string_view line, Time t);
  /// The current command ended: stopped when `cancelled`, failed when
  /// `result` holds an error, otherwise done (its unreached parts become
  /// skipped).
  void EndCommand(const base::Status& result, bool cancelled, Time t);
  /// The player stopped the build before or between commands.
  void Stop(Time t);
  /// Copies of every part, each holding only its last 500 lines.
  [[nodiscard]] std::vector<Part> Snapshot() const;
  /// The overall completed fraction, 0 to 1, never lower than before.
  double Fraction();

  // Steps of the above.
  void add(std::string_view line);
  void start(int index, Time t);
  void finish(PartState state, Time t);
  bool stage(std::string_view name, Time t);
  void replacePlan(const std::vector<std::string>& names);
};

/// A checklist with one waiting part per command ("plan" for a package
/// command, else its `CommandName`); `groups` are matched by position.
[[nodiscard]] Checklist NewGroupedChecklist(const std::vector<std::vector<std::string>>& commands,
                                            const std::vector<std::string>& groups);

}  // namespace runner
