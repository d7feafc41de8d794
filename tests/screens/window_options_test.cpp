// The Options page: each option's control from the config, values written
// to the state at once, refusals reported, the font line, the note that the
// texture preset replaces the HUD pack, the reset and the foot note.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>

#include <deque>

#include "kit/quiet.h"
#include "kit/wraptext.h"
#include "screens/game.h"
#include "screens/options.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::window;

// Drives the wizard's Options page in a test window, with small game configs built from JSON text.
// The fixture opens the page with its outside calls replaced: background work goes into a queue,
// the font answer comes from a field and opened links are recorded. The tests click the controls
// or change the state behind the page, then compare the two through z.st and the widgets' object
// names. Queued tasks run only when a test takes them, so it decides which answer arrives first.
// Entering the page is what asks for the font check and the estimate, hence the many trips to
// another page and back.
gamecfg::Config configWith(const std::string& options, const std::string& extra = "") {
  // The options text goes between the brackets as it stands, so an empty string gives a game with
  // no options. The extra text lands after the closing bracket and must bring its own leading
  // comma.
  auto c = gamecfg::Parse(R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "velocitune", "app": "Velocitune"},
    "release": {"repo": "https://example.org/g.git", "tag": "v1.4.0", "commit": "abc"},
    "targets": ["windows", "steamos", "macos"],
    "options": [)" + options + "]" + extra + "}");
  EXPECT_TRUE(c) << c.error().message();
  return c ? *c : gamecfg::Config{};
}

// One option for each kind of control. The range has no label for 3 on purpose, so that value
// shows bare, while 2 shows as "2 (1280×960)".
const char* kOptions = R"(
  {"key": "scale", "label": "Render scale", "kind": "range", "min": 1, "max": 4, "default": 1,
   "config": "render.scale", "toml": {"1": "1", "2": "2", "3": "3", "4": "4"},
   "labels": {"1": "640×480", "2": "1280×960", "4": "2560×1920"}},
  {"key": "hud", "label": "Sharper HUD & menus", "kind": "bool", "default": false, "flag": "--hud-pack",
   "hint": "Redrawn at four times the size.", "font_hint": "The HUD needs the Eurostile font.",
   "hint_link": {"text": "Get the font", "url": "https://example.org/font"}},
  {"key": "textures", "label": "Textures", "kind": "choice", "values": ["off", "soft", "sharp"],
   "default": "off", "flag": "--texture-preset"},
  {"key": "filter", "label": "Filter", "kind": "choice", "values": ["none", "linear", "cubic", "lanczos"],
   "default": "linear", "flag": "--filter"})";

class optionsPage : public window {
 protected:
  // The hooks must be in place before show(), because entering the page may already use them. They
  // capture the fixture and read its fields when called, so a test can change the font answer
  // after the page is open.
  Wizard& open(const gamecfg::Config& c) {
    Options o = wtest::options();
    o.Cfg = c;
    Wizard& z = make(o);
    z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
    z.fontCheck = [this](const runner::Runner&) -> base::Result<runner::Font> { return font; };
    z.openLink = [this](const std::string& url) { opened.push_back(url); };
    z.welcome.setPath("fresh");
    z.show(pOptions);
    return z;
  }
  // Takes the oldest task, or the newest to let answers arrive out of order. The task leaves the
  // queue before it runs, so one that queues more work doesn't disturb it, and the events it
  // posted are handled before the test looks.
  void runTask(bool newest = false) {
    ASSERT_FALSE(tasks.empty());
    std::function<void()> fn = newest ? tasks.back() : tasks.front();
    newest ? tasks.pop_back() : tasks.pop_front();
    wtest::runTask(fn);
    QCoreApplication::processEvents();
  }
  // Controls are found by object name, "option-" plus the key. For a choice drawn as option
  // buttons the name belongs to the widget around them, so ask for a QWidget and search its
  // children.
  template <typename T>
  T* control(const std::string& key) {
    return find<T>(("option-" + key).c_str());
  }

  std::deque<std::function<void()>> tasks;
  // What the next font check to run will answer; assign a failure to make it fail.
  base::Result<runner::Font> font = runner::Font{"Eurostile", true, "/usr/share/fonts/e.ttf"};
  std::vector<std::string> opened;
};

TEST_F(optionsPage, EachOptionGetsItsControlAndWritesTheState) {
  Wizard& z = open(configWith(kOptions));
  // bool -> check box (its "&" shown, not a shortcut), range -> slider with
  // a value label and the end labels, three values -> option buttons, four
  // -> a drop-down select.
  QCheckBox* hud = control<QCheckBox>("hud");
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->text(), "Sharper HUD && menus");
  QSlider* scale = control<QSlider>("scale");
  ASSERT_NE(scale, nullptr);
  // The slider holds positions, not values: 1 to 4 become 0 to 3, so position 1 is the value 2.
  EXPECT_EQ(scale->maximum(), 3);
  auto* ends = find<QWidget>("ends-scale");
  ASSERT_NE(ends, nullptr);
  QStringList endTexts;
  // Only the first and last values are labelled at the ends, although 2 has a label of its own.
  for (auto* q : ends->findChildren<quietText*>()) endTexts << q->Text();
  EXPECT_EQ(endTexts, (QStringList{QString::fromUtf8("640×480"), QString::fromUtf8("2560×1920")}));
  auto radios = control<QWidget>("textures")->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 3);
  QComboBox* filter = control<QComboBox>("filter");
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->count(), 4);
  EXPECT_EQ(filter->currentText(), "linear") << "synced from the state on entry";
  EXPECT_TRUE(radios[0]->isChecked());

  // Every change is in the state at once.
  hud->click();
  EXPECT_EQ(z.st->Value("hud"), "true");
  scale->setValue(1);
  EXPECT_EQ(z.st->Value("scale"), "2");
  EXPECT_EQ(find<QLabel>("value-scale")->text(), QString::fromUtf8("2 (1280×960)"));
  radios[2]->click();
  EXPECT_EQ(z.st->Value("textures"), "sharp");
  filter->setCurrentIndex(3);
  // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test sends
  // it itself.
  emit filter->activated(3);
  EXPECT_EQ(z.st->Value("filter"), "lanczos");

  // Entering again shows what the state holds; the reset puts the defaults back.
  ASSERT_TRUE(z.st->Set("scale", "4"));
  z.show(pReview);
  z.show(pOptions);
  EXPECT_EQ(scale->value(), 3);
  find<QPushButton>("resetOptions")->click();
  EXPECT_EQ(z.st->Value("scale"), "1");
  EXPECT_EQ(z.st->Value("hud"), "false");
  EXPECT_EQ(scale->value(), 0);
  EXPECT_FALSE(hud->isChecked());
  EXPECT_EQ(filter->currentText(), "linear");

  // A value the option does not take reaches the player; the state keeps its own.
  z.options.setOptionValue(*z.st->option("scale"), "9");
  EXPECT_EQ(z.st->Value("scale"), "1");
  auto dialogs = openDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->findChild<QLabel*>("errorText")->text(),
            "option scale: option scale takes 1, 2, 3, 4, not \"9\"");

  // The hint link opens its address; none without an address that parses.
  dialogs[0]->close();
  auto links = z.win->findChildren<QWidget*>("hintLink");
  // Only the HUD option has a hint_link, so exactly one link is expected.
  ASSERT_EQ(links.size(), 1);
  QTest::mouseClick(links[0], Qt::LeftButton);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/font"});
  // The bracket opens an IPv6 host that is never closed, which makes the address invalid as a
  // whole.
  EXPECT_EQ(hintLink(gamecfg::Link{"broken", "https://[oops"}, {}), nullptr);
  EXPECT_EQ(hintLink(gamecfg::Link{"empty", ""}, {}), nullptr);
  EXPECT_EQ(hintLink(std::nullopt, {}), nullptr);
}

TEST_F(optionsPage, ItIsReadiedAheadWhilePlatformsIsInFrontAndAsksOnlyOnEntry) {
  // While Platforms is in front the controls follow the state and the lines
  // show what entering shows first, before and after the checks; the font
  // check and the estimate are asked only once the page is entered, which
  // finds nothing left to change.
  Options o = wtest::options();
  o.Cfg = configWith(kOptions);
  Wizard& z = make(o);
  z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
  z.fontCheck = [this](const runner::Runner&) -> base::Result<runner::Font> { return font; };
  int plans = 0;
  // Fails on purpose: the test only counts how often a plan is asked for.
  z.planAsk = [&plans](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    ++plans;
    return base::fail("no plan here");
  };
  z.welcome.setPath("fresh");
  z.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  z.show(pPlatforms);
  ASSERT_TRUE(z.st->Set("hud", "true"));
  ASSERT_TRUE(z.st->Set("scale", "3"));
  // The state was changed behind the page, so the refresh and a turn of the event loop are needed
  // before the controls can show it.
  z.refreshNav();
  QCoreApplication::processEvents();
  auto text = [&](const char* name) { return find<quietText>(name)->Text().toStdString(); };
  QCheckBox* hud = control<QCheckBox>("hud");
  EXPECT_TRUE(hud->isChecked());
  EXPECT_EQ(find<QLabel>("value-scale")->text(), "3");
  EXPECT_EQ(text("texEstimate"), ready::kTexEstNoChecks);
  EXPECT_FALSE(find<QWidget>("fontNeed-hud")->isHidden()) << "no checks yet: the font's hint";
  EXPECT_FALSE(find<QPushButton>("texConfigure")->isEnabled());
  // An entry without checks would log a font check line, as the font line test below expects, so
  // its absence shows that nothing was asked.
  EXPECT_EQ(logText().find("font check"), std::string::npos);

  // The checks answer while Platforms is still in front.
  ready::Env e;
  e.Runner.Slug = "velocitune";
  z.env = e;
  // With the checks answered and a dump set, the estimate line moves on to counting and the
  // configure button is enabled, yet no task is queued.
  z.st->Dump = (home / "velocitune.iso").string();
  z.refreshNav();
  QCoreApplication::processEvents();
  EXPECT_EQ(text("texEstimate"), ready::kTexEstCounting);
  EXPECT_TRUE(find<QPushButton>("texConfigure")->isEnabled());
  EXPECT_TRUE(tasks.empty());
  // showOptions() returns whether it had to change anything. A second call for the same state
  // gives false, and the single new value set next makes it true.
  EXPECT_FALSE(z.options.showOptions()) << "readied again for the same state: nothing to change";
  ASSERT_TRUE(z.st->Set("scale", "4"));
  EXPECT_TRUE(z.options.showOptions());
  EXPECT_EQ(find<QLabel>("value-scale")->text(), QString::fromUtf8("4 (2560×1920)"));

  // Goes from Platforms to Options the way the player does. The page was already brought up to
  // date for scale 4, so entering changes nothing but queues its two questions.
  z.onNext();
  ASSERT_EQ(z.cur, int(pOptions));
  EXPECT_FALSE(z.options.showOptions()) << "entering found the page as readied";
  ASSERT_EQ(tasks.size(), 2u) << "the font check and the estimate, on entry";
  runTask();
  runTask();
  EXPECT_EQ(plans, 1);
  EXPECT_EQ(find<quietText>("fontFound-hud")->Text(), "Eurostile is installed.");
}

TEST_F(optionsPage, TheFontLineFollowsTheNewestCheck) {
  // The HUD option alone: a texture preset would queue its estimates too.
  Wizard& z = open(configWith(R"({"key": "hud", "label": "Sharper HUD", "kind": "bool", "default": false,
    "flag": "--hud-pack", "font_hint": "The HUD needs the Eurostile font."})"));
  auto* need = find<QWidget>("fontNeed-hud");
  auto* found = find<quietText>("fontFound-hud");
  ASSERT_TRUE(need && found);
  // Without an environment from the checks the font is not asked for; the entry only logs why.
  EXPECT_NE(logText().find("font check: no checks yet"), std::string::npos);
  EXPECT_FALSE(need->isHidden()) << "before getting ready the hint shows";
  EXPECT_TRUE(found->isHidden());

  // Set directly, as finished checks would leave it. The page takes notice at the next entry.
  z.env = ready::Env{};
  z.show(pGame);
  z.show(pOptions);  // two quick entries: two checks
  z.show(pGame);
  z.show(pOptions);
  ASSERT_EQ(tasks.size(), 2u);
  // Runs the second entry's check first, while the first one is still waiting in the queue.
  runTask(true);
  EXPECT_TRUE(need->isHidden());
  EXPECT_FALSE(found->isHidden());
  EXPECT_EQ(found->Text(), "Eurostile is installed.");
  EXPECT_EQ(found->colorName(), "success");
  EXPECT_NE(logText().find("font check: Eurostile found=true /usr/share/fonts/e.ttf"), std::string::npos);
  // The late answer is made a failure so that accepting it would show: the hint would return and
  // the assertion below would fail.
  font = base::fail("wizard font: exit status 2");
  runTask();  // the older check answers late: dropped
  EXPECT_TRUE(need->isHidden());

  z.show(pGame);
  z.show(pOptions);
  // This check belongs to the latest entry, so the same failure now counts and replaces the found
  // line with the hint.
  runTask();
  EXPECT_FALSE(need->isHidden()) << "a failed check shows the hint";
  EXPECT_TRUE(found->isHidden());
  EXPECT_NE(logText().find("font check: wizard font: exit status 2"), std::string::npos);
}

// The note needs both the HUD option on and a preset other than "off": ticking the HUD alone keeps
// it hidden, "soft" shows it, and going back to "off" hides it again.
TEST_F(optionsPage, TheReplacedNoteFollowsThePreset) {
  open(configWith(kOptions));
  auto* note = find<quietText>("replaced-hud");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(find<QWidget>("replaced-textures"), nullptr) << "the preset itself has no note";
  EXPECT_NE(find<QWidget>("texSlot"), nullptr);
  control<QCheckBox>("hud")->click();
  EXPECT_TRUE(note->isHidden());
  auto radios = control<QWidget>("textures")->findChildren<QRadioButton*>();
  radios[1]->click();
  EXPECT_FALSE(note->isHidden());
  radios[0]->click();
  EXPECT_TRUE(note->isHidden());
}

TEST_F(optionsPage, FootNoteAndAGameWithoutOptions) {
  // The 200 hyphens make the path far longer than the window is wide, so the width check below
  // fails unless the note wraps.
  const std::string folder = "~/.local/share/Velocitune" + std::string(200, '-') + "/";
  const std::string steamosData = R"(, "data": {"steamos": ")" + folder + R"("})";
  const std::string file = "Later, change these and more in config.toml: " + folder + "config/config.toml";
  // Expected notes: the settings path when the data folder is known, a plain sentence when the
  // game reads no config, nothing without a data folder, and still the path when there are no
  // options.
  struct row {
    std::string options, extra, note;
  } rows[] = {
      {kOptions, steamosData, file},
      {kOptions, steamosData + R"(, "reads_config": false)",
       "This version of the game has no settings file to change later."},
      {kOptions, "", ""},
      {"", steamosData, file},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.extra + (r.options.empty() ? " without options" : ""));
    Wizard& z = open(configWith(r.options, r.extra));
    // The page was already shown by open(), and only steamos has a data folder in these rows.
    // Leaving and entering again makes the note for the new target.
    z.st->SetTargets({"steamos"});
    z.show(pReview);
    z.show(pOptions);
    EXPECT_EQ(find<wrapText>("optionsNote")->Text().toStdString(), r.note);
    EXPECT_LE(z.win->minimumSizeHint().width(), 780) << "a long settings path never widens the window";
    const bool none = r.options.empty();
    // The reset button and the sentence about no settings exclude each other: a game has one or
    // the other, depending on its options.
    EXPECT_EQ(find<QPushButton>("resetOptions") == nullptr, none);
    bool saysNone = false;
    for (auto* l : z.pages[pOptions]->obj->findChildren<QLabel*>())
      saysNone |= l->text() == "This game has no settings to choose here.";
    EXPECT_EQ(saysNone, none);
  }
}

}  // namespace
