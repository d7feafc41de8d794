// What the plans of a build say, for the player: the plan lines of the
// Review page, the plan part of the technical text, the disk space several
// platforms need per volume, and the small version and verdict texts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostinfo/paths.h"
#include "runner/answers.h"

namespace ready {

/// A wording table by target ("windows" -> "Windows"); the pages fill it
/// from the kit's tables. A target it lacks reads as the target itself.
using nameTable = std::map<std::string, std::string>;
[[nodiscard]] std::string nameOf(const nameTable& names, const std::string& target);

/// Whether two paths lie on one volume.
using volumeTest = std::function<bool(const std::string&, const std::string&)>;

/// One plan per position of the targets built; none where the request
/// failed or was not made.
using planList = std::vector<std::optional<runner::Plan>>;

/// " (SIZE)" for a count above 0, else "".
[[nodiscard]] std::string sized(int64_t bytes);

/// The version before its first "-" when that stands after the first
/// character: verText("1.4.0-12-gabc") == "1.4.0"; "-x" stays whole.
[[nodiscard]] std::string verText(std::string_view version);

/// Whether the bundle's own name (not a parent folder's) holds
/// "-patch-from-": an update rather than a full installer.
[[nodiscard]] bool isPatch(std::string_view bundle, hostinfo::PathRules r = hostinfo::hostRules);

/// Whether a plan's output refuses for lack of disk space ("disk" among
/// its why codes).
[[nodiscard]] bool diskShort(const runner::PlanOutput& out);

/// The build tree a target compiles in: "macos" for "macos", "windows" for
/// every other target. Targets of one tree share its "build" stage.
[[nodiscard]] std::string buildTree(std::string_view target);

/// The disk need of one volume, summed over several plans.
struct diskVolume {
  std::string Path;  ///< the first path seen on this volume
  int64_t Free = -1;  ///< the least free count given; -1 while none was
  int64_t Need = 0;   ///< set once every entry is summed
  int64_t slack = 0;  ///< the largest need of one entry beyond its stages
  std::map<std::string, int64_t> shared;  ///< stage -> its largest size
  std::map<std::string, int64_t> trees;   ///< build tree -> its largest "build"
  int64_t perTarget = 0;                  ///< the "package" stages, summed
};

/// The volumes the plans' disk entries fall on, in order of first
/// appearance. Only plans at positions of `targets` count. A "build"
/// stage counts once per build tree, a "package" stage once per target,
/// any other stage once at its largest:
///
///   auto vols = ready::sumDisk(st.Builds(), plans, sameVolume);
///   if (auto v = ready::shortVolume(vols)) ...
[[nodiscard]] std::vector<diskVolume> sumDisk(const std::vector<std::string>& targets, const planList& plans,
                                              const volumeTest& sameVolume);

/// The first volume whose free count is known and below its need.
[[nodiscard]] std::optional<diskVolume> shortVolume(const std::vector<diskVolume>& vols);

/// The one-line verdict on the game's main file, or "" (also for none or
/// a plan without a verdict).
[[nodiscard]] std::string xbeSummary(const runner::Plan* plan);

/// One line of the plan box. A `blocked` line is a warning under which the
/// page puts the "Make a Fresh build instead" button.
struct planLine {
  std::string text;
  bool blocked = false;
  bool operator==(const planLine&) const = default;
};

/// What the plan lines are made from.
struct planScene {
  std::vector<std::string> targets;  ///< `Builds` of the state
  planList plans;                    ///< at least one entry
  bool update = false;
  /// The build an update starts from when the plan names none (the Device
  /// page's chosen row), or null.
  const runner::PlanBase* changesBase = nullptr;
  nameTable names;         ///< the platforms' short names
  volumeTest sameVolume;   ///< empty: the volumes are not summed
  std::string texSummary;  ///< the texture line of the first plan, or ""
};

/// The Review page's plan lines: a lack of disk space first (one plan's own
/// refusal, else a volume too small for all the platforms), else the
/// update's lines or what the build makes; then the verdict and the
/// texture line.
[[nodiscard]] std::vector<planLine> planLines(const planScene& s);

/// The technical text: `techBase` followed, for each plan there is, by its
/// stages and its output as the command line named them.
[[nodiscard]] std::string planTech(std::string techBase, const std::vector<std::string>& targets,
                                   const planList& plans, const nameTable& names);

}  // namespace ready
