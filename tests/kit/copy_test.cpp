// The shared wording: coverage of every key the pages use, and the text
// functions' edge cases.
#include "kit/copy.h"
#include "kit/credits.h"

#include "gamecfg/gamecfg.h"
#include "model/state.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {
// The expected key set for the target tables; the size checks below compare against its length, so
// a new target must be added here as well as to each table.
const QStringList kTargets = {"windows", "macos", "steamos"};
const QStringList kStages = {"import", "enhance hud", "textures", "plan", "setup", "generate", "build", "package"};
} // namespace

TEST(KitCopy, EveryTargetTableCoversEveryTarget) {
  const std::pair<const char*, const wording*> tables[] = {
      {"platformPhrases", &platformPhrases()}, {"platformNames", &platformNames()}, {"deviceNames", &deviceNames()},
      {"installSteps", &installSteps()},       {"updateHowTo", &updateHowTo()},
  };
  for (const auto& [name, table] : tables) {
    // Equal size together with a successful find for each key proves the table holds exactly these
    // targets, with no extra entry.
    EXPECT_EQ(table->size(), size_t(kTargets.size())) << name;
    for (const QString& t : kTargets) {
      auto it = table->find(t);
      // ASSERT rather than EXPECT, because the next line reads through the iterator and must not
      // run when it is end().
      ASSERT_NE(it, table->end()) << name << " lacks " << t.toStdString();
      EXPECT_FALSE(it->second.isEmpty()) << name << " " << t.toStdString();
    }
    EXPECT_EQ(table->count("linux"), 0u) << name;
  }
  for (const QString& t : kTargets) {
    // Kept apart from the loop above because this table maps a target to a pair of steps, not to a
    // single text.
    auto it = updateSteps().find(t);
    ASSERT_NE(it, updateSteps().end()) << t.toStdString();
    EXPECT_FALSE(it->second.first.isEmpty());
    EXPECT_TRUE(it->second.second.contains("**")) << "the second step names the file in bold";
  }
}

TEST(KitCopy, TablesCoverEveryTargetAndTweakTheEngineKnows) {
  // A target a game config may list, or a tweak a plan may name, that the
  // wording lacks would show up as a bare key on a page.
  for (const std::string& t : gamecfg::knownTargets()) {
    const QString k = QString::fromStdString(t);
    for (const wording* table : {&platformPhrases(), &platformNames(), &deviceNames(), &installSteps(),
                                 &updateHowTo()})
      EXPECT_EQ(table->count(k), 1u) << t;
    EXPECT_EQ(updateSteps().count(k), 1u) << t;
  }
  // The wording is keyed by the tweak's Plan value, not by its flag; the flag only labels a
  // failure.
  for (const auto& [flag, tweak] : model::Tweaks())
    EXPECT_EQ(tweakTexts().count(QString::fromStdString(tweak.Plan)), 1u) << flag;
}

TEST(KitCopy, StageClashAndTweakTablesCoverTheirKeys) {
  EXPECT_EQ(stageLabels().size(), size_t(kStages.size()));
  for (const QString& s : kStages) EXPECT_EQ(stageLabels().count(s), 1u) << s.toStdString();
  EXPECT_EQ(stageLabels().at("plan"), "Build the game");
  EXPECT_EQ(stageLabels().at("enhance hud"), "Redraw the HUD and menus");
  for (const char* k : {"data", "src", "dump"}) EXPECT_FALSE(outClashText(k).isEmpty()) << k;
  // A key without a clash text gives an empty string, not a fallback sentence.
  EXPECT_TRUE(outClashText("").isEmpty());
  EXPECT_TRUE(outClashText("other").isEmpty());
  EXPECT_TRUE(outClashText("dump").endsWith("Pick another output folder on the Welcome page."));
  ASSERT_EQ(tweakTexts().size(), 2u);
  for (const char* k : {"hud_pack", "texture_pack"}) {
    const tweakText& t = tweakTexts().at(k);
    // Pointers let one loop check the fields without copying them. A field added to tweakText is
    // checked only once it is listed here.
    for (const QString* f : {&t.name, &t.made, &t.keeps, &t.none, &t.clear, &t.removes, &t.renew})
      EXPECT_FALSE(f->isEmpty()) << k;
  }
  EXPECT_EQ(tweakTexts().at("hud_pack").keeps, "Unticked: the device's sharper HUD stays as it is.");
  EXPECT_EQ(tweakTexts().at("texture_pack").renew, "new sharper textures");
}

TEST(KitCopy, WelcomeIntroOrdersAndJoinsPlatforms) {
  const QString head = "This wizard turns your own copy of Game into a version that runs on ";
  const QString tail = ". It asks a few questions, then the build runs on its own; this can take a while.";
  // Two platforms are joined by a plain "or", three also take commas. The first row shows that the
  // caller's order is not kept, and linux, which has no phrase, appears as its bare key.
  struct {
    QStringList targets;
    QString platforms;
  } cases[] = {
      {{"steamos", "windows", "macos"}, "a Windows PC, a Mac, or a Linux PC such as the Steam Deck"},
      {{"steamos", "windows"}, "a Windows PC or a Linux PC such as the Steam Deck"},
      {{"macos"}, "a Mac"},
      {{"linux", "windows"}, "linux or a Windows PC"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(welcomeIntro("Game", c.targets), head + c.platforms + tail);
  EXPECT_EQ(targetRank("steamos"), 1);
  EXPECT_EQ(targetRank("windows"), 0);
  // The title itself contains %1, which must come out untouched: a chain of QString::arg calls
  // that inserted the title first would take it for the next placeholder.
  EXPECT_EQ(welcomeIntro("100%1 Game", {"macos"}), "This wizard turns your own copy of 100%1 Game into a version "
                                                   "that runs on a Mac" + tail);
}

TEST(KitCopy, SmallTexts) {
  EXPECT_EQ(lowerFirst(""), "");
  // Only the first letter changes; the capital in Full stays.
  EXPECT_EQ(lowerFirst("Disk Full"), "disk Full");
  EXPECT_EQ(lowerFirst(QString::fromUtf8("Ärger ÄÖ")), QString::fromUtf8("ärger ÄÖ"));
  // This letter takes two UTF-16 units, so lowering the first QChar alone would leave it
  // unchanged; the whole code point has to be converted.
  EXPECT_EQ(lowerFirst(QString::fromUtf8("\U00010400x")), QString::fromUtf8("\U00010428x"));  // Deseret, a surrogate pair
  EXPECT_EQ(welcomeHeading("Velo"), "Build Velo for your own computer");
  EXPECT_EQ(newerTitle("v2.0.1"), "A newer wizard is available: v2.0.1");
  EXPECT_EQ(dumpDialogTitle("Velo"), "Your copy of Velo");
  EXPECT_TRUE(noGameText("Velo").startsWith("This program holds no code or files from Velo. "));
  EXPECT_TRUE(dumpIntro("Velo").startsWith("Pick your own copy of Velo: a disc image (.iso or .xiso)"));
}

TEST(KitCopy, CreditsSizeAndAddresses) {
  // The dialog is the window less 48 in width and 96 in height: 500 - 48 = 452 and 400 - 96 = 304.
  EXPECT_EQ(creditsSize({500, 400}), QSize(452, 304));
  // Here 1232 by 804 would fit, so the upper limits of 560 and 520 apply.
  EXPECT_EQ(creditsSize({1280, 900}), QSize(560, 520));
  // Both differences are negative, -28 and -46, and are raised to 0.
  EXPECT_EQ(creditsSize({20, 50}), QSize(0, 0));
  EXPECT_TRUE(creditURL("https://example.org/x"));
  EXPECT_FALSE(creditURL("not a url"));
  // A well-formed address is not enough: the file scheme is refused, so a credit cannot point at a
  // local file.
  EXPECT_FALSE(creditURL("file:///etc/passwd"));
  EXPECT_FALSE(creditURL(""));
}
