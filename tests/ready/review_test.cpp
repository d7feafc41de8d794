// The Review page's rows, saves lines, technical text, jobs choices and
// whether Build is enabled.
#include <gtest/gtest.h>

#include "fixture.h"
#include "ready/review.h"

namespace {

using readytest::fresh;
using readytest::option;

// A choice may carry a description, which is put after the value in brackets, as for scale 2;
// scale 3 shows the value alone. A switch reads on or off, and one with no value counts as off.
TEST(Review, OptionAndSettingsText) {
  auto s = fresh();
  struct {
    const char* key;
    const char* value;
    const char* want;
  } cases[] = {
      {"scale", "2", "2 (1280×960)"}, {"scale", "3", "3"},       {"fullscreen", "true", "on"},
      {"fullscreen", "false", "off"}, {"fullscreen", "", "off"}, {"textures", "soft", "soft"},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::optionText(c.value, option(s, c.key)), c.want) << c.key << c.value;

  // With no option changed there is one fixed phrase in place of an empty text.
  EXPECT_EQ(ready::settingsText(s), "As shipped");
  // Fullscreen is set before scale, yet the text lists scale first: the order does not follow the
  // calls to Set. Options left at their defaults are not listed.
  ASSERT_TRUE(s.Set("fullscreen", "true"));
  ASSERT_TRUE(s.Set("scale", "4"));
  EXPECT_EQ(ready::settingsText(s), "Render scale: 4 (2560×1920)\nStart fullscreen: on");
}

TEST(Review, Rows) {
  auto s = fresh();
  s.Dump = "/games/velo";
  s.SetTargets({"windows", "macos"});
  using ready::change;
  // The last two texts describe the device and the changes and are empty here, as a fresh build
  // shows neither. The row for the finished game has change::out and no page, since its folder is
  // chosen on the spot.
  EXPECT_EQ(ready::summaryRows(s, "/out", "", ""),
            (std::vector<ready::defRow>{
                {"Game", "Velocitune v2026.11.3\n/games/velo", change::page, ready::kGamePage},
                {"For", "Windows (a setup program), macOS (an app in a .dmg)", change::page, ready::kPlatformsPage},
                {"Settings", "As shipped", change::page, ready::kOptionsPage},
                {"Finished game", "/out", change::out},
            }));

  // An update swaps the platform and settings rows for the device and the changes, and its last
  // row gets another title.
  s.Path = "update";
  std::vector<ready::defRow> update{
      {"Device", "Windows · 1.0, update ID a1", change::page, ready::kDevicePage},
      {"Changes", "Keeps: no tweaks", change::page, ready::kChangesPage},
      {"Finished update", "/out", change::out},
  };
  EXPECT_EQ(ready::summaryRows(s, "/out", "Windows · 1.0, update ID a1", "Keeps: no tweaks"), update);
  // When the game files are needed as well, their row is added third, after Changes and before the
  // finished update.
  s.NeedDisc = true;
  update.insert(update.begin() + 2, {"Your game", "Velocitune v2026.11.3\n/games/velo", change::page, ready::kGamePage});
  EXPECT_EQ(ready::summaryRows(s, "/out", "Windows · 1.0, update ID a1", "Keeps: no tweaks"), update);

  s.Dump.clear();
  // Without a game folder the line break goes too, leaving the name and version alone.
  EXPECT_EQ(ready::gameText(*s.Cfg, s.Dump), "Velocitune v2026.11.3");
}

// With a single target the sentence needs no system name. With several, each line starts with one
// from the table. A target without a data folder is skipped, so three targets give two lines here
// and steamos alone gives none.
TEST(Review, SavesLinesNameOnlyKnownFolders) {
  const ready::nameTable names{{"windows", "Windows"}, {"steamos", "Steam Deck or Linux"}, {"macos", "macOS"}};
  struct {
    std::vector<std::string> targets;
    std::vector<std::string> want;
  } cases[] = {
      {{"windows"},
       {"Saves and settings go in %LOCALAPPDATA%\\Velocitune\\ on the computer you install it on."}},
      {{"steamos"}, {}},  // the config names no data folder there
      {{"windows", "steamos", "macos"},
       {"Windows: saves and settings go in %LOCALAPPDATA%\\Velocitune\\.",
        "macOS: saves and settings go in ~/Library/Application Support/Velocitune/."}},
  };
  for (const auto& c : cases) {
    auto s = fresh();
    s.SetTargets(c.targets);
    EXPECT_EQ(ready::savesLines(s, names), c.want) << c.targets.size() << " " << c.targets[0];
  }
}

TEST(Review, BuildReadiness) {
  // Builds a plan whose output is refused: kind "none" and the reasons as codes. Passing "patch"
  // makes it an accepted one.
  auto refused = [](std::vector<std::string> codes, const char* kind = "none") {
    runner::Plan p;
    p.Output = runner::PlanOutput{.Kind = kind, .WhyCodes = std::move(codes)};
    return p;
  };
  struct {
    const char* name;
    bool update;
    std::optional<runner::Plan> plan;
    const char* clash;
    bool want;
  } cases[] = {
      {"fresh, no plan yet", false, std::nullopt, "", true},
      {"an output-folder clash", false, std::nullopt, "dump", false},
      {"an update before its plan came", true, std::nullopt, "", true},
      {"an update refused for disk space only", true, refused({"disk"}), "", true},
      {"an update refused for its game files", true, refused({"game_files"}), "", false},
      {"an update refused for space among others", true, refused({"share", "disk"}), "", true},
      {"an update that makes a patch", true, refused({}, "patch"), "", true},
      {"a fresh build's output is no update refusal", false, refused({"game_files"}), "", true},
      {"an update that is fine but clashes", true, refused({}, "patch"), "src", false},
  };
  // A clash blocks in every case. A plan counts only for an update, and a missing one (null) does
  // not block. A refusal for game_files blocks, while a list with "disk" in it does not, even next
  // to another code.
  for (const auto& c : cases)
    EXPECT_EQ(ready::summaryReady(c.update, c.plan ? &*c.plan : nullptr, c.clash), c.want) << c.name;
}

TEST(Review, TechnicalBase) {
  auto s = fresh();
  s.Dump = "/g";
  // An empty config text gives the closing sentence about defaults; otherwise the text itself is
  // shown.
  EXPECT_EQ(ready::techBase("PINS", "glidex", s.Steps("", "/o"), ""),
            "PINS\n\nThe build runs, in the game's folder:\n"
            "  ./glidex package windows --dump /g --filter linear --out /o --full --plain\n"
            "\nEvery option at its default: no config.toml is written.");
  // An argument with a space is put in quotes, so the command can be copied as one line. The line
  // break at the end of the config text is dropped.
  EXPECT_EQ(ready::techBase("PINS", "glidex", {{"package", "my game"}}, "[render]\nscale = 2\n"),
            "PINS\n\nThe build runs, in the game's folder:\n  ./glidex package \"my game\"\n"
            "\nconfig.toml for a first install:\n[render]\nscale = 2");
}

TEST(Review, Jobs) {
  EXPECT_EQ(ready::jobsChoices(0, 3), (std::vector<std::string>{"Automatic", "1", "2", "3"}));
  // The first number, if known, only adds to the label of Automatic; the second sets how far the
  // list runs, here to 2 although 6 is automatic.
  EXPECT_EQ(ready::jobsChoices(6, 2), (std::vector<std::string>{"Automatic (6 at a time)", "1", "2"}));
  // A core count of 0 still offers 1, so the list has at least one fixed choice.
  EXPECT_EQ(ready::jobsChoices(0, 0), (std::vector<std::string>{"Automatic", "1"}));

  runner::Doctor d;
  // The pair is the automatic job count and the cores. Without a host check, or without resources
  // in it, the count is 0 for unknown and the cores are the 8 passed in.
  EXPECT_EQ(ready::jobsFrom(nullptr, 8), std::make_pair(0, 8));
  EXPECT_EQ(ready::jobsFrom(&d, 8), std::make_pair(0, 8)) << "no resources";
  d.Resources = runner::Resources{.Cores = 0, .Jobs = 5};
  EXPECT_EQ(ready::jobsFrom(&d, 8), std::make_pair(5, 8)) << "a core count of 0 is no count";
  d.Resources->Cores = 16;
  EXPECT_EQ(ready::jobsFrom(&d, 8), std::make_pair(5, 16));

  // Automatic, 1..4: a saved 5 from a larger computer is not offered.
  EXPECT_EQ(ready::jobsFit(5, 5), 0);
  EXPECT_EQ(ready::jobsFit(4, 5), 4);
  // A negative position, nothing selected, also reads as Automatic.
  EXPECT_EQ(ready::jobsShown(-1), 0);
  EXPECT_EQ(ready::jobsShown(3), 3);
}

}  // namespace
