// The Options page's rules: which control each option gets, the slider's
// positions and end labels, setting and resetting, the settings-file note.
#include <gtest/gtest.h>

#include "fixture.h"
#include "ready/options.h"

namespace {

using readytest::fresh;
using readytest::option;

// Drives the Options page rules with the shared fixture config, going from an option's description
// to its control, its slider positions and its stored value. Tests that need another shape copy an
// option or the whole config and edit the copy, as the shared one is const. The last two tests
// cover the notes that depend on other options or on the platform's data folder.
TEST(Options, ControlsFromTheConfig) {
  auto s = fresh();
  struct {
    const char* key;
    ready::control want;
  } cases[] = {
      {"scale", ready::control::slider},
      {"fullscreen", ready::control::check},
      {"textures", ready::control::radios},  // three values
      {"filter", ready::control::select},    // four values
  };
  for (const auto& c : cases) EXPECT_EQ(ready::controlOf(option(s, c.key)), c.want) << c.key;

  EXPECT_EQ(ready::rangeEnds(option(s, "scale")), (ready::endLabels{"640×480", "2560×1920"}));
  gamecfg::Option scale = option(s, "scale");
  scale.labels = {{"4", "sharpest"}};
  // One labelled end is enough, and the other stays empty; a label only in the middle gives no end
  // labels at all.
  EXPECT_EQ(ready::rangeEnds(scale), (ready::endLabels{"", "sharpest"}));
  scale.labels = {{"2", "middle only"}};
  EXPECT_EQ(ready::rangeEnds(scale), std::nullopt);
}

// Positions are rounded to the nearest, halves away from zero, and then checked against 0 to 3. So
// 2.5 gives 3, while 3.5 rounds to 4 and -0.5 to -1, both outside.
TEST(Options, SliderPositions) {
  struct {
    double value;
    std::optional<size_t> want;
  } cases[] = {
      {0, 0}, {2.5, 3}, {2.49, 2}, {1.5, 2}, {3, 3}, {3.5, std::nullopt}, {4, std::nullopt}, {-0.4, 0},
      {-0.5, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::sliderPos(c.value, 4), c.want) << c.value;
  auto s = fresh();
  // The result is a zero-based index: "3" is the third of 1, 2, 3, 4, hence 2.
  EXPECT_EQ(ready::choiceAt(option(s, "scale"), "3"), 2u);
  EXPECT_EQ(ready::choiceAt(option(s, "scale"), "9"), std::nullopt);
}

TEST(Options, SetAndReset) {
  auto s = fresh();
  EXPECT_TRUE(ready::setOption(s, option(s, "scale"), ""));
  EXPECT_EQ(s.Value("scale"), "1") << "an empty value changes nothing";
  auto bad = ready::setOption(s, option(s, "scale"), "5");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "option scale: option scale takes 1, 2, 3, 4, not \"5\"");
  ASSERT_TRUE(ready::setOption(s, option(s, "textures"), "sharp"));
  ASSERT_TRUE(ready::setOption(s, option(s, "fullscreen"), "true"));
  ASSERT_TRUE(ready::resetOptions(s));
  EXPECT_EQ(s.Value("textures"), "off");
  EXPECT_EQ(s.Value("fullscreen"), "false");
}

// The note depends on two things: the option itself and a texture preset elsewhere in the config.
// Take the preset away and hud loses its note.
TEST(Options, ReplacedNote) {
  auto s = fresh();
  EXPECT_TRUE(ready::hasReplacedNote(*s.Cfg, option(s, "hud")));
  EXPECT_FALSE(ready::hasReplacedNote(*s.Cfg, option(s, "textures"))) << "the preset itself";
  EXPECT_FALSE(ready::hasReplacedNote(*s.Cfg, option(s, "filter")));

  gamecfg::Config noPreset = *s.Cfg;
  std::erase_if(noPreset.options, [](const gamecfg::Option& o) { return o.key == "textures"; });
  // Index 2 is still hud, because the erased textures option came after it.
  EXPECT_FALSE(ready::hasReplacedNote(noPreset, noPreset.options[2]));
  EXPECT_EQ(ready::texturePreset(noPreset), nullptr);
}

TEST(Options, FontAndSettingsFile) {
  EXPECT_EQ(ready::fontFound(runner::Font{"Eurostile", true, "/f"}), "Eurostile is installed.");
  // A font that was looked for but not found reads the same as no answer: no text.
  EXPECT_EQ(ready::fontFound(runner::Font{"Eurostile", false, ""}), "");
  EXPECT_EQ(ready::fontFound(std::nullopt), "");

  auto cfg = readytest::config();
  struct {
    const char* target;
    const char* want;
  } paths[] = {
      {"windows", "%LOCALAPPDATA%\\Velocitune\\config\\config.toml"},
      {"macos", "~/Library/Application Support/Velocitune/config/config.toml"},
      {"steamos", ""},
  };
  // The rest of the path is joined with the separator of the target, not of the machine running
  // the test. The config names no data folder for steamos, so its path is empty.
  for (const auto& c : paths) EXPECT_EQ(ready::configPath(*cfg, c.target), c.want) << c.target;

  EXPECT_EQ(ready::optionsNote(*cfg, "windows"),
            "Later, change these and more in config.toml: %LOCALAPPDATA%\\Velocitune\\config\\config.toml");
  EXPECT_EQ(ready::optionsNote(*cfg, "steamos"), "");
  // Here windows does have a data folder, yet reads_config decides first and the path is left out.
  EXPECT_EQ(ready::optionsNote(*readytest::config(R"(, "reads_config": false)"), "windows"),
            "This version of the game has no settings file to change later.");
}

}  // namespace
