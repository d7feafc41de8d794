// The package, plan and earlier-builds argument lists, the pre-steps, and
// the seed text.
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/state.h"

namespace {

using model::Args;
using model::State;

// Checks argument lists and seed text by exact comparison, so the order of words counts as much as
// the words. The argument tests start from this small state (one target, dump D, defaults), edit
// its fields or call Set, and then read the lists, which are computed from the state at the time
// of the call. The seed tests follow the same pattern, but two of them build their own copy of the
// config to reach option records the shared fixture lacks.
State fresh() {
  auto s = State::New(modeltest::config(), "windows");
  s.Path = "fresh";
  s.Dump = "D";
  return s;
}

TEST(Args, PackageAndPlan) {
  struct Case {
    const char* name;
    std::function<void(State&)> edit;
    const char* seed;
    Args package;
    Args plan;
  } cases[] = {
      {"fresh defaults", [](State&) {}, "",
       {"package", "windows", "--dump", "D", "--out", "O", "--full", "--plain"},
       {"package", "windows", "--dump", "D", "--out", "O", "--full", "--plan", "--json"}},
      {"fresh with seed, flag, clean and jobs",
       [](State& s) {
         // A failed ASSERT returns from this lambda only, so the comparisons in the loop still run
         // for the case.
         ASSERT_TRUE(s.Set("vsync", "true"));
         s.Clean = true;
         // The job count shows up in the package list but not in the plan list, which ends in
         // --plan --json instead.
         s.Jobs = 4;
       },
       "S",
       {"package", "windows", "--dump", "D", "--vsync", "--seed-config", "S", "--out", "O", "--clean", "--full",
        "--jobs", "4", "--plain"},
       {"package", "windows", "--dump", "D", "--vsync", "--seed-config", "S", "--out", "O", "--clean", "--full",
        "--plan", "--json"}},
      {"update from a base without the disc",
       [](State& s) {
         // Updating from a base drops --dump, --full and the seed: "S" is passed in, yet no
         // --seed-config is expected. The base's HUD pack is kept because no asset tweak is
         // switched on.
         s.Path = "update";
         s.PatchFrom = "B";
         s.Clean = true;
         s.Jobs = 8;
         s.BaseHas = std::map<std::string, bool>{{"hud_pack", true}};
       },
       "S",
       {"package", "windows", "--keep-hud-pack", "--out", "O", "--clean", "--patch-from", "B", "--jobs", "8", "--plain"},
       {"package", "windows", "--keep-hud-pack", "--out", "O", "--clean", "--patch-from", "B", "--plan", "--json"}},
      {"update with the disc, no base",
       [](State& s) {
         s.Path = "update";
         // NeedDisc brings --dump back on the update path, while --full stays away because that
         // belongs to fresh builds.
         s.NeedDisc = true;
       },
       "",
       {"package", "windows", "--dump", "D", "--out", "O", "--plain"},
       {"package", "windows", "--dump", "D", "--out", "O", "--plan", "--json"}},
  };
  for (const auto& c : cases) {
    // A new state for each case keeps one edit from leaking into the next.
    State s = fresh();
    c.edit(s);
    EXPECT_EQ(s.PackageArgs(c.seed, "O"), c.package) << c.name;
    EXPECT_EQ(s.PlanArgs(c.seed, "O"), c.plan) << c.name;
  }
  State s = fresh();
  // An empty output path leaves out --out together with its value, rather than passing an empty
  // word.
  EXPECT_EQ(s.PackageArgs("", ""), (Args{"package", "windows", "--dump", "D", "--full", "--plain"}));
  // The earlier-builds query names neither dump nor output folder, even though the state has a
  // dump set.
  EXPECT_EQ(s.BasesArgs(), (Args{"package", "windows", "--full", "--plan", "--json"}));
}

TEST(Args, StepTargets) {
  State s = fresh();
  s.SetTargets({"windows", "macos"});
  // With two targets, --clean is expected on the first package step alone; the macos step must not
  // repeat it.
  s.Clean = true;
  ASSERT_TRUE(s.Set("hud", "true"));
  auto withoutJobs = s.StepTargets("", "O");
  EXPECT_EQ(withoutJobs.steps, (std::vector<Args>{
                                   {"import", "D"},
                                   {"enhance", "hud"},
                                   {"package", "windows", "--dump", "D", "--hud-pack", "--out", "O", "--clean", "--full", "--plain"},
                                   {"package", "macos", "--dump", "D", "--hud-pack", "--out", "O", "--full", "--plain"},
                               }));
  // This list runs parallel to the steps: entries 0 and 1 (import and enhance) belong to no target
  // and are empty, entries 2 and 3 name the target being packaged.
  EXPECT_EQ(withoutJobs.targets, (std::vector<std::string>{"", "", "windows", "macos"}));
  s.Jobs = 6;
  auto steps = s.Steps("", "O");
  // The size is asserted first because indexing a shorter vector below would be undefined.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1], (Args{"enhance", "hud", "--jobs", "6"}));
  EXPECT_TRUE(s.Clean);  // building the lists never changes the state

  // An update from a base has no import step, but the HUD pack is still made before the package
  // step that uses it.
  State u = fresh();
  u.Path = "update";
  u.PatchFrom = "B";
  ASSERT_TRUE(u.Set("hud", "true"));
  EXPECT_EQ(u.Steps("", "O"), (std::vector<Args>{
                                  {"enhance", "hud"},
                                  {"package", "windows", "--hud-pack", "--out", "O", "--patch-from", "B", "--plain"},
                              }));
}

TEST(Seed, GoldenText) {
  State s = fresh();
  auto none = s.Seed();
  // The result holds either a text or an error, so it is asserted before being dereferenced.
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, "");
  for (const auto& step : s.Steps("", "O"))
    for (const auto& w : step) EXPECT_NE(w, "--seed-config");

  // The config key is split at its dot: render.scale becomes scale under [render], and
  // present.fullscreen becomes fullscreen under [present].
  ASSERT_TRUE(s.Set("scale", "2"));
  ASSERT_TRUE(s.Set("fullscreen", "true"));
  auto text = s.Seed();
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(*text,
            "# Written by the Velocitune build wizard: the options chosen there that differ\n"
            "# from the defaults. config.default.toml beside the game lists every key.\n"
            "\n"
            "[render]\n"
            "scale = 2\n"
            "\n"
            "[present]\n"
            "fullscreen = true\n");
}

TEST(Seed, TopLevelKeysFirstAndTablesGathered) {
  // The fixture hands out a shared const config, so the test edits a copy.
  gamecfg::Config c = *modeltest::config();
  gamecfg::Option gamma;
  gamma.key = "gamma";
  gamma.kind = "bool";
  gamma.default_ = false;
  // Without a dot the key belongs to no table. TOML gives every pair after a table header to that
  // table, so this one has to be written before [render].
  gamma.config = "gamma";
  // The seed writes these literals rather than the option value: "true" comes out as 1.0.
  gamma.toml = {{"false", "0.0"}, {"true", "1.0"}};
  gamecfg::Option vol = gamma;
  vol.key = "loud";
  vol.config = "render.loud";
  // loud is appended after fullscreen, away from scale, yet both must end up under a single
  // [render] header, since TOML forbids defining a table twice.
  c.options.push_back(gamma);
  c.options.push_back(vol);
  auto s = State::New(std::make_shared<const gamecfg::Config>(c), "windows");
  ASSERT_TRUE(s.Set("scale", "4"));
  ASSERT_TRUE(s.Set("gamma", "true"));
  ASSERT_TRUE(s.Set("loud", "true"));
  auto text = s.Seed();
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(*text,
            "# Written by the Velocitune build wizard: the options chosen there that differ\n"
            "# from the defaults. config.default.toml beside the game lists every key.\n"
            "\n"
            "gamma = 1.0\n"
            "\n"
            "[render]\n"
            "scale = 4\n"
            "loud = 1.0\n");
}

TEST(Seed, MissingLiteralIsAnError) {
  gamecfg::Config c = *modeltest::config();
  c.options[0].toml.erase("3");  // a record that never went through Validate
  auto s = State::New(std::make_shared<const gamecfg::Config>(c), "windows");
  // The range still runs from 1 to 4, so Set accepts 3 and the missing literal only surfaces when
  // Seed looks it up.
  ASSERT_TRUE(s.Set("scale", "3"));
  auto text = s.Seed();
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message(), "seed: option scale has no TOML literal for \"3\"");
}

}  // namespace
