// The rows of what was checked, made from the game config, getting ready's
// result and the host check's answer, and the plain-words texts that
// replace terse blockers and getting ready's errors for the player. Pure
// functions: nothing here touches a widget or a file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "gamecfg/gamecfg.h"
#include "ready/prepare.h"
#include "runner/answers.h"

namespace ready {

/// A check row's state.
enum class rowState {
  checking,   ///< a run is under way
  ready,      ///< in place
  fetched,    ///< fetched when the build starts
  attention,  ///< needs attention
  failed,     ///< failed
};

/// How the view shows a state: the status text's colour name, and the
/// mark's icon name and colour name (the kit's stock icon names); checking
/// shows a spinning activity indicator instead of an icon.
struct stateLook {
  std::string_view color;      ///< "placeholder", "success", "warning", "error"
  std::string_view icon;       ///< "confirm", "info", "warning", "error"; "" while checking
  std::string_view iconColor;  ///< the icon's colour name
  bool spins = false;          ///< a spinning activity indicator in place of the icon
};
[[nodiscard]] stateLook lookOf(rowState s);

/// One row of the checks view.
///
///   for (const auto& r : ready::checkRows(cfg, env, doctor, err, !brewPath.empty())) ...
struct checkRow {
  std::string Name;    ///< the title
  std::string Status;  ///< the short status beside it
  std::string Target;  ///< a platform row's target, else ""
  rowState State = rowState::checking;
  std::string Detail;  ///< plain words, paragraphs separated by a blank line
  std::vector<std::string> Raw;  ///< the host check's own lines behind the row
  /// The fixes the row offers: each action's `Kind` ("clt", "brew", "sudo")
  /// says which button it gets, its `Command` what it runs.
  std::vector<runner::Action> Actions;
  bool Open = false;   ///< the details start opened
  std::optional<base::Error> Err;  ///< getting ready's error, on the failure row only

  /// Whether the row has a details area.
  [[nodiscard]] bool hasDetail() const { return !Detail.empty() || !Raw.empty() || !Actions.empty(); }
};

/// One entry of the host check's lines: "key: value" and its continuations.
struct doctorLine {
  std::string Key;    ///< before the first colon, trimmed
  std::string Value;  ///< after it, trimmed; "" without a colon
  std::vector<std::string> Raw;  ///< the line and its continuation lines, unchanged
};

/// The rows: the single "Getting ready" row when `err` is given; the
/// "Checking…" rows while there is no answer; else the build tools, the
/// game source, one row per target of the config, this computer and notes.
[[nodiscard]] std::vector<checkRow> checkRows(const gamecfg::Config& cfg, const std::optional<Env>& env,
                                              const std::optional<runner::Doctor>& doctor,
                                              const std::optional<base::Error>& err, bool brew);

/// The host check's lines as entries; a line that begins with a blank
/// continues the entry before it.
[[nodiscard]] std::vector<doctorLine> parseLines(const std::vector<std::string>& lines);
/// Whether a tool's value says it is absent ("missing…", "no …", "… missing…").
[[nodiscard]] bool isMissing(std::string_view value);
/// Whether any entry of the list contains the text.
[[nodiscard]] bool mentions(const std::vector<std::string>& list, std::string_view text);
/// The "This computer" row from the answer's resources and its computer lines.
[[nodiscard]] checkRow computerRow(const runner::Resources& r, const std::vector<doctorLine>& entries);
/// The player's text for one blocker of a target.
[[nodiscard]] std::string plainBlocker(std::string_view blocker, bool brew);
/// The player's text for getting ready's error.
[[nodiscard]] std::string plainPrepare(const base::Error& err);
/// The "Build for" titles of the platform rows by target ("windows",
/// "macos", "steamos"). The rows are made here, out of the widget kit's
/// reach, so the table lives with them.
[[nodiscard]] const std::map<std::string, std::string, std::less<>>& buildTitles();
/// The target's entry in buildTitles; the target itself when there is none.
[[nodiscard]] std::string targetName(std::string_view target);
/// The problems with the game's own files: those ending in ".xbe", in order.
[[nodiscard]] std::vector<std::string> dumpProblems(const std::vector<std::string>& problems);
/// Bytes in units of 2^30.
[[nodiscard]] double gib(uint64_t bytes);

}  // namespace ready
