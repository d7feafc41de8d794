// The Options page's rules and texts.
#include "ready/options.h"

#include <cmath>

#include <fmt/format.h>

namespace ready {

// Turns option definitions from the config into what the page shows, and writes the player's
// choices back to the state. The control, slider index and end labels come from one option, while
// setting and resetting go through State::Set and pass its refusal on. The texture preset look-up
// decides which other tweak options carry a note.
control controlOf(const gamecfg::Option& opt) {
  if (opt.kind == "bool") return control::check;
  if (opt.kind == "range") return control::slider;
  return opt.values.size() < 4 ? control::radios : control::select;
}

std::optional<size_t> sliderPos(double value, size_t count) {
  // Both range comparisons below are false for NaN, and converting it to size_t would be
  // undefined, so it is dropped here.
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::round(value);  // halves away from zero
  // With 3 positions, 2.4 gives 2, 2.5 rounds to 3 and gives none, and -0.4 still gives 0.
  if (r < 0 || r >= double(count)) return std::nullopt;
  return size_t(r);
}

std::optional<size_t> choiceAt(const gamecfg::Option& opt, std::string_view value) {
  const auto choices = opt.Choices();
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i] == value) return i;
  return std::nullopt;
}

std::optional<endLabels> rangeEnds(const gamecfg::Option& opt) {
  const auto choices = opt.Choices();
  if (choices.empty()) return std::nullopt;
  auto label = [&](const std::string& v) {
    auto it = opt.labels.find(v);
    return it == opt.labels.end() ? std::string() : it->second;
  };
  endLabels e{label(choices.front()), label(choices.back())};
  if (e.first.empty() && e.last.empty()) return std::nullopt;
  return e;
}

base::Status setOption(model::State& st, const gamecfg::Option& opt, std::string_view value) {
  if (value.empty()) return {};
  if (auto s = st.Set(opt.key, value); !s) return base::failWrap("option " + opt.key, s.error());
  return {};
}

base::Status resetOptions(model::State& st) {
  if (!st.Cfg) return {};
  // Options before a refused one keep their reset values; nothing is rolled back.
  for (const auto& o : st.Cfg->options)
    if (auto s = st.Set(o.key, o.DefaultValue()); !s) return base::failWrap("option " + o.key, s.error());
  return {};
}

const gamecfg::Option* texturePreset(const gamecfg::Config& cfg) {
  for (const auto& o : cfg.options)
    if (o.flag == model::kPreferredTweak) return &o;
  return nullptr;
}

bool hasReplacedNote(const gamecfg::Config& cfg, const gamecfg::Option& opt) {
  const gamecfg::Option* preset = texturePreset(cfg);
  // Compares addresses, so opt must be the element inside cfg.options; a copy of the preset would
  // count as another option.
  return preset && preset != &opt && model::Tweaks().contains(opt.flag);
}

std::string fontFound(const std::optional<runner::Font>& font) {
  if (!font || !font->Found) return {};
  return fmt::format("{} is installed.", font->Font);
}

std::string configPath(const gamecfg::Config& cfg, std::string_view target) {
  auto it = cfg.data.find(std::string(target));
  if (it == cfg.data.end() || it->second.empty()) return {};
  std::string_view dir = it->second;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.remove_suffix(1);
  // The separator is the target's, not this computer's, and variables in the folder stay
  // unexpanded.
  const char sep = target == "windows" ? '\\' : '/';
  return fmt::format("{}{}config{}config.toml", dir, sep, sep);
}

std::string optionsNote(const gamecfg::Config& cfg, std::string_view here) {
  if (!cfg.ReadsConfig()) return "This version of the game has no settings file to change later.";
  const std::string path = configPath(cfg, here);
  return path.empty() ? std::string() : "Later, change these and more in config.toml: " + path;
}

}  // namespace ready
