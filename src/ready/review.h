// The Review page without widgets: its rows, the saves lines, the build
// jobs choices, the technical text and whether Build is enabled.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamecfg/gamecfg.h"
#include "model/state.h"
#include "ready/plans.h"
#include "runner/answers.h"

namespace ready {

/// How an option's value is shown: "2 (Sharp)" with its label, "on"/"off"
/// for a bool, else the value itself.
[[nodiscard]] std::string optionText(std::string_view value, const gamecfg::Option& opt);

/// One "%s: %s" line per option that differs from its default, in config
/// order; "As shipped" when none does.
[[nodiscard]] std::string settingsText(const model::State& st);

/// The game's name and release tag, and the game path on its own line
/// once one is chosen.
[[nodiscard]] std::string gameText(const gamecfg::Config& cfg, std::string_view dump);

/// The targets' long labels in the given order, joined with ", ".
[[nodiscard]] std::string targetNames(const std::vector<std::string>& targets);

/// Where the game keeps its saves: one line for a single platform, else one
/// per platform named by its short name. A platform whose data folder the
/// config does not give has no line.
[[nodiscard]] std::vector<std::string> savesLines(const model::State& st, const nameTable& names);

/// The change a review row offers.
enum class change {
  none,
  page,  ///< show the page `changePage` (when it is on the route)
  out,   ///< the output-folder chooser
};

/// One row of the review list.
struct defRow {
  std::string term;
  std::string value;
  change how = change::none;
  int changePage = -1;
  bool operator==(const defRow&) const = default;
};

/// The page numbers the rows change to.
inline constexpr int kGamePage = 2, kPlatformsPage = 3, kOptionsPage = 4, kDevicePage = 8, kChangesPage = 9;

/// The review rows: for a fresh build Game, For, Settings and Finished
/// game; for an update Device, Changes, Your game (only while the update
/// needs the game files) and Finished update.
[[nodiscard]] std::vector<defRow> summaryRows(const model::State& st, const std::string& out,
                                              const std::string& device, const std::string& changes);

/// An update that the plan says cannot be made ("none" output).
[[nodiscard]] bool cannotUpdate(const runner::Plan* first);

/// Whether Build is enabled: not for an update the first plan refuses for a
/// reason other than disk space, nor while the output folder clashes.
[[nodiscard]] bool summaryReady(bool update, const runner::Plan* first, std::string_view outClash);

/// The technical text before any plan: the pins, the build's commands as
/// the log shows them, and the seed configuration (or the note that none
/// is written).
[[nodiscard]] std::string techBase(std::string_view pinsText, std::string_view slug,
                                   const std::vector<model::Args>& steps, std::string_view seed);

/// The automatic job count and the cores to offer, from the host check's
/// answer (`hostCores` when it names none).
[[nodiscard]] std::pair<int, int> jobsFrom(const runner::Doctor* doctor, int hostCores);
/// The jobs select's texts: "Automatic (N at a time)" or "Automatic", then
/// "1" up to `cores` (at least "1").
[[nodiscard]] std::vector<std::string> jobsChoices(int autoJobs, int cores);
/// The state's jobs for `count` choices: 0 when the saved number is not
/// offered, else as it is.
[[nodiscard]] int jobsFit(int jobs, size_t count);
/// The position shown for the state's jobs.
[[nodiscard]] int jobsShown(int jobs);

}  // namespace ready
