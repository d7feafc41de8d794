// The Your game page: the local test's refusals in the card, drops, the
// plan of the game and its stale answers, the second request of one test,
// Next while the plan is asked, the wait for getting ready, and one plan
// from the stand-in command line.
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "base/files.h"
#include "kit/thinbar.h"
#include "kit/wraptext.h"
#include "ready/dump.h"
#include "screens/game.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using wtest::window;
namespace fs = std::filesystem;

constexpr uint64_t kGiB = uint64_t(1) << 30;

void touch(const fs::path& p, const std::string& bytes = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

runner::Plan planOf(std::string verdict, std::string release) {
  runner::Plan p;
  p.Xbe = runner::PlanXbe{};
  p.Xbe->Verdict = std::move(verdict);
  p.Xbe->Release = std::move(release);
  return p;
}

class gamePage : public window {
 protected:
  // The page with plenty of room on one volume, nothing walked, and the
  // tasks it starts kept until the test runs them.
  Wizard& open() {
    Wizard& z = make();
    z.free = [](const fs::path&) -> base::Result<uint64_t> { return 500 * kGiB; };
    z.sameVolume = [](const fs::path&, const fs::path&) { return true; };
    z.treeSize = [](const fs::path&) -> uint64_t { return 7 * kGiB; };
    z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
    z.planAsk = [this](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
      asked.push_back(args);
      return answer;
    };
    z.welcome.setPath("fresh");
    z.show(pGame);
    return z;
  }

  // Runs the oldest kept task, or the newest, and hands its answer over.
  void runTask(bool newest = false) {
    ASSERT_FALSE(tasks.empty());
    std::function<void()> fn = newest ? tasks.back() : tasks.front();
    if (newest)
      tasks.pop_back();
    else
      tasks.pop_front();
    wtest::runTask(fn);
    QCoreApplication::processEvents();
  }

  void type(Wizard& z, const std::string& text, bool submit = true) {
    z.game.dumpEntry->setText(QString::fromStdString(text));
    if (submit) QTest::keyClick(z.game.dumpEntry, Qt::Key_Return);
  }

  // The texts of the card's lines as shown now, top to bottom.
  std::vector<std::string> card(Wizard& z) const {
    std::vector<std::string> out;
    for (auto* t : z.game.dumpCard->findChildren<wrapText*>())
      if (t->isVisibleTo(z.game.dumpCard)) out.push_back(t->Text().toStdString());
    return out;
  }

  fs::path games() const { return home / "games"; }

  std::deque<std::function<void()>> tasks;
  std::vector<std::vector<std::string>> asked;
  base::Result<runner::Plan> answer = planOf("known", "NTSC-U 1.0");
};

TEST_F(gamePage, RefusalsShowInTheCardAndKeepNextOff) {
  touch(games() / "game.ZIP");
  fs::create_directories(games() / "empty");
  touch(games() / "disc.iso", std::string(1000, 'd'));
  const std::string nothing = (games() / "missing.iso").string();
  struct row {
    std::string text;
    std::string refusal;
    uint64_t freeBytes = 500 * kGiB;
  };
  const row rows[] = {
      {"  " + nothing + " ", "Nothing was found at " + nothing + "."},
      {(games() / "game.ZIP").string(),
       "game.ZIP is a compressed archive. Unpack it first, then choose the disc image or the folder inside."},
      {(games() / "empty").string(),
       (games() / "empty").string() + " has no default.xbe. Pick the game's top folder, or the disc image."},
      {(games() / "disc.iso").string(),
       "The build folder's disk has 10.0 GB free and this needs about 16.0 GB. Free some space, or pick another "
       "build folder on the Welcome page.",
       10 * kGiB},
  };
  Wizard& z = open();
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const uint64_t freeBytes = r.freeBytes;
    z.free = [freeBytes](const fs::path&) -> base::Result<uint64_t> { return freeBytes; };
    type(z, r.text);
    EXPECT_EQ(card(z), (std::vector<std::string>{r.refusal}));
    EXPECT_FALSE(z.next->isEnabled());
    EXPECT_EQ(z.st->Dump, "") << "a refused path is not kept";
    EXPECT_TRUE(tasks.empty()) << "no plan is asked for it";
  }
  // A long path breaks anywhere in the card and never widens the window.
  const std::string longPath = "/" + std::string(400, 'x') + ".iso";
  type(z, longPath);
  EXPECT_EQ(card(z), (std::vector<std::string>{"Nothing was found at " + longPath + "."}));
  EXPECT_LE(z.game.dumpCard->minimumSizeHint().width(), z.pageArea->width()) << "the card fits the page";

  // Next with a refused path stays; an empty entry tests nothing.
  z.onNext();
  EXPECT_EQ(z.cur, pGame);
  type(z, "");
  EXPECT_TRUE(card(z).empty());
  EXPECT_TRUE(z.game.dumpPath.empty());
}

TEST_F(gamePage, DropOnTheWindowFillsThePage) {
  touch(games() / "Velocitune" / "default.xbe");
  const fs::path folder = games() / "Velocitune";
  Wizard& z = open();
  QMimeData mime;
  mime.setUrls({QUrl("https://example.org/x.iso"), QUrl::fromLocalFile(QString::fromStdString(folder.string())),
                QUrl::fromLocalFile("/games/other.iso")});
  QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Handed to the window's own event handler, as the system's drop reaches it.
  static_cast<QObject*>(z.win)->event(&drop);
  EXPECT_TRUE(drop.isAccepted());

  EXPECT_EQ(z.game.dumpEntry->text().toStdString(), folder.string());
  EXPECT_EQ(z.st->Dump, folder.string());
  EXPECT_EQ(card(z), (std::vector<std::string>{"A game folder with default.xbe",
                                               "Enough free space for the build and the finished game",
                                               ready::waitingText("")}))
      << "getting ready has not run";
  EXPECT_FALSE(z.next->isEnabled());
}

TEST_F(gamePage, AStalePlanAnswerIsDropped) {
  touch(games() / "disc.iso");
  const std::string path = (games() / "disc.iso").string();
  Wizard& z = open();
  z.env = ready::Env{};
  type(z, path);
  type(z, path);  // Return again on the same path: a second request
  ASSERT_EQ(tasks.size(), 2u);
  answer = planOf("known", "PAL 1.1");
  runTask(true);  // the newer answers first
  EXPECT_EQ(card(z).at(2), "This is Velocitune, PAL 1.1");
  answer = planOf("known", "NTSC-U 1.0");
  runTask();  // the older one, late: dropped
  EXPECT_EQ(card(z).at(2), "This is Velocitune, PAL 1.1");
  EXPECT_EQ(asked.size(), 1u) << "the overtaken request asks nothing";
  EXPECT_TRUE(tasks.empty()) << "nor is it asked again";
  EXPECT_EQ(logText().find("your game:"), std::string::npos);

  // The older one answering first, with a plan of its own: dropped all the same.
  type(z, path);
  type(z, path);
  ASSERT_EQ(tasks.size(), 2u);
  answer = planOf("known", "NTSC-J 1.0");
  runTask();
  EXPECT_EQ(asked.size(), 2u) << "it was sent";
  EXPECT_EQ(card(z).back(), "Checking that this is the right game\u2026");
  EXPECT_FALSE(z.next->isEnabled());
  answer = planOf("known", "PAL 1.1");
  runTask();
  EXPECT_EQ(card(z).at(2), "This is Velocitune, PAL 1.1");

  // An answer that arrives after the path was changed shows nothing.
  type(z, path);
  z.game.dumpEntry->setText("/games/typing");
  runTask();
  EXPECT_TRUE(card(z).empty());
  EXPECT_FALSE(z.game.dumpPlan);
}

// A test may ask its plan more than once: getting ready's end asks again
// for the path already tested, and a request overtaken at the seed gate
// asks again. Every request belongs to that one test, so the answer of
// either is taken, in whichever order they come; only a new test (or a
// change of the entry) makes them late.
TEST_F(gamePage, ARequestAskedAgainForTheSameTestIsNotStale) {
  touch(games() / "disc.iso");
  const std::string path = (games() / "disc.iso").string();
  Wizard& z = open();
  z.env = ready::Env{};
  z.getReady = [](const fs::path&, std::function<void(const std::string&)>,
                  std::function<void(int64_t, int64_t)>) -> ready::readyResult {
    return {ready::Env{}, runner::Doctor{}, std::nullopt};
  };
  auto checkRun = [&] {
    z.checks.runChecks();
    ASSERT_TRUE(wtest::waitFor([&] { return !z.checking; }));
  };

  // The second request answers first; the first, late, was overtaken at the
  // seed gate and asked nothing: the test keeps its answer, asks no more.
  type(z, path);
  checkRun();
  ASSERT_EQ(tasks.size(), 2u) << "asked again once getting ready ended";
  answer = planOf("known", "PAL 1.1");
  runTask(true);
  EXPECT_EQ(card(z).at(2), "This is Velocitune, PAL 1.1");
  EXPECT_TRUE(z.next->isEnabled());
  runTask();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(tasks.empty()) << "the test has its answer: not asked again";
  EXPECT_EQ(card(z).at(2), "This is Velocitune, PAL 1.1");

  // The first request answers first: taken at once, though the second one
  // is still under way. A new test then drops the second one's answer.
  type(z, path);
  checkRun();
  ASSERT_EQ(tasks.size(), 2u);
  answer = planOf("known", "NTSC-J 1.0");
  runTask();
  EXPECT_EQ(card(z).at(2), "This is Velocitune, NTSC-J 1.0");
  EXPECT_TRUE(z.next->isEnabled());
  type(z, path);  // Return again: a new test
  ASSERT_EQ(tasks.size(), 2u);
  answer = planOf("known", "PAL 1.1");
  runTask();
  EXPECT_EQ(asked.size(), 3u) << "it was sent";
  EXPECT_EQ(card(z).back(), "Checking that this is the right game\u2026") << "its test has gone";
  EXPECT_FALSE(z.next->isEnabled());
  answer = planOf("known", "NTSC-U 1.0");
  runTask();
  EXPECT_EQ(card(z).at(2), "This is Velocitune, NTSC-U 1.0");
  EXPECT_TRUE(z.next->isEnabled());

  // Overtaken at the seed gate by another page's request before the test
  // had an answer: asked again, behind that one.
  type(z, path);
  ASSERT_EQ(tasks.size(), 1u);
  const uint64_t other = z.seeds->take();
  ASSERT_TRUE(z.seeds->run(other, [] {}));
  runTask();
  ASSERT_EQ(tasks.size(), 1u) << "asked again";
  EXPECT_EQ(card(z).back(), "Checking that this is the right game\u2026");
  answer = planOf("known", "PAL 1.1");
  runTask();
  EXPECT_EQ(card(z).at(2), "This is Velocitune, PAL 1.1");
}

TEST_F(gamePage, NextWaitsForThePlanThenAsksTheRisk) {
  touch(games() / "disc.iso");
  const std::string path = (games() / "disc.iso").string();
  Wizard& z = open();
  z.env = ready::Env{};
  answer = planOf("code", "NTSC-U 1.0");
  answer->Xbe->Sections = {".text"};
  type(z, path);
  EXPECT_FALSE(z.next->isEnabled()) << "the plan is being asked";
  EXPECT_EQ(card(z).back(), "Checking that this is the right game\u2026");
  z.onNext();  // as when Next is pressed in the moment the test started
  EXPECT_EQ(z.cur, pGame);
  ASSERT_EQ(tasks.size(), 1u) << "the same request is still awaited";
  runTask();
  EXPECT_TRUE(z.next->isEnabled());
  EXPECT_EQ(card(z).at(2), "Modded game code");

  z.onNext();
  EXPECT_EQ(z.cur, pGame);
  auto dialogs = openDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->windowTitle(), "Modded game code");
  for (QPushButton* b : dialogs[0]->findChildren<QPushButton*>())
    if (b->text() == "Build anyway") b->click();
  EXPECT_EQ(z.cur, pPlatforms);
  EXPECT_TRUE(z.xbeAnswered());
  z.show(pGame);
  z.onNext();
  EXPECT_TRUE(openDialogs().empty()) << "asked once per game path";
  EXPECT_EQ(z.cur, pPlatforms);

  // With getting ready stopped the build checks the game: Next at once.
  z.show(pGame);
  z.checksErr = base::Error("no uv");
  type(z, path);
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(card(z).back(), "Getting ready stopped, so the game itself is checked when the build starts.");
  EXPECT_TRUE(z.next->isEnabled());
}

TEST_F(gamePage, TheCardWaitsForGettingReadyThenAsks) {
  touch(games() / "disc.iso");
  Wizard& z = open();
  auto g = std::make_shared<wtest::gate>();
  std::thread run;
  z.readyGo = [&run](std::function<void()> fn) { run = std::thread(std::move(fn)); };
  z.getReady = [g](const fs::path&, std::function<void(const std::string&)> line,
                   std::function<void(int64_t, int64_t)> step) -> ready::readyResult {
    line("game: cloning the source");
    step(2, 3);
    g->wait();
    return {ready::Env{}, runner::Doctor{}, std::nullopt};
  };
  type(z, (games() / "disc.iso").string());
  z.checks.runChecks();
  ASSERT_TRUE(wtest::waitFor([&] { return z.readyWhat == "the game's source code"; }));
  EXPECT_EQ(card(z).back(), ready::waitingText("the game's source code"));
  EXPECT_TRUE(wtest::waitFor([&] { return z.game.dumpBar->Value() == 0.5; }));
  EXPECT_TRUE(z.game.dumpBar->isVisibleTo(z.game.dumpCard));
  EXPECT_TRUE(tasks.empty());
  g->release();
  run.join();
  ASSERT_TRUE(wtest::waitFor([&] { return !z.checking; }));
  ASSERT_EQ(tasks.size(), 1u) << "the plan is asked once getting ready is done";
  runTask();
  EXPECT_EQ(card(z).at(2), "This is Velocitune, NTSC-U 1.0");
  EXPECT_EQ(card(z).at(3), "The game's own code, unchanged");
  EXPECT_FALSE(z.game.dumpBar->isVisibleTo(z.game.dumpCard)) << "kept for the next wait, out of sight";
}

// Runs what is due on the GUI thread, deferred deletions included.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(gamePage, AVisitAgainKeepsTheCardAndANewAnswerChangesOnlyItsOwnLines) {
  touch(games() / "disc.iso");
  const std::string path = (games() / "disc.iso").string();
  Wizard& z = open();
  z.env = ready::Env{};
  type(z, path);
  runTask();
  ASSERT_TRUE(z.next->isEnabled());
  auto held = [&z] {
    std::vector<QPointer<wrapText>> out;
    for (auto* t : z.game.dumpCard->findChildren<wrapText*>())
      if (t->isVisibleTo(z.game.dumpCard)) out.emplace_back(t);
    return out;
  };
  const std::vector<std::string> shown = card(z);
  const auto lines = held();
  ASSERT_EQ(lines.size(), 4u);

  z.onNext();
  ASSERT_EQ(z.cur, pPlatforms);
  z.onBack();
  ASSERT_EQ(z.cur, pGame);
  settle();
  EXPECT_EQ(card(z), shown);
  EXPECT_EQ(held(), lines) << "the same lines, not made again";

  // Another answer for the same test: the game's own lines stay, the verdict follows it.
  answer = planOf("known", "PAL 1.1");
  z.game.askDumpPlan();
  runTask();
  settle();
  EXPECT_EQ(card(z), (std::vector<std::string>{shown[0], shown[1], "This is Velocitune, PAL 1.1", shown[3]}));
  const auto now = held();
  EXPECT_TRUE(lines[0] && lines[1] && lines[3]);
  EXPECT_FALSE(lines[2]);
  EXPECT_EQ(now[3], lines[3]);
}

TEST_F(gamePage, TheCardIsReadiedWhileWelcomeIsInFrontAndEnteringKeepsIt) {
  touch(games() / "disc.iso");
  Wizard& z = open();
  z.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  type(z, (games() / "disc.iso").string());  // getting ready has not run: the card waits
  z.show(pWelcome);
  settle();
  // Getting ready says what it is busy with while the page is not in front.
  z.readyWhat = "the game's source code";
  z.game.readyBusy();
  z.refreshNav();
  const std::string waiting = ready::waitingText("the game's source code");
  ASSERT_TRUE(wtest::waitFor([&] { return !card(z).empty() && card(z).back() == waiting; }))
      << "readied for the state as it stands";
  EXPECT_TRUE(z.game.dumpBar->isVisibleTo(z.game.dumpCard));
  QPointer<QWidget> gameCard = z.game.dumpCard->findChild<QWidget*>("gameChecked");
  QPointer<QWidget> wait = z.game.dumpCard->findChild<QWidget*>("dumpWaiting");
  ASSERT_TRUE(gameCard && wait);
  EXPECT_TRUE(tasks.empty());
  EXPECT_TRUE(asked.empty()) << "nothing asked before the page is entered";

  z.show(pGame);
  settle();
  EXPECT_TRUE(gameCard && wait) << "entering finds it made";
  EXPECT_EQ(card(z).back(), waiting);
  EXPECT_TRUE(tasks.empty());
}

// The stand-in build command line, run through the fake uv, answers the plan.
TEST_F(window, ThePlanComesFromTheBuildCommandLine) {
  auto cfg = gamecfg::Parse(R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "glidex", "app": "Velocitune"},
    "release": {"repo": "https://example.org/g.git", "tag": "v1.4.0", "commit": "abc"},
    "targets": ["windows", "steamos"],
    "options": [{"key": "scale", "label": "Render scale", "kind": "range", "min": 1, "max": 4, "default": 1,
                 "config": "render.scale", "toml": {"1": "1", "2": "2", "3": "3", "4": "4"}}]
  })");
  ASSERT_TRUE(cfg) << cfg.error().message();
  Options o = wtest::options();
  o.Cfg = *cfg;
  o.Root = (home / "build").string();
  Wizard& z = make(o);
  z.welcome.setPath("fresh");
  z.show(pGame);
  ASSERT_TRUE(z.st->Set("scale", "3"));

  const fs::path port = home / "port";
  fs::copy(fs::path(WIZARD_FIXTURES) / "qln", port, fs::copy_options::recursive);
  const fs::path args = home / "args.jsonl";
  ready::Env env;
  env.Runner.UV = std::string(WIZARD_FIXTURES) + "/uv";
  env.Runner.Game = port.string();
  env.Runner.Slug = "glidex";
  for (char** e = environ; *e; ++e) env.Runner.Env.push_back(*e);
  env.Runner.Env.push_back("QLN_SCENARIO=otherrelease");
  env.Runner.Env.push_back("QLN_ARGS_LOG=" + args.string());
  z.env = env;
  fs::create_directories(z.root);

  touch(home / "games" / "disc.iso");
  const std::string disc = (home / "games" / "disc.iso").string();
  z.game.dumpEntry->setText(QString::fromStdString(disc));
  z.game.checkDumpNow();
  ASSERT_TRUE(wtest::waitFor([&] { return z.game.dumpAsked; }));
  ASSERT_TRUE(z.game.dumpPlan) << wtest::readText(z.logFile());
  EXPECT_EQ(runner::XbeRisk(&*z.game.dumpPlan), "release");
  std::vector<std::string> shown;
  for (auto* t : z.game.dumpCard->findChildren<wrapText*>())
    if (t->isVisibleTo(z.game.dumpCard)) shown.push_back(t->Text().toStdString());
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2], "A different release of the game");
  EXPECT_EQ(shown[3],
            "Your game is a different release (PAL 1.1) than the one this port was made for (NTSC-U 1.0). The build "
            "may fail or the game may misbehave.");

  // The seed was written whole before the request that names it.
  const fs::path seed = z.root / model::kSeedFile;
  EXPECT_EQ(base::readFile(seed).value_or(""), *z.st->Seed());
  const std::string line = wtest::readText(args);
  EXPECT_NE(line.find("[\"package\", \"" + z.st->Target + "\", \"--dump\", \"" + disc + "\", \"--seed-config\", \"" +
                      seed.string() + "\", \"--out\""),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("\"--plan\", \"--json\"]"), std::string::npos) << line;
}

}  // namespace
