// What assistive technology reads from the kit's widgets: every painted text
// is in the accessible tree, choice cards and segments say what they are and
// whether they are checked, what a tap presses is a button or a link, and a
// select is named by its label. (That they tell of a change is seen
// through the system's accessibility bus, which offscreen tests lack.)
#include "kit/kit.h"
#include "kit/wraptext.h"

#include <gtest/gtest.h>

#include "../fixtures/qtapp.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace kit;

namespace {

class Access : public ::testing::Test {
protected:
  void SetUp() override {
    ensureApp();
    installTheme(*qobject_cast<QApplication*>(qApp));
  }
};

QAccessibleInterface* of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Every name and description in the accessible tree under `w`.
QStringList readOut(QAccessibleInterface* i) {
  QStringList out;
  if (!i) return out;
  for (auto t : {QAccessible::Name, QAccessible::Description})
    if (QString s = i->text(t); !s.isEmpty()) out << s;
  for (int c = 0; c < i->childCount(); ++c) out << readOut(i->child(c));
  return out;
}

} // namespace

// Each kit widget that paints text puts that text, whole and as written,
// into the accessible tree, where a screen reader finds it.
TEST_F(Access, EveryPaintedTextIsInTheTree) {
  const QString path = QStringLiteral("/home/player/Games & Saves/") + QString(300, 'x') + QStringLiteral("/default.xbe");
  QWidget host;
  auto* layer = newTipLayer(&host);
  auto* elided = newQuiet("placeholder", "wizSmall", false);
  elided->setElide(true);
  elided->SetText("Platforms & options");
  auto* steps = newStepper();
  steps->set(QStringList{"Your game", "Platforms"}, 0);
  chip* ch = newChip();
  ch->set(pill::running, "Getting your computer ready");
  auto* log = newLogPane();
  log->after = [](int, std::function<void()>) {};
  log->Append("[build] compiling unit 3 of 30");
  log->flush();
  auto* plan = new pathLabel({.wordsFirst = true});
  plan->SetText("first");
  plan->SetText("Windows: 1.2 GB to download, 4.5 GB on disk");
  struct Case {
    const char* what;
    QWidget* w;
    QStringList says;
  } cases[] = {
      {"quiet text cut short", elided, {"Platforms & options"}},
      {"wrapping text", wrapLine(path), {path}},
      {"path label with a path", [&] { auto* l = new pathLabel; l->SetText(path); return l; }(), {path}},
      {"plan line, changed", plan, {"Windows: 1.2 GB to download, 4.5 GB on disk"}},
      {"state line", stateLine(lineState::warning, "Tom & Jerry need you"), {"Tom & Jerry need you"}},
      {"badge", badge(pill::ok, "Ready"), {"Ready"}},
      {"chip", ch, {"Getting your computer ready"}},
      {"card", card({heading("Your computer is ready"), smallText("uv & git")}), {"Your computer is ready", "uv & git"}},
      {"stepper", steps, {"Your game", "Platforms"}},
      {"notice", noticeBox("Keep <it>.", "The update needs it.", "Do not delete it."),
       {"Keep <it>. The update needs it. Do not delete it."}},
      {"tip item", newTipItem(layer, {}, "No game inside.", "The game comes from your own copy."),
       {"No game inside.", "The game comes from your own copy."}},
      {"log pane", log, {"[build] compiling unit 3 of 30"}},
      {"choice card", newChoiceCard({}, "Fresh build", "A complete installer", false, [] {}),
       {"Fresh build", "A complete installer"}},
  };
  for (const Case& c : cases) {
    QStringList heard = readOut(of(c.w));
    for (const QString& s : c.says) EXPECT_TRUE(heard.contains(s)) << c.what << ": " << heard.join(" | ").toStdString();
    delete c.w;
  }
}

// A path label reads as a label named by its text, not as an empty input.
TEST_F(Access, PathLabelIsALabelNamedByItsText) {
  pathLabel l({.selectable = true, .mono = true});
  l.SetText("C:\\Games\\Velocitune\\dist");
  QAccessibleInterface* i = of(&l);
  ASSERT_TRUE(i);
  EXPECT_EQ(i->role(), QAccessible::StaticText);
  EXPECT_EQ(i->text(QAccessible::Name), "C:\\Games\\Velocitune\\dist");
  l.SetText("D:\\out");
  EXPECT_EQ(i->text(QAccessible::Name), "D:\\out");
  l.setAccessibleName("Output folder");
  EXPECT_EQ(i->text(QAccessible::Name), "Output folder");
}

// Choice cards read as check boxes (multiple choice) or radio buttons
// (single choice), with their checked and disabled states, and a press
// through assistive technology is a tap.
TEST_F(Access, ChoiceCardsAreCheckBoxesOrRadioButtons) {
  int taps = 0;
  choiceCard* platform = newChoiceCard(platformIcon("windows"), "Windows", "An installer for a Windows PC", true, [&] { ++taps; });
  choiceCard* road = newChoiceCard({}, "Update build", "", false, [&] { ++taps; });
  QAccessibleInterface* p = of(platform);
  QAccessibleInterface* r = of(road);
  ASSERT_TRUE(p && r);
  EXPECT_EQ(p->role(), QAccessible::CheckBox);
  EXPECT_EQ(r->role(), QAccessible::RadioButton);
  EXPECT_EQ(p->text(QAccessible::Name), "Windows");
  EXPECT_EQ(p->text(QAccessible::Description), "An installer for a Windows PC");
  EXPECT_EQ(r->text(QAccessible::Description), "");
  EXPECT_TRUE(p->state().checkable);
  EXPECT_FALSE(p->state().checked);

  platform->setOn(true);
  EXPECT_TRUE(p->state().checked);

  QAccessibleActionInterface* act = p->actionInterface();
  ASSERT_TRUE(act);
  EXPECT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
  act->doAction(QAccessibleActionInterface::pressAction());
  act->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(taps, 2);

  // Disabled, the card still has Qt's enabled state; assistive technology
  // hears it is disabled, and a press does nothing.
  platform->Disable();
  EXPECT_TRUE(p->state().disabled);
  EXPECT_FALSE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
  act->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(taps, 2);
  platform->Enable();
  EXPECT_FALSE(p->state().disabled);
  delete platform;
  delete road;
}

// Segments read as radio buttons named by their labels; the selected one is
// checked, and a press picks the segment as a tap does.
TEST_F(Access, SegmentsAreRadioButtons) {
  QStringList picks;
  segmented* s = newSegmented({"windows", "macos", "steamos"}, {"Windows", "macOS", "Steam Deck or Linux"},
                              {platformIcon("windows"), platformIcon("macos"), platformIcon("steamos")},
                              [&](const QString& k) { picks << k; });
  s->setSelected("windows");
  s->setDisabled("macos", true);
  struct Want {
    const char* key;
    const char* name;
    bool checked, disabled;
  } wants[] = {{"windows", "Windows", true, false}, {"macos", "macOS", false, true},
               {"steamos", "Steam Deck or Linux", false, false}};
  for (const Want& w : wants) {
    QAccessibleInterface* i = of(s->buttonOf(w.key));
    ASSERT_TRUE(i) << w.key;
    EXPECT_EQ(i->role(), QAccessible::RadioButton) << w.key;
    EXPECT_EQ(i->text(QAccessible::Name), w.name);
    EXPECT_TRUE(i->state().checkable) << w.key;
    EXPECT_EQ(i->state().checked, w.checked) << w.key;
    EXPECT_EQ(i->state().disabled, w.disabled) << w.key;
  }

  QAccessibleInterface* deck = of(s->buttonOf("steamos"));
  deck->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(picks, QStringList{"steamos"});
  EXPECT_TRUE(deck->state().checked);
  EXPECT_FALSE(of(s->buttonOf("windows"))->state().checked);
  // A disabled segment cannot be pressed.
  of(s->buttonOf("macos"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(picks, QStringList{"steamos"});
  delete s;
}

namespace {

// A card as the pages make them: its content, its name, a tap it counts.
class countedCard : public tapCard {
public:
  explicit countedCard(const QString& title) {
    setContent(heading(title));
    setAccessibleName(title);
  }
  void Tapped() override { ++taps; }
  int taps = 0;

private:
  void refresh() override {}
};

} // namespace

// What a tap presses reads as what it acts as: a tip and a card are
// buttons, a link is a link, each named as it reads; a press through
// assistive technology is a tap.
TEST_F(Access, WhatATapPressesIsANamedButtonOrLink) {
  QWidget host;
  host.resize(700, 500);
  tipLayer* layer = newTipLayer(&host);
  tipItem* tip = newTipItem(layer, {}, "No game inside.", "The game comes from your own copy.");
  tip->setParent(&host);
  int opened = 0;
  auto* link = new linkRow("Tabler Icons", [&] { ++opened; });
  auto* card = new countedCard("Compiling or playing the game");
  card->setAccessibleDescription("glidex-ferrin, on GitHub");
  struct Case {
    const char* what;
    QWidget* w;
    QAccessible::Role role;
    const char *name, *description;
    std::function<bool()> pressed;
  } cases[] = {
      {"tip", tip, QAccessible::Button, "No game inside.", "The game comes from your own copy.",
       [&] { return layer->owner() == tip; }},
      {"link", link, QAccessible::Link, "Tabler Icons", "", [&] { return opened == 1; }},
      {"card", card, QAccessible::Button, "Compiling or playing the game", "glidex-ferrin, on GitHub",
       [&] { return card->taps == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QAccessibleInterface* i = of(c.w);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->role(), c.role);
    EXPECT_EQ(i->text(QAccessible::Name), c.name);
    EXPECT_EQ(i->text(QAccessible::Description), c.description);
    EXPECT_TRUE(i->state().focusable);
    QAccessibleActionInterface* act = i->actionInterface();
    const bool presses = act && act->actionNames().contains(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(presses) << "no press action";
    if (!presses) continue;
    EXPECT_FALSE(c.pressed());
    act->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(c.pressed());
  }
  delete link;
  delete card;
}

// A select is named by its label and its value is the choice it shows (Qt
// on Linux would name it by the choice); without a label it says the choice.
TEST_F(Access, ASelectIsNamedByItsLabelAndShowsItsChoiceAsValue) {
  QWidget box;
  auto* l = new QVBoxLayout(&box);
  auto* label = new QLabel("Build jobs");
  auto* jobs = new selectBox;
  jobs->addItems({"Automatic (8 at a time)", "1", "2"});
  label->setBuddy(jobs);
  auto* bare = new selectBox;
  bare->addItems({"linear", "nearest"});
  l->addWidget(label);
  l->addWidget(jobs);
  l->addWidget(bare);

  QAccessibleInterface* j = of(jobs);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->role(), QAccessible::ComboBox);
  EXPECT_EQ(j->text(QAccessible::Name), "Build jobs");
  EXPECT_EQ(j->text(QAccessible::Value), "Automatic (8 at a time)");
  jobs->setCurrentIndex(2);
  EXPECT_EQ(j->text(QAccessible::Name), "Build jobs");
  EXPECT_EQ(j->text(QAccessible::Value), "2");
  jobs->setAccessibleName("Jobs at once");
  EXPECT_EQ(j->text(QAccessible::Name), "Jobs at once");
  // Its list is its child, where a reader finds the choices.
  ASSERT_EQ(j->childCount(), 1);
  EXPECT_EQ(j->child(0)->object(), static_cast<QObject*>(jobs->view()));
  EXPECT_EQ(j->indexOfChild(j->child(0)), 0);

  QAccessibleInterface* b = of(bare);
  EXPECT_EQ(b->text(QAccessible::Name), "linear");
  EXPECT_EQ(b->text(QAccessible::Value), "linear");
}

// The credits dialog from the keyboard: its first stop is the first link,
// each link is one stop that shows its focus, Shift+Tab meets the stops in
// the reverse order, and Return opens the link.
TEST_F(Access, CreditLinksAreOneTabStopEachBothWays) {
  const std::vector<creditEntry> credits = {
      {"glidex-ferrin", "the PC port", "MIT", "https://example.org/port"},
      {"Qt", "the window toolkit", "LGPL-3.0-only", "https://example.org/qt"},
      {"Tabler Icons", "the icons", "MIT", "https://example.org/icons"},
  };
  QWidget win;
  win.resize(780, 640);
  win.show();
  QStringList opened;
  QDialog* d = creditsDialog(&win, credits, [&](const QUrl& u) { opened << u.toString(); });
  d->show();
  QApplication::setActiveWindow(d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(d));
  // Opened, no control looks focused until a key moves the focus.
  QCoreApplication::processEvents();
  auto focus = [] { return QApplication::focusWidget(); };
  auto press = [&](Qt::Key k) { QTest::keyClick(focus() ? focus() : static_cast<QWidget*>(d), k); };
  auto said = [](QWidget* w) {
    QAccessibleInterface* i = w ? of(w) : nullptr;
    return i ? i->text(QAccessible::Name) : QStringLiteral("(none)");
  };
  QStringList forth;
  for (int i = 0; i < 4; ++i) {
    press(Qt::Key_Tab);
    forth << said(focus());
  }
  EXPECT_EQ(forth, (QStringList{"glidex-ferrin", "Qt", "Tabler Icons", "Close"})) << "the first stop is the first link";
  QStringList back;
  for (int i = 0; i < 3; ++i) {
    press(Qt::Key_Backtab);
    back << said(focus());
  }
  EXPECT_EQ(back, (QStringList{"Tabler Icons", "Qt", "glidex-ferrin"}));

  // The focused link shows it; the same link without the focus does not.
  QWidget* first = focus();
  ASSERT_TRUE(qobject_cast<linkRow*>(first));
  const QImage focused = first->grab().toImage();
  press(Qt::Key_Tab);
  EXPECT_NE(first->grab().toImage(), focused);

  press(Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{"https://example.org/qt"});
  EXPECT_TRUE(d->isVisible()) << "Return opened the link, not the dialog's button";
  delete d;
}

// A log pane's opened view is named; its lines are its value.
TEST_F(Access, ALogPanesViewIsNamedAndHoldsItsLines) {
  logPane log;
  log.after = [](int, std::function<void()>) {};
  log.Append("== [2/2] build ==");
  log.Append("cc -c hud.c");
  log.flush();
  QAccessibleInterface* i = of(log.text());
  ASSERT_TRUE(i);
  EXPECT_EQ(i->text(QAccessible::Name), "Log");
  EXPECT_EQ(i->text(QAccessible::Value), "== [2/2] build ==\ncc -c hud.c");
}
