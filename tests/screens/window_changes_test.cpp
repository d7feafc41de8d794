// The Changes page and the rest of the update's road: the update's plan
// asked again once the base's tweaks are known, keep and clear, the game
// files deciding the route, the settings-file notes, the Done page's update
// card and refusal.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <atomic>
#include <thread>

#include "base/files.h"
#include "base/text.h"
#include "kit/choice.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "report/build.h"
#include "report/failure.h"
#include "standin.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;
using wtest::window;
using Args = std::vector<std::string>;

// The game config of these tests: a HUD pack and a texture preset, the two
// asset tweaks, beside a plain option the page does not show.
gamecfg::Config tweakConfig() {
  // The tests lean on details here: "data" has no "macos" entry, so a Mac target has no settings
  // folder to name; "hud" and "textures" carry a "flag" and are shown as tweaks, while
  // "fullscreen" carries a "config" key and is not. The order of "values" matters too, since a
  // test picks "sharp" by its index 2.
  auto c = gamecfg::Parse(R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "velocitune", "app": "Velocitune"},
    "release": {"repo": "https://example.org/v.git", "tag": "v1.4.0", "commit": "0123456789abcdef0123456789abcdef01234567"},
    "targets": ["windows", "steamos", "macos"],
    "data": {"windows": "%LOCALAPPDATA%\\Velocitune\\", "steamos": "~/Games/Velocitune/"},
    "options": [
      {"key": "fullscreen", "label": "Start fullscreen", "kind": "bool", "default": false,
       "config": "present.fullscreen", "toml": {"false": "false", "true": "true"}},
      {"key": "hud", "label": "Sharper HUD and menus", "kind": "bool", "default": false, "flag": "--hud-pack"},
      {"key": "textures", "label": "Sharper textures", "kind": "choice", "values": ["off", "soft", "sharp"],
       "default": "off", "flag": "--texture-preset"}
    ]
  })");
  // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
  // value. A config that does not parse fails the test with the parser's message and the caller
  // goes on with an empty one.
  EXPECT_TRUE(c) << c.error().message();
  return c ? *c : gamecfg::Config{};
}

// Parses a plan from JSON text in the same way: a parse error is recorded as a test failure and an
// empty plan comes back, so a mistake in a test's JSON shows here before the page's own checks
// fail.
runner::Plan planOf(const std::string& doc) {
  auto p = runner::ParsePlan(doc);
  EXPECT_TRUE(p) << p.error().message();
  return p ? *p : runner::Plan{};
}

// An update's plan: the base's packs as a JSON object, whether the game
// files are needed, and any further top-level members.
runner::Plan updatePlan(const std::string& tweaks, bool needed, const std::string& more = "") {
  // The arguments are spliced in as raw JSON. "{}" for the tweaks means a base without packs, and
  // the further members must start with their own comma, since they follow the closed "import"
  // object. The numbers come back in the tests: the base version 2026.10.1-2-gabc is shown as
  // 2026.10.1, and patch_size 12000000 as "about 12 MB".
  return planOf(R"({"schema": 1, "target": "steamos", "version": "2026.11.3", "stages": [],
    "output": {"kind": "patch", "why": "", "why_codes": [], "patch_size": 12000000,
      "base": {"version": "2026.10.1-2-gabc", "id": "b1", "usable": true, "why": [], "why_codes": [],
               "tweaks": )" + tweaks + R"(, "game_files": {"changed": 1, "new": 0, "deleted": 0}}},
    "import": {"needed": )" + (needed ? "true" : "false") + R"(, "why": ""})" + more + "}");
}

// Takes the zero-width spaces (U+200B) out of a label's text, so that long paths and sentences can
// be compared with ordinary strings.
std::string plain(const QString& s) {
  QString t = s;
  t.remove(QChar(0x200B));
  return t.toStdString();
}

// Fixture for the Changes page. The wizard's plan question is replaced by a function that records
// its arguments in asked and replies with answer, so a test steers the page by setting answer and
// reads what it wanted from asked. The helpers look parts up by object name at the moment of the
// call, because the page may replace its parts when an answer arrives.
class changes : public window {
 protected:
  // Builds a wizard on the update path with a base already chosen, but leaves it to the test to
  // set answer and to go to the page. Showing the Changes page asks the plan, so answer has to be
  // set before that.
  Wizard& makeUpdate() {
    screens::Options o = wtest::options();
    o.Cfg = tweakConfig();
    make(o);
    Wizard& z = *w;
    // Tools and a doctor report without blockers are put in place by hand, so no real check of the
    // computer is needed. A test that wants a computer without tools resets env again before it
    // shows the page.
    z.env = ready::Env{};
    z.doctor = runner::Doctor{};
    z.doctor->Blockers = {{"windows", {}}, {"steamos", {}}};
    // The arguments are recorded before the outcome is chosen, so a failing question counts in
    // asked as well. answer is read at each call, not when the wizard is made: a test can change
    // it between two questions, and an empty answer makes the plan fail.
    z.planAsk = [this](const runner::Runner&, const Args& args) -> base::Result<runner::Plan> {
      asked.push_back(args);
      if (!answer) return base::fail("the plan failed");
      return *answer;
    };
    z.welcome.setPath("update");
    z.st->PatchFrom = "aaaaaaaaaaaa";
    z.win->show();
    return z;
  }
  // Lets the answers that are on their way arrive.
  void settle() {
    // One pass is not enough, since an answer can lead to a further question: the first plan tells
    // the base's packs, the page asks again with them, and that second answer has to arrive too.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The old parts go: what the page dropped is deleted now.
  static void dropDeleted() {
    // Qt does not carry out deleteLater from a plain processEvents call made outside the event
    // loop, so the deferred deletes are sent by hand. Without this, a QPointer to a dropped part
    // would still be set and the tests for kept parts would prove nothing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Finds the first part of that name that is not hidden within the page. Visibility is judged
  // relative to the page's inner widget, so this also works while another page is in front. Hidden
  // parts of the same name are passed over, and null means none is shown.
  template <typename T>
  T* shown(const char* name) const {
    for (T* x : w->changes.inner->findChildren<T*>(name))
      if (x->isVisibleTo(w->changes.inner)) return x;
    return nullptr;
  }
  // Reads a part's words whatever it is made of: a label itself, a container with a "stateText"
  // label in it, or a button. A part that is not shown gives "", so comparing with "" is how the
  // tests say that a line is absent.
  std::string textOf(const char* name) const {
    QWidget* x = shown<QWidget>(name);
    if (!x) return "";
    if (auto* l = qobject_cast<QLabel*>(x)) return plain(l->text());
    if (auto* l = x->findChild<QLabel*>("stateText")) return plain(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(x)) return b->text().toStdString();
    return "";
  }
  // The cast is unchecked, so this is for panels whose content is a quietText, such as the version
  // and pack badges. As with textOf, "" stands for a badge that is not shown.
  std::string badgeText(const char* name) const {
    auto* p = shown<panel>(name);
    return p ? static_cast<quietText*>(p->content())->Text().toStdString() : "";
  }
  // The hint under a tweak option's control.
  std::string hintOf(const std::string& key) const {
    // Each tweak's box is named "tweak-" plus the option's key, for example "tweak-hud", and its
    // hint is looked up inside that box, since the name "tweakHint" is not unique on the page. The
    // joined string lives until the end of this statement, long enough for the lookup.
    auto* box = shown<QWidget>(("tweak-" + key).c_str());
    auto* h = box ? box->findChild<quietText*>("tweakHint") : nullptr;
    return h ? h->Text().toStdString() : "";
  }

  // What the next plan question gets; empty means that the question fails.
  std::optional<runner::Plan> answer;
  // The arguments of the plan questions in the order they were asked, failed ones included. Tests
  // clear it to count from a fresh start.
  std::vector<Args> asked;
};

TEST_F(changes, ThePlanIsAskedAgainOnceTheBasesTweaksAreKnown) {
  Wizard& z = makeUpdate();
  answer = updatePlan(R"({"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}})", false);
  z.show(pChanges);
  // Checked before settle: the question is out but its answer has not been taken in, so the page
  // says it is checking and Next stays off.
  EXPECT_EQ(textOf("changesState"), "Checking what the update needs\u2026");
  EXPECT_FALSE(z.next->isEnabled());
  settle();

  const std::string out = base::pathText(z.out);
  ASSERT_EQ(asked.size(), 2u) << "the first answer told the base's packs";
  // The first question cannot name a pack, because nothing has told yet what the base carries. Its
  // answer reports a HUD pack, so the second question adds --keep-hud-pack: an unticked HUD on
  // such a base means that the device's pack stays.
  EXPECT_EQ(asked[0], (Args{"package", "steamos", "--out", out, "--patch-from", "aaaaaaaaaaaa", "--plan", "--json"}));
  EXPECT_EQ(asked[1], (Args{"package", "steamos", "--keep-hud-pack", "--out", out, "--patch-from", "aaaaaaaaaaaa",
                            "--plan", "--json"}));
  // A pack missing from the plan is stored as false rather than left out, so "the base has none"
  // differs from "not known yet", which is an empty BaseHas.
  EXPECT_EQ(z.st->BaseHas, (std::map<std::string, bool>{{"hud_pack", true}, {"texture_pack", false}}));
  EXPECT_TRUE(z.next->isEnabled());

  // The badge drops the "-2-gabc" tail of the base's version, and the pack badge takes its 2 from
  // the plan's "scale".
  EXPECT_EQ(badgeText("baseVersion"), "2026.10.1");
  EXPECT_EQ(badgeText("basePack"), "Sharper HUD 2\u00d7");
  EXPECT_FALSE(shown<QWidget>("tweak-fullscreen")) << "not a tweak";
  EXPECT_EQ(hintOf("hud"), "Unticked: the device's sharper HUD stays as it is.");
  EXPECT_EQ(hintOf("textures"), "Off: no sharper textures.");
  EXPECT_EQ(textOf("clearTweaks"), "Clear previous tweaks");
  EXPECT_EQ(textOf("changesState"), "Your game is not needed: the build folder has its files.");
  EXPECT_EQ(textOf("settingsLine"),
            "The game's settings are in config.toml on the device (~/Games/Velocitune/config/config.toml). An update never "
            "changes them.");
  EXPECT_FALSE(shown<QWidget>("overrideNote"));

  // Another base: what the page knew goes, and a late answer is dropped.
  asked.clear();
  auto late = z.async;
  std::vector<std::function<void()>> held;
  // From here background work is kept in a list instead of run. That lets the test put the change
  // of base between the question and its answer, an order that timing alone would not give
  // reliably.
  z.async = [&held](std::function<void()> fn) { held.push_back(std::move(fn)); };
  z.changes.askChanges();
  // Choosing another base has to forget the plan and the packs of the old one. The held work is
  // run only afterwards, so its answer belongs to a base that is no longer chosen and must leave
  // no trace in the state.
  z.device.chooseFile("/device/manifest.json");
  for (auto& f : held) wtest::runTask(f);
  settle();
  EXPECT_FALSE(z.changesPlan);
  EXPECT_FALSE(z.st->BaseHas);
  EXPECT_FALSE(z.changes.changesAsked) << "the answer for the old base came late";
}

TEST_F(changes, ClearAndKeepTheDevicesTweaks) {
  Wizard& z = makeUpdate();
  answer = updatePlan(R"({"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}})", false);
  z.show(pChanges);
  settle();
  // One row is an action and what the page, the state and the flags must show after it. The rows
  // build on each other: each starts from the state the row before left, so their order matters.
  struct step {
    const char* name;
    std::function<void()> act;
    bool clear;
    const char* button;
    bool hudOn;
    const char* texture;  // the select's shown text
    bool enabled;
    std::vector<std::string> flags;  // the last plan's tweak flags
    const char* hudHint;
  };
  // Picks the tweak flags out of a command line. The first pass finds --hud-pack, --keep-hud-pack
  // and --clear-hud-pack by the word "pack"; --texture-preset lacks that word and has a separate
  // value, so the second pass joins the two, as in "--texture-preset sharp".
  auto flagsOf = [](const Args& a) {
    Args f;
    for (const std::string& x : a)
      if (x.starts_with("--") && x.find("pack") != std::string::npos) f.push_back(x);
    for (size_t i = 0; i + 1 < a.size(); ++i)
      if (a[i] == "--texture-preset") f.push_back("--texture-preset " + a[i + 1]);
    return f;
  };
  // The fourth row is the subtle one: the HUD stays ticked, yet only the preset's flag is sent,
  // because a build carries one pack. The last row then clears from a ticked HUD and "sharp",
  // which shows that clearing resets both controls and not just the flags.
  const step steps[] = {
      {"Clear previous tweaks", [&] { shown<QPushButton>("clearTweaks")->click(); }, true, "Keep previous tweaks", false,
       "off", false, {"--clear-hud-pack"}, "Unticked: no sharper HUD."},
      {"Keep previous tweaks", [&] { shown<QPushButton>("clearTweaks")->click(); }, false, "Clear previous tweaks",
       false, "off", true, {"--keep-hud-pack"}, "Unticked: the device's sharper HUD stays as it is."},
      {"the HUD made anew", [&] { shown<QCheckBox>("tweakCheck")->click(); }, false, "Clear previous tweaks", true,
       "off", true, {"--hud-pack"}, "A new sharper HUD is made from your game files and replaces the device's."},
      {"the texture preset wins", [&] {
         // setCurrentIndex changes the select without the activated signal, which Qt sends for a
         // choice made by the user, so the test sends it itself. Index 2 is "sharp" in off, soft,
         // sharp.
         auto* s = shown<QComboBox>("tweakSelect");
         s->setCurrentIndex(2);
         emit s->activated(2);
       },
       false, "Clear previous tweaks", true, "sharp", true, {"--texture-preset sharp"},
       "The texture preset replaces the HUD pack: a build carries one pack, so this one is not made while a preset is "
       "chosen."},
      {"cleared again", [&] { shown<QPushButton>("clearTweaks")->click(); }, true, "Keep previous tweaks", false, "off",
       false, {"--clear-hud-pack"}, "Unticked: no sharper HUD."},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    settle();
    EXPECT_EQ(z.st->Clear, s.clear);
    EXPECT_EQ(textOf("clearTweaks"), s.button);
    // Looked up anew for each row, since a changed tweak may rebuild the card and leave an earlier
    // pointer dangling.
    auto* check = shown<QCheckBox>("tweakCheck");
    auto* sel = shown<QComboBox>("tweakSelect");
    ASSERT_TRUE(check && sel);
    EXPECT_EQ(check->isChecked(), s.hudOn);
    EXPECT_EQ(check->isEnabled(), s.enabled);
    EXPECT_EQ(sel->currentText().toStdString(), s.texture);
    EXPECT_EQ(sel->isEnabled(), s.enabled);
    // A reader hears what the select is for, then the choice it shows.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(sel);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Sharper textures");
    EXPECT_EQ(a->text(QAccessible::Value).toStdString(), s.texture);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(flagsOf(asked.back()), s.flags);
    EXPECT_EQ(flagsOf(z.st->Flags()), s.flags) << "the build gets the flags the plan was asked with";
    EXPECT_EQ(hintOf("hud"), s.hudHint);
    // The hint under the button is there only while the tweaks are being cleared; for the other
    // rows textOf gives "" because the part is not shown.
    EXPECT_EQ(textOf("clearHint"), s.clear ? "Removes the sharper HUD from the device's build." : "");
  }
  EXPECT_EQ(z.st->Value("hud"), "false") << "clearing turned the tweaks off";
  EXPECT_EQ(z.st->Value("textures"), "off");
}

// A tweak changed from the keyboard rebuilds the card under the focus: the
// focus stays on that tweak's control, so the next key (Space again, or
// Return for Next) is not pressed on the footer's Back instead.
TEST_F(changes, ATweakChangedFromTheKeyboardKeepsTheFocus) {
  Wizard& z = makeUpdate();
  answer = updatePlan(R"({"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}})", false);
  z.show(pChanges);
  // Qt reports a focus widget only for the active window, so the window has to be active before
  // the focus can be checked.
  QApplication::setActiveWindow(z.win);
  ASSERT_TRUE(QTest::qWaitForWindowActive(z.win));
  settle();
  struct keyCase {
    const char* name;
    const char* control;
    Qt::Key key;
    const char* hud;
    const char* textures;
  };
  // The cases run on one another's state: the HUD goes to "true", then the preset from "off" to
  // "soft" with the HUD still ticked, then the HUD back to "false" with "soft" kept.
  for (const keyCase& c : {keyCase{"Space ticks the HUD", "tweakCheck", Qt::Key_Space, "true", "off"},
                           keyCase{"Down picks the next preset", "tweakSelect", Qt::Key_Down, "true", "soft"},
                           keyCase{"Space unticks the HUD", "tweakCheck", Qt::Key_Space, "false", "soft"}}) {
    SCOPED_TRACE(c.name);
    QWidget* before = shown<QWidget>(c.control);
    ASSERT_NE(before, nullptr);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, c.key);
    settle();
    EXPECT_EQ(z.st->Value("hud"), c.hud);
    EXPECT_EQ(z.st->Value("textures"), c.textures);
    // The control that was pressed may have been replaced by the rebuilt card, so the focus is
    // compared with the one shown now and not with the old pointer.
    QWidget* now = shown<QWidget>(c.control);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), now)
        << "focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
  }
  // If a key had landed on the footer's Back, the wizard would have left this page.
  EXPECT_EQ(z.cur, pChanges);
}

// Checks both directions of the route for four outcomes. When the plan fails or there are no
// tools, nobody can say whether the game files are in order, and the page takes the careful way:
// it treats them as needed and goes to the Game page.
TEST_F(changes, TheGameFilesDecideTheRoute) {
  struct {
    const char* name;
    std::optional<runner::Plan> answer;
    bool tools;
    bool needDisc;
    const char* state;
    int after;
  } cases[] = {
      {"the build folder has the files", updatePlan("{}", false), true, false,
       "Your game is not needed: the build folder has its files.", pReview},
      {"the files are needed", updatePlan("{}", true), true, true,
       "The game files in the build folder are missing or changed: the next page asks for your game.", pGame},
      {"the plan failed", std::nullopt, true, true,
       "The game files in the build folder are missing or changed: the next page asks for your game.", pGame},
      {"no tools", updatePlan("{}", false), false, true,
       "The game files in the build folder are missing or changed: the next page asks for your game.", pGame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wizard& z = makeUpdate();
    // Must come before the page is shown, since showing it is what asks for the plan.
    if (!c.tools) z.env.reset();
    answer = c.answer;
    z.show(pChanges);
    settle();
    EXPECT_EQ(z.st->NeedDisc, c.needDisc);
    EXPECT_EQ(textOf("changesState"), c.state);
    // A base known to have no packs says "no tweaks"; without a plan the packs are unknown and no
    // badge is shown at all.
    EXPECT_EQ(badgeText("basePack"), c.answer && c.tools ? "no tweaks" : "");
    EXPECT_FALSE(shown<QWidget>("tweaksCard") && shown<QPushButton>("clearTweaks")) << "the base has no pack";
    ASSERT_TRUE(z.next->isEnabled());
    z.onNext();
    EXPECT_EQ(z.cur, c.after);
    // Back from Review has to mirror the way forward: to the Game page if the disc is needed,
    // otherwise straight to Changes, so the player does not land on a page that was skipped.
    z.show(pReview);
    z.onBack();
    EXPECT_EQ(z.cur, c.needDisc ? pGame : pChanges);
  }
  // The page words a failed plan like missing game files, so the log is where the real reason can
  // be found.
  EXPECT_NE(logText().find("changes: the plan failed"), std::string::npos);
}

TEST_F(changes, TheDevicesSettingsFileCanOverrideTheChoice) {
  Wizard& z = makeUpdate();
  // On this computer's platform the plan's first override is quoted; its
  // key and value stay on one line.
  answer = updatePlan("{}", false, R"(, "config_overrides": [{"key": "textures.pack\n== x", "value": "a \"b\"\n<i>c</i>"},
    {"key": "other", "value": "y"}])");
  z.show(pChanges);
  settle();
  EXPECT_EQ(textOf("overrideNote"),
            "Your config.toml (~/Games/Velocitune/config/config.toml) sets textures.pack\\n== x = \"a \\\"b\\\"\\n<i>c</i>\", "
            "which overrides this build's choice. Remove that line to use it.");
  // The value holds <i>c</i>, which a label left to detect its own format could render as markup.
  // Plain text on each label of the page shows the file's content as it is written.
  for (QLabel* l : z.changes.inner->findChildren<QLabel*>())
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();

  // For another platform the note speaks of the device's own file, and only
  // while a pack flag goes to the build.
  z.st->Target = "windows";
  // The base has no packs and both tweaks are off, so no pack flag goes to the build and there is
  // nothing for the device's file to override.
  z.show(pChanges);
  settle();
  EXPECT_FALSE(shown<QWidget>("overrideNote"));
  EXPECT_EQ(textOf("settingsLine"),
            "The game's settings are in config.toml on the device (%LOCALAPPDATA%\\Velocitune\\config\\config.toml). An update "
            "never changes them.");
  // Ticking the HUD sends --hud-pack, and that brings up the general note, as this computer cannot
  // read the other device's file.
  shown<QCheckBox>("tweakCheck")->click();
  settle();
  EXPECT_EQ(textOf("overrideNote"),
            "If your config.toml on the device sets pack under [textures], it overrides this. The installer will say so.");

  // A platform without a data folder in the game config: no settings line,
  // and so no note under it.
  z.st->Target = "macos";
  // The test config has no "macos" entry under "data", so there is no path to name.
  z.show(pChanges);
  settle();
  EXPECT_FALSE(shown<QWidget>("settingsLine"));
  EXPECT_FALSE(shown<QWidget>("overrideNote"));
}

TEST_F(changes, ItIsReadiedAheadWhileDeviceIsInFrontAndAsksOnlyOnEntry) {
  Wizard& z = makeUpdate();
  // The Device page lists the chosen build, with its HUD pack.
  const runner::Plan bases = planOf(R"({"schema": 1, "target": "steamos", "version": "2026.11.3", "stages": [],
    "bases": [{"version": "2026.10.1-3-gabc", "made": "2026-10-20T10:00:00Z", "sha256": "aaaaaaaaaaaaaaaa", "id": "a1",
               "patch_size": 1, "usable": true, "why": [], "why_codes": [],
               "tweaks": {"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}}}]})");
  // Two kinds of question arrive here: the Device page's list of builds, told by --full, and the
  // update's plan. Both land in asked, so the counts below cover the two together. answer is used
  // without a check and must be set before a plan is asked.
  z.planAsk = [this, bases](const runner::Runner&, const Args& args) -> base::Result<runner::Plan> {
    asked.push_back(args);
    if (std::find(args.begin(), args.end(), "--full") != args.end()) return bases;
    return *answer;
  };
  answer = updatePlan(R"({"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}})", false);
  // With the packs known beforehand, the first plan question already carries the right flags and
  // need not be repeated. That is why entering the page adds one question here, where a base with
  // unknown packs takes two.
  z.st->BaseHas = std::map<std::string, bool>{{"hud_pack", true}, {"texture_pack", false}};
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  z.show(pDevice);
  settle();
  ASSERT_EQ(z.cur, int(pDevice));
  ASSERT_EQ(asked.size(), 1u) << "the builds only";

  // Made for the state as it stands, as the entry shows it while it asks.
  EXPECT_EQ(badgeText("baseVersion"), "2026.10.1");
  // No plan has been asked yet, so version and pack come from the list of builds. The chosen
  // "aaaaaaaaaaaa" is the start of the listed build's sha256, which ties the two together.
  EXPECT_EQ(badgeText("basePack"), "Sharper HUD 2\u00d7");
  EXPECT_EQ(hintOf("hud"), "Unticked: the device's sharper HUD stays as it is.");
  EXPECT_EQ(textOf("clearTweaks"), "Clear previous tweaks");
  EXPECT_EQ(textOf("changesState"), "Checking what the update needs\u2026");
  EXPECT_FALSE(z.st->NeedDisc);
  EXPECT_FALSE(z.changes.changesAsked);
  // A QPointer turns null when its widget is deleted, so it can tell a part that was kept from one
  // that was made again under the same name.
  auto part = [&](const char* name) { return QPointer<QWidget>(shown<QWidget>(name)); };
  QPointer<QWidget> onDevice = part("onDevice"), card = part("tweaksCard"), state = part("changesState"),
                    settings = part("settingsLine");
  ASSERT_TRUE(onDevice && card && state && settings);

  z.onNext();
  ASSERT_EQ(z.cur, int(pChanges));
  settle();
  // Dropped parts must be really gone before the pointers are checked, or a rebuilt page would
  // pass as a kept one.
  dropDeleted();
  ASSERT_EQ(asked.size(), 2u) << "the plan is asked on entry";
  EXPECT_EQ(textOf("changesState"), "Your game is not needed: the build folder has its files.");
  EXPECT_TRUE(onDevice && card && state && settings) << "entering keeps the parts made ahead";
  // Being alive is not enough: the part now shown must be the same object, with its text changed
  // in place.
  EXPECT_EQ(shown<QWidget>("changesState"), state.data());
}

TEST_F(changes, AVisitKeepsItsPartsAndChangesOnlyWhatDiffers) {
  Wizard& z = makeUpdate();
  // A picked file: the base's packs are known only from the first plan,
  // which is asked again with them.
  answer = updatePlan(R"({"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}})", false);
  z.show(pChanges);
  QPointer<QWidget> state = shown<QWidget>("changesState");
  ASSERT_TRUE(state);
  // The packs are not known until the first answer, so there is nothing to offer for clearing yet.
  EXPECT_FALSE(shown<QWidget>("clearTweaks"));
  settle();
  dropDeleted();
  ASSERT_EQ(asked.size(), 2u);
  // The tweaks follow the base's pack; the state line changed in place.
  EXPECT_EQ(textOf("clearTweaks"), "Clear previous tweaks");
  EXPECT_EQ(hintOf("hud"), "Unticked: the device's sharper HUD stays as it is.");
  EXPECT_EQ(shown<QWidget>("changesState"), state.data());
  EXPECT_EQ(textOf("changesState"), "Your game is not needed: the build folder has its files.");

  // Back from Review: the same plan, the same parts.
  QPointer<QWidget> onDevice = shown<QWidget>("onDevice"), card = shown<QWidget>("tweaksCard");
  z.onNext();
  ASSERT_EQ(z.cur, int(pReview));
  z.onBack();
  ASSERT_EQ(z.cur, int(pChanges));
  // Coming back asks the plan again, so the line returns to checking for a moment even though the
  // plan will turn out the same.
  EXPECT_EQ(textOf("changesState"), "Checking what the update needs\u2026");
  settle();
  dropDeleted();
  EXPECT_TRUE(onDevice && card && state);
  EXPECT_EQ(textOf("changesState"), "Your game is not needed: the build folder has its files.");

  // The game files needed: the same line warns.
  answer = updatePlan(R"({"hud_pack": {"sha256": "aa", "scale": 2, "entries": 3}})", true);
  // Asks again without leaving the page, so just the answer differs: the files are now needed, and
  // the same line has to turn into the warning.
  z.changes.askChanges();
  settle();
  dropDeleted();
  EXPECT_EQ(shown<QWidget>("changesState"), state.data());
  EXPECT_EQ(textOf("changesState"),
            "The game files in the build folder are missing or changed: the next page asks for your game.");
  EXPECT_TRUE(onDevice && card);
}

// ---- the Done page's update card -------------------------------------------------------

class updateDone : public changes {
 protected:
  Wizard& makeDone() {
    Wizard& z = makeUpdate();
    standIn(z, pBuild);
    // No parts and no build output, so what the page shows comes from the values each test sets.
    z.done.parts = [] { return std::vector<runner::Part>{}; };
    z.buildTail = [] { return std::vector<std::string>{}; };
    return z;
  }
  // Gathers each shown part of that name instead of the first, so a test can count them and
  // compare their order.
  template <typename T>
  std::vector<T*> onPage(const char* name) const {
    std::vector<T*> out;
    for (T* x : w->done.inner->findChildren<T*>(name))
      if (x->isVisibleTo(w->done.inner)) out.push_back(x);
    return out;
  }
  // The Done page's counterpart of textOf, with the same rule that "" means the line is not shown.
  std::string lineOf(const char* name) const {
    auto found = onPage<QWidget>(name);
    if (found.empty()) return "";
    if (auto* l = qobject_cast<QLabel*>(found[0])) return plain(l->text());
    if (auto* l = found[0]->findChild<QLabel*>("stateText")) return plain(l->text());
    return "";
  }
};

TEST_F(updateDone, TheUpdateCardNumbersItsSteps) {
  Wizard& z = makeDone();
  z.plan = updatePlan("{}", false);
  // Different from the "b1" in the file name below, so the ID on the card can only have come from
  // the plan's base and not from the path.
  z.plan->Output->Base->ID = "p7";
  const std::string bundle = "/out/velocitune-2026.11.3-steamos-patch-from-b1.tar";
  z.results = {{"steamos", bundle, std::nullopt}};
  z.show(pDone);
  z.done.fillDone();
  EXPECT_EQ(z.title->text().toStdString(), "The update is ready");
  EXPECT_EQ(lineOf("updateFor"), "For the Steam Deck or Linux PC with update ID p7 \u00b7 about 12 MB");
  std::vector<std::string> numbers, steps;
  for (panel* p : onPage<panel>("stepNumber")) numbers.push_back(static_cast<quietText*>(p->content())->Text().toStdString());
  for (QLabel* l : onPage<QLabel>("updateStep")) {
    // The command stands between ** marks, which show as bold only if the label reads Markdown.
    EXPECT_EQ(l->textFormat(), Qt::MarkdownText);
    steps.push_back(l->text().toStdString());
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(steps, (std::vector<std::string>{"Copy the .tar to the Steam Deck or Linux PC and unpack it.",
                                             "Run **./install.sh** in a terminal in its folder. It updates the "
                                             "installed version."}));
  ASSERT_EQ(onPage<QTextEdit>("bundlePath").size(), 1u);
  EXPECT_EQ(onPage<QTextEdit>("bundlePath")[0]->toPlainText().toStdString(), bundle);
  EXPECT_TRUE(onPage<QPushButton>("applyHere").empty()) << "only a Windows update applies here";
  EXPECT_EQ(onPage<QPushButton>("openFolder").size(), 1u);
  EXPECT_EQ(lineOf("refusesNote"),
            "If the device has another version, the update refuses and changes nothing. Make a Fresh build then.");
  EXPECT_EQ(lineOf("savesHint"), "Saves and settings live in ~/Games/Velocitune/ on the computer you install it on.");
  EXPECT_TRUE(onPage<panel>("resultCard").empty()) << "the update card stands in for the plain one";

  // Without the Review page's plan, the chosen build's ID; no data folder, no hint.
  z.plan.reset();
  // This list has no patch_size, so the line ends after the ID, without "about ... MB". The sha256
  // begins with the chosen "aaaaaaaaaaaa", which makes this the build whose ID is shown.
  z.basePlan = planOf(R"({"schema": 1, "target": "macos", "version": "1", "stages": [], "bases": [
    {"version": "2026.10.1", "made": "2026-10-20", "sha256": "aaaaaaaaaaaaaaaa", "id": "m3", "usable": true,
     "why": [], "why_codes": [], "tweaks": {}}]})");
  z.st->Target = "macos";
  z.results = {{"macos", "/out/Velocitune-patch-from-m3.dmg", std::nullopt}};
  z.done.fillDone();
  EXPECT_EQ(lineOf("updateFor"), "For the Mac with update ID m3");
  EXPECT_TRUE(onPage<quietText>("savesHint").empty());
}

TEST_F(updateDone, ARefusedUpdateOffersAFreshBuild) {
  Wizard& z = makeDone();
  struct {
    const char* code;
    bool refusal;
  } cases[] = {{"game_files", true}, {"share", true}, {"disk", false}};
  // The output says "refused" in each case, so that word alone does not decide. For "game_files"
  // and "share" a Fresh build is offered; for "disk" the page must show neither the text nor the
  // button.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    report::buildFailure f;
    f.Step = "Make the installer";
    f.Cmd = "./velocitune package steamos";
    f.Err = base::Error("exit status 1");
    f.Tail = {"== [1/1] package ==", std::string("package: refused: ") + c.code};
    z.buildErr = f.asError();
    z.results = {{"steamos", "", z.buildErr}};
    z.show(pDone);
    z.done.fillDone();
    EXPECT_EQ(lineOf("refusedText"),
              c.refusal ? "This update cannot be made for that build. A Fresh build makes the complete installer." : "");
    EXPECT_EQ(onPage<QPushButton>("freshButton").size(), c.refusal ? 1u : 0u);
  }
  z.buildErr = base::Error("x");
  // With no results left, the refusal has to be recognised from buildErr alone.
  z.results.clear();
  report::buildFailure f;
  f.Step = "Make the installer";
  f.Tail = {"package: refused: game_files"};
  z.buildErr = f.asError();
  z.done.fillDone();
  auto fresh = onPage<QPushButton>("freshButton");
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->property("importance").toString(), "high");
  // The button does more than change the page: it switches the path to "fresh" as well, and a
  // fresh build goes on to ask for the game.
  fresh[0]->click();
  EXPECT_EQ(z.st->Path, "fresh");
  EXPECT_EQ(z.cur, pGame);
}

// ---- the whole road, through the build command line's stand-in -------------------------

class road : public window {
 protected:
  // The wizard on a developer checkout of the stand-in command line (the
  // --game road), answering from the "update" scenario; only the release
  // lookup and the file dialog are replaced.
  Wizard& makeRoad() {
    // Comes before the wizard is made, because the options below need the checkout it returns.
    checkout = wtest::useStandIn(home, env, "update");

    screens::Options o;
    o.Version = "v2026.11.3";
    make(wtest::onCheckout(o, checkout, "update"));
    Wizard& z = *w;
    // Answers now come from other threads, so this fixture's test waits for a condition with
    // waitLong where the Changes tests call settle.
    wtest::requestsOnThreads(z);
    // Replies at once with picked as it stands at the time of the click, so a test sets picked
    // before it taps the card that opens the dialog.
    z.pickOpen = [this](const std::string&, const std::string&, const std::string&,
                        std::function<void(const std::string&)> then) { then(picked); };
    z.win->resize(900, 700);
    z.win->show();
    return z;
  }
  // The package steps the fake command line was asked to run.
  std::vector<std::string> packageCalls() const {
    // Lines with --plan are questions and not builds, and are left out. The log keeps growing
    // during a test, so the last entry is the latest build.
    std::vector<std::string> out;
    for (const std::string& l : base::split(wtest::readText(home / "args.log"), "\n"))
      if (l.find("\"package\"") != std::string::npos && l.find("--plan") == std::string::npos) out.push_back(l);
    return out;
  }
  // The Building page runs the build of the state; it ends on the Done page.
  void build(Wizard& z) {
    // Starts nothing itself: the caller has pressed Next on Review. Both conditions are needed, as
    // the build must have ended and the Done page must be in front.
    ASSERT_TRUE(wtest::waitLong([&] { return !z.building && z.cur == pDone; }));
  }
  void shot(Wizard& z, const std::string& name) {
    // Pictures are saved only when UPDATE_SHOTS names a folder; an ordinary run returns here.
    const char* shots = std::getenv("UPDATE_SHOTS");
    if (!shots) return;
    QDir().mkpath(shots);
    for (kit::variant v : {kit::variant::light, kit::variant::dark}) {
      kit::forceVariant(v);
      QCoreApplication::processEvents();
      z.win->grab().save(QString::fromStdString(std::string(shots) + "/" + name +
                                                (v == kit::variant::light ? "-light.png" : "-dark.png")));
    }
    // Lifts the forced look again, so the rest of the test does not run in the dark variant left
    // by the loop.
    kit::forceVariant(std::nullopt);
  }
  std::vector<choiceCard*> cards(Wizard& z, const char* name) const {
    std::vector<choiceCard*> out;
    for (choiceCard* c : z.device.inner->findChildren<choiceCard*>(name))
      if (c->isVisibleTo(z.device.inner)) out.push_back(c);
    return out;
  }
  std::string doneLine(Wizard& z, const char* name) const {
    for (QLabel* l : z.done.inner->findChildren<QLabel*>(name))
      if (l->isVisibleTo(z.done.inner)) return plain(l->text());
    return "";
  }

  wtest::envScope env;
  fs::path checkout;
  std::string picked;
};

// Walks the whole update twice in one window, first from a build in the list, then from a manifest
// file. The second round starts from what "Start over" leaves behind, so it also shows that
// nothing of the first round gets in the way.
TEST_F(road, AnUpdateFromWelcomeToDoneWithABuildMadeHereOrADevicesManifest) {
  Wizard& z = makeRoad();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "a build made here" : "the device's manifest.json");
    ASSERT_EQ(z.cur, pWelcome);
    z.win->findChild<choiceCard*>("path-update")->Tapped();
    ASSERT_TRUE(z.next->isEnabled());
    z.onNext();
    ASSERT_EQ(z.cur, pDevice);
    // Two answers are awaited, the computer's checks and the list of builds; the cards below exist
    // only once the list is in.
    ASSERT_TRUE(wtest::waitLong([&] { return !z.checking && z.device.baseAsked; })) << logText();
    ASSERT_FALSE(z.checksErr) << z.checksErr->message();

    std::vector<choiceCard*> builds = cards(z, "baseCard");
    ASSERT_EQ(builds.size(), 2u);
    EXPECT_FALSE(builds[0]->Disabled());
    EXPECT_TRUE(builds[1]->Disabled()) << "made from other game files";
    EXPECT_FALSE(z.next->isEnabled()) << "nothing is chosen for the player on this computer's platform";
    if (round == 0) {
      builds[0]->Tapped();
      EXPECT_EQ(z.st->PatchFrom, "5e7a11c0ffee");
    } else {
      fs::create_directories(home / "device");
      // Set before the card is tapped, since the replaced file dialog hands picked over at once.
      // The file is also written and closed first, so it exists by the time it is chosen.
      picked = (home / "device" / "manifest.json").string();
      { std::ofstream(picked) << "{}\n"; }
      cards(z, "manifestCard")[0]->Tapped();
      EXPECT_EQ(z.st->PatchFrom, picked);
    }
    shot(z, round == 0 ? "walk-device" : "walk-device-manifest");
    ASSERT_TRUE(z.next->isEnabled());

    z.onNext();
    ASSERT_EQ(z.cur, pChanges);
    ASSERT_TRUE(wtest::waitLong([&] { return z.changes.changesAsked; }));
    EXPECT_TRUE(z.st->BaseHas && z.st->BaseHas->at("hud_pack")) << "the plan told the base's HUD pack";
    EXPECT_FALSE(z.st->NeedDisc);
    auto* pack = z.changes.inner->findChild<panel*>("basePack");
    ASSERT_TRUE(pack);
    EXPECT_EQ(static_cast<quietText*>(pack->content())->Text().toStdString(), "Sharper HUD 2\u00d7");
    shot(z, round == 0 ? "walk-changes" : "walk-changes-manifest");

    z.onNext();
    ASSERT_EQ(z.cur, pReview) << "the build folder has the game files";
    ASSERT_TRUE(wtest::waitLong([&] { return z.plan.has_value(); })) << "the player sees the update's plan first";
    z.onNext();  // Build
    build(z);
    ASSERT_FALSE(z.buildErr) << z.buildErr->message();
    EXPECT_EQ(z.title->text().toStdString(), "The update is ready");
    EXPECT_EQ(doneLine(z, "updateFor"), "For the Steam Deck or Linux PC with update ID vt-2610-a1 \u00b7 about 48 MB");
    std::vector<std::string> steps;
    for (QLabel* l : z.done.inner->findChildren<QLabel*>("updateStep"))
      if (l->isVisibleTo(z.done.inner)) steps.push_back(l->text().toStdString());
    EXPECT_EQ(steps.size(), 2u);
    shot(z, round == 0 ? "walk-done" : "walk-done-manifest");

    std::vector<std::string> calls = packageCalls();
    // The log covers both rounds, so one build is expected after the first and two after the
    // second. More would mean that a plan or a page change had started a build.
    ASSERT_EQ(calls.size(), static_cast<size_t>(round + 1));
    EXPECT_NE(calls.back().find("\"--keep-hud-pack\""), std::string::npos) << calls.back();
    // The value must follow --patch-from directly in the logged arguments: the build's ID in the
    // first round, the path of the manifest in the second.
    EXPECT_NE(calls.back().find("\"--patch-from\", \"" + std::string(round == 0 ? "5e7a11c0ffee" : picked) + "\""),
              std::string::npos)
        << calls.back();
    EXPECT_EQ(calls.back().find("\"--dump\""), std::string::npos) << "no game files for this update";

    // Has to lead back to Welcome, which the next round checks first.
    z.onBack();  // "Start over"
  }
}

}  // namespace
