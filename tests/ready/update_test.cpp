// The update's texts: the builds listed and chosen, why one cannot take an
// update, what it keeps and changes, and an update refused.
#include <gtest/gtest.h>

#include "fixture.h"
#include "ready/update.h"

namespace {

// Each pack has its name, the words for getting it new and the words for removing it. The keys are
// the ones baseHas answers with.
const ready::packTable kWords{
    {"hud_pack", {"Sharper HUD", "a new sharper HUD", "removes the sharper HUD"}},
    {"texture_pack", {"Sharper textures", "new sharper textures", "removes the sharper textures"}},
};

TEST(Update, RefusedUpdate) {
  // Two things have to hold: the flag is set, and a line says "refused: share". A refusal for
  // another reason, such as the disk, is not an update refused.
  EXPECT_FALSE(ready::refusedUpdate(true, {"x: refused: disk"}));
  EXPECT_TRUE(ready::refusedUpdate(true, {"x: refused: share"}));
  EXPECT_FALSE(ready::refusedUpdate(false, {"x: refused: share"}));
  EXPECT_FALSE(ready::refusedUpdate(true, {"all done"}));
}

TEST(Update, CannotText) {
  using V = std::vector<std::string>;
  // The codes choose the sentence and the free reasons only fill it in. For share, a percentage
  // found in the reasons is added in brackets; without one the brackets go too. An unknown code is
  // passed over, so "bogus" before game_files changes nothing. With no known code the reasons are
  // joined by "; ", and without reasons a general sentence is left.
  struct {
    V codes, why;
    const char* want;
  } cases[] = {
      {{"share"}, {"the update would be 87% of the full installer"},
       "This update would be most of the full installer (87%)."},
      {{"share"}, {"too large"}, "This update would be most of the full installer."},
      {{"hud_keep"}, {}, "The device's tweaks cannot be made again the same here. Tick the box to make them new, or "
                         "clear them."},
      {{"hud_guard"}, {}, "That build has tweaks, and this update does not say whether to keep them. Tick the box to "
                          "make them new, or clear them."},
      {{"game_files"}, {}, "That build was made from other game files, so it can't be updated."},
      {{"data_layout"}, {}, "The game data layout changed since that build, so it can't be updated."},
      {{"game_deletes"}, {}, "This update would remove game files that build has, so it is not made."},
      {{"same_version"}, {}, "Nothing changed since that build."},
      {{"bogus", "game_files", "share"}, {}, "That build was made from other game files, so it can't be updated."},
      {{}, {}, "An update cannot be made for that build."},
      {{"bogus"}, {"one", "two"}, "It cannot take this update (one; two)."},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::cannotText(c.codes, c.why), c.want) << c.want;
}

// The values are picked to show the shortening: version 1.0-4-gabc is displayed as 1.0, the time
// as its date, the 18 characters of the hash as the first twelve, and 12000000 bytes as 12 MB.
runner::PlanBase record(const char* id, bool usable, std::vector<std::string> codes = {}) {
  return runner::PlanBase{.Version = "1.0-4-gabc", .Made = "2026-01-02T10:00:00Z", .Sha256 = "0123456789abcdef00",
                          .ID = id, .PatchSize = 12000000, .Usable = usable, .Why = {"the reason"},
                          .WhyCodes = std::move(codes)};
}

TEST(Update, RowOf) {
  // Has both packs, yet the detail names only the textures with their scale: one pack is shown,
  // and textures come before the HUD.
  auto textured = record("a1", true);
  textured.Tweaks.TexturePack = runner::PlanPack{.Scale = 4};
  textured.Tweaks.HudPack = runner::PlanPack{.Scale = 2};
  // arg is what would be passed on to name the build, and without it a row is not usable even if
  // its record is. same_version alone does not rule a build out, because its tweaks can still
  // change; together with another code it does.
  struct {
    const char* name;
    runner::PlanBase base;
    const char* arg;
    bool usable;
    const char* detail;
  } cases[] = {
      {"no record ID", record("", true), "abc", true, "Its record cannot be read."},
      {"the same code only", record("a1", false, {"same_version"}), "abc", true,
       "Update ID a1 · no tweaks · the code is the same: an update to it changes its tweaks"},
      {"the same code and another", record("a1", false, {"same_version", "game_files"}), "abc", false,
       "Nothing changed since that build."},
      {"usable, with its size and pack", textured, "abc", true,
       "Update ID a1 · Sharper textures, 4x · update about 12 MB"},
      {"usable but nothing to pass", record("a1", true), "", false, "Update ID a1 · no tweaks · update about 12 MB"},
      {"refused", record("a1", false, {"data_layout"}), "abc", false,
       "The game data layout changed since that build, so it can't be updated."},
  };
  for (const auto& c : cases) {
    auto row = ready::rowOf("L", c.base, c.arg, kWords);
    EXPECT_EQ(row.usable, c.usable) << c.name;
    EXPECT_EQ(row.detail, c.detail) << c.name;
  }
  runner::PlanTweaks hud;
  // A pack without a scale is shown by its name alone, with no number after it.
  hud.HudPack = runner::PlanPack{};
  EXPECT_EQ(ready::tweaksText(hud, kWords), "Sharper HUD");
}

TEST(Update, RowsAndPreselection) {
  runner::Plan builds;
  runner::PlanBase install = record("i1", true);
  // The install is named by its folder, which becomes the row's arg; the other builds are named by
  // the start of their hash.
  install.Path = "C:\\Games\\Velocitune";
  builds.Output = runner::PlanOutput{.Kind = "full", .Installed = install};
  builds.Bases = {record("b1", true), record("b2", true)};

  // The true asks for this computer's install too, and it comes before the other builds.
  auto rows = ready::baseRows(&builds, true, kWords);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "This computer's install · 1.0");
  EXPECT_EQ(rows[0].arg, "C:\\Games\\Velocitune");
  EXPECT_TRUE(rows[0].install);
  EXPECT_EQ(rows[1].label, "1.0, made 2026-01-02");
  EXPECT_EQ(rows[1].arg, "0123456789ab");
  // With the install among the rows, it is the one picked, although b1 and b2 are usable too.
  EXPECT_EQ(ready::preselect(rows, true, ""), 0u);
  EXPECT_EQ(ready::preselect(rows, true, "0123456789ab"), std::nullopt) << "a base already chosen stays";

  // Without a path there is nothing to pass on, so the row is not usable although its record says
  // so. The origin is given as the reason.
  builds.Output->Installed->Path.clear();
  builds.Output->Installed->Origin = "steam";
  rows = ready::baseRows(&builds, true, kWords);
  EXPECT_FALSE(rows[0].usable);
  EXPECT_EQ(rows[0].detail, "It cannot take this update (steam).");
  EXPECT_EQ(ready::preselect(rows, true, ""), std::nullopt) << "with native builds only the install is preselected";

  rows = ready::baseRows(&builds, false, kWords);
  ASSERT_EQ(rows.size(), 2u) << "the install row is for this computer's platform only";
  EXPECT_EQ(ready::preselect(rows, false, ""), std::nullopt) << "two usable builds: the player chooses";
  // Leaves a single usable build. Then there is nothing to choose between and it is picked; once
  // it is not usable, nothing is.
  rows.pop_back();
  EXPECT_EQ(ready::preselect(rows, false, ""), 0u);
  rows[0].usable = false;
  EXPECT_EQ(ready::preselect(rows, false, ""), std::nullopt);
  EXPECT_TRUE(ready::baseRows(nullptr, true, kWords).empty());

  // The base the update starts from: the plan's own, else the chosen row's.
  rows = ready::baseRows(&builds, false, kWords);
  // Compares addresses: the result points into rows, so it is good only until rows is built again.
  // Both records have the same hash and so the same arg, and the first match is returned.
  EXPECT_EQ(ready::changesBase(nullptr, rows, "0123456789ab"), &rows[0].base);
  EXPECT_EQ(ready::changesBase(nullptr, rows, "elsewhere"), nullptr);
  runner::Plan changes;
  changes.Output = runner::PlanOutput{.Kind = "patch", .Base = record("p1", true)};
  // The plan's base wins although the arg matches a row as well.
  EXPECT_EQ(ready::changesBase(&changes, rows, "0123456789ab")->ID, "p1");

  auto has = ready::baseHas(install);
  // Both packs are listed even when the build has neither, so hasPack has to look at the values
  // and not at whether the map is empty.
  EXPECT_EQ(has, (std::map<std::string, bool>{{"hud_pack", false}, {"texture_pack", false}}));
  EXPECT_FALSE(ready::hasPack(has));
  install.Tweaks.HudPack = runner::PlanPack{};
  EXPECT_TRUE(ready::hasPack(ready::baseHas(install)));
  // An unknown base counts as one without packs.
  EXPECT_FALSE(ready::hasPack(std::nullopt));
}

TEST(Update, NativeAndHere) {
  auto s = readytest::fresh();
  s.SetTargets({"windows", "macos"});
  EXPECT_TRUE(ready::native(s, "windows"));
  EXPECT_EQ(ready::hereTarget(s, "windows"), "windows");
  s.SetTargets({"macos"});
  EXPECT_FALSE(ready::native(s, "windows"));
  // The host is not among the targets, so the one that is chosen is taken.
  EXPECT_EQ(ready::hereTarget(s, "windows"), "macos");
  // On the update path the single Target decides. The list still holds only macos from above, and
  // steamos is native all the same.
  s.Path = "update";
  s.Target = "steamos";
  EXPECT_TRUE(ready::native(s, "steamos")) << "the host target is this build's own";
}

TEST(Update, OverrideNote) {
  auto s = readytest::fresh();
  s.Path = "update";
  runner::Plan overrides;
  // Only the override of a choice this build makes is worth a note, so "other" is not mentioned in
  // any text. The quotes inside the value check that it is escaped when it is shown.
  overrides.ConfigOverrides = {{"textures.pack", "sharp \"x\""}, {"other", "y"}};
  const std::string path = "%LOCALAPPDATA%\\Velocitune\\config\\config.toml";

  EXPECT_EQ(ready::overrideNote(s, &overrides, false, path), "") << "no pack flag for the device";
  // From here on the build has a texture choice that the override can get in the way of. Before
  // that the same plan gives no note.
  ASSERT_TRUE(s.Set("textures", "sharp"));
  // With false the text speaks of the device, whose file cannot be read here, so it names the
  // setting but no path or value. With true it names the file, the setting and the value.
  EXPECT_EQ(ready::overrideNote(s, &overrides, false, path),
            "If your config.toml on the device sets pack under [textures], it overrides this. The installer will say "
            "so.");
  EXPECT_EQ(ready::overrideNote(s, &overrides, true, path),
            "Your config.toml (%LOCALAPPDATA%\\Velocitune\\config\\config.toml) sets textures.pack = \"sharp \\\"x\\\"\", "
            "which overrides this build's choice. Remove that line to use it.");
  // Without a plan it is not known what the config file sets, so nothing is claimed about it.
  EXPECT_EQ(ready::overrideNote(s, nullptr, true, path), "");
}

TEST(Update, ReviewTexts) {
  auto base = record("a1", true);
  // A known build is named by version and ID even when a manifest path is given; the path is used
  // only without a build, and the device stands alone without either.
  EXPECT_EQ(ready::updateDevice("Windows", &base, "/m/manifest.json"), "Windows · 1.0, update ID a1");
  EXPECT_EQ(ready::updateDevice("Windows", nullptr, "/m/manifest.json"), "Windows · from the device: /m/manifest.json");
  EXPECT_EQ(ready::updateDevice("Windows", nullptr, ""), "Windows");

  using A = model::Args;
  // The words come from the flags alone. Flags that concern no pack, such as --vsync, are passed
  // over. What is kept and what changes go on separate lines, and "no tweaks" is said only when
  // there is neither.
  struct {
    A flags;
    const char* want;
  } changes[] = {
      {{}, "Keeps: no tweaks"},
      {{"--vsync"}, "Keeps: no tweaks"},
      {{"--keep-hud-pack"}, "Keeps: Sharper HUD"},
      {{"--keep-hud-pack", "--texture-preset", "sharp"}, "Keeps: Sharper HUD\nChanges: new sharper textures"},
      {{"--clear-hud-pack"}, "Changes: removes the sharper HUD"},
      {{"--hud-pack", "--clear-texture-pack"}, "Changes: removes the sharper textures"},
  };
  for (const auto& c : changes) EXPECT_EQ(ready::updateChanges(c.flags, kWords), c.want) << c.want;
}

TEST(Update, UpdateLines) {
  // Leaves everything but the game files unset, so a row shows only what the count of deleted
  // files does.
  auto withFiles = [](int deleted) {
    runner::PlanBase b;
    b.GameFiles = runner::PlanGameFiles{.Deleted = deleted};
    return b;
  };
  auto plan = [](runner::PlanOutput out) {
    runner::Plan p;
    p.Output = std::move(out);
    return p;
  };
  // The table points to this build, so it has to live as long as the table.
  const runner::PlanBase chosen = withFiles(3);
  using L = std::vector<ready::planLine>;
  // The plan's base counts first, even with zero deleted files: then no line is written and the 3
  // of the chosen build are not used. Those come in only when the plan's base has no count. A full
  // build gives no lines even with a size, and without a plan the fallback alone gives none. The
  // true in the refused row marks its line as a refusal.
  struct {
    const char* name;
    std::optional<runner::Plan> first;
    const runner::PlanBase* fallback;
    L want;
  } cases[] = {
      {"refused", plan({.Kind = "none", .Why = "", .WhyCodes = {"game_files"}}), nullptr,
       {{"That build was made from other game files, so it can't be updated.", true}}},
      {"one file removed and the size", plan({.Kind = "patch", .Base = withFiles(1), .PatchSize = 12000000}), nullptr,
       {{"Removes 1 game file from that build."}, {"Update size: about 12 MB"}}},
      {"the chosen build's files when the plan's base has none",
       plan({.Kind = "patch", .Base = runner::PlanBase{}}), &chosen, {{"Removes 3 game files from that build."}}},
      {"the plan's base first", plan({.Kind = "patch", .Base = withFiles(0)}), &chosen, {}},
      {"a full build", plan({.Kind = "full", .PatchSize = 5}), nullptr, {}},
      {"no plan", std::nullopt, &chosen, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ready::updateLines(c.first ? &*c.first : nullptr, c.fallback), c.want) << c.name;
}

TEST(Update, CutsAndOutsideText) {
  // The limit counts characters, not bytes: nine ASCII characters and an é make ten, though they
  // take eleven bytes. Bytes that form no whole character count one each, so the cut always moves
  // forward and never reads past the end.
  struct {
    const char* in;
    size_t n;
    const char* want;
  } cuts[] = {
      {"2026-01-02T10:00:00Z", 10, "2026-01-02"},
      {"short", 10, "short"},
      {"", 3, ""},
      {"2026-01-0\xc3\xa9T", 10, "2026-01-0\xc3\xa9"},     // é is one character of two bytes
      {"ab\xe2\x82\xac\xe2\x82\xac", 3, "ab\xe2\x82\xac"},  // € of three bytes stays whole
      {"\xf0\x9f\x99\x82x", 1, "\xf0\x9f\x99\x82"},
      {"a\xe2\x82", 2, "a\xe2"},  // a cut-off character: each stray byte is one
      {"\xff\xfe", 1, "\xff"},
  };
  for (const auto& c : cuts) EXPECT_EQ(ready::cutChars(c.in, c.n), c.want) << c.in;

  // Line breaks, control characters and direction marks turn into visible escapes, while accents,
  // Hebrew letters and markup stay as they are. The split literals are needed: a hex escape takes
  // every hex digit that follows, so \xa8 directly before b would be read as one number.
  struct {
    const char* in;
    const char* want;
  } lines[] = {
      {"1.4 <b>bold</b> \"q\"", "1.4 <b>bold</b> \"q\""},
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {"esc\x1b[2J", "esc\\x1b[2J"},
      {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xc2\x85" "d", "a\\u2028b\\u2029c\\u0085d"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      // Bidirectional controls would reorder what the player reads.
      {"v1.2\u202e3.1\u202c", "v1.2\\u202e3.1\\u202c"},
      {"a\u2066b\u2069c\u200fd\u061ce", "a\\u2066b\\u2069c\\u200fd\\u061ce"},
      {"\u05e9\u05dc\u05d5\u05dd \u2067", "\u05e9\u05dc\u05d5\u05dd \\u2067"},
  };
  for (const auto& c : lines) EXPECT_EQ(ready::oneLine(c.in), c.want) << c.in;

  // Values of the builds answer never bring a line of their own.
  runner::Plan builds;
  runner::PlanBase b = record("id\n== forged", true);
  b.Version = "1.0\n<b>x</b>";
  // The date is the first ten characters, and the line break counts as one of them. The cut
  // therefore has to come before the escaping; the other way round, the two characters of \n would
  // push out the end of the date.
  b.Made = "2026\n01-02T";
  // Each character takes two bytes, so the twelve that are kept are the first 24 bytes. A cut
  // after twelve bytes would keep only six.
  b.Sha256 = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
  builds.Bases = {b};
  auto rows = ready::baseRows(&builds, false, kWords);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "1.0\\n<b>x</b>, made 2026\\n01-02");
  EXPECT_EQ(rows[0].detail, "Update ID id\\n== forged · no tweaks · update about 12 MB");
  EXPECT_EQ(rows[0].arg, std::string(b.Sha256, 0, 24)) << "twelve characters, not bytes";
  // The same holds for the reasons and for a manifest path, which also come from outside.
  EXPECT_EQ(ready::cannotText({}, {"one\ntwo"}), "It cannot take this update (one\\ntwo).");
  EXPECT_EQ(ready::updateDevice("Windows", nullptr, "/m/a\nb.json"), "Windows · from the device: /m/a\\nb.json");
}

TEST(Update, PackBadgeAndWaiting) {
  runner::PlanTweaks none, hud, both, unscaled;
  hud.HudPack = runner::PlanPack{.Scale = 2};
  // Starts as a copy of hud, so it has both packs. The badge has room for one, and the textures
  // are shown.
  both = hud;
  both.TexturePack = runner::PlanPack{.Scale = 4};
  unscaled.TexturePack = runner::PlanPack{};
  EXPECT_EQ(ready::basePack(none, kWords), (ready::packBadge{"no tweaks", false}));
  EXPECT_EQ(ready::basePack(hud, kWords), (ready::packBadge{"Sharper HUD 2\u00d7", true}));
  EXPECT_EQ(ready::basePack(both, kWords), (ready::packBadge{"Sharper textures 4\u00d7", true}));
  EXPECT_EQ(ready::basePack(unscaled, kWords), (ready::packBadge{"Sharper textures", true}));

  // An empty name stands for the build tools in general; a given name takes their place in the
  // sentence.
  EXPECT_EQ(ready::basesWaiting(""),
            "Waiting for the build tools to finish downloading; then the wizard lists the builds made here.");
  EXPECT_EQ(ready::basesWaiting("the game's source code"),
            "Waiting for the game's source code to finish downloading; then the wizard lists the builds made here.");
}

TEST(Update, UpdateForLine) {
  const runner::PlanBase chosen = record("b1", true);
  // A null id leaves the plan without a base, while an empty one gives it a base that has no ID.
  // Both have to be told apart from a base with an ID. The size is set on the output itself.
  auto plan = [](const char* id, int64_t size) {
    runner::Plan p;
    p.Output = runner::PlanOutput{.Kind = "patch", .PatchSize = size};
    if (id) p.Output->Base = record(id, true);
    return p;
  };
  const runner::Plan noOutput;
  // The size comes from the output and not from its base: the base made by record has 12000000
  // bytes, yet an output of 1 byte reads "about 1 MB" and one of 0 shows no size at all. An empty
  // ID in the plan's base does not replace the chosen build's.
  struct {
    const char* name;
    const runner::PlanBase* base;
    std::optional<runner::Plan> review;
    const char* want;
  } cases[] = {
      {"the chosen build, no plan", &chosen, std::nullopt, "For the Windows PC with update ID b1"},
      {"the plan's base wins, with its size", &chosen, plan("p7", 12000000),
       "For the Windows PC with update ID p7 \u00b7 about 12 MB"},
      {"a plan base without an ID keeps the chosen one", &chosen, plan("", 1), "For the Windows PC with update ID b1 \u00b7 about 1 MB"},
      {"no base anywhere", nullptr, plan(nullptr, 0), "For the Windows PC with update ID "},
      {"a plan without an output", nullptr, noOutput, "For the Windows PC with update ID "},
      {"an ID with a line break", nullptr, plan("x\ny", 0), "For the Windows PC with update ID x\\ny"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ready::updateFor("the Windows PC", c.base, c.review ? &*c.review : nullptr), c.want) << c.name;
}

}  // namespace
