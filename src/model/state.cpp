// The build state's queries: targets, option values and flags.
#include "model/state.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"

namespace model {
namespace {

// Answers what a build needs from the config and the player's chosen values. New fills the values
// with defaults, Set and SetTargets accept only entries the config lists, and the queries work out
// their answer afresh on each call. Making picks the single asset tweak that applies, and Flags
// and Replaced build on its answer. A null Cfg reads as no options and no targets, through static
// empty lists that keep the returned references valid.
const std::vector<gamecfg::Option>& optionsOf(const State& s) {
  static const std::vector<gamecfg::Option> none;
  return s.Cfg ? s.Cfg->options : none;
}

const std::vector<std::string>& targetsOf(const State& s) {
  static const std::vector<std::string> none;
  return s.Cfg ? s.Cfg->targets : none;
}

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Null means the flag is no asset tweak, which callers use to tell tweaks from plain options.
const Tweak* tweakOf(std::string_view flag) {
  auto it = Tweaks().find(std::string(flag));
  return it == Tweaks().end() ? nullptr : &it->second;
}

}  // namespace

const std::map<std::string, Tweak>& Tweaks() {
  static const std::map<std::string, Tweak> t{
      {"--hud-pack", {"hud_pack", "--keep-hud-pack", "--clear-hud-pack"}},
      {"--texture-preset", {"texture_pack", "--keep-texture-pack", "--clear-texture-pack"}},
  };
  return t;
}

const std::map<std::string, std::string>& TargetLabels() {
  static const std::map<std::string, std::string> t{
      {"windows", "Windows (a setup program)"},
      {"macos", "macOS (an app in a .dmg)"},
      {"steamos", "Steam Deck or Linux PC (a .tar with install.sh)"},
  };
  return t;
}

State State::New(std::shared_ptr<const gamecfg::Config> cfg, std::string_view hostTarget) {
  State s;
  s.Cfg = std::move(cfg);
  // emplace keeps the first default if two options share a key.
  for (const auto& o : optionsOf(s)) s.values.emplace(o.key, o.DefaultValue());
  const auto& targets = targetsOf(s);
  if (contains(targets, hostTarget))
    s.Target = std::string(hostTarget);
  else if (!targets.empty())
    s.Target = targets.front();
  // With no targets in the config both fields stay empty, and Builds then returns nothing.
  if (!s.Target.empty()) s.Targets = {s.Target};
  return s;
}

const gamecfg::Option* State::option(std::string_view key) const {
  for (const auto& o : optionsOf(*this))
    if (o.key == key) return &o;
  return nullptr;
}

base::Status State::Set(std::string_view key, std::string_view value) {
  const gamecfg::Option* o = option(key);
  if (!o) return base::fail(fmt::format("no option {}", base::quote(key)));
  auto choices = o->Choices();
  if (!contains(choices, value))
    return base::fail(fmt::format("option {} takes {}, not {}", key, base::join(choices, ", "), base::quote(value)));
  values[std::string(key)] = std::string(value);
  return {};
}

void State::SetTargets(const std::vector<std::string>& targets) {
  std::vector<std::string> picked;
  // Walking the config's list rather than the argument gives the config's order and drops unknown
  // or repeated names.
  for (const auto& t : targetsOf(*this))
    if (contains(targets, t)) picked.push_back(t);
  // Leaving here also guards the front() call below, which needs a non-empty list.
  if (picked.empty()) return;
  Targets = std::move(picked);
  Target = Targets.front();
}

std::string State::Value(std::string_view key) const {
  auto it = values.find(std::string(key));
  return it == values.end() ? "" : it->second;
}

std::vector<std::string> State::Builds() const {
  // Without a primary target there is nothing to package: one empty target
  // would become a "package" step with no target.
  if (Target.empty()) return {};
  // A copy made by For can name a primary target that is not first in Targets; it then builds
  // alone. With Targets windows and macos, For("macos") gives just macos.
  if (Update() || Targets.empty() || Targets.front() != Target) return {Target};
  return Targets;
}

State State::For(std::string_view target) const {
  State s = *this;
  s.Target = std::string(target);
  return s;
}

bool State::on(const gamecfg::Option& opt) const {
  const std::string v = Value(opt.key);
  // For a choice, whatever is not "off" counts as on; other kinds need exactly "true".
  if (opt.kind == "choice") return v != "off";
  return v == "true";
}

std::string State::Making() const {
  std::string first;
  for (const auto& o : optionsOf(*this)) {
    if (o.flag.empty() || !tweakOf(o.flag) || !on(o)) continue;
    // The preferred tweak wins wherever it stands in the config; otherwise the first one that is
    // on wins.
    if (o.flag == kPreferredTweak) return o.flag;
    if (first.empty()) first = o.flag;
  }
  return first;
}

bool State::clears(std::string_view flag) const {
  auto has = [&](const std::string& plan) {
    if (!BaseHas) return false;
    auto it = BaseHas->find(plan);
    return it != BaseHas->end() && it->second;
  };
  const Tweak* t = tweakOf(flag);
  if (t && has(t->Plan)) return true;
  // The base does not carry this tweak, so another one it does carry gets the clear flag instead.
  // If the base carries only hud_pack, "--texture-preset" gives false; if nothing is known about
  // the base, it gives true.
  for (const auto& o : optionsOf(*this))
    if (const Tweak* other = tweakOf(o.flag); other && has(other->Plan)) return false;
  return true;
}

Args State::Flags() const {
  Args out;
  const std::string applied = Making();
  bool clearAdded = false;
  for (const auto& o : optionsOf(*this)) {
    if (o.flag.empty()) continue;
    const Tweak* t = tweakOf(o.flag);
    // While clearing, a tweak option adds neither its own flag nor its keep flag, and clearAdded
    // limits the list to one clear flag.
    if (t && Update() && Clear) {
      if (!clearAdded && clears(o.flag)) {
        out.push_back(t->Clear);
        clearAdded = true;
      }
      continue;
    }
    if (on(o) && (!t || o.flag == applied)) {
      out.push_back(o.flag);
      if (o.kind == "choice") out.push_back(Value(o.key));
    } else if (t && Update() && applied.empty() && BaseHas) {
      auto it = BaseHas->find(t->Plan);
      if (it != BaseHas->end() && it->second) out.push_back(t->Keep);
    }
  }
  return out;
}

bool State::Replaced(std::string_view key) const {
  const gamecfg::Option* o = option(key);
  if (!o || !tweakOf(o->flag) || !on(*o)) return false;
  return Making() != o->flag;
}

}  // namespace model
