// The Options page without widgets: which control each option gets, the
// slider's positions and end labels, setting and resetting values, and the
// foot note on the game's settings file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "gamecfg/gamecfg.h"
#include "model/state.h"
#include "runner/answers.h"

namespace ready {

/// The control an option is shown with.
enum class control {
  check,   ///< a bool: a check box
  slider,  ///< a range: a slider over its choices
  radios,  ///< a choice of up to three values: option buttons
  select,  ///< a choice of four values or more: a drop-down select
};
[[nodiscard]] control controlOf(const gamecfg::Option& opt);

/// The slider position for a value the slider reports, rounded with halves
/// away from zero; none when it is not one of the `count` positions.
[[nodiscard]] std::optional<size_t> sliderPos(double value, size_t count);
/// The position of `value` among the option's choices, or none.
[[nodiscard]] std::optional<size_t> choiceAt(const gamecfg::Option& opt, std::string_view value);

/// The labels under a slider's two ends, when the first or the last choice
/// has one (the other end may be "").
struct endLabels {
  std::string first;
  std::string last;
  bool operator==(const endLabels&) const = default;
};
[[nodiscard]] std::optional<endLabels> rangeEnds(const gamecfg::Option& opt);

/// Sets an option from its control; an empty value changes nothing, a
/// refusal reads "option KEY: ...".
[[nodiscard]] base::Status setOption(model::State& st, const gamecfg::Option& opt, std::string_view value);
/// Every option back to its default, in config order, stopping at the
/// first refusal ("option KEY: ...").
[[nodiscard]] base::Status resetOptions(model::State& st);

/// The texture preset option: the first whose flag is "--texture-preset".
[[nodiscard]] const gamecfg::Option* texturePreset(const gamecfg::Config& cfg);
/// Whether an option carries the note that the texture preset replaces
/// its pack: a tweak option other than the preset, in a config that has one.
[[nodiscard]] bool hasReplacedNote(const gamecfg::Config& cfg, const gamecfg::Option& opt);
/// That note.
inline constexpr std::string_view kReplacedNote =
    "The texture preset replaces the HUD pack: a build carries one pack, so this one is not made while a preset is "
    "chosen.";

/// "FONT is installed." for a font that was found, else "".
[[nodiscard]] std::string fontFound(const std::optional<runner::Font>& font);

/// Where the game's settings file lies on `target`, as the config writes
/// its data folder ("%LOCALAPPDATA%\Game\config\config.toml"), or "".
[[nodiscard]] std::string configPath(const gamecfg::Config& cfg, std::string_view target);
/// The foot note of the Options page for the platform `here` shows.
[[nodiscard]] std::string optionsNote(const gamecfg::Config& cfg, std::string_view here);

}  // namespace ready
