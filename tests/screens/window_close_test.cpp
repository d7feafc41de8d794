// Closing the window (getting ready's processes end first), the thread rule, the check
// run's stale answers, the status chip, drops and the dialogs' sizes.
#include <QGuiApplication>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <signal.h>
#include <stdlib.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "../fixtures/envguard.h"
#include "../fixtures/shell.h"
#include "base/files.h"
#include "base/process.h"
#include "kit/chip.h"
#include "kit/pill.h"
#include "screens/dialogs.h"
#include "screens/frame.h"
#include "kit/tip.h"
#include "standin.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::gate;
using wtest::window;
namespace fs = std::filesystem;


runner::Doctor doctorWith(std::map<std::string, std::vector<std::string>> blockers) {
  runner::Doctor d;
  d.Blockers = std::move(blockers);
  return d;
}

TEST_F(window, AStaleCheckAnswerIsDropped) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  auto g1 = std::make_shared<gate>();
  auto g2 = std::make_shared<gate>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  std::vector<std::thread> tasks;
  z.readyGo = [&tasks](std::function<void()> fn) { tasks.emplace_back(std::move(fn)); };
  z.getReady = [g1, g2, calls](const fs::path&, std::function<void(const std::string&)> line,
                               std::function<void(int64_t, int64_t)>) -> ready::readyResult {
    int n = ++*calls;
    (n == 1 ? g1 : g2)->wait();
    line(n == 1 ? "uv: from the first run" : "uv: from the second run");
    return {ready::Env{}, doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {"no Mac"}}}), std::nullopt};
  };

  z.onNext();  // leaves Welcome: starts getting ready
  EXPECT_TRUE(z.checking);
  EXPECT_EQ(z.chipW->Text(), QString::fromUtf8("Getting your computer ready\u2026"));
  z.checks.runChecks();  // a start while a run is under way does nothing
  EXPECT_EQ(tasks.size(), 1u);
  z.show(0);
  z.welcome.setRoot((home / "other-build").string());  // abandons the run
  EXPECT_FALSE(z.checking);
  EXPECT_TRUE(z.chipW->isHidden());
  g1->release();
  tasks[0].join();
  QCoreApplication::processEvents();
  QTest::qWait(20);
  EXPECT_FALSE(z.doctor) << "the abandoned run's answer is dropped";
  EXPECT_EQ(logText().find("from the first run"), std::string::npos) << "its log lines too";

  z.onNext();  // the next Start runs the checks again, for the new folder
  ASSERT_EQ(tasks.size(), 2u);
  g2->release();
  tasks[1].join();
  ASSERT_TRUE(wtest::waitFor([&] { return z.doctor.has_value(); }));
  EXPECT_FALSE(z.checking);
  EXPECT_EQ(z.chipW->Text(), "Your computer is ready");
  EXPECT_NE(logText().find(" checks: uv: from the second run\n"), std::string::npos);

  // Start over keeps the doctor answer: Start does not check again.
  z.startOver();
  z.welcome.setPath("fresh");
  z.onNext();
  EXPECT_EQ(tasks.size(), 2u);
}

TEST_F(window, StatusChip) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.showChip();
  EXPECT_TRUE(z.chipW->isHidden());
  z.doctor = doctorWith({{"windows", {"x"}}, {"steamos", {"y"}}, {"macos", {"z"}}});
  z.showChip();
  EXPECT_EQ(z.chipW->Text(), "One thing needs you");
  EXPECT_EQ(z.chipW->kind, pill::warn);
  z.doctor = doctorWith({{"steamos", {}}});
  z.showChip();
  EXPECT_EQ(z.chipW->Text(), "Your computer is ready");
  z.doctor.reset();
  z.checksErr = base::Error("git clone: network unreachable");
  z.showChip();
  EXPECT_EQ(z.chipW->Text(), "Getting ready stopped");
  EXPECT_EQ(z.chipW->kind, pill::bad);

  // Another build folder forgets the checks, and the chip no longer says ready.
  z.checksErr.reset();
  z.doctor = doctorWith({{"steamos", {}}});
  z.showChip();
  ASSERT_EQ(z.chipW->Text(), "Your computer is ready");
  z.welcome.setRoot((home / "other-build").string());
  EXPECT_FALSE(z.doctor);
  EXPECT_TRUE(z.chipW->isHidden());
}

TEST_F(window, CloseWithNothingRunningClosesAtOnce) {
  Wizard& z = make();
  z.win->show();
  EXPECT_TRUE(z.win->close() || !z.win->isVisible());
  EXPECT_FALSE(z.win->isVisible());

  // A dialog still open when the window closes goes with it, so nothing
  // keeps the program running.
  z.win->show();
  z.errorBox(base::Error("late"));
  ASSERT_EQ(openDialogs().size(), 1u);
  z.win->closeNow();
  EXPECT_TRUE(openDialogs().empty());
}

TEST_F(window, ClosingWithADialogOpenEndsTheProgram) {
  // Qt drops the system's close request for a window under a modal dialog,
  // so a dialog over the window must not be modal for that to reach it.
  const std::pair<const char*, std::function<void(Wizard&)>> openers[] = {
      {"credits", [](Wizard& z) { z.credits->click(); }},
      {"error", [](Wizard& z) { z.errorBox(base::Error("boom")); }},
  };
  for (const auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    Wizard& z = make();
    z.welcome.setPath("fresh");
    z.doctor = runner::Doctor{};
    z.win->show();
    ASSERT_TRUE(wtest::waitFor([&] { return z.win->isVisible(); }));
    open(z);
    ASSERT_EQ(openDialogs().size(), 1u);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    // While it shows, the window's content takes no input.
    QTest::mouseClick(z.next, Qt::LeftButton);
    EXPECT_EQ(z.cur, pWelcome);

    bool ended = false, late = false;
    QTimer::singleShot(0, z.win, [&] { z.win->close(); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
      late = true;
      QCoreApplication::quit();
    });
    limit.start(2000);
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, z.win, [&] { ended = true; });
    QCoreApplication::exec();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(late) << "the program ends when the window closes";
    EXPECT_TRUE(openDialogs().empty());
  }
  // Once the dialog is gone the window takes input again.
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.doctor = runner::Doctor{};
  z.win->show();
  z.errorBox(base::Error("boom"));
  openDialogs().at(0)->reject();
  QTest::mouseClick(z.next, Qt::LeftButton);
  EXPECT_EQ(z.cur, pGame);
}

TEST_F(window, CloseWaitsForTheTexturePage) {
  Wizard& z = make();
  z.win->show();
  auto g = std::make_shared<gate>();
  int asked = 0;
  bool running = true;
  z.options.textures.stopPreview = [&]() -> std::function<void()> {
    ++asked;
    if (!running) return {};
    running = false;  // stopping has begun; the page's queue closes once
    return [g] { g->wait(); };
  };
  z.win->close();
  EXPECT_TRUE(z.closing);
  EXPECT_TRUE(z.win->isVisible());
  z.win->close();  // a second close while waiting does nothing
  EXPECT_TRUE(z.win->isVisible());
  EXPECT_TRUE(openDialogs().empty());
  g->release();
  EXPECT_TRUE(wtest::waitFor([&] { return !z.win->isVisible(); }));
  EXPECT_FALSE(z.closing);
}

using testsh::alive;

// The ids the stand-in build command line noted ("qln PID", "grandchild PID").
std::map<std::string, pid_t> notedIds(const fs::path& file) {
  std::map<std::string, pid_t> ids;
  std::istringstream in(wtest::readText(file));
  std::string kind;
  for (pid_t pid = 0; in >> kind >> pid;) ids[kind] = pid;
  return ids;
}

TEST_F(window, ClosingDuringGettingReadyEndsItsProcessesFirst) {
  // Getting ready for real on a developer checkout, through the stand-in uv,
  // up to a host check that sleeps with a child of its own.
  testenv::EnvGuard env;
  env.set("PATH", std::string(WIZARD_FIXTURES) + ":" + base::envValue("PATH"));
  const fs::path pids = home / "pids";
  env.set("QLN_SCENARIO", "slow");
  env.set("QLN_PIDFILE", pids.string());
  const fs::path checkout = home / "velocitune";
  fs::copy(fs::path(WIZARD_FIXTURES) / "qln", checkout, fs::copy_options::recursive);
  Wizard& z = make(wtest::onCheckout(wtest::options(), checkout, "checks"));
  z.readyGo = [](std::function<void()> fn) { std::thread(std::move(fn)).detach(); };
  z.win->show();
  z.welcome.setPath("fresh");
  z.onNext();  // getting ready starts
  ASSERT_TRUE(wtest::waitLong([&] { return notedIds(pids).size() == 2; })) << wtest::readText(pids);
  const std::map<std::string, pid_t> ids = notedIds(pids);

  z.win->close();
  EXPECT_TRUE(wtest::waitFor([&] { return !z.win->isVisible(); }, readyEndWait + std::chrono::seconds(2)));
  for (const auto& [kind, pid] : ids) {
    EXPECT_FALSE(alive(pid)) << kind << " " << pid << " outlived the window";
    if (alive(pid)) ::kill(pid, SIGKILL);  // leave nothing behind when the test fails
  }
  EXPECT_TRUE(wtest::waitFor([&] { return !z.checking; })) << "the run ended, stopped";
}

TEST_F(window, DropsReachOnlyYourGame) {
  Wizard& z = make();
  auto got = [&z] { return z.game.dumpEntry->text().toStdString(); };
  z.onDrop({"/games/a.iso"});
  EXPECT_TRUE(got().empty());
  z.welcome.setPath("fresh");
  z.show(2);
  z.helpOpen = true;
  z.onDrop({"/games/a.iso"});
  EXPECT_TRUE(got().empty());
  z.helpOpen = false;
  z.onDrop({"/games/a.iso", "/games/b.iso"});
  EXPECT_EQ(got(), "/games/a.iso");
}

TEST_F(window, TipsHideOnResizeAndPageChange) {
  Wizard& z = make();
  z.win->show();
  auto items = z.win->findChildren<tipItem*>();
  ASSERT_EQ(items.size(), 3);
  z.tips->show(items[0], true);
  ASSERT_TRUE(z.tips->shown());
  z.win->resize(800, 660);
  QCoreApplication::processEvents();
  EXPECT_FALSE(z.tips->shown());
  z.tips->show(items[1], true);
  z.welcome.setPath("fresh");
  z.onNext();
  EXPECT_FALSE(z.tips->shown());
}

TEST_F(window, AWheelHidesATappedTipAndScrollsThePage) {
  Wizard& z = make();
  z.welcome.setFoldersOpen(true);
  z.win->resize(780, 480);
  z.win->show();
  ASSERT_TRUE(wtest::waitFor([&] { return z.win->isVisible(); }));
  QCoreApplication::processEvents();
  QScrollBar* bar = z.welcome.scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  auto items = z.win->findChildren<tipItem*>();
  ASSERT_FALSE(items.empty());
  QTest::mouseClick(items[0], Qt::LeftButton);
  ASSERT_TRUE(z.tips->shown() && z.tips->byTap());

  // The catcher covers the page while a tapped tip shows: the wheel lands on it.
  QWidget* catcher = z.tips->catcher();
  QWidget* viewport = z.welcome.scroll->viewport();
  QPoint global = viewport->mapToGlobal(viewport->rect().center());
  QWheelEvent wheel(catcher->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(catcher, &wheel);
  EXPECT_FALSE(z.tips->shown());
  EXPECT_GT(bar->value(), 0) << "the page scrolls as if the tip were not there";
}

TEST(windowThreads, GuiThreadOnly) {
  wtest::application();
  EXPECT_TRUE(onGuiThread());
  bool elsewhere = true;
  std::thread([&elsewhere] { elsewhere = onGuiThread(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST_F(window, ATaskThatTouchesTheControllerStopsTheProgram) {
  // The child that must stop starts afresh rather than as a fork of this
  // process, whose Qt and test threads a fork would not carry.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Wizard& z = make();
  EXPECT_DEATH(std::thread([&z] { z.refreshNav(); }).join(),
               "a GUI-thread-only member was used from another thread: .*refreshNav");
}

TEST(windowSizes, DialogsFollowTheWindow) {
  const std::pair<int, int> stop[] = {{780, 420}, {468, 420}, {467, 419}, {100, 52}, {48, 0}, {10, 0}};
  for (auto [w, want] : stop) EXPECT_EQ(stopWidth(w), want) << w;
  EXPECT_EQ(creditsFit(780, 640), std::make_pair(560, 520));
  EXPECT_EQ(creditsFit(500, 400), std::make_pair(452, 304));
  EXPECT_EQ(creditsFit(1280, 900), std::make_pair(560, 520));
  EXPECT_EQ(creditsFit(20, 20), std::make_pair(0, 0));
}

}  // namespace
