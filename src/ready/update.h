// The update's texts and choices without widgets: which build an update
// starts from, why a build cannot take one, what the update keeps and
// changes, and the refusal a build step names in its output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/state.h"
#include "ready/plans.h"
#include "runner/answers.h"

namespace ready {

/// The words of one asset pack that the update texts use; the pages fill
/// the table from the kit's tweak wording, by the pack's plan name
/// ("hud_pack", "texture_pack").
struct packWords {
  std::string name;
  std::string renew;
  std::string removes;
};
using packTable = std::map<std::string, packWords>;

/// Whether this computer's own platform `host` is among the targets built.
[[nodiscard]] bool native(const model::State& st, std::string_view host);
/// `host` when `native`, else the state's primary target: the platform
/// whose settings-file location the pages show.
[[nodiscard]] std::string hereTarget(const model::State& st, std::string_view host);

/// The first `n` characters of UTF-8 text; a character is never cut in two
/// (a byte that starts no valid character counts as one).
[[nodiscard]] std::string cutChars(std::string_view s, size_t n);

/// Outside text made safe for one line of the page: control characters, the
/// line and paragraph separators and the bidirectional controls become
/// escapes ("\n", "\x1b", "\u2028", "\u202e"), so a value can never start
/// a line of its own or reorder what the player reads around it.
[[nodiscard]] std::string oneLine(std::string_view s);

/// The player's sentence for a build that cannot take the update, from the
/// first known why code (the why texts joined with "; " are the cause).
[[nodiscard]] std::string cannotText(const std::vector<std::string>& codes, const std::vector<std::string>& why);

/// The base's pack: its texture pack, else its HUD pack, named with its
/// scale ("Sharper textures, 4x"); "no tweaks" without either.
[[nodiscard]] std::string tweaksText(const runner::PlanTweaks& t, const packTable& words);

/// " · update about SIZE" for a count above 0, else "".
[[nodiscard]] std::string sizedAbout(int64_t bytes);

/// The Device page's line while getting ready runs, naming what it is busy
/// with ("the build tools" while nothing was reported).
[[nodiscard]] std::string basesWaiting(std::string_view what);

/// One build listed on the Device page.
struct baseRow {
  std::string label;   ///< the card's title
  std::string detail;  ///< its second line
  std::string arg;     ///< the value for "--patch-from"
  bool usable = false;
  runner::PlanBase base;
  bool install = false;  ///< this computer's own install
};

/// A row for a build record: usable when the record is and the argument is
/// not empty (or when the code alone is unchanged), with the update's ID
/// and size or the reason it cannot take one.
[[nodiscard]] baseRow rowOf(std::string label, const runner::PlanBase& base, std::string arg,
                            const packTable& words);

/// The rows of the builds answer: this computer's install first (only when
/// `native`), then every build made here; none without an answer.
[[nodiscard]] std::vector<baseRow> baseRows(const runner::Plan* builds, bool native, const packTable& words);

/// The row to choose without a tap, or none: nothing while a base is
/// chosen; with `native` only a usable install row first; otherwise a
/// single usable row.
[[nodiscard]] std::optional<size_t> preselect(const std::vector<baseRow>& rows, bool native,
                                              std::string_view patchFrom);

/// Which packs a base carries: {"hud_pack": ..., "texture_pack": ...}.
[[nodiscard]] std::map<std::string, bool> baseHas(const runner::PlanBase& base);
/// Whether the map marks some pack.
[[nodiscard]] bool hasPack(const std::optional<std::map<std::string, bool>>& has);

/// The build the update starts from: the plan's own base, else the record
/// of the listed row whose argument is `patchFrom`, else null.
[[nodiscard]] const runner::PlanBase* changesBase(const runner::Plan* changesPlan, const std::vector<baseRow>& rows,
                                                  std::string_view patchFrom);

/// The badge of the base's pack on the Changes page: its texture pack, else
/// its HUD pack, as "Sharper HUD 2×" (the name alone without a scale);
/// "no tweaks" and `pack` false when it has neither.
struct packBadge {
  std::string text;
  bool pack = false;
  bool operator==(const packBadge&) const = default;
};
[[nodiscard]] packBadge basePack(const runner::PlanTweaks& t, const packTable& words);

/// The warning that the device's settings file overrides the pack choice,
/// or "". `configPath` is where that file lies for `hereTarget`.
[[nodiscard]] std::string overrideNote(const model::State& st, const runner::Plan* plan, bool native,
                                       std::string_view configPath);

/// The Review page's "Device" row: the platform's short name, then the
/// base's version and update ID, or the picked manifest file.
[[nodiscard]] std::string updateDevice(std::string_view platform, const runner::PlanBase* base,
                                       std::string_view baseFile);

/// The kept pack's name and the changed pack's text named by the flags.
[[nodiscard]] std::pair<std::string, std::string> tweakChanges(const model::Args& flags, const packTable& words);
/// The Review page's "Changes" row: "Keeps: ..." and "Changes: ...".
[[nodiscard]] std::string updateChanges(const model::Args& flags, const packTable& words);

/// "Removes 1 game file from that build." / "Removes %d game files ...".
[[nodiscard]] std::string removesText(int count);

/// The update's plan lines: a blocked line with the reason when nothing
/// can be made; for a patch the removed game files and its size.
[[nodiscard]] std::vector<planLine> updateLines(const runner::Plan* first, const runner::PlanBase* changesBase);

/// The Done page's line over an update bundle: "For DEVICE with update ID
/// ID", and " · about SIZE" for a size of 1 byte or more. The ID is the
/// base's, replaced by that of the Review page's plan's base when that one
/// has one; the size is that plan's.
[[nodiscard]] std::string updateFor(std::string_view device, const runner::PlanBase* base, const runner::Plan* plan);

/// An update refused for any reason but disk space (the refusal code of
/// runner::grammar::refusedCode).
[[nodiscard]] bool refusedUpdate(bool update, const std::vector<std::string>& lines);

}  // namespace ready
