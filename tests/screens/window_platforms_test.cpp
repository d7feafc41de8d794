// The Platforms page: the cards through a check run, the ticks saved, the
// choice fitted to the answer, the notices and "What was checked".
#include <QGridLayout>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <thread>

#include "hostinfo/host.h"
#include "kit/choice.h"
#include "kit/quiet.h"
#include "ready/errors.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::window;
namespace fs = std::filesystem;
using strings = std::vector<std::string>;

using sayFn = std::function<void(const std::string&)>;
using stepFn = std::function<void(int64_t, int64_t)>;

void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

runner::Doctor doctorWith(std::map<std::string, strings> blockers) {
  runner::Doctor d;
  d.Blockers = std::move(blockers);
  return d;
}

const std::string host(hostinfo::thisHost.target);

// What a card's status area says: the texts under it, in order.
strings statusOf(choiceCard* c) {
  strings out;
  for (int i = 0; i < c->status()->count(); ++i)
    if (QWidget* w = c->status()->itemAt(i)->widget())
      for (quietText* q : w->findChildren<quietText*>()) out.push_back(q->Text().toStdString());
  return out;
}

// The page's notice now, if any: its title and the texts of its buttons.
struct noticeNow {
  std::string title;
  strings buttons;
};
std::optional<noticeNow> notice(Wizard& z) {
  QLayout* box = z.platforms.targetBox;
  for (int i = 0; i < box->count(); ++i) {
    QWidget* w = box->itemAt(i)->widget();
    if (!w || w->objectName() != "readyNotice") continue;
    noticeNow n{w->findChild<quietText*>("noticeTitle")->Text().toStdString(), {}};
    for (QPushButton* b : w->findChildren<QPushButton*>()) n.buttons.push_back(b->text().toStdString());
    return n;
  }
  return std::nullopt;
}

QWidget* accordion(Wizard& z) {
  QLayout* box = z.platforms.targetBox;
  for (int i = 0; i < box->count(); ++i)
    if (QWidget* w = box->itemAt(i)->widget(); w && w->objectName() == "checkedAccordion") return w;
  return nullptr;
}

TEST_F(window, CardsFollowTheRunAndTheAnswer) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  std::function<void()> pending;
  z.readyGo = [&pending](std::function<void()> fn) { pending = std::move(fn); };
  z.getReady = [](const fs::path&, sayFn, stepFn) -> ready::readyResult {
    return {ready::Env{},
            doctorWith({{"windows", {"makensis: sudo apt install nsis"}},
                        {"steamos", {}},
                        {"macos", {"needs a macOS host (this is linux)", "toolkit: too old"}}}),
            std::nullopt};
  };
  z.show(pPlatforms);
  ASSERT_EQ(z.platforms.cards.size(), 3u);
  for (auto& [t, c] : z.platforms.cards) {
    EXPECT_TRUE(c->Disabled()) << t;
    EXPECT_EQ(statusOf(c), strings{"Checking\u2026"}) << t;
  }
  EXPECT_FALSE(z.next->isEnabled());

  // A run that starts while the page is shown keeps the cards waiting; its
  // end enters the page again.
  z.checks.runChecks();
  ASSERT_TRUE(pending);
  EXPECT_FALSE(notice(z));
  wtest::runTask(pending);
  settle();
  ASSERT_TRUE(z.doctor);
  choiceCard* steamos = z.platforms.cards.at("steamos");
  EXPECT_FALSE(steamos->Disabled());
  EXPECT_EQ(statusOf(steamos), strings{"Ready"});
  EXPECT_TRUE(z.platforms.cards.at("windows")->Disabled());
  EXPECT_EQ(statusOf(z.platforms.cards.at("windows")), strings{"Needs the step above"});
  EXPECT_EQ(statusOf(z.platforms.cards.at("macos")),
            (strings{"Not on this computer",
                     ready::plainBlocker("needs a macOS host (this is linux)", false) + " toolkit: too old"}));
  std::optional<noticeNow> n = notice(z);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->title, "One thing first: making a Windows setup program needs NSIS (makensis). Run this in a terminal "
                      "(it asks for your password there): sudo apt install nsis");
  EXPECT_EQ(n->buttons, strings{"Run in a terminal: sudo apt install nsis"});

  // This computer's card says so, whatever computer this is.
  for (auto& [t, c] : z.platforms.cards) {
    std::string sub;
    for (quietText* q : c->findChildren<quietText*>())
      if (q != c->titleText()) sub += q->Text().toStdString() + "|";
    EXPECT_EQ(sub.find("This computer") != std::string::npos, t == host) << t << ": " << sub;
  }
}

// The Platforms page shown on a fresh build: Windows and Steam Deck can be
// built, macOS cannot, and only Steam Deck is ticked.
void showWithSteamDeckTicked(Wizard& z) {
  z.welcome.setPath("fresh");
  z.doctor = doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}});
  z.st->SetTargets({"steamos"});
  z.win->show();
  z.show(pPlatforms);
}

TEST_F(window, TicksAreSavedAndTheLastOneStays) {
  Wizard& z = make();
  showWithSteamDeckTicked(z);
  EXPECT_TRUE(z.next->isEnabled());

  QTest::mouseClick(z.platforms.cards.at("windows"), Qt::LeftButton);
  EXPECT_EQ(z.st->Targets, (strings{"windows", "steamos"}));
  EXPECT_TRUE(z.platforms.cards.at("windows")->On());
  EXPECT_NE(wtest::readText(settingsFile()).find("\"windows\""), std::string::npos);
  EXPECT_TRUE(z.next->isEnabled());

  QTest::mouseClick(z.platforms.cards.at("macos"), Qt::LeftButton);  // cannot be built here
  EXPECT_EQ(z.st->Targets, (strings{"windows", "steamos"}));

  QTest::mouseClick(z.platforms.cards.at("windows"), Qt::LeftButton);
  EXPECT_EQ(z.st->Targets, strings{"steamos"});
  const std::string saved = wtest::readText(settingsFile());
  QTest::mouseClick(z.platforms.cards.at("steamos"), Qt::LeftButton);  // the last one ticked
  EXPECT_EQ(z.st->Targets, strings{"steamos"});
  EXPECT_TRUE(z.platforms.cards.at("steamos")->On());
  EXPECT_EQ(wtest::readText(settingsFile()), saved) << "nothing written";

  // A new window reads the choice back.
  z.platforms.cards.at("windows")->Tapped();
  Wizard& again = make();
  EXPECT_EQ(again.st->Targets, (strings{"windows", "steamos"}));
}

TEST_F(window, AVisitWithTheSameAnswerKeepsTheCards) {
  Wizard& z = make();
  showWithSteamDeckTicked(z);
  QPointer<choiceCard> windows = z.platforms.cards.at("windows");

  // Away and back with the ticks changed elsewhere (start over, say): the
  // same cards, ticked as the state is.
  z.show(pOptions);
  z.st->SetTargets({"windows", "steamos"});
  z.show(pPlatforms);
  settle();
  ASSERT_TRUE(windows);
  EXPECT_EQ(z.platforms.cards.at("windows"), windows.data());
  EXPECT_TRUE(windows->On());
  EXPECT_TRUE(accordion(z)->isAncestorOf(z.checks.checksObj));

  // The checks view shown on a page of its own comes back with the next visit.
  z.show(pChecks);
  z.show(pPlatforms);
  settle();
  ASSERT_NE(accordion(z), nullptr);
  EXPECT_TRUE(accordion(z)->isAncestorOf(z.checks.checksObj));

  // Another answer: the cards are made for it.
  z.show(pOptions);
  z.doctor = doctorWith({{"windows", {"no compiler"}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}});
  z.show(pPlatforms);
  settle();
  EXPECT_FALSE(windows);
  EXPECT_TRUE(z.platforms.cards.at("windows")->Disabled());
  EXPECT_EQ(z.st->Targets, strings{"steamos"});
}

TEST_F(window, ItIsReadiedAheadWhileYourGameIsInFrontAndLeavesTheStateAlone) {
  // The checks answer comes while Your game is in front: the cards are
  // made for it there, ticked as entering will fit the choice, while the
  // state and the settings keep theirs until the page is entered, which
  // keeps the cards.
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.st->SetTargets({"windows", "macos"});
  const std::string saved = wtest::readText(settingsFile());
  std::function<void()> pending;
  z.readyGo = [&pending](std::function<void()> fn) { pending = std::move(fn); };
  int runs = 0;
  ready::Env e;
  e.Checked = 2;
  z.getReady = [&runs, e](const fs::path&, sayFn, stepFn) -> ready::readyResult {
    ++runs;
    return {e, doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}}), std::nullopt};
  };
  z.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  z.show(pGame);
  z.checks.runChecks();
  ASSERT_TRUE(pending);
  wtest::runTask(pending);
  ASSERT_TRUE(wtest::waitFor([&] {
    auto c = z.platforms.cards.find("windows");
    return c != z.platforms.cards.end() && !c->second->Disabled();
  }));
  settle();
  ASSERT_EQ(z.cur, int(pGame));
  EXPECT_EQ(statusOf(z.platforms.cards.at("windows")), strings{"Ready"});
  EXPECT_TRUE(z.platforms.cards.at("windows")->On());
  EXPECT_FALSE(z.platforms.cards.at("macos")->On());
  EXPECT_TRUE(z.platforms.cards.at("macos")->Disabled());
  EXPECT_TRUE(accordion(z)->isAncestorOf(z.checks.checksObj));
  EXPECT_EQ(z.st->Targets, (strings{"windows", "macos"})) << "the state keeps its choice until entry";
  EXPECT_EQ(wtest::readText(settingsFile()), saved);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(z.platforms.showTargets()) << "readied again for the same answer: nothing to change";

  QPointer<choiceCard> windows = z.platforms.cards.at("windows");
  QPointer<QWidget> acc = accordion(z);
  z.move(+1);
  ASSERT_EQ(z.cur, int(pPlatforms));
  settle();
  EXPECT_TRUE(windows && acc) << "entering keeps the cards made ahead";
  EXPECT_EQ(z.st->Targets, strings{"windows"});
  EXPECT_TRUE(z.next->isEnabled());

  // Readied from a page that shows the checks view, the box leaves it there.
  z.show(pChecks);
  z.doctor = doctorWith({{"windows", {"no compiler"}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}});
  EXPECT_TRUE(z.platforms.showTargets());
  EXPECT_TRUE(z.checks.home->isAncestorOf(z.checks.checksObj));
  EXPECT_TRUE(z.platforms.cards.at("windows")->Disabled());
  z.show(pPlatforms);
  EXPECT_TRUE(accordion(z)->isAncestorOf(z.checks.checksObj));
  EXPECT_EQ(runs, 1);
}

TEST_F(window, EnteringFitsTheChoiceToTheAnswerWithoutSaving) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.st->SetTargets({"windows", "macos"});
  const std::string saved = wtest::readText(settingsFile());
  z.doctor = doctorWith({{"windows", {"no compiler"}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}});
  z.show(pPlatforms);
  EXPECT_EQ(z.st->Targets, strings{"steamos"});
  EXPECT_TRUE(z.platforms.cards.at("steamos")->On());
  EXPECT_FALSE(z.platforms.cards.at("windows")->On());
  EXPECT_EQ(wtest::readText(settingsFile()), saved);
  EXPECT_TRUE(z.next->isEnabled());

  // Grids of one to three columns.
  for (auto [targets, cols] : {std::pair{strings{"steamos"}, 1}, std::pair{strings{"windows", "steamos", "macos", "linux"}, 3}}) {
    Options o = wtest::options();
    o.Cfg.targets = targets;
    Wizard& y = make(o);
    y.show(pPlatforms);
    auto* grid = y.platforms.targetBoxW->findChild<QWidget*>("targetGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(static_cast<QGridLayout*>(grid->layout())->columnCount(), cols) << targets.size() << " targets";
  }
}

TEST_F(window, StoppedNoticeRetriesFromItsOwnButton) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  int calls = 0;
  z.getReady = [&calls](const fs::path&, sayFn, stepFn) -> ready::readyResult {
    ++calls;
    return {std::nullopt, std::nullopt, base::wrap("git clone", base::Error("Could not resolve host: github.com"))};
  };
  z.win->show();
  z.show(pPlatforms);
  z.checks.runChecks();
  settle();
  ASSERT_TRUE(z.checksErr);
  for (auto& [t, c] : z.platforms.cards) {
    EXPECT_TRUE(c->Disabled()) << t;
    EXPECT_TRUE(statusOf(c).empty()) << t;
  }
  std::optional<noticeNow> n = notice(z);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->title, "Getting ready stopped");
  EXPECT_EQ(n->buttons, (strings{"Retry", "Get help"}));
  auto* text = z.platforms.targetBoxW->findChild<QLabel*>("noticeText");
  EXPECT_EQ(text->text().toStdString(), "Something went wrong while getting ready.");

  // The tap rebuilds the page that holds the button, twice over (the run
  // starts and ends within it).
  QPushButton* retry = nullptr;
  for (QPushButton* b : z.platforms.targetBoxW->findChildren<QPushButton*>("noticeRetry"))
    if (!b->isHidden()) retry = b;
  ASSERT_NE(retry, nullptr);
  QPointer<QPushButton> alive(retry);
  QTest::mouseClick(retry, Qt::LeftButton);
  EXPECT_TRUE(alive) << "the button whose click rebuilt the page goes later, not during its click";
  settle();
  EXPECT_FALSE(alive);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(notice(z));
}

TEST_F(window, WhatWasCheckedHoldsTheChecksView) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  ready::Env e;
  e.Checked = 3;
  z.getReady = [e](const fs::path&, sayFn, stepFn) -> ready::readyResult {
    return {e, doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {}}}), std::nullopt};
  };
  z.win->show();
  z.show(pPlatforms);
  QWidget* acc = accordion(z);
  ASSERT_NE(acc, nullptr);
  EXPECT_TRUE(acc->isAncestorOf(z.checks.checksObj));
  EXPECT_TRUE(acc->findChild<QWidget*>("checkedBody")->isHidden()) << "closed at first";
  EXPECT_EQ(acc->findChild<QLabel*>("stateText"), nullptr) << "no downloads counted yet";

  acc->findChild<QToolButton*>("checkedHead")->click();
  EXPECT_FALSE(acc->findChild<QWidget*>("checkedBody")->isHidden());
  z.checks.runChecks();
  settle();
  acc = accordion(z);
  ASSERT_NE(acc, nullptr);
  EXPECT_TRUE(acc->isAncestorOf(z.checks.checksObj)) << "kept across the rebuild";
  EXPECT_FALSE(acc->findChild<QWidget*>("checkedBody")->isHidden()) << "and still open";
  auto* counted = acc->findChild<QLabel*>("stateText");
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(counted->text(), "3 downloads checked against their known checksums.");
  EXPECT_EQ(z.checks.checksObj->height(), 260);

  z.show(pChecks);
  EXPECT_TRUE(z.checks.home->isAncestorOf(z.checks.checksObj)) << "back on its own page";
}

}  // namespace
