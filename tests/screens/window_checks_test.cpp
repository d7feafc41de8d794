// The check run and the checks view: stale runs dropped, Retry during a
// run, the rows with their bars and details, the fix buttons and what each
// starts, and a walk through getting ready against the stand-in command line.
#include <QAbstractAnimation>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "kit/pathlabel.h"
#include "kit/taprow.h"
#include "kit/icons.h"
#include "kit/logpane.h"
#include "kit/quiet.h"
#include "kit/thinbar.h"
#include "ready/errors.h"
#include "standin.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::gate;
using wtest::window;
namespace fs = std::filesystem;


using sayFn = std::function<void(const std::string&)>;
using stepFn = std::function<void(int64_t, int64_t)>;

// Builds the answer a faked check run hands back. Blockers maps a target such as "windows" to the
// reasons it can't be built; an empty list still names the target, so it counts as looked at and
// free of blockers.
runner::Doctor doctorWith(std::map<std::string, std::vector<std::string>> blockers,
                          std::vector<std::string> lines = {}) {
  runner::Doctor d;
  d.Blockers = std::move(blockers);
  d.Lines = std::move(lines);
  return d;
}

// Runs what is due on the GUI thread, deferred deletions included.
void settle() {
  // One round is not enough: a handled event can post another call or a deleteLater, which the
  // next round picks up. Deferred deletions are sent by hand because processEvents, called outside
  // a running event loop, leaves them waiting.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A snapshot of one row. The texts and open are copies from the moment of reading, so call rows()
// again after a click; obj points at the live widget and dangles once the view replaces that row.
struct shownRow {
  std::string name, status;
  bool open;
  QWidget* obj;
};

// The rows the checks view holds now, in order.
std::vector<shownRow> rows(Wizard& z) {
  // Reads the rows back from the layout instead of from the answer, so tests see what the view
  // really built. Every widget in this layout must hold a "rowName" label and a "rowStatus" text,
  // as both are used without a null check.
  std::vector<shownRow> out;
  QLayout* l = z.checks.checksRows->layout();
  for (int i = 0; i < l->count(); ++i) {
    QWidget* r = l->itemAt(i)->widget();
    // Layout items without a widget, such as stretches and spacers, are no rows.
    if (!r) continue;
    auto* details = r->findChild<QWidget*>("rowDetails");
    // isHidden is asked, not isVisible, since many tests never show the window: isVisible would
    // then be false for open details as well. A row without details counts as closed.
    out.push_back({r->findChild<QLabel*>("rowName")->text().toStdString(),
                   r->findChild<quietText*>("rowStatus")->Text().toStdString(), details && !details->isHidden(), r});
  }
  return out;
}

std::vector<std::string> names(Wizard& z) {
  std::vector<std::string> out;
  for (const shownRow& r : rows(z)) out.push_back(r.name);
  return out;
}

// The fix buttons and the commands shown to copy, among the rows' details.
std::vector<QPushButton*> fixButtons(Wizard& z) {
  // Gathers in row order, top to bottom, which is what lets a test compare the button texts with a
  // fixed list. The pointers last as long as the rows they sit in.
  std::vector<QPushButton*> out;
  for (const shownRow& r : rows(z))
    for (QPushButton* b : r.obj->findChildren<QPushButton*>("fixButton")) out.push_back(b);
  return out;
}
// Finds the first button whose whole text matches, or null. Tests use the null result to show that
// a fix is not offered.
QPushButton* fixButton(Wizard& z, const std::string& text) {
  for (QPushButton* b : fixButtons(z))
    if (b->text().toStdString() == text) return b;
  return nullptr;
}
std::vector<std::string> fixTexts(Wizard& z) {
  std::vector<std::string> out;
  for (const shownRow& r : rows(z))
    for (pathLabel* l : r.obj->findChildren<pathLabel*>("fixText")) out.push_back(l->Text().toStdString());
  return out;
}

std::vector<std::string> paneLines(Wizard& z) {
  std::vector<std::string> out;
  for (const QString& l : z.checks.checksLog->Tail(1000)) out.push_back(l.toStdString());
  return out;
}

// Holds the first run back at a gate until the second has finished, then lets it speak, step and
// answer, and checks that none of the three reaches the page.
TEST_F(window, AStaleRunsLinesBarsAndResultAreDropped) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  auto first = std::make_shared<gate>();
  std::vector<std::thread> tasks;
  // Keeps each run's thread in start order, so tasks[0] is the dropped run and tasks[1] the newer
  // one, and the test decides which ends first.
  z.readyGo = [&tasks](std::function<void()> fn) { tasks.emplace_back(std::move(fn)); };
  // The runs are told apart by their folder: their threads may start in
  // either order.
  z.getReady = [first](const fs::path& root, sayFn say, stepFn step) -> ready::readyResult {
    if (root.filename() != "other-build") {
      first->wait();  // comes back after a newer run has finished
      say("uv: from the first run");
      step(1, 3);
      // The two answers are made to differ: this one lacks "steamos" and blocks "windows", so
      // either its missing key or a "Needs something first" row would give it away.
      return {ready::Env{}, doctorWith({{"windows", {"first"}}}), std::nullopt};
    }
    say("uv: from the second run");
    return {ready::Env{}, doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {}}}), std::nullopt};
  };

  z.onNext();  // leaves Welcome: the first run
  z.show(pWelcome);
  z.welcome.setRoot((home / "other-build").string());  // drops it
  z.onNext();  // the second run, for the other folder
  ASSERT_EQ(tasks.size(), 2u);
  // Joining only proves that the thread has ended. Its answer is applied on the GUI thread, so the
  // wait that follows has to turn the event loop until doctor is set.
  tasks[1].join();
  ASSERT_TRUE(wtest::waitFor([&] { return z.doctor.has_value(); }));
  EXPECT_DOUBLE_EQ(z.checks.checksBar->Value(), 1.0);

  first->release();
  tasks[0].join();
  // Delivers whatever the first run posted before its thread ended. Without this the checks below
  // would pass simply because nothing had arrived yet.
  settle();
  EXPECT_EQ(z.doctor->Blockers.count("steamos"), 1u) << "the dropped run's answer is not kept";
  EXPECT_EQ(paneLines(z), (std::vector<std::string>{"uv: from the second run", "Checks finished."}));
  EXPECT_DOUBLE_EQ(z.checks.checksBar->Value(), 1.0) << "nor its bars";
  for (const shownRow& r : rows(z)) EXPECT_NE(r.status, "Needs something first") << r.name;
  const std::string log = logText();
  EXPECT_EQ(log.find("from the first run"), std::string::npos);
  EXPECT_NE(log.find("checks: a run for an earlier build folder ended; dropped\n"), std::string::npos);
}

TEST_F(window, RetryDuringARunDoesNothingAndTheRowsFollowTheRun) {
  Wizard& z = make();
  // The gate and the counter are shared pointers because the lambda is copied into the wizard and
  // runs on another thread; the counter is atomic as the test thread reads it too.
  auto steps = std::make_shared<gate>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  std::vector<std::thread> tasks;
  z.readyGo = [&tasks](std::function<void()> fn) { tasks.emplace_back(std::move(fn)); };
  z.getReady = [steps, calls](const fs::path&, sayFn say, stepFn step) -> ready::readyResult {
    ++*calls;
    say("uv: /usr/bin/uv");
    // The bar shows 2 / (3 + 1) = 0.5 here. The extra step in the divisor keeps it short of full
    // when all reported steps are done, until the answer itself arrives.
    step(2, 3);
    steps->wait();
    say("doctor: glidex.py doctor --json");
    ready::Env e;
    e.Git = "/usr/bin/git";
    return {e,
            doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {"needs a macOS host"}}},
                       {"cmake: 3.28.3", "ninja: missing", "tools py: no python"}),
            std::nullopt};
  };

  z.checks.runChecks();
  EXPECT_TRUE(z.checking);
  EXPECT_FALSE(z.checks.retry->isEnabled());
  EXPECT_EQ(names(z), (std::vector<std::string>{"Build tools", "Game source", "Build for Windows",
                                                "Build for Steam Deck or Linux", "Build for macOS"}));
  // The answer replaces these rows and deletes their spinners, so they are held by QPointer: it
  // turns null on deletion and the later check can accept either a gone or a stopped spinner.
  std::vector<QPointer<spinner>> spinners(z.checks.activities.begin(), z.checks.activities.end());
  ASSERT_EQ(spinners.size(), 5u);
  for (const auto& s : spinners) EXPECT_TRUE(s->Running());

  // Two different guards are tried. click() on a disabled button does nothing, so runChecks is
  // also called directly to show that it refuses a second run by itself.
  z.checks.retry->click();
  z.checks.runChecks();
  ASSERT_TRUE(wtest::waitFor([&] { return z.checks.checksBar->Value() > 0.4; }));
  EXPECT_DOUBLE_EQ(z.checks.checksBar->Value(), 0.5) << "steps done of the total and one more";
  EXPECT_EQ(tasks.size(), 1u) << "Retry while a run is under way starts nothing";

  steps->release();
  // The run's thread ends before the page knows of it; checking is cleared later on the GUI
  // thread, hence the join first and the wait after it.
  tasks[0].join();
  ASSERT_TRUE(wtest::waitFor([&] { return !z.checking; }));
  settle();
  EXPECT_EQ(*calls, 1);
  EXPECT_TRUE(z.checks.retry->isEnabled());
  EXPECT_DOUBLE_EQ(z.checks.checksBar->Value(), 1.0);
  for (const auto& s : spinners) EXPECT_TRUE(!s || !s->Running()) << "the old rows' spinners stop";
  std::vector<shownRow> shown = rows(z);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].status, "Fetched when the build starts");
  EXPECT_EQ(shown[4].status, "Needs something first");
  for (const shownRow& r : shown) EXPECT_FALSE(r.open) << r.name << ": only a row marked open starts open";
  EXPECT_EQ(paneLines(z).back(), "Checks finished.");
  EXPECT_NE(logText().find(" checks: uv: /usr/bin/uv\n"), std::string::npos);

  // A row's details open and close from its button and from a tap on its line.
  auto* more = shown[0].obj->findChild<QPushButton*>("rowMore");
  more->click();
  EXPECT_TRUE(rows(z)[0].open);
  EXPECT_EQ(more->text(), "Hide details");
  // Stands for a tap on the row's line. It must close what the button opened, which shows that
  // both work on one state and that the button's text follows it.
  shown[0].obj->findChild<tapRow*>()->Tapped();
  EXPECT_FALSE(rows(z)[0].open);
  EXPECT_EQ(more->text(), "Details");
}

// A run that ends in an error has neither an environment nor a doctor answer, so the five usual
// rows give way to a single one that carries the message.
TEST_F(window, AFailedRunShowsOneOpenRowAndRetryRunsAgain) {
  Wizard& z = make();
  int calls = 0;
  z.getReady = [&calls](const fs::path&, sayFn say, stepFn step) -> ready::readyResult {
    ++calls;
    say("uv: /usr/bin/uv");
    step(1, 3);
    // 3 << 30 is 3,221,225,472 bytes, which the message gives as 3.0 GB; needFree is the amount it
    // gives as 15.0 GB. A change to needFree changes the expected text below.
    return {std::nullopt, std::nullopt, ready::SpaceError::make(uint64_t(3) << 30, ready::needFree)};
  };
  // The window is really shown and given a size, so that the mouse click at the end lands on a
  // laid out, visible Retry button.
  z.win->resize(780, 640);
  z.win->show();
  z.show(pChecks);  // the page runs the checks when there is no answer
  settle();
  ASSERT_EQ(calls, 1);
  EXPECT_FALSE(z.checking);
  // The run had reported step 1 of 3, so a bar left as it was would stand above zero: a failure
  // takes it back to the start.
  EXPECT_DOUBLE_EQ(z.checks.checksBar->Value(), 0.0);
  std::vector<shownRow> shown = rows(z);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, "Getting ready");
  EXPECT_EQ(shown[0].status, "Could not finish");
  EXPECT_TRUE(shown[0].open);
  const std::string plain =
      "The build folder's disk has 3.0 GB free and this needs about 15.0 GB. Free some space, or pick another build "
      "folder on the Welcome page.";
  // The message may sit in any label of the row, so all are searched, and the same pass checks
  // that each shows plain text: markup inside an error would otherwise be rendered.
  bool said = false;
  for (QLabel* l : shown[0].obj->findChildren<QLabel*>()) {
    said = said || l->text().toStdString() == plain;
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << "outside text is never rich: " << l->text().toStdString();
  }
  EXPECT_TRUE(said);
  std::vector<std::string> lines = paneLines(z);
  ASSERT_GE(lines.size(), 3u);
  // rfind with position 0 can match at the very start alone, so a result of 0 means "begins with
  // two spaces". The same form is used for other prefixes in these tests.
  EXPECT_EQ(lines[lines.size() - 2].rfind("  ", 0), 0u) << "the error, indented";
  // In the log the message follows a colon, so its first letter is small: "The build folder's..."
  // becomes "the build folder's...". The test swaps that one letter.
  EXPECT_EQ(lines.back(), "The checks stopped: " + std::string("t") + plain.substr(1));
  // Lines may still be waiting to be drawn; flushing puts them in the pane before its last entry
  // is asked for its colour.
  z.checks.checksLog->flush();
  EXPECT_EQ(z.checks.checksLog->last()->colorName(), "error");
  EXPECT_NE(logText().find("checks failed: "), std::string::npos);

  QTest::mouseClick(z.checks.retry, Qt::LeftButton);
  settle();
  EXPECT_EQ(calls, 2);
}

// The fake outside of the fix actions, recording what each is asked.
struct fakeOutside {
  // Work handed to async is queued here and runs when runTasks is called, so a test can look at
  // the page while an action is still pending.
  std::vector<std::function<void()>> tasks;
  std::vector<std::vector<std::string>> brewArgs;
  std::vector<std::pair<std::string, std::vector<std::string>>> terminals;
  int pauses = 0, installs = 0, laters = 0;
  // Holds the latest postponed call only; laters counts how many were asked for. The test calls it
  // by hand in place of a timer.
  std::function<void()> later;

  // Replaces the wizard's outside calls with ones that capture this object by pointer, so the fake
  // has to outlive their use. Call it before the first check run, since the rows' fix buttons
  // depend on brewPath.
  void into(Wizard& z, bool brewInstalled) {
    z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
    z.checks.fixes.brewPath = [brewInstalled] { return brewInstalled ? std::string("/opt/homebrew/bin/brew") : ""; };
    z.checks.fixes.brew = [this](const fs::path& prog, const std::vector<std::string>& args, base::ByteSink out) {
      std::vector<std::string> got{prog.string()};
      got.insert(got.end(), args.begin(), args.end());
      brewArgs.push_back(got);
      // Two lines, the second without a line break at its end, so that brew's output handling has
      // to bring out an unfinished last line as well.
      out("==> Installing sdl2\n==> Installing nsis");
      return base::Status{};
    };
    z.checks.fixes.terminal = [this](std::string_view cmd, const std::vector<std::string>& args) {
      terminals.emplace_back(std::string(cmd), args);
      return base::Status{};
    };
    // The tools never turn up, which makes a wait for them run to its full length unless a test
    // ends it sooner.
    z.checks.fixes.haveTools = [] { return false; };
    z.checks.fixes.installTools = [this] {
      ++installs;
      return base::Status{};
    };
    // Returns at once and lets the wait go on, so an hour of looks takes no time and pauses tells
    // how many there were.
    z.checks.fixes.pause = [this] {
      ++pauses;
      return true;
    };
    // The delay is ignored and the call kept, leaving the moment to the test.
    z.checks.fixes.later = [this](int, std::function<void()> fn) {
      ++laters;
      later = std::move(fn);
    };
  }
  void runTasks() {
    // The queue is emptied before anything runs: a task may queue another through async, which
    // would upset a loop over the same vector. Such a new task stays for the next runTasks.
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& t : now) wtest::runTask(t);
    settle();
  }
};

// One blocker for each way a fix is offered: Apple's installer, an apt install for a terminal, a
// dnf remove that is no install and stays text, and a brew install. The command stands before the
// colon in the first and after it in the others.
ready::readyResult blockedAnswer() {
  return {ready::Env{},
          doctorWith({{"windows", {"xcode-select --install: Apple's tools are missing"}},
                      {"steamos", {"makensis: sudo apt install -y nsis", "cmake: sudo dnf remove cmake"}},
                      {"macos", {"Homebrew: brew install sdl2 nsis"}}}),
          std::nullopt};
}

TEST_F(window, FixCommandsGetAButtonOnlyWhenTheyCanRunAndATapStartsThem) {
  Wizard& z = make();
  fakeOutside fake;
  fake.into(z, true);
  int runs = 0;
  z.getReady = [&runs](const fs::path&, sayFn, stepFn) {
    ++runs;
    return blockedAnswer();
  };
  z.checks.runChecks();
  settle();
  ASSERT_EQ(runs, 1);

  std::vector<std::string> buttons;
  for (QPushButton* b : fixButtons(z)) buttons.push_back(b->text().toStdString());
  EXPECT_EQ(buttons, (std::vector<std::string>{"Install Apple's Command Line Tools",
                                               "Run in a terminal: sudo apt install -y nsis", "Install: sdl2 nsis"}));
  EXPECT_EQ(fixTexts(z), std::vector<std::string>{"sudo dnf remove cmake"}) << "not an install: text to copy";

  // The package command reaches the terminal as words of a fixed script.
  fixButton(z, "Run in a terminal: sudo apt install -y nsis")->click();
  ASSERT_EQ(fake.terminals.size(), 1u);
  // The leading sudo is part of the script and the other words are passed as arguments. "$@" in
  // quotes keeps each word whole, so the shell does not split or expand anything in them.
  EXPECT_EQ(fake.terminals[0].first, "sudo \"$@\"");
  EXPECT_EQ(fake.terminals[0].second, (std::vector<std::string>{"apt", "install", "-y", "nsis"}));

  // brew holds the run's flag: a second tap and Retry wait, Next stays off.
  QPushButton* brew = fixButton(z, "Install: sdl2 nsis");
  // From here until runTasks the brew task is merely queued, so checking is true with no check run
  // under way. The taps and calls that follow must add neither a task nor a run.
  brew->click();
  EXPECT_TRUE(z.checking);
  brew->click();
  z.checks.retry->click();
  z.checks.runChecks();
  EXPECT_EQ(fake.tasks.size(), 1u);
  EXPECT_EQ(runs, 1);
  // Runs the queued brew task to its end, which in turn starts the second check run; both have
  // finished when this returns.
  fake.runTasks();
  ASSERT_EQ(fake.brewArgs.size(), 1u);
  EXPECT_EQ(fake.brewArgs[0], (std::vector<std::string>{"/opt/homebrew/bin/brew", "install", "sdl2", "nsis"}));
  // The new run emptied the pane; wizard.log keeps brew's lines in order.
  const std::string log = logText();
  // The order is read from positions in the log: the command comes first, then brew's two lines as
  // they were printed.
  size_t cmd = log.find("checks: $ brew install sdl2 nsis\n");
  ASSERT_NE(cmd, std::string::npos);
  EXPECT_LT(cmd, log.find("checks: ==> Installing sdl2\n"));
  EXPECT_LT(log.find("checks: ==> Installing sdl2\n"), log.find("checks: ==> Installing nsis\n"))
      << "the last line without a line break is said too";
  EXPECT_EQ(runs, 2) << "one check run when brew has ended";
  EXPECT_FALSE(z.checking);
}

// Follows one wait for Apple's installer past its end while a build is running, then has
// Homebrew's installer fail before any wait begins.
TEST_F(window, InstallerWaitsEndInOneRunAndNeverDuringABuild) {
  Wizard& z = make();
  fakeOutside fake;
  fake.into(z, false);
  int runs = 0;
  z.getReady = [&runs](const fs::path&, sayFn, stepFn) {
    ++runs;
    return blockedAnswer();
  };
  z.checks.runChecks();
  settle();
  EXPECT_NE(fixButton(z, "Install Homebrew"), nullptr) << "without brew, Homebrew first";

  QPushButton* tools = fixButton(z, "Install Apple's Command Line Tools");
  ASSERT_NE(tools, nullptr);
  tools->click();
  tools->click();  // the first wait is under way
  EXPECT_EQ(fake.installs, 1);
  EXPECT_EQ(fake.tasks.size(), 1u);
  EXPECT_EQ(paneLines(z).back(), "Apple's installer is open; this page checks again when it finishes.");
  // Set before the queued wait runs, so the wait ends during a build and has to put off its check
  // run.
  z.building = true;
  fake.runTasks();
  // 720 looks of five seconds each make 3600 seconds. The wait gives up after that and still asks
  // for a check run, which the build then holds back.
  EXPECT_EQ(fake.pauses, 720) << "the tools never came: an hour of waits";
  EXPECT_EQ(runs, 1) << "no check run while a build runs";
  ASSERT_EQ(fake.laters, 1);
  fake.later();
  EXPECT_EQ(fake.laters, 2) << "still building: it looks again later";
  z.building = false;
  // With the build over, the same postponed call starts the check run instead of postponing itself
  // again.
  fake.later();
  settle();
  EXPECT_EQ(runs, 2) << "the build ended: one check run";

  // Homebrew's installer failing to come: the error, no wait, no run.
  z.checks.fixes.homebrewScript = [](const fetch::Pins&, const fs::path&) -> base::Result<fs::path> {
    return base::fail("https://example.invalid/install.sh: sha256 mismatch");
  };
  // Reset so that the count below belongs to the Homebrew attempt alone.
  fake.pauses = 0;
  fixButton(z, "Install Homebrew")->click();
  fake.runTasks();
  EXPECT_EQ(fake.pauses, 0);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(openDialogs().size(), 1u);
  EXPECT_NE(logText().find("error: https://example.invalid/install.sh: sha256 mismatch"), std::string::npos);
}

// Follows the row widgets by identity, not by text: a kept row is the same object afterwards, and
// a remade one leaves a null pointer behind.
TEST_F(window, RowsShownAgainAlikeStayAndOnlyTheRowsThatDifferAreMadeAnew) {
  Wizard& z = make();
  fakeOutside fake;
  fake.into(z, false);
  std::vector<std::function<void()>> runs;
  // The run is stored, not started, so the "Checking…" rows can be examined for as long as the
  // test needs before runTask brings the answer.
  z.readyGo = [&runs](std::function<void()> fn) { runs.push_back(std::move(fn)); };
  z.getReady = [](const fs::path&, sayFn, stepFn) { return blockedAnswer(); };
  // Maps each row's name to a QPointer. Comparing two such maps compares the objects, so they are
  // equal just when the same widgets are still in place under the same names.
  auto held = [&z] {
    std::map<std::string, QPointer<QWidget>> out;
    for (const shownRow& r : rows(z)) out[r.name] = r.obj;
    return out;
  };

  // A run starts with the "Checking…" rows the page was made with: they stay, turning.
  const auto checkingRows = held();
  std::vector<QPointer<spinner>> spinners(z.checks.activities.begin(), z.checks.activities.end());
  z.checks.runChecks();
  settle();
  EXPECT_EQ(held(), checkingRows);
  ASSERT_EQ(z.checks.activities.size(), 5u);
  for (size_t i = 0; i < spinners.size(); ++i) {
    EXPECT_EQ(z.checks.activities[i], spinners[i]);
    EXPECT_TRUE(spinners[i] && spinners[i]->Running());
  }

  ASSERT_EQ(runs.size(), 1u);
  wtest::runTask(runs[0]);
  settle();
  const auto answered = held();
  for (const auto& [name, obj] : checkingRows) EXPECT_FALSE(obj) << name << ": its state changed";
  EXPECT_TRUE(z.checks.activities.empty());

  // The same answer again: every row stays, its details as a new row's.
  QPushButton* more = answered.at("Build for Windows")->findChild<QPushButton*>("rowMore");
  ASSERT_NE(more, nullptr);
  // Opens the details first, so that the redraw has something to put back; a kept row must not
  // carry over what the user had opened.
  more->click();
  // Shows the answer already held once more, with no new run and no error.
  z.checks.showChecks(std::nullopt);
  settle();
  EXPECT_EQ(held(), answered);
  EXPECT_EQ(more->text(), "Details") << "closed again, as the row starts";

  // Homebrew found: only the row whose fix button reads it is made anew.
  z.checks.fixes.brewPath = [] { return std::string("/opt/homebrew/bin/brew"); };
  z.checks.showChecks(std::nullopt);
  settle();
  const auto now = held();
  // Both sides are yes or no: the widget is the same exactly when the row is not "Build for
  // macOS". A kept macOS row fails this just as a remade other row does.
  for (const auto& [name, obj] : answered) EXPECT_EQ(now.at(name) == obj, name != "Build for macOS") << name;
  EXPECT_EQ(fixButton(z, "Install Homebrew"), nullptr);
  EXPECT_NE(fixButton(z, "Install: sdl2 nsis"), nullptr);
  EXPECT_EQ(names(z), (std::vector<std::string>{"Build tools", "Game source", "Build for Windows",
                                                "Build for Steam Deck or Linux", "Build for macOS"}))
      << "in their order";
}

// Uses a real thread and leaves pause as the wizard has it, so the wait really sleeps and the
// window's end has to wake it.
TEST_F(window, AnInstallerWaitEndsWithTheWindow) {
  Wizard& z = make();
  std::vector<std::thread> tasks;
  z.async = [&tasks](std::function<void()> fn) { tasks.emplace_back(std::move(fn)); };
  z.checks.fixes.haveTools = [] { return false; };
  z.checks.fixes.installTools = [] { return base::Status{}; };
  z.getReady = [](const fs::path&, sayFn, stepFn) { return blockedAnswer(); };
  z.checks.runChecks();
  settle();
  fixButton(z, "Install Apple's Command Line Tools")->click();
  ASSERT_EQ(tasks.size(), 1u);
  w->win->closeNow();
  w.reset();  // the wait (five seconds a look, for an hour) ends now
  // This join is the real check: if destroying the window did not end the wait, it would block
  // here for up to an hour.
  tasks[0].join();
  // Runs anything the thread posted on its way out, now that the window is gone.
  settle();
}

// Getting ready for real against the stand-in checkout, as `wizard --game
// DIR` does, and with the built-in config and no network.
// The animations of the window that run now, each named by the widget it
// moves and whether the player can see that widget.
struct motion {
  std::string widget;
  bool seen;
};
// Searches the whole window, hidden pages included, and takes an animation's parent as the widget
// it moves. With a parent that is no widget the name is "?" and seen is false, so it is reported
// as out of sight.
std::vector<motion> runningAnimations(Wizard& z) {
  std::vector<motion> out;
  for (QAbstractAnimation* a : z.win->findChildren<QAbstractAnimation*>()) {
    if (a->state() != QAbstractAnimation::Running) continue;
    auto* w = qobject_cast<QWidget*>(a->parent());
    out.push_back({w ? w->metaObject()->className() : "?", w && w->isVisible()});
  }
  return out;
}

TEST_F(window, AnimationsRunOnlyWhereTheyAreSeenAndNoneOnceNothingRuns) {
  // While getting ready runs, the chip, the check rows and the bars move,
  // yet only on the page shown; once it has ended, no page moves at all,
  // so a window left alone wakes for nothing.
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.win->show();
  auto held = std::make_shared<gate>();
  std::vector<std::thread> tasks;
  z.readyGo = [&tasks](std::function<void()> fn) { tasks.emplace_back(std::move(fn)); };
  // Stops after one step, so the run stays under way while the test goes through the pages.
  z.getReady = [held](const fs::path&, sayFn say, stepFn step) -> ready::readyResult {
    say("uv: /usr/bin/uv");
    step(1, 3);
    held->wait();
    return {ready::Env{}, doctorWith({{"windows", {}}, {"steamos", {}}, {"macos", {}}}), std::nullopt};
  };
  z.onNext();  // leaves Welcome: the run starts
  ASSERT_TRUE(z.checking);
  // The checks page is left out; these are the other pages a user can be on while the run goes on
  // behind them.
  const int pagesShown[] = {pGame, pPlatforms, pOptions, pReview, pWelcome, pDevice, pChanges, pDone};
  for (int pg : pagesShown) {
    SCOPED_TRACE("page " + std::to_string(pg) + " during the run");
    z.show(pg);
    settle();
    for (const motion& m : runningAnimations(z)) EXPECT_TRUE(m.seen) << m.widget << " moves out of sight";
  }
  z.show(pGame);
  settle();
  // Guards the loop above, which would also pass if nothing moved anywhere.
  EXPECT_FALSE(runningAnimations(z).empty()) << "the run shows that it runs";

  held->release();
  tasks[0].join();
  ASSERT_TRUE(wtest::waitFor([&] { return !z.checking; }));
  for (int pg : {pWelcome, pGame, pPlatforms, pOptions, pReview, pDone}) {
    SCOPED_TRACE("page " + std::to_string(pg) + " after the run");
    z.show(pg);
    settle();
    // Any animation still running is a failure here, seen or not, and the message tells the two
    // apart.
    for (const motion& m : runningAnimations(z)) ADD_FAILURE() << m.widget << (m.seen ? " moves" : " moves out of sight");
  }
}

class walk : public window {
 protected:
  void SetUp() override {
    window::SetUp();
    // Read before PATH is changed, as TearDown restores it from here.
    oldPath = base::envValue("PATH");
    // The stand-in uv first; git and python from the system.
    setenv("PATH", (std::string(WIZARD_FIXTURES) + ":" + oldPath).c_str(), 1);
    setenv("QLN_SCENARIO", "checks", 1);
    setenv("https_proxy", "http://127.0.0.1:9", 1);  // no network, whatever the machine has
    checkout = home / "velocitune";
    // Each test works on its own copy under its home folder, so nothing a run writes ends up in
    // the fixtures.
    fs::copy(fs::path(WIZARD_FIXTURES) / "qln", checkout, fs::copy_options::recursive);
  }
  void TearDown() override {
    // The window goes first, while the changed environment is still in place; the variables are
    // put back after it.
    window::TearDown();
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("QLN_SCENARIO");
    unsetenv("https_proxy");
  }
  // Real tasks and late pages, as the program runs them.
  Wizard& start(Options o) {
    o.LatePages = true;
    Wizard& z = make(std::move(o));
    // The threads are detached and can't be joined, so tests using this must wait for checking to
    // turn false before they end.
    z.readyGo = [](std::function<void()> fn) { std::thread(std::move(fn)).detach(); };
    return z;
  }
  static bool waitLong(const std::function<bool()>& done) { return wtest::waitLong(done); }
  std::string oldPath;
  fs::path checkout;
};

TEST_F(walk, FromWelcomeThroughGettingReadyToThePlatforms) {
  Wizard& z = start(wtest::onCheckout(wtest::options(), checkout, "checks"));
  z.win->show();
  z.welcome.setPath("fresh");
  z.onNext();  // Welcome: getting ready starts
  EXPECT_TRUE(z.checking);
  EXPECT_EQ(z.cur, pGame);
  z.show(pPlatforms);  // the game itself is the Your game page's walk
  EXPECT_EQ(z.cur, pPlatforms);
  // Getting ready went on while the pages changed; its end is awaited here with the longer limit,
  // as real processes are started.
  ASSERT_TRUE(waitLong([&] { return !z.checking; }));
  settle();
  ASSERT_FALSE(z.checksErr) << z.checksErr->message();
  ASSERT_TRUE(z.doctor);

  std::vector<std::string> lines = paneLines(z);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("uv: ", 0), 0u);
  EXPECT_EQ(lines.back(), "Checks finished.");
  bool doctorSaid = false, stderrSaid = false;
  for (const std::string& l : lines) {
    doctorSaid = doctorSaid || l.rfind("doctor: ", 0) == 0;
    stderrSaid = stderrSaid || l == "  qln: looking at this computer";
  }
  EXPECT_TRUE(doctorSaid);
  EXPECT_TRUE(stderrSaid);
  EXPECT_EQ(names(z), (std::vector<std::string>{"Build tools", "Game source", "Build for Windows",
                                                "Build for Steam Deck or Linux", "Build for macOS", "This computer",
                                                "Notes"}));
  EXPECT_EQ(z.okTargets(), std::vector<std::string>{"steamos"});
  EXPECT_NE(fixButton(z, "Run in a terminal: sudo apt install nsis"), nullptr);
  // Next may be on only when the chosen builds are exactly the one target that can be built, so
  // the test holds whichever choice the page starts with.
  EXPECT_TRUE(z.next->isEnabled() == (z.st->Builds() == std::vector<std::string>{"steamos"}));
}

TEST_F(walk, TheBuiltInConfigWithoutANetworkStopsWithRetry) {
  // Reads the config from the source tree and parses it as it is, so a broken gamecfg.json fails
  // here and not later as a failed run.
  auto builtin = base::readFile(fs::path(WIZARD_SOURCE_DIR) / "resources" / "gamecfg.json");
  ASSERT_TRUE(builtin);
  auto cfg = gamecfg::Parse(*builtin);
  ASSERT_TRUE(cfg) << cfg.error().message();
  Options o = wtest::options();
  o.Cfg = *cfg;
  o.Root = (home / "build").string();
  Wizard& z = start(o);
  z.win->show();
  z.welcome.setPath("fresh");
  z.onNext();
  z.onNext();
  ASSERT_TRUE(waitLong([&] { return !z.checking; }));
  settle();
  ASSERT_TRUE(z.checksErr);
  std::vector<shownRow> shown = rows(z);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, "Getting ready");
  EXPECT_EQ(paneLines(z).back(), "The checks stopped: something went wrong while getting ready.");

  // The failed run must have said more than its closing line: at least three lines are expected in
  // the pane before Retry.
  int before = static_cast<int>(paneLines(z).size());
  EXPECT_GT(before, 2);
  QTest::mouseClick(z.checks.retry, Qt::LeftButton);
  // True straight after the click: the run is on its own thread, and its result can't be applied
  // until the wait below turns the event loop.
  EXPECT_TRUE(z.checking);
  ASSERT_TRUE(waitLong([&] { return !z.checking; }));
  EXPECT_TRUE(z.checksErr);
}

}  // namespace
