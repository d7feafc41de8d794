// The window from the keyboard alone: each page shown puts the focus on its
// first control, Return presses the focused button or else the default
// one, once per press, Tab follows each page's reading order, every stop is
// in sight and says what it is to a reader, Shift+Tab retraces Tab, the
// buttons every row repeats say which row they belong to, a dialog or help
// closed gives the focus back to the control that opened it, and a
// double-click never presses the button it relabelled.
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <fstream>

#include "base/files.h"
#include "kit/choice.h"
#include "kit/tip.h"
#include "screens/help.h"
#include "screens/parts.h"
#include "fake_steps.h"
#include "kit/segmented.h"
#include "window_fixture.h"

namespace {

using namespace screens;
namespace fs = std::filesystem;

std::string nameOf(const QWidget* w) {
  if (!w) return "none";
  QString t;
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) t = b->text();
  if (auto* tip = qobject_cast<const kit::tipItem*>(w)) t = tip->lead();
  return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
         t.toStdString() + "\"";
}

QString accText(QWidget* w, QAccessible::Text t) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(t) : QString();
}

runner::Doctor allReady() {
  runner::Doctor d;
  d.Blockers = {{"windows", {}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}};
  return d;
}

class keys : public wtest::window {
 protected:
  /// The controller with its window shown and active, as the player meets
  /// it; getting ready answers at once that every platform but macOS can
  /// be built.
  Wizard& shown(Options o = wtest::options()) {
    Wizard& z = make(std::move(o));
    z.root = home / "build";
    z.out = home / "out";
    z.getReady = [](const fs::path&, std::function<void(const std::string&)>,
                    std::function<void(int64_t, int64_t)>) -> ready::readyResult {
      ready::Env e;
      e.Checked = 2;
      return {e, allReady(), std::nullopt};
    };
    z.async = [](std::function<void()>) {};  // plans stay unanswered
    z.win->show();
    QApplication::setActiveWindow(z.win);
    EXPECT_TRUE(QTest::qWaitForWindowActive(z.win));
    return z;
  }

  static QWidget* focus() { return QApplication::focusWidget(); }
  /// A key pressed and let go where the keyboard's focus is.
  static void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* to = focus() ? focus() : QApplication::activeWindow();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, k, m);
  }

  /// A key event of `type` at `t` ms, sent where the focus is now.
  static void send(QEvent::Type type, Qt::Key k, bool repeat, quint64 t) {
    QKeyEvent e(type, k, Qt::NoModifier, QString(), repeat);
    e.setTimestamp(t);
    QWidget* to = focus() ? focus() : QApplication::activeWindow();
    ASSERT_NE(to, nullptr);
    QApplication::sendEvent(to, &e);
  }
  /// `k` held down for a while, as X tells it: the press, then five
  /// repeats, most of them a release and a press at one time that say they
  /// are none, then the release. Six presses in all.
  static void hold(Qt::Key k) {
    static quint64 t = 100000;
    send(QEvent::KeyPress, k, false, t += 1000);
    for (int i = 0; i < 5; ++i) {
      const bool said = i == 2;
      send(QEvent::KeyRelease, k, said, t += 33);
      send(QEvent::KeyPress, k, said, t);
    }
    send(QEvent::KeyRelease, k, false, t += 7);
  }

  /// The stops Tab meets on the page in front, from the header's "Get
  /// help", the stop before every page, until Tab leaves the page.
  std::vector<QWidget*> pageStops() { return stopsIn(w->body->currentWidget(), w->help); }

  /// The stops Tab meets within `area`, from `from` on: from the first
  /// within it until Tab leaves it. Each is in sight when Tab reaches it.
  std::vector<QWidget*> stopsIn(QWidget* area, QWidget* from) {
    from->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> out;
    for (int i = 0; i < 80; ++i) {
      press(Qt::Key_Tab);
      QWidget* f = focus();
      const bool in = f && area->isAncestorOf(f);
      if ((!in && !out.empty()) || (!out.empty() && f == out.front())) break;
      if (!in) continue;
      out.push_back(f);
      // Reached by Tab, it is where the eye can find it (scrolled to).
      EXPECT_TRUE(f->isVisible() && !f->visibleRegion().isEmpty()) << "an unseen stop: " << nameOf(f);
    }
    return out;
  }

  /// Every stop in `stops` is no scroll area (which shows no focus), and
  /// has a role and a name a reader says; Shift+Tab from the last meets
  /// them in the reverse order, and leaves the first.
  void expectStopsSpeakBothWays(const std::vector<QWidget*>& stops) {
    ASSERT_FALSE(stops.empty());
    for (QWidget* s : stops) {
      SCOPED_TRACE(nameOf(s));
      EXPECT_FALSE(qobject_cast<QScrollArea*>(s)) << "a scroll area, which shows no focus";
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s);
      ASSERT_NE(a, nullptr);
      EXPECT_NE(a->role(), QAccessible::Client) << "a bare container to a reader";
      EXPECT_NE(a->role(), QAccessible::NoRole);
      EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << "no name";
    }
    stops.back()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> back{stops.back()};
    for (size_t i = 1; i < stops.size(); ++i) {
      press(Qt::Key_Backtab);
      back.push_back(focus());
    }
    EXPECT_EQ(std::vector<QWidget*>(back.rbegin(), back.rend()), stops) << "Shift+Tab goes another way";
    press(Qt::Key_Backtab);
    EXPECT_NE(focus(), stops.front()) << "Shift+Tab is held on " << nameOf(stops.front());
  }
};


// ---- Return presses the focused push button --------------------------------------------

struct pressCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
};

TEST_F(keys, ReturnAndKeypadEnterPressTheFocusedButtonAsSpaceDoes) {
  for (pressCase c : {pressCase{"Return", Qt::Key_Return, Qt::NoModifier},
                      pressCase{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}}) {
    SCOPED_TRACE(c.name);
    Wizard& z = shown();
    z.welcome.setPath("fresh");
    z.next->setFocus(Qt::TabFocusReason);
    press(c.key, c.mods);
    EXPECT_EQ(z.cur, pGame) << "Next, the window's primary button, moves on";

    z.help->setFocus(Qt::TabFocusReason);
    press(c.key, c.mods);
    EXPECT_TRUE(z.helpOpen) << "a plain push button of the header";

    // Held down, it presses once, as Space does.
    z.pageChrome();
    int clicks = 0;
    QObject::connect(z.back, &QPushButton::clicked, [&clicks] { ++clicks; });
    z.back->setFocus(Qt::TabFocusReason);
    QKeyEvent down(QEvent::KeyPress, c.key, c.mods, QString(), false), held(QEvent::KeyPress, c.key, c.mods, QString(), true);
    QKeyEvent up(QEvent::KeyRelease, c.key, c.mods, QString(), false);
    QApplication::sendEvent(z.back, &down);
    QApplication::sendEvent(z.back, &held);
    QApplication::sendEvent(z.back, &up);
    EXPECT_EQ(clicks, 1);

    // A dialog's buttons stay the dialog's: the focused one takes the key,
    // not the window's filter and not the dialog's default button.
    z.errorBox(base::Error("boom"));
    ASSERT_EQ(openDialogs().size(), 1u);
    QDialog* d = openDialogs()[0];
    QPushButton* copyPath = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "Copy log path") copyPath = b;
    ASSERT_NE(copyPath, nullptr);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(copyPath, c.key, c.mods);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), base::pathText(z.logFile()));
    EXPECT_TRUE(d->isVisible()) << "Close, the default button, was not pressed";
    d->close();
  }
}

TEST_F(keys, ReturnOnAControlThatIsNoButtonPressesTheDefaultButton) {
  {
    // A card answers Return itself: it taps the card the focus is on, as
    // Space does, and never the window's default button.
    SCOPED_TRACE("a card reached by Tab");  // on a first start: no path chosen yet
    Wizard& z = shown();
    z.doctor = allReady();
    kit::choiceCard* update = z.welcome.pathTiles.at("update");
    update->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(z.st->Path, "update") << "Return chooses the focused card";
    EXPECT_EQ(z.cur, pWelcome) << "and does not press Start";
    z.welcome.pathTiles.at("fresh")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(z.st->Path, "fresh") << "so does keypad Enter";
    press(Qt::Key_Space);
    EXPECT_EQ(z.st->Path, "fresh") << "and Space";
    EXPECT_EQ(z.cur, pWelcome);
  }
  {
    SCOPED_TRACE("a card picked with the mouse");
    Wizard& z = shown();
    kit::choiceCard* fresh = z.welcome.pathTiles.at("fresh");
    QTest::mouseClick(fresh, Qt::LeftButton);
    EXPECT_EQ(focus(), fresh) << "a click focuses a card, as it does an option button";
    press(Qt::Key_Return);
    EXPECT_FALSE(z.helpOpen) << "Return reaches no button the player never chose";
    EXPECT_EQ(z.st->Path, "fresh");
    EXPECT_EQ(z.cur, pWelcome);
  }
  {
    SCOPED_TRACE("a check box");
    Wizard& z = shown();
    z.welcome.setPath("fresh");
    z.welcome.folders->click();
    QCheckBox* box = z.welcome.updateBox;
    ASSERT_TRUE(box && box->isVisible());
    box->setFocus(Qt::TabFocusReason);
    const bool ticked = box->isChecked();
    press(Qt::Key_Return);
    EXPECT_EQ(box->isChecked(), ticked);
    EXPECT_EQ(z.cur, pGame);
  }
  {
    // Return there tests the path, and only that: with getting ready
    // stopped, a path that passes turns Next on at once.
    SCOPED_TRACE("the typed game path");
    Wizard& z = shown();
    z.free = [](const fs::path&) -> base::Result<uint64_t> { return uint64_t(1) << 40; };
    z.sameVolume = [](const fs::path&, const fs::path&) { return true; };
    z.treeSize = [](const fs::path&) -> uint64_t { return 1; };
    z.checksErr = base::Error("getting ready stopped");
    z.welcome.setPath("fresh");
    z.show(pGame);
    fs::create_directories(home / "game");
    std::ofstream(home / "game" / "default.xbe") << "XBEH";
    z.game.dumpEntry->setFocus(Qt::TabFocusReason);
    z.game.dumpEntry->setText(QString::fromStdString((home / "game").string()));
    press(Qt::Key_Return);
    EXPECT_EQ(z.game.dumpPath, (home / "game").string()) << "the path was tested";
    EXPECT_TRUE(z.next->isEnabled());
    EXPECT_EQ(z.cur, pGame) << "and Next was not pressed";
  }
}

TEST_F(keys, AHeldKeyPressesOnce) {
  Wizard& z = shown();
  z.welcome.setPath("fresh");
  z.doctor = allReady();
  // The page after Start: its first control takes the focus while Return
  // is still down.
  auto* image = find<QPushButton>("chooseImage");
  ASSERT_NE(image, nullptr);
  int presses = 0;
  QObject::disconnect(image, &QPushButton::clicked, nullptr, nullptr);  // no file dialog
  QObject::connect(image, &QPushButton::clicked, [&presses] { ++presses; });
  z.next->setFocus(Qt::TabFocusReason);
  hold(Qt::Key_Return);
  EXPECT_EQ(z.cur, pGame);
  EXPECT_EQ(focus(), image) << nameOf(focus());
  EXPECT_EQ(presses, 0) << "a repeat pressed the button that took the focus";
  press(Qt::Key_Return);
  EXPECT_EQ(presses, 1) << "pressed anew, Return presses the focused button";

  z.show(pPlatforms);
  kit::choiceCard* card = z.platforms.cards.at("windows");
  card->setFocus(Qt::TabFocusReason);
  const bool on = card->On();
  hold(Qt::Key_Space);
  EXPECT_NE(card->On(), on) << "held, Space turns the card over once";
}

TEST_F(keys, ReturnAndEnterFoldTheAccordionsAsSpaceDoes) {
  Wizard& z = shown();
  z.welcome.setPath("fresh");
  z.doctor = allReady();
  z.env = ready::Env{};
  for (auto [name, page] : {std::pair{"Folders and updates", pWelcome}, {"What was checked", pPlatforms},
                             {"Advanced", pReview}, {"Technical details", pReview}}) {
    SCOPED_TRACE(name);
    z.show(page);
    QCoreApplication::processEvents();
    QToolButton* head = nullptr;
    for (QToolButton* b : z.pages[size_t(page)]->obj->findChildren<QToolButton*>())
      if (b->text() == name && b->isVisible()) head = b;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(accText(head, QAccessible::Name), name);
    head->setFocus(Qt::TabFocusReason);
    const Qt::ArrowType was = head->arrowType();
    press(Qt::Key_Return);
    EXPECT_NE(head->arrowType(), was) << "Return opens or closes it";
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(head->arrowType(), was) << "and keypad Enter";
    EXPECT_EQ(z.cur, page) << "neither presses Next";
  }
}

// ---- where the focus goes --------------------------------------------------------------

TEST_F(keys, EachPageShownPutsTheFocusOnItsFirstControl) {
  Wizard& z = shown();
  // The focus is on the first stop Tab reaches on the page: a control one
  // sees, with a name to say.
  auto expectFirst = [&](const char* page) {
    SCOPED_TRACE(page);
    QCoreApplication::processEvents();
    QWidget* f = focus();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f, z.help) << "never the header's Get help";
    EXPECT_TRUE(f->isVisible() && !f->size().isEmpty()) << nameOf(f);
    std::vector<QWidget*> stops = pageStops();
    if (stops.empty())
      EXPECT_EQ(f, z.next->isEnabled() ? z.next : z.back) << "a page without a control: " << nameOf(f);
    else
      EXPECT_EQ(f, stops.front()) << nameOf(f) << " rather than " << nameOf(stops.front());
  };
  QTest::qWait(10);  // the window has become active
  EXPECT_EQ(accText(focus(), QAccessible::Name), "No game inside.");
  expectFirst("Welcome, at start");

  z.welcome.setPath("fresh");
  z.onNext();
  ASSERT_EQ(z.cur, pGame);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focus());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8("Choose a disc image\u2026"));
  expectFirst("Your game");
  for (auto [i, name] : {std::pair{pPlatforms, "Platforms"}, {pOptions, "Options"}, {pReview, "Review"}}) {
    z.show(i);
    expectFirst(name);
  }
  z.welcome.setPath("update");
  z.show(pDevice);
  {
    // The platform switch is entered at the platform chosen, so Return
    // keeps it rather than switching to the first.
    SCOPED_TRACE("Device");
    auto* seg = qobject_cast<kit::segmentButton*>(focus());
    ASSERT_NE(seg, nullptr) << nameOf(focus());
    EXPECT_TRUE(seg->isSelected()) << nameOf(focus());
    const std::string target = z.st->Target;
    press(Qt::Key_Return);
    EXPECT_EQ(z.st->Target, target);
  }
  z.show(pChanges);
  expectFirst("Changes");
  z.startOver();
  expectFirst("Welcome, after start over");
}

TEST_F(keys, HelpTakesTheFocusAndGivesItBack) {
  Wizard& z = shown();
  z.help->setFocus(Qt::TabFocusReason);
  press(Qt::Key_Return);
  ASSERT_TRUE(z.helpOpen);
  QWidget* f = focus();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(z.helpView->isAncestorOf(f)) << nameOf(f);
  EXPECT_TRUE(f->isVisible() && !f->size().isEmpty()) << nameOf(f);
  EXPECT_FALSE(accText(f, QAccessible::Name).isEmpty()) << nameOf(f);
  press(Qt::Key_Escape);
  EXPECT_TRUE(wtest::waitFor([&] { return !z.helpOpen; })) << "Escape goes back";
  EXPECT_EQ(focus(), z.help) << nameOf(focus());

  // Opened from a control of the page, and closed over another page (a
  // build that ended shows Done beneath): that page's first control.
  z.welcome.setPath("fresh");
  z.welcome.pathTiles.at("fresh")->setFocus(Qt::TabFocusReason);
  z.helpV.showHelp();
  ASSERT_TRUE(z.helpOpen);
  z.show(pGame);
  EXPECT_TRUE(z.helpView->isAncestorOf(focus())) << "the page beneath took the focus: " << nameOf(focus());
  press(Qt::Key_Escape);
  ASSERT_TRUE(wtest::waitFor([&] { return !z.helpOpen; }));
  EXPECT_EQ(focus(), find<QPushButton>("chooseImage")) << nameOf(focus());
}

// ---- Tab follows the reading order -------------------------------------------------------

// Tab's stops on the page in front, each at or after the one before as
// the page reads: below it, or beside it to the right. The first is a
// control that shows its focus, never the page's frameless scroll area.
void expectReadingOrder(const std::vector<QWidget*>& stops, QWidget* page) {
  ASSERT_FALSE(stops.empty());
  auto* area = qobject_cast<QScrollArea*>(stops.front());
  EXPECT_FALSE(area && area->frameShape() == QFrame::NoFrame) << "first stop: " << nameOf(stops.front());
  for (size_t i = 1; i < stops.size(); ++i) {
    const QRect a(stops[i - 1]->mapTo(page, QPoint(0, 0)), stops[i - 1]->size());
    const QRect b(stops[i]->mapTo(page, QPoint(0, 0)), stops[i]->size());
    const bool above = b.bottom() < a.top();
    const bool leftOnTheSameLine = b.top() <= a.bottom() && b.bottom() >= a.top() && b.right() < a.left();
    EXPECT_FALSE(above || leftOnTheSameLine) << nameOf(stops[i]) << " comes after " << nameOf(stops[i - 1]);
  }
}

size_t indexOf(const std::vector<QWidget*>& stops, const QWidget* w) {
  return size_t(std::find(stops.begin(), stops.end(), w) - stops.begin());
}

TEST_F(keys, TabFollowsThePagesReadingOrder) {
  Wizard& z = shown();
  {
    SCOPED_TRACE("Welcome");
    std::vector<QWidget*> stops = pageStops();
    expectReadingOrder(stops, z.body->currentWidget());
    ASSERT_GE(stops.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(qobject_cast<kit::tipItem*>(stops[i])) << nameOf(stops[i]);
  }
  {
    // The page is readied while the check runs and made again when it
    // answers, under the "What was checked" made the first time.
    SCOPED_TRACE("Platforms");
    z.welcome.setPath("fresh");
    std::function<void()> run;
    z.readyGo = [&run](std::function<void()> fn) { run = std::move(fn); };
    z.onNext();
    z.show(pPlatforms);
    ASSERT_TRUE(run);
    wtest::runTask(run);
    ASSERT_TRUE(wtest::waitFor([&] { return z.doctor.has_value(); }));
    QCoreApplication::processEvents();
    std::vector<QWidget*> stops = pageStops();
    expectReadingOrder(stops, z.body->currentWidget());
    auto* head = z.platforms.boxAccordion->findChild<QToolButton*>("checkedHead");
    EXPECT_GT(indexOf(stops, head), indexOf(stops, z.platforms.cards.at("steamos")));
    EXPECT_LT(indexOf(stops, head), stops.size()) << "\"What was checked\" is a stop";
  }
  {
    SCOPED_TRACE("Review");
    z.show(pReview);
    QCoreApplication::processEvents();  // what a layout took in shows
    std::vector<QWidget*> stops = pageStops();
    expectReadingOrder(stops, z.body->currentWidget());
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front()->objectName(), "change") << "the first row's Change, not " << nameOf(stops.front());
  }
}

TEST_F(keys, WelcomesTipsOpenFromTheKeyboard) {
  Wizard& z = shown();
  press(Qt::Key_Tab);
  auto* first = qobject_cast<kit::tipItem*>(focus());
  ASSERT_NE(first, nullptr) << nameOf(focus());
  EXPECT_FALSE(z.tips->shown()) << "reaching a tip does not open it";
  press(Qt::Key_Return);
  EXPECT_TRUE(z.tips->shown());
  EXPECT_EQ(z.tips->owner(), first);
  press(Qt::Key_Escape);
  EXPECT_FALSE(z.tips->shown()) << "Escape closes it";
  press(Qt::Key_Space);
  EXPECT_TRUE(z.tips->shown());
  press(Qt::Key_Tab);
  EXPECT_FALSE(z.tips->shown()) << "moving on closes the tip the keyboard opened";
  EXPECT_TRUE(qobject_cast<kit::tipItem*>(focus())) << nameOf(focus());
}

// ---- every stop says what it is ----------------------------------------------------------

// A game with one option of each kind, a hint link among them.
gamecfg::Config withOptions() {
  auto c = gamecfg::Parse(R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "velocitune", "app": "Velocitune"},
    "release": {"repo": "https://github.com/example/velocitune", "tag": "v1.4.0", "commit": "abc"},
    "targets": ["windows", "steamos", "macos"],
    "options": [
      {"key": "scale", "label": "Render scale", "kind": "range", "min": 1, "max": 4, "default": 1,
       "config": "render.scale", "toml": {"1": "1", "2": "2", "3": "3", "4": "4"}},
      {"key": "hud", "label": "Sharper HUD", "kind": "bool", "default": false, "flag": "--hud-pack",
       "hint_link": {"text": "Get the font", "url": "https://example.org/font"}},
      {"key": "look", "label": "Look", "kind": "choice", "values": ["off", "soft", "sharp"], "default": "off",
       "flag": "--look"},
      {"key": "filter", "label": "Filter", "kind": "choice", "values": ["none", "linear", "cubic", "lanczos"],
       "default": "linear", "flag": "--filter"}]})");
  EXPECT_TRUE(c) << c.error().message();
  return c ? *c : gamecfg::Config{};
}

QString said(QWidget* w, QAccessible::Text t = QAccessible::Name) { return accText(w, t); }

TEST_F(keys, EveryStopOnThePagesIsShownNamedAndMirroredByShiftTab) {
  Options o = wtest::options();
  o.Cfg = withOptions();
  Wizard& z = shown(o);
  {
    SCOPED_TRACE("Welcome");
    std::vector<QWidget*> stops = pageStops();
    expectStopsSpeakBothWays(stops);
    ASSERT_GE(stops.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(QAccessible::queryAccessibleInterface(stops[i])->role(), QAccessible::Button) << nameOf(stops[i]);
  }
  z.welcome.setPath("fresh");
  z.doctor = allReady();
  z.doctor->Resources = runner::Resources{.Cores = 4, .Jobs = 8};
  z.env = ready::Env{};
  {
    SCOPED_TRACE("Your game");
    z.show(pGame);
    expectStopsSpeakBothWays(pageStops());
    EXPECT_EQ(said(z.game.dumpEntry), "Or type its path:");
  }
  {
    SCOPED_TRACE("Options");
    z.show(pOptions);
    std::vector<QWidget*> stops = pageStops();
    expectStopsSpeakBothWays(stops);
    EXPECT_EQ(said(find<QWidget>("option-scale")), "Render scale");
    EXPECT_EQ(said(find<QWidget>("option-filter")), "Filter");
    EXPECT_LT(indexOf(stops, find<QWidget>("hintLink")), stops.size()) << "the hint's link is a stop";
  }
  {
    SCOPED_TRACE("Review, with Advanced open");
    z.show(pReview);
    QCoreApplication::processEvents();
    z.review.summaryBox->findChild<QWidget*>("advanced")->findChild<QToolButton*>()->click();
    expectStopsSpeakBothWays(pageStops());
    auto* jobs = find<QWidget>("jobs");
    EXPECT_EQ(said(jobs), "Build jobs");
    EXPECT_EQ(said(jobs, QAccessible::Value), "Automatic (8 at a time)");
  }
  {
    SCOPED_TRACE("Help");
    z.helpV.showHelp();
    QCoreApplication::processEvents();
    std::vector<QWidget*> stops = stopsIn(z.helpView, z.helpNav->findChild<QPushButton*>());
    expectStopsSpeakBothWays(stops);
    std::vector<screens::linkCard*> cards;
    for (QWidget* s : stops)
      if (auto* c = qobject_cast<screens::linkCard*>(s)) cards.push_back(c);
    ASSERT_FALSE(cards.empty());
    for (screens::linkCard* c : cards) {
      EXPECT_EQ(QAccessible::queryAccessibleInterface(c)->role(), QAccessible::Button);
      EXPECT_EQ(said(c), c->title);
      EXPECT_EQ(said(c, QAccessible::Description), c->sub);
    }
  }
}

// The Done page after a failed build: its stops speak too, and the failed
// part's log, open by itself, is named as its button reads, with its row.
TEST_F(keys, TheDonePagesStopsAndPartLogAreNamed) {
  auto steps = std::make_shared<wtest::fakeSteps>();
  Wizard& z = shown();
  steps->readyToBuild(z, home / "velocitune.iso", {"windows"});
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));
  for (const char* l : {"plan: setup, build", "== [1/2] setup ==", "== [2/2] build ==", "cc -c hud.c"})
    steps->feed(0, l);
  steps->end(0, std::unexpected(base::Error("exit status 1")));
  ASSERT_TRUE(wtest::waitFor([&] { return !z.building; }));
  ASSERT_EQ(z.cur, pDone);
  QCoreApplication::processEvents();
  expectStopsSpeakBothWays(pageStops());
  std::vector<partRow*> open;
  for (auto& r : z.done.doneParts->rows)
    if (r->isOpen()) open.push_back(r.get());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(said(open[0]->scroll), "Log");
  EXPECT_EQ(said(open[0]->scroll, QAccessible::Description), partName("build"));
  EXPECT_EQ(said(open[0]->scroll, QAccessible::Description), said(open[0]->toggle, QAccessible::Description));
  steps->endAll();
}

// ---- repeated buttons say their row --------------------------------------------------------

// The buttons: each name starts with what the button shows, and each
// description is its row, all different.
void expectRows(const std::vector<QPushButton*>& buttons, const QStringList& rows) {
  QStringList got;
  for (QPushButton* b : buttons) {
    EXPECT_TRUE(accText(b, QAccessible::Name).startsWith(b->text())) << nameOf(b);
    got << accText(b, QAccessible::Description);
  }
  EXPECT_EQ(got, rows);
}

TEST_F(keys, ButtonsThatRepeatSayWhichRowTheyBelongTo) {
  Wizard& z = shown();
  expectRows({find<QPushButton>("changeRoot"), find<QPushButton>("changeOut")}, {"Build folder", "Output folder"});

  z.welcome.setPath("fresh");
  z.doctor = allReady();
  z.env = ready::Env{};
  z.show(pReview);
  std::vector<QPushButton*> changes;
  QStringList terms;
  for (QWidget* row : z.review.summaryBox->findChildren<QWidget*>(QRegularExpression("^row-")))
    if (auto* b = row->findChild<QPushButton*>("change")) {
      changes.push_back(b);
      terms << row->objectName().mid(4);
    }
  ASSERT_GE(changes.size(), 2u);
  expectRows(changes, terms);

  // The parts view: a part of its own, and one of each platform's parts.
  partsView v{[](size_t) { return std::string(); }};
  auto part = [](std::string name, std::string group) {
    runner::Part p;
    p.Name = std::move(name);
    p.Group = std::move(group);
    return p;
  };
  v.show({part("enhance hud", ""), part("plan", "windows"), part("plan", "steamos")}, false, runner::Time());
  std::vector<QPushButton*> logs, copies;
  for (auto& r : v.rows) {
    logs.push_back(r->toggle);
    copies.push_back(r->obj->findChild<QPushButton*>("partCopy"));
  }
  QStringList rows;
  for (const std::string& n : {"enhance hud", "plan", "plan"}) rows << partName(n);
  rows[1] += ", Windows";
  rows[2] += ", Steam Deck or Linux";
  expectRows(logs, rows);
  expectRows(copies, rows);
  delete v.box;
}

// ---- focus comes back from a dialog ---------------------------------------------------------

TEST_F(keys, EscapeGivesTheFocusBackToTheControlThatOpenedTheDialog) {
  auto steps = std::make_shared<wtest::fakeSteps>();
  Wizard& z = shown();
  steps->readyToBuild(z, home / "velocitune.iso", {"windows"});
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));

  struct opener {
    const char* name;
    QPushButton* button;
    std::function<void()> open;  // empty: Space on the button opens it
  };
  for (const opener& o : {opener{"the stop dialog", z.cancelBtn, {}},
                          opener{"the credits dialog", z.credits, {}},
                          opener{"the error dialog", z.help, [&z] { z.errorBox(base::Error("boom")); }}}) {
    SCOPED_TRACE(o.name);
    o.button->setFocus(Qt::TabFocusReason);
    if (o.open)
      o.open();
    else
      press(Qt::Key_Space);
    ASSERT_TRUE(wtest::waitFor([&] { return openDialogs().size() == 1 && QApplication::activeWindow() == openDialogs()[0]; }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(wtest::waitFor([&] { return openDialogs().empty(); }));
    EXPECT_TRUE(wtest::waitFor([&] { return focus() == o.button; })) << "focus is on " << nameOf(focus());
    EXPECT_EQ(QApplication::activeWindow(), z.win);
  }
  EXPECT_TRUE(z.building) << "Escape left the build running";
  steps->endAll();
}

// ---- a double-click --------------------------------------------------------------------

// A double-click on `w` as the window system gives it: a click, then a
// press that says it is the second and its release, both to what stands
// at that place by then.
void doubleClick(QWidget* w) {
  const QPoint at = w->mapTo(w->window(), w->rect().center());
  QTest::mouseClick(w, Qt::LeftButton);
  QWidget* now = w->window()->childAt(at);
  ASSERT_NE(now, nullptr);
  QTest::mouseDClick(now, Qt::LeftButton, {}, now->mapFrom(w->window(), at));
  QTest::mouseRelease(now, Qt::LeftButton, {}, now->mapFrom(w->window(), at));
}

TEST_F(keys, ADoubleClickNeverPressesTheButtonItRelabelled) {
  auto steps = std::make_shared<wtest::fakeSteps>();
  Wizard& z = shown();
  steps->readyToBuild(z, home / "velocitune.iso", {"windows"});
  z.doctor = allReady();
  const int interval = QApplication::doubleClickInterval();
  z.show(pOptions);
  QTest::qWait(interval + 50);

  doubleClick(z.next);
  EXPECT_EQ(z.cur, pReview) << "the second click landed on Build";
  ASSERT_EQ(z.next->text(), "Build");
  z.next->setFocus(Qt::TabFocusReason);
  press(Qt::Key_Return);
  EXPECT_EQ(z.cur, pReview) << "nor does Return press it as quickly";
  EXPECT_FALSE(z.building);

  // Once Review has been seen, a double-click on Build starts one build,
  // and its second click does not ask to stop it.
  QTest::qWait(interval + 50);
  doubleClick(z.next);
  EXPECT_EQ(z.cur, pBuild);
  EXPECT_TRUE(z.building);
  ASSERT_TRUE(steps->waitStarted(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(steps->started.size(), 1u);
  EXPECT_TRUE(openDialogs().empty()) << "the stop dialog opened";
  steps->endAll();
}

}  // namespace
