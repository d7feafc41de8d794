// The Building page: a build started on entering it, its redraws and clock,
// the stop dialog, closing the window during a build, and a whole build of
// the stand-in command line up to the Done page.
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QStackedWidget>
#include <QScreen>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../runner/fixture.h"
#include "kit/icons.h"
#include "kit/logpane.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/thinbar.h"
#include "report/failure.h"
#include "report/parts.h"
#include "screens/parts.h"
#include "fake_steps.h"
#include "window_fixture.h"
#include "../fixtures/pixels.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::fakeSteps;
using wtest::window;
using namespace std::chrono_literals;

// A stand-in for the delayed GUI call: the test runs what was asked, when
// it likes.
struct fakeAfter {
  std::mutex mu;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> asked;
  std::function<void(std::chrono::milliseconds, std::function<void()>)> hook() {
    return [this](std::chrono::milliseconds d, std::function<void()> fn) {
      std::lock_guard l(mu);
      asked.emplace_back(d, std::move(fn));
    };
  }
  size_t count(std::chrono::milliseconds d) {
    std::lock_guard l(mu);
    return size_t(std::count_if(asked.begin(), asked.end(), [d](const auto& a) { return a.first == d; }));
  }
  /// Runs (and forgets) every function asked with delay d; on the GUI thread.
  int run(std::chrono::milliseconds d) {
    std::vector<std::function<void()>> due;
    {
      std::lock_guard l(mu);
      for (auto it = asked.begin(); it != asked.end();)
        if (it->first == d) {
          due.push_back(std::move(it->second));
          it = asked.erase(it);
        } else {
          ++it;
        }
    }
    for (auto& fn : due) fn();
    return int(due.size());
  }
};

// Pumps the GUI loop until `done` holds or half a minute has passed (real
// processes on a busy machine).
bool waitLong(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return true;
}

class building : public window {
 protected:
  /// A controller ready to build for `targets` with scripted steps.
  Wizard& ready(std::vector<std::string> targets = {"windows"}) {
    Wizard& z = make();
    steps->readyToBuild(z, home / "velocitune.iso", targets);
    return z;
  }
  void TearDown() override {
    steps->endAll();
    window::TearDown();
  }
  bool ended(Wizard& z) {
    return wtest::waitFor([&] { return !z.building; });
  }

  std::shared_ptr<fakeSteps> steps = std::make_shared<fakeSteps>();
};

TEST_F(building, ABurstOfLinesMakesOneRedrawPerWindow) {
  Wizard& z = ready();
  fakeAfter after;
  z.partsAfter = after.hook();
  z.show(pBuild);
  ASSERT_TRUE(z.building);
  EXPECT_FALSE(z.next->isVisibleTo(z.win)) << "Next is hidden while building";
  EXPECT_FALSE(z.back->isEnabled());
  EXPECT_FALSE(z.cancelBtn->isHidden());
  EXPECT_EQ(z.build.overall->Text(), "0:00 in all") << "before any part has started";
  EXPECT_TRUE(z.build.buildTex->isHidden()) << "no texture summary without a texture plan";
  ASSERT_TRUE(steps->waitStarted(1));
  EXPECT_EQ(after.count(100ms), 1u) << "the step's start asks one redraw";

  for (int i = 0; i < 10000; ++i) steps->feed(0, "  compile: 10% (1/10)");
  EXPECT_EQ(after.count(100ms), 1u) << "a burst of lines asks no second redraw before the first has run";
  int before = z.build.flushes;
  EXPECT_EQ(after.run(100ms), 1);
  EXPECT_EQ(z.build.flushes, before + 1);
  EXPECT_TRUE(z.build.overall->Text().startsWith("Part 1 of 1")) << z.build.overall->Text().toStdString();

  // A clock tick redraws too; the lines after it still wait for the one
  // redraw already asked instead of asking a second.
  steps->feed(0, "  compile: 20% (2/10)");
  EXPECT_EQ(after.count(100ms), 1u);
  before = z.build.flushes;
  z.build.showTick();
  EXPECT_EQ(z.build.flushes, before + 1);
  for (int i = 0; i < 1000; ++i) steps->feed(0, "  compile: 30% (3/10)");
  EXPECT_EQ(after.count(100ms), 1u) << "a tick's redraw starts no second chain of redraws";
  after.run(100ms);

  steps->feed(0, "plan: setup, build, package");
  steps->feed(0, "== [2/3] build ==");
  for (int i = 0; i < 1000; ++i) steps->feed(0, "  compile: 50% (5/10)");
  EXPECT_EQ(after.count(100ms), 1u) << "a change after the redraw asks exactly one more";
  after.run(100ms);
  EXPECT_GT(z.build.bar->Value(), 0) << "the bar follows the fraction while building";
  EXPECT_TRUE(z.build.overall->Text().startsWith("Part 2 of 3")) << z.build.overall->Text().toStdString();
  // Every line reached the log pane, and none reached wizard.log.
  EXPECT_EQ(z.build.buildLog->Tail(1).value(0), "  compile: 50% (5/10)");
  EXPECT_EQ(logText().find("compile:"), std::string::npos);

  steps->feed(0, "bundle: /out/velocitune-setup.exe");
  steps->end(0);
  ASSERT_TRUE(ended(z));
  EXPECT_EQ(z.cur, pDone);
  ASSERT_EQ(z.results.size(), 1u);
  EXPECT_EQ(z.results[0].Bundle, "/out/velocitune-setup.exe");
  EXPECT_FALSE(z.buildErr);
  ASSERT_TRUE(z.prog);
  EXPECT_EQ(z.prog->Bundle, "/out/velocitune-setup.exe") << "the last step's progress is the window's";
  double bar = z.build.bar->Value();
  after.run(100ms);
  z.build.flushParts();
  EXPECT_EQ(z.build.bar->Value(), bar) << "the bar is not moved once the build has ended";
  EXPECT_NE(logText().find("build done (windows): /out/velocitune-setup.exe"), std::string::npos);
}

TEST_F(building, ItIsReadiedAheadWhileReviewIsInFrontAndStartsOnlyOnEntry) {
  // While Review is in front the parts view gets the rows of the build the
  // state would start, all waiting, and nothing starts; entering keeps the
  // rows and starts the build's command once the page is drawn. The rows
  // of an ended build are not kept for the next one.
  Wizard& z = ready({"windows", "steamos"});
  z.planAsk = [](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    runner::Plan p;
    p.Schema = 1;
    p.FullSize = 1 << 30;
    p.Output = runner::PlanOutput{.Kind = "full", .Why = "no base given", .WhyCodes = {"no_base"}};
    return p;
  };
  auto started = [&] {
    std::lock_guard l(steps->mu);
    return steps->started.size();
  };
  partsView& v = *z.build.buildParts;
  auto allWaiting = [&] {
    return !v.rows.empty() && std::all_of(v.rows.begin(), v.rows.end(), [](const auto& r) {
      return r->shown == runner::PartWaiting && r->status->Text() == "waiting";
    });
  };
  z.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  z.show(pReview);
  ASSERT_TRUE(wtest::waitFor([&] { return !v.rows.empty(); }));
  EXPECT_TRUE(allWaiting());
  EXPECT_EQ(v.box->findChildren<QWidget*>("partsHeader").size(), 2) << "one header per platform";
  EXPECT_FALSE(z.building);
  EXPECT_FALSE(z.buildRun);
  EXPECT_EQ(started(), 0u);
  EXPECT_FALSE(z.build.showParts()) << "readied again for the same state: nothing to change";
  QPointer<QWidget> first = v.rows.front()->obj;

  z.onNext();
  ASSERT_EQ(z.cur, int(pBuild));
  ASSERT_TRUE(z.building);
  ASSERT_TRUE(z.buildRun);
  EXPECT_TRUE(z.buildRun->ended()) << "not started yet: its task starts once the page is drawn";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first) << "entering keeps the rows made ahead";
  ASSERT_TRUE(steps->waitStarted(1));
  z.build.flushParts();
  EXPECT_EQ(v.rows.front()->obj, first.data()) << "the build's own parts are the ones readied";
  steps->end(0, std::unexpected(base::Error("exit status 1")));
  ASSERT_TRUE(ended(z));
  ASSERT_EQ(z.cur, int(pDone));
  EXPECT_FALSE(allWaiting());

  EXPECT_TRUE(z.build.showParts());
  QCoreApplication::sendPostedEvents();  // rows dropped are deleted once the window has painted
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first) << "the ended build's rows are made anew";
  EXPECT_TRUE(allWaiting());
  EXPECT_EQ(started(), 1u);
}

TEST_F(building, CopyTakesEveryKeptLineOfAPart) {
  Wizard& z = ready();
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));
  for (int i = 0; i < 1800; ++i) steps->feed(0, "line " + std::to_string(i));
  z.build.flushParts();
  partRow& r = *z.build.buildParts->rows.at(0);
  r.toggle->click();
  ASSERT_TRUE(r.isOpen());
  EXPECT_EQ(r.log->text().count('\n') + 1, 500) << "the log view shows the last 500";
  EXPECT_TRUE(r.log->text().endsWith("line 1799"));
  r.detail->findChild<QPushButton*>("partCopy")->click();
  QStringList copied = QGuiApplication::clipboard()->text().split('\n');
  EXPECT_EQ(copied.size(), 1801) << "the command line and all 1,800 lines";
  EXPECT_TRUE(copied.value(0).startsWith("$ ./velocitune package windows"));
  steps->end(0, std::unexpected(base::Error("exit status 1")));
  ASSERT_TRUE(ended(z));
}

TEST_F(building, TheClockTicksOnlyWhileABuildRuns) {
  Wizard& z = ready();
  fakeAfter after;
  z.partsAfter = after.hook();
  EXPECT_FALSE(z.build.clock.isActive());
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));
  EXPECT_TRUE(z.build.clock.isActive()) << "the build's clock runs";
  EXPECT_EQ(z.build.clock.interval(), 1000);
  int before = z.build.flushes;
  z.build.showTick();
  EXPECT_EQ(z.build.flushes, before + 1) << "a tick redraws";

  steps->feed(0, "bundle: /out/a.exe");
  steps->end(0);
  ASSERT_TRUE(ended(z));
  EXPECT_FALSE(z.build.clock.isActive()) << "no tick is left pending once the build ended";
  EXPECT_EQ(after.count(1000ms), 0u) << "and none went through the delayed call";
  before = z.build.flushes;
  z.build.showTick();
  EXPECT_EQ(z.build.flushes, before) << "a tick after the end draws nothing";

  z.show(pBuild);  // the next build starts the clock again
  ASSERT_TRUE(z.building);
  ASSERT_TRUE(steps->waitStarted(2));
  EXPECT_TRUE(z.build.clock.isActive());
  steps->end(1, std::unexpected(base::Error("exit status 1")));
  ASSERT_TRUE(ended(z));
  EXPECT_FALSE(z.build.clock.isActive()) << "a failed build stops it too";
}

TEST_F(building, TheStopDialogsButtons) {
  Wizard& z = ready({"windows", "steamos"});
  z.win->show();
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));

  auto open = [&]() -> QDialog* {
    z.cancelBtn->click();
    EXPECT_TRUE(z.build.stopD);
    if (!z.build.stopD) return nullptr;
    EXPECT_EQ(z.build.stopD->windowTitle(), "Are you sure?");
    EXPECT_LE(z.build.stopD->width(), 420);
    return z.build.stopD;
  };
  QDialog* d = open();
  ASSERT_NE(d, nullptr);
  d->findChild<QPushButton*>("stopBack")->click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(z.build.stopD) << "Go back closes it";
  EXPECT_TRUE(z.building) << "and leaves the build running";
  EXPECT_EQ(steps->cancelCount(), 0);

  // Cancel Build: the tree is ended off the GUI thread, the build stops,
  // and the Done page comes.
  d = open();
  ASSERT_NE(d, nullptr);
  d->findChild<QPushButton*>("stopBuild")->click();
  EXPECT_FALSE(z.build.stopD);
  EXPECT_TRUE(wtest::waitFor([&] { return steps->cancelCount() == 1; }));
  {
    std::lock_guard l(steps->mu);
    EXPECT_NE(steps->cancelOn, std::this_thread::get_id()) << "ending the tree never holds the GUI thread";
  }
  ASSERT_TRUE(ended(z));
  EXPECT_EQ(z.cur, pDone);
  ASSERT_TRUE(z.buildErr);
  EXPECT_TRUE(base::is(*z.buildErr, report::errCanceled));
  ASSERT_EQ(z.results.size(), 2u);
  for (const auto& r : z.results) EXPECT_TRUE(r.Err && base::is(*r.Err, report::errCanceled)) << r.Target;
  EXPECT_EQ(steps->started.size(), 1u) << "the next platform's step never starts";
  auto snap = z.snapParts();
  ASSERT_FALSE(snap.parts.empty());
  EXPECT_EQ(snap.parts[0].State, runner::PartStopped);
  EXPECT_NE(logText().find("build canceled by the player"), std::string::npos);
  EXPECT_TRUE(openDialogs().empty());
}

TEST_F(building, TheStopDialogClosesWhenTheBuildEndsByItself) {
  Wizard& z = ready();
  z.win->show();
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));
  z.cancelBtn->click();
  ASSERT_TRUE(z.build.stopD);
  QPointer<QDialog> d = z.build.stopD;
  z.fitDialogs(QSize(400, 640));
  EXPECT_EQ(d->width(), 352) << "kept while open, it is fitted to the window again";
  steps->feed(0, "bundle: /out/a.exe");
  steps->end(0);
  ASSERT_TRUE(ended(z));
  QCoreApplication::processEvents();
  EXPECT_FALSE(z.build.stopD);
  EXPECT_TRUE(!d || !d->isVisible());
  EXPECT_TRUE(openDialogs().empty());
  EXPECT_EQ(steps->cancelCount(), 0);
  EXPECT_EQ(z.cur, pDone);
}

QMessageBox* question(Wizard& z) {
  for (QMessageBox* m : z.win->findChildren<QMessageBox*>())
    if (m->isVisible()) return m;
  return nullptr;
}

TEST_F(building, CloseDuringABuildAsksFirst) {
  Wizard& z = ready();
  z.win->show();
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));

  z.win->close();
  QMessageBox* q = question(z);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->windowTitle(), "A build is running");
  EXPECT_EQ(q->text(), "A build is running. Stop it and quit? Next time, the build reuses most of what already finished.");
  q->button(QMessageBox::No)->click();
  QTest::qWait(20);
  EXPECT_TRUE(z.win->isVisible()) << "no: the build goes on";
  EXPECT_TRUE(z.building);
  EXPECT_EQ(steps->cancelCount(), 0);

  // Yes: the command's tree is ended and the window closes once the build
  // has stopped.
  z.win->close();
  q = question(z);
  ASSERT_NE(q, nullptr);
  q->button(QMessageBox::Yes)->click();
  EXPECT_TRUE(wtest::waitFor([&] { return !z.win->isVisible(); }));
  EXPECT_EQ(steps->cancelCount(), 1);
}

TEST_F(building, CloseWaitsForTheBuildTaskItselfAndNothingTouchesTheControllerAfter) {
  Wizard& z = ready({"windows", "steamos"});
  steps->cancelEnds = false;  // the command ends only by itself
  z.win->show();
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));
  std::shared_ptr<report::Build> run = z.buildRun;

  z.win->close();
  QMessageBox* q = question(z);
  ASSERT_NE(q, nullptr);
  q->button(QMessageBox::Yes)->click();
  EXPECT_TRUE(wtest::waitFor([&] { return steps->cancelCount() == 1; }));
  QTest::qWait(100);
  EXPECT_TRUE(z.win->isVisible()) << "the command still runs";

  // The command ends with more lines still coming from its reader; the
  // window goes only after the build task has finished everything.
  bool endedAtClose = false;
  steps->feed(0, "late line");
  steps->end(0, std::unexpected(base::Error("signal: terminated")));
  ASSERT_TRUE(wtest::waitFor([&] {
    if (!z.win->isVisible()) {
      endedAtClose = run->ended();
      return true;
    }
    return false;
  }));
  EXPECT_TRUE(endedAtClose) << "the build task had ended when the window went";
  EXPECT_EQ(steps->started.size(), 1u);

  // The controller goes; whatever was still queued finds it gone.
  w.reset();
  QTest::qWait(50);
  QCoreApplication::processEvents();
  EXPECT_TRUE(run->ended());
}

TEST_F(building, AControllerDestroyedMidBuildStopsTheBuildFirst) {
  Wizard& z = ready();
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));
  std::shared_ptr<report::Build> run = z.buildRun;
  std::thread reader([s = steps] {
    for (int i = 0; i < 2000; ++i) s->feed(0, "  compile ...");
  });
  reader.join();
  w.reset();  // cancels and waits: no task writes into the gone page
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(steps->cancelCount(), 1);
  QTest::qWait(150);
  QCoreApplication::processEvents();
}

TEST_F(building, TheStandInCommandLineBuildsTwoPlatformsToTheDonePage) {
  Wizard& z = ready({"windows", "steamos"});
  z.stepStart = nullptr;  // the real streamed run
  z.env->Runner = runnertest::fakeRunner("mixed");
  z.show(pBuild);
  ASSERT_TRUE(z.building);
  ASSERT_TRUE(waitLong([&] { return !z.building; }));
  EXPECT_EQ(z.cur, pDone);

  ASSERT_EQ(z.results.size(), 2u);
  EXPECT_EQ(z.results[0].Target, "windows");
  EXPECT_FALSE(z.results[0].Err);
  EXPECT_EQ(z.results[0].Bundle, "/out/glidex-2026.11.3-windows-setup.exe");
  EXPECT_EQ(z.results[1].Target, "steamos");
  ASSERT_TRUE(z.results[1].Err);
  const report::buildFailure* f = report::failureIn(*z.results[1].Err);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Stage, "build");
  ASSERT_TRUE(z.buildErr);

  // The view: two platforms under their headers, windows's parts done, the
  // failed stage of steamos opened once with what the build said.
  partsView& v = *z.build.buildParts;
  auto snap = z.snapParts();
  ASSERT_EQ(v.rows.size(), snap.parts.size());
  EXPECT_EQ(v.box->findChildren<QWidget*>("partsHeader").size(), 2u);
  int failed = -1;
  for (size_t i = 0; i < snap.parts.size(); ++i)
    if (snap.parts[i].State == runner::PartFailed) failed = int(i);
  ASSERT_GE(failed, 0);
  EXPECT_EQ(snap.parts[size_t(failed)].Name, "build");
  EXPECT_EQ(snap.parts[size_t(failed)].Group, "steamos");
  const partRow& row = *v.rows[size_t(failed)];
  EXPECT_TRUE(row.isOpen());
  ASSERT_NE(row.saidT, nullptr);
  EXPECT_NE(row.saidT->Text().indexOf("src/gfx/<vec4>.c:12:3: error: unknown type name 'vec4'"), -1);
  EXPECT_EQ(row.status->Text(), QString::fromStdString(report::partStatus(true, *z.buildEnd, snap.parts[size_t(failed)])));
  for (size_t i = 0; i < snap.parts.size(); ++i) {
    if (snap.parts[i].Group != "windows") continue;
    EXPECT_EQ(snap.parts[i].State, runner::PartDone) << snap.parts[i].Name;
  }
  EXPECT_NE(z.partLines(0).find("$ ./glidex package windows"), std::string::npos);

  // The build's own output stays in the pane; wizard.log has its summary.
  std::string log = logText();
  EXPECT_EQ(log.find("translate: 50%"), std::string::npos);
  EXPECT_NE(log.find("build done (windows): /out/glidex-2026.11.3-windows-setup.exe"), std::string::npos);
  EXPECT_NE(log.find("build stopped (steamos) at"), std::string::npos);
  EXPECT_FALSE(z.build.buildLog->Tail(200).filter("error: unknown type name").isEmpty());
}

}  // namespace
