// The build state: targets, option values, and the flags of a package step
// for fresh builds and updates with their asset tweaks.
#include "model/state.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using model::Args;
using model::State;
using V = std::vector<std::string>;

// Drives a State through its setters and plain fields and reads back what it derives from them:
// the primary target, the targets to build and the flags. Set and SetTargets check their input
// against the config and keep the earlier values when they refuse it. Target, Path, BaseHas and
// Clear are written directly, and Builds and Flags follow them on the next call, so a test can
// change one field and ask again.
TEST(State, NewPicksHostTargetElseFirst) {
  auto s = State::New(modeltest::config(), "windows");
  EXPECT_EQ(s.Target, "windows");
  EXPECT_EQ(s.Targets, V{"windows"});
  EXPECT_EQ(s.Value("scale"), "1");
  EXPECT_EQ(s.Value("textures"), "off");
  auto other = State::New(modeltest::config(R"(["steamos","macos"])"), "windows");
  EXPECT_EQ(other.Target, "steamos");
  EXPECT_EQ(other.Targets, V{"steamos"});
  // An empty config has no first target to fall back on, so everything derived must come out
  // empty.
  auto none = State::New(std::make_shared<const gamecfg::Config>(), "windows");
  EXPECT_EQ(none.Target, "");
  EXPECT_TRUE(none.Targets.empty());
  EXPECT_TRUE(none.Builds().empty());
  EXPECT_TRUE(none.Flags().empty());
}

TEST(State, SetTargets) {
  auto s = State::New(modeltest::config(), "steamos");
  // The names are given in reverse but stored in config order. The old primary, steamos, is not
  // among them, so the first stored target takes over.
  s.SetTargets({"macos", "windows"});
  EXPECT_EQ(s.Targets, (V{"windows", "macos"}));
  EXPECT_EQ(s.Target, "windows");
  // No known target would remain, so the earlier selection stays.
  s.SetTargets({"amiga"});
  EXPECT_EQ(s.Targets, (V{"windows", "macos"}));
  EXPECT_EQ(s.Target, "windows");
}

TEST(State, SetChecksChoices) {
  auto s = State::New(modeltest::config(), "windows");
  ASSERT_TRUE(s.Set("scale", "3"));
  EXPECT_EQ(s.Value("scale"), "3");
  // The range 1 to 4 is checked as a list of allowed values, which the message spells out; the
  // refused 5 leaves the earlier 3 in place.
  auto bad = s.Set("scale", "5");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "option scale takes 1, 2, 3, 4, not \"5\"");
  EXPECT_EQ(s.Value("scale"), "3");
  auto missing = s.Set("gamma", "1");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "no option \"gamma\"");
}

TEST(State, Builds) {
  auto s = State::New(modeltest::config(), "windows");
  s.SetTargets({"windows", "macos"});
  EXPECT_EQ(s.Builds(), (V{"windows", "macos"}));
  s.Target = "macos";  // the player made another target primary later
  // Targets still holds both names, but a primary other than its first entry is built alone here.
  EXPECT_EQ(s.Builds(), V{"macos"});
  s.Target = "windows";
  s.Path = "update";
  // An update builds the primary only, although the same Target gave two builds on the fresh path.
  EXPECT_EQ(s.Builds(), V{"windows"});
  s.Target = "";
  EXPECT_TRUE(s.Builds().empty());
  s.Path = "fresh";
  EXPECT_TRUE(s.Builds().empty());
}

TEST(State, Labels) {
  EXPECT_EQ(model::TargetLabels().at("steamos"), "Steam Deck or Linux PC (a .tar with install.sh)");
  // The table is keyed by the option's flag, not by its key "textures".
  EXPECT_EQ(model::Tweaks().at("--texture-preset").Keep, "--keep-texture-pack");
}

TEST(State, Flags) {
  struct Case {
    const char* name;
    bool update;
    std::map<std::string, std::string> values;
    // Unset and an empty map both mean that no pack is known to be carried, so neither gives a
    // keep flag.
    std::optional<std::map<std::string, bool>> baseHas;
    // Clearing beats making: in the row with hud on and clear set, --clear-hud-pack comes out and
    // --hud-pack does not. Other flags such as --vsync still pass.
    bool clear;
    Args want;
  } cases[] = {
      {"fresh, nothing on", false, {}, {}, false, {}},
      {"fresh, choice off passes nothing, bool only for true", false, {{"textures", "off"}, {"vsync", "false"}}, {}, false, {}},
      {"fresh, plain and hud", false, {{"hud", "true"}, {"vsync", "true"}}, {}, false, {"--hud-pack", "--vsync"}},
      {"fresh, both tweaks: texture wins", false, {{"hud", "true"}, {"textures", "soft"}}, {}, false,
       {"--texture-preset", "soft"}},
      {"update keeps the base's hud", true, {}, std::map<std::string, bool>{{"hud_pack", true}}, false, {"--keep-hud-pack"}},
      {"update clears the base's hud", true, {{"vsync", "true"}}, std::map<std::string, bool>{{"hud_pack", true}}, true,
       {"--clear-hud-pack", "--vsync"}},
      {"update clears the texture pack it carries", true, {}, std::map<std::string, bool>{{"texture_pack", true}}, true,
       {"--clear-texture-pack"}},
      {"update replaces: no keep flag", true, {{"textures", "sharp"}}, std::map<std::string, bool>{{"hud_pack", true}},
       false, {"--texture-preset", "sharp"}},
      {"update clear, base carries none: first tweak's clear", true, {{"hud", "true"}}, std::nullopt, true,
       {"--clear-hud-pack"}},
      {"update, nothing carried, nothing on", true, {}, std::map<std::string, bool>{}, false, {}},
  };
  for (const auto& c : cases) {
    auto s = State::New(modeltest::config(), "windows");
    s.Path = c.update ? "update" : "fresh";
    // The map is walked in key order, so hud is set before textures, whatever order a row lists
    // them in.
    for (const auto& [k, v] : c.values) ASSERT_TRUE(s.Set(k, v)) << c.name;
    s.BaseHas = c.baseHas;
    s.Clear = c.clear;
    EXPECT_EQ(s.Flags(), c.want) << c.name;
  }
}

TEST(State, MakingAndReplaced) {
  auto s = State::New(modeltest::config(), "windows");
  EXPECT_EQ(s.Making(), "");
  ASSERT_TRUE(s.Set("hud", "true"));
  EXPECT_EQ(s.Making(), "--hud-pack");
  EXPECT_FALSE(s.Replaced("hud"));
  // Only one tweak is made at a time: with both on, textures takes over, and hud counts as
  // replaced while its value stays set.
  ASSERT_TRUE(s.Set("textures", "soft"));
  EXPECT_EQ(s.Making(), "--texture-preset");
  EXPECT_TRUE(s.Replaced("hud"));
  EXPECT_FALSE(s.Replaced("textures"));
  EXPECT_FALSE(s.Replaced("vsync"));
  // An unknown key answers false instead of raising an error.
  EXPECT_FALSE(s.Replaced("nope"));
}

}  // namespace
