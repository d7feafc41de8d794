// The build state: the player's choices for one build, and the argument
// lists, pre-steps and seed text the build command line is given for them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "gamecfg/gamecfg.h"
#include "model/qln.h"

namespace model {

using Args = qln::Args;

/// An option flag that changes the game's assets: its key in a plan's tweak
/// list and in `BaseHas`, and the flags that keep or clear it on an update.
struct Tweak {
  std::string Plan;
  std::string Keep;
  std::string Clear;
};

/// The asset tweaks by option flag ("--hud-pack", "--texture-preset").
[[nodiscard]] const std::map<std::string, Tweak>& Tweaks();
/// The tweak that wins when several are on.
inline constexpr std::string_view kPreferredTweak = "--texture-preset";

/// Each target's long label ("windows" -> "Windows (a setup program)").
[[nodiscard]] const std::map<std::string, std::string>& TargetLabels();

/// The commands a flag needs before "package", in order; the word "DUMP"
/// stands for the game path.
[[nodiscard]] const std::map<std::string, std::vector<Args>>& preSteps();
inline constexpr std::string_view kDumpWord = "DUMP";

/// The seed file's name in the build folder: callers write `Seed` there and
/// pass its path as the seed when `Seed` is not empty, else no seed.
inline constexpr std::string_view kSeedFile = "wizard-seed.toml";

/// A build's steps in the order they run, and each step's target (empty for
/// a pre-step); both lists have the same length.
struct StepList {
  std::vector<Args> steps;
  std::vector<std::string> targets;
};

/// The player's choices for one build. Plain data, owned by the window and
/// changed on the GUI thread; every query answers for any state.
///
///   auto s = model::State::New(cfg, "windows");
///   if (auto st = s.Set("scale", "2"); !st) ...   // "option scale takes 1, 2, 3, 4, not \"5\""
///   for (const auto& args : s.Steps(seed, out)) ...
struct State {
  std::shared_ptr<const gamecfg::Config> Cfg;
  std::string Target;                ///< the primary target
  std::vector<std::string> Targets;  ///< a fresh build's targets, in the config's order
  std::string Dump;                  ///< the game image or folder
  std::string Path;                  ///< "fresh", "update" or empty
  std::string PatchFrom;             ///< an update's base
  std::optional<std::map<std::string, bool>> BaseHas;  ///< tweak plan key -> the base carries it
  bool Clear = false;                ///< an update clears the base's tweaks
  bool NeedDisc = false;             ///< an update needs the game files
  bool Clean = false;                ///< rebuild from scratch
  int Jobs = 0;                      ///< 0 or less: the command line decides
  std::map<std::string, std::string> values;  ///< option key -> value text

  /// A state for `cfg` with every option at its default and the host target
  /// chosen when the config lists it, else the config's first target.
  [[nodiscard]] static State New(std::shared_ptr<const gamecfg::Config> cfg, std::string_view hostTarget);

  /// Sets an option to one of its choices; anything else changes nothing.
  [[nodiscard]] base::Status Set(std::string_view key, std::string_view value);
  /// The config's targets that `targets` holds become `Targets` (config
  /// order) and the first of them `Target`; none of them changes nothing.
  void SetTargets(const std::vector<std::string>& targets);
  [[nodiscard]] std::string Value(std::string_view key) const;
  [[nodiscard]] const gamecfg::Option* option(std::string_view key) const;
  [[nodiscard]] bool Update() const { return Path == "update"; }
  [[nodiscard]] bool usesDisc() const { return !Update() || NeedDisc; }
  /// The targets one build packages; none when there is no primary target.
  [[nodiscard]] std::vector<std::string> Builds() const;
  /// A copy whose primary target is `target`.
  [[nodiscard]] State For(std::string_view target) const;
  [[nodiscard]] bool on(const gamecfg::Option& opt) const;
  /// The one asset tweak a build applies, or empty.
  [[nodiscard]] std::string Making() const;
  [[nodiscard]] bool clears(std::string_view flag) const;
  /// The option flags of a "package" step.
  [[nodiscard]] Args Flags() const;
  /// A tweak option that is on but loses to another applied tweak.
  [[nodiscard]] bool Replaced(std::string_view key) const;

  [[nodiscard]] Args common(std::string_view seed) const;
  [[nodiscard]] Args choiceArgs() const;
  [[nodiscard]] Args jobsArgs() const;
  /// One package step: common, ["--out" out], choice args, jobs, "--plain".
  [[nodiscard]] Args PackageArgs(std::string_view seed, std::string_view out) const;
  /// The plan request for the same build, ending "--plan" "--json".
  [[nodiscard]] Args PlanArgs(std::string_view seed, std::string_view out) const;
  /// The request for the builds already made for the primary target.
  [[nodiscard]] Args BasesArgs() const;
  /// The pre-steps, then one package step per target of `Builds`.
  [[nodiscard]] StepList StepTargets(std::string_view seed, std::string_view out) const;
  [[nodiscard]] std::vector<Args> Steps(std::string_view seed, std::string_view out) const;
  /// The seed configuration text; empty when every option that sets a
  /// configuration key is at its default. An option value without a TOML
  /// literal is an error, never a line "key = ".
  [[nodiscard]] base::Result<std::string> Seed() const;
};

}  // namespace model
