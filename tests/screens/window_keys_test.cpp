// The window from the keyboard alone: Return presses the focused button,
// Tab follows each page's reading order, the buttons every row repeats say
// which row they belong to, and a dialog closed with Escape gives the focus
// back to the control that opened it.
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include "base/files.h"
#include "kit/choice.h"
#include "kit/tip.h"
#include "screens/parts.h"
#include "fake_steps.h"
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
  Wizard& shown() {
    Wizard& z = make();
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

  /// The stops Tab meets on the page in front, from the header's "Get
  /// help", the stop before every page, until Tab leaves the page.
  std::vector<QWidget*> pageStops() {
    QWidget* page = w->body->currentWidget();
    w->help->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> out;
    for (int i = 0; i < 80; ++i) {
      press(Qt::Key_Tab);
      QWidget* f = focus();
      if (!f || !page->isAncestorOf(f) || (!out.empty() && f == out.front())) break;
      out.push_back(f);
    }
    return out;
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
    QApplication::sendEvent(z.back, &down);
    QApplication::sendEvent(z.back, &held);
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

}  // namespace
