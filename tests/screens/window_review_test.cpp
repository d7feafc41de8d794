// The Review page: its rows and plans following the choices, stale plan
// answers dropped, the disk sums per volume, Build's readiness, "Rebuild
// everything", long paths, and the plans of the real command line's stand-in.
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>

#include <atomic>
#include <mutex>
#include <thread>

#include "../runner/fixture.h"
#include "base/files.h"
#include "kit/copy.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/wraptext.h"
#include "report/build.h"
#include "screens/review.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;

// Sizes are counted in decimal gigabytes, so a plan of 2 * GB reads as "2.0 GB" in the expected
// lines with no rounding to think about.
constexpr int64_t GB = 1000000000;

// Two options that reach the build by different ways: "hud" has a flag of its own on the command
// line, while "scale" has a config key and a TOML value. Other tests rely on both defaults, since
// with nothing changed the Settings row must read "As shipped".
gamecfg::Config reviewConfig() {
  gamecfg::Config c = wtest::config();
  gamecfg::Option scale;
  scale.key = "scale";
  scale.label = "Resolution scale";
  scale.kind = "choice";
  scale.values = {"1", "2", "3"};
  scale.default_ = "1";
  scale.config = "render.scale";
  scale.toml = {{"1", "1"}, {"2", "2"}, {"3", "3"}};
  // One value has a label, which is why a chosen scale of 2 is expected as "2 (Sharp)" in the
  // Settings row.
  scale.labels = {{"2", "Sharp"}};
  gamecfg::Option hud;
  hud.key = "hud";
  hud.label = "Sharper HUD";
  hud.kind = "bool";
  hud.default_ = false;
  hud.flag = "--hud-pack";
  c.options = {scale, hud};
  // "macos" has no entry here, and the test of the saves lines depends on that: it expects no line
  // for that platform. Adding an entry would change its expected texts.
  c.data = {{"windows", "%LOCALAPPDATA%\\Velocitune"}, {"steamos", "~/.local/share/velocitune"}};
  return c;
}

// The size doubles as a mark: tests answer different requests with different sizes and then read
// from the page which answer arrived. With no disk entries given, the plan carries no space
// figures to sum.
runner::Plan fullPlan(int64_t size, std::vector<runner::PlanDisk> disk = {}) {
  runner::Plan p;
  p.Schema = 1;
  p.FullSize = size;
  p.Output = runner::PlanOutput{.Kind = "full", .Why = "no base given", .WhyCodes = {"no_base"}};
  p.Disk = std::move(disk);
  return p;
}

// Compares whole arguments, so a path that merely contains the word does not count as a match.
bool holds(const std::vector<std::string>& args, const std::string& word) {
  return std::find(args.begin(), args.end(), word) != args.end();
}

// Plan requests are held back in `tasks` instead of running, so a test decides when each one runs
// and in which order. The usual course is to replace `planAsk`, show the page, check what it shows
// while waiting, then run the tasks and check the answer. `open()` does not empty the queue, so a
// test that opens several wizards has to leave it empty itself.
class review : public wtest::window {
 protected:
  /// The controller on the fresh route with a getting-ready result, its
  /// plan tasks queued until a test runs them.
  Wizard& open(gamecfg::Config cfg = reviewConfig()) {
    screens::Options o = wtest::options();
    o.Cfg = std::move(cfg);
    Wizard& z = make(o);
    z.root = home / "build";
    fs::create_directories(z.root);
    // The output folder lies beside the build folder, not inside it, so the clash warning stays
    // away unless a test moves `out` below `root`.
    z.out = home / "out";
    z.welcome.setPath("fresh");
    // A getting-ready result must be there, even an empty one: without it the page asks for no
    // plan and the queue stays empty.
    z.env = ready::Env{};
    z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
    return z;
  }

  /// Runs the queued plan tasks (all, or the one at `at`) and delivers
  /// their answers.
  void runTasks() {
    // The queue is moved out before anything runs. A request queued by a running task thus lands
    // in the fresh list for the next call and cannot disturb the loop. The events are processed
    // afterwards, so that answers posted to the window have arrived when this returns.
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& t : now) wtest::runTask(t);
    QCoreApplication::processEvents();
  }
  // The entry stays in the queue after its function is moved out, so the other indexes keep their
  // meaning: a test can run 1 and then 0, or 0 and then 1. The same index must not be run twice,
  // and the spent entries remain until the queue is cleared.
  void runTask(size_t at) {
    auto t = std::move(tasks.at(at));
    wtest::runTask(t);
    QCoreApplication::processEvents();
  }
  // Widgets given to deleteLater() go when their DeferredDelete event is delivered, which a bare
  // processEvents() outside an event loop does not do. Checks that a QPointer became null, or
  // stayed set, mean something only after this call.
  static void dropDeleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Label lines come first and quiet texts after them, whatever their places on the page. An empty
  // list means that the plan box shows neither kind.
  std::vector<std::string> planLines() const {
    std::vector<std::string> out;
    for (auto* l : w->review.summaryPlan->findChildren<pathLabel*>("planLine"))
      out.push_back(l->Text().toStdString());
    for (auto* q : w->review.summaryPlan->findChildren<quietText*>()) out.push_back(q->Text().toStdString());
    return out;
  }
  // A missing row gives a marker text, so the comparison fails with a readable message instead of
  // following a null pointer.
  std::string rowValue(const std::string& term) const {
    auto* r = w->review.summaryBox->findChild<QWidget*>(QString::fromStdString("row-" + term));
    if (!r) return "<no row>";
    return r->findChild<pathLabel*>("value")->Text().toStdString();
  }
  std::string tech() const { return w->review.summaryTech->Text().toStdString(); }

  std::vector<std::function<void()>> tasks;
};

// What the plan box shows from the moment the page is filled until the answer comes. Tests use it
// to tell "asked again" from "the old answer is still shown".
const std::string kChecking = "Checking what the build will make\u2026";

TEST_F(review, StaleAnswersAreDroppedInEitherOrder) {
  // Two fills, the second with "Rebuild everything": only the second
  // fill's plan may reach the page, whichever task ends first.
  for (bool newerFirst : {false, true}) {
    SCOPED_TRACE(newerFirst ? "the newer task ends first" : "the older task ends first");
    Wizard& z = open();
    int asked = 0;
    z.planAsk = [&asked](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
      ++asked;
      // The size tells the two fills apart: the first has no "--clean" and gets 1 GB, the second
      // has it and gets 2 GB.
      return fullPlan(holds(args, "--clean") ? 2 * GB : 1 * GB);
    };
    z.show(pReview);
    z.st->Clean = true;
    z.review.fillSummary();
    ASSERT_EQ(tasks.size(), 2u);

    // Index 1 is the task of the second fill, since show() queued the first one and fillSummary()
    // the second.
    runTask(newerFirst ? 1 : 0);
    if (newerFirst) {
      EXPECT_EQ(planLines(), std::vector<std::string>{"Makes: the full installer (2.0 GB)"});
    } else {
      EXPECT_EQ(planLines(), std::vector<std::string>{kChecking}) << "the older answer is dropped";
      EXPECT_FALSE(z.plan);
    }
    runTask(newerFirst ? 0 : 1);
    EXPECT_EQ(planLines(), std::vector<std::string>{"Makes: the full installer (2.0 GB)"});
    ASSERT_TRUE(z.plan);
    EXPECT_EQ(z.plan->FullSize, 2 * GB);
    // A task overtaken at the seed gate asks nothing and logs no failure.
    EXPECT_EQ(asked, newerFirst ? 1 : 2);
    EXPECT_EQ(logText().find("plan: "), std::string::npos);
    // Both entries are still in the queue, though already run. Without this the next round would
    // count four tasks where it expects two.
    tasks.clear();
  }
}

TEST_F(review, AnOptionChangedOnOptionsIsReviewedAndPlannedAgain) {
  Wizard& z = open();
  std::vector<std::vector<std::string>> asks;
  std::vector<std::string> seedSeen;
  fs::path seedFile = z.root / "wizard-seed.toml";
  z.planAsk = [&](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
    asks.push_back(args);
    // The seed file is read at the moment of the request. Looking at it after the run would show
    // that it was written, but not that it was written before the command line was asked.
    seedSeen.push_back(fs::exists(seedFile) ? wtest::readText(seedFile) : "<none>");
    return fullPlan(holds(args, "--hud-pack") ? 3 * GB : 1 * GB);
  };
  z.show(pOptions);
  z.onNext();
  ASSERT_EQ(z.cur, pReview);
  runTasks();
  EXPECT_EQ(rowValue("Settings"), "As shipped");
  EXPECT_EQ(planLines(), std::vector<std::string>{"Makes: the full installer (1.0 GB)"});
  EXPECT_NE(tech().find("Every option at its default: no config.toml is written."), std::string::npos) << tech();
  ASSERT_EQ(asks.size(), 1u);
  // With every option at its default there is nothing to seed, so the argument must be absent, not
  // present with an empty file.
  EXPECT_FALSE(holds(asks[0], "--seed-config"));

  // Back to Options, two options changed as its controls write them, and
  // on to Review again.
  z.onBack();
  ASSERT_EQ(z.cur, pOptions);
  ASSERT_TRUE(z.st->Set("scale", "2"));
  ASSERT_TRUE(z.st->Set("hud", "true"));
  z.onNext();
  EXPECT_EQ(planLines(), std::vector<std::string>{kChecking});
  runTasks();
  EXPECT_EQ(rowValue("Settings"), "Resolution scale: 2 (Sharp)\nSharper HUD: on");
  EXPECT_EQ(planLines(), std::vector<std::string>{"Makes: the full installer (3.0 GB)"});
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_TRUE(holds(asks[1], "--hud-pack"));
  EXPECT_TRUE(holds(asks[1], "--seed-config"));
  EXPECT_TRUE(holds(asks[1], base::pathText(seedFile)));
  // The seed was written whole before the command line was asked.
  auto seed = z.st->Seed();
  ASSERT_TRUE(seed && !seed->empty());
  EXPECT_EQ(seedSeen[1], *seed);
  EXPECT_NE(tech().find("config.toml for a first install:\n" + *seed), std::string::npos) << tech();
  EXPECT_NE(tech().find("--hud-pack"), std::string::npos);
}

TEST_F(review, TheDiskSumIsShownPerVolume) {
  // Windows and Steam Deck share one build tree: on one volume they need
  // 3 + 3 (packages) + 2 (import once) + 10 (one tree) + 1 (slack) = 19 GB.
  struct row {
    const char* name;
    bool oneVolume;
    std::vector<std::string> lines;
  };
  const row rows[] = {
      {"one volume",
       true,
       {"There is not enough free disk space for all these platforms in one run: they need 19.0 GB in /disk/build "
        "and 18.0 GB is free. Untick a platform or free some space: the platforms after the space runs out stop "
        "otherwise."}},
      {"two volumes",
       false,
       {"Makes: the full installer for Windows (1.0 GB)", "Makes: the full installer for Steam Deck or Linux (4.0 GB)"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    Wizard& z = open();
    z.st->SetTargets({"windows", "steamos"});
    std::vector<std::pair<fs::path, fs::path>> asked;
    // The volume question is answered by the table, so the test needs no real mounts and the paths
    // need not exist. The recorded pairs show that two platforms lead to one comparison, in the
    // order of the targets.
    z.sameVolume = [&](const fs::path& a, const fs::path& b) {
      asked.emplace_back(a, b);
      return r.oneVolume;
    };
    z.planAsk = [](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
      // The second argument is the platform the request is for, so each platform gets a plan of
      // its own.
      bool win = args.at(1) == "windows";
      // Each plan needs 16 GB: its stages add up to 10 + 2 + 3 = 15, and the remaining 1 is the
      // slack. Either platform alone fits in the 18 GB free, so two volumes give no warning. On
      // one volume the joint need is 19 GB, and the warning takes the place of both "Makes" lines.
      runner::PlanDisk d{.Path = win ? "/disk/build" : "/disk/other",
                         .Free = 18 * GB,
                         .Need = 16 * GB,
                         .Stages = {{"build", 10 * GB}, {"import", 2 * GB}, {"package", 3 * GB}}};
      return fullPlan(win ? 1 * GB : 4 * GB, {d});
    };
    z.show(pReview);
    runTasks();
    EXPECT_EQ(planLines(), r.lines);
    EXPECT_EQ(asked, (std::vector<std::pair<fs::path, fs::path>>{{"/disk/build", "/disk/other"}}));
    EXPECT_EQ(z.plans.size(), 2u);
    EXPECT_TRUE(z.next->isEnabled()) << "lack of room warns; it does not stop Build";
  }
}

TEST_F(review, BuildIsReadyByTheRules) {
  struct row {
    const char* name;
    const char* path;
    std::optional<runner::PlanOutput> output;  // none: the request fails
    bool answered;
    bool clash;
    bool ready;
  };
  using O = runner::PlanOutput;
  // The plan turns Build off in one case here: an update whose answer has arrived, makes nothing,
  // and does not name "disk" among its reasons. A fresh build, a failed request or an answer still
  // on its way leaves it on. An output folder inside the build folder turns it off whatever the
  // plan says.
  const row rows[] = {
      {"fresh build", "fresh", O{.Kind = "full"}, true, false, true},
      {"fresh build whose plan makes nothing", "fresh", O{.Kind = "none", .WhyCodes = {"no_base"}}, true, false, true},
      {"update that can be made", "update", O{.Kind = "patch"}, true, false, true},
      {"update refused", "update", O{.Kind = "none", .WhyCodes = {"other_build"}}, true, false, false},
      {"update refused for disk space", "update", O{.Kind = "none", .WhyCodes = {"other_build", "disk"}}, true,
       false, true},
      {"update refused, plan still coming", "update", O{.Kind = "none", .WhyCodes = {"other_build"}}, false, false,
       true},
      {"plan request failed", "update", std::nullopt, true, false, true},
      {"output folder in the build folder", "fresh", O{.Kind = "full"}, true, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    Wizard& z = open();
    z.welcome.setPath(r.path);
    // The folder is put below "src" in the build folder, and the warning is expected to name that
    // part.
    if (r.clash) z.out = z.root / "src" / "out";
    auto out = r.output;
    z.planAsk = [out](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
      if (!out) return base::fail(base::Error("plan failed on purpose"));
      runner::Plan p = fullPlan(GB);
      p.Output = out;
      return p;
    };
    z.show(pReview);
    // For the row whose plan is still coming, the task stays queued, so the page is judged in its
    // waiting state.
    if (r.answered) runTasks();
    EXPECT_EQ(z.next->isEnabled(), r.ready);
    EXPECT_EQ(z.next->text(), "Build");
    auto* warn = z.review.summaryBox->findChild<quietText*>("outClash");
    EXPECT_EQ(warn != nullptr, r.clash);
    if (warn) {
      EXPECT_EQ(warn->Text(), outClashText("src"));
    }
    // A failed request leaves no trace on the page: the waiting line goes, the technical text
    // falls back to its base without a plan, and the reason is found in the log.
    if (!r.output) {
      EXPECT_EQ(planLines(), std::vector<std::string>{});
      EXPECT_NE(logText().find("plan: plan failed on purpose"), std::string::npos);
      EXPECT_EQ(tech(), z.review.techBase) << "no plan in the technical text";
    }
    // The unanswered row leaves a live task behind. It belongs to this round's wizard and must not
    // run in the next round.
    tasks.clear();
  }

  // Without getting ready's result nothing is asked and Build stays on.
  Wizard& z = open();
  // The result has to go before the page is shown, because entering the page is what would queue
  // the request.
  z.env.reset();
  int asked = 0;
  z.planAsk = [&asked](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    ++asked;
    return fullPlan(GB);
  };
  z.show(pReview);
  runTasks();
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(planLines().empty());
  EXPECT_TRUE(z.next->isEnabled());
}

TEST_F(review, RebuildEverythingClearsCleanedAndAsksAgain) {
  Wizard& z = open();
  std::vector<std::vector<std::string>> asks;
  z.planAsk = [&asks](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
    asks.push_back(args);
    return fullPlan(GB);
  };
  // Set beforehand so that the tick has something to clear: were it false from the start, the
  // later check would pass even if ticking did nothing to it.
  z.procRec->cleaned = true;  // an earlier build already rebuilt
  z.win->show();
  z.show(pReview);
  runTasks();
  auto* adv = z.review.summaryBox->findChild<QWidget*>("advanced");
  auto* rebuild = adv->findChild<QCheckBox*>("rebuild");
  EXPECT_FALSE(rebuild->isChecked());
  EXPECT_FALSE(rebuild->isVisibleTo(adv)) << "Advanced starts folded";
  QTest::mouseClick(adv->findChild<QToolButton*>(), Qt::LeftButton);
  ASSERT_TRUE(rebuild->isVisible());
  QCoreApplication::processEvents();  // the opened section is laid out
  auto* scroll = qobject_cast<QScrollArea*>(z.pages[pReview]->obj);
  scroll->ensureWidgetVisible(rebuild);

  // The tick makes the page fill itself anew from inside the box's own signal. The guarded pointer
  // shows both halves of the rule: the old box is alive right after the click and gone once the
  // deferred deletes have run.
  QPointer<QCheckBox> ticked(rebuild);
  // The click goes near the left edge, where the tick mark is. A check box reacts on its mark and
  // text, so the middle of a widget stretched across the page could miss both.
  QTest::mouseClick(rebuild, Qt::LeftButton, {}, QPoint(6, rebuild->height() / 2));
  EXPECT_TRUE(ticked) << "the box whose signal ran is not deleted under it";
  EXPECT_TRUE(z.st->Clean);
  {
    // `cleaned` is shared state guarded by `procMu`, so it is read under that lock.
    std::lock_guard lock(z.procRec->procMu);
    EXPECT_FALSE(z.procRec->cleaned);
  }
  EXPECT_EQ(planLines(), std::vector<std::string>{kChecking});
  runTasks();
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_TRUE(holds(asks[1], "--clean"));
  dropDeleted();
  EXPECT_FALSE(ticked) << "the old box goes once its signal is over";
  // The old box has been deleted, so the plain pointers from before the click must not be used
  // again; both widgets are looked up afresh.
  adv = z.review.summaryBox->findChild<QWidget*>("advanced");
  rebuild = adv->findChild<QCheckBox*>("rebuild");
  EXPECT_TRUE(rebuild->isChecked());
  EXPECT_TRUE(rebuild->isVisible()) << "ticked, the section stays open";
  EXPECT_TRUE(z.review.summaryPlan->isVisible()) << "the plan box moves into the new content";

  // Unticking keeps what the last build did and folds the section.
  z.procRec->cleaned = true;
  QCoreApplication::processEvents();
  scroll->ensureWidgetVisible(rebuild);
  // Unticking is not the mirror of ticking: `Clean` goes back to false, but `cleaned` stays true,
  // because the earlier rebuild did happen.
  QTest::mouseClick(rebuild, Qt::LeftButton, {}, QPoint(6, rebuild->height() / 2));
  EXPECT_FALSE(z.st->Clean);
  EXPECT_TRUE(z.procRec->cleaned);
  dropDeleted();
  adv = z.review.summaryBox->findChild<QWidget*>("advanced");
  EXPECT_FALSE(adv->findChild<QCheckBox*>("rebuild")->isVisible());
}

TEST_F(review, AVisitMakesAgainOnlyWhatChanged) {
  // Back and forth with the same choices, the page keeps every part it
  // shows; a changed choice changes its own part and no other.
  Wizard& z = open();
  z.planAsk = [](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
    return fullPlan(holds(args, "--hud-pack") ? 3 * GB : 1 * GB);
  };
  z.win->show();
  z.show(pReview);
  runTasks();
  // Guarded pointers show two things at once: that the old widget was not deleted, and that the
  // page still holds that same one. A plain address could match by chance if a new widget took the
  // freed memory.
  auto part = [&](const char* name) { return QPointer<QWidget>(z.review.summaryBox->findChild<QWidget*>(name)); };
  auto value = [&](const std::string& term) {
    return QPointer<QWidget>(part(("row-" + term).c_str())->findChild<pathLabel*>("value"));
  };
  QPointer<QWidget> settings = value("Settings"), saves = part("saves"), adv = part("advanced");
  auto plans = z.review.summaryPlan->findChildren<pathLabel*>("planLine");
  ASSERT_EQ(plans.size(), 1);
  QPointer<pathLabel> planLine = plans[0];

  z.onBack();
  z.onNext();
  // The waiting text is shown in the same label that held the old answer and will take the new
  // one, which is why `planLine` must survive the round trip.
  EXPECT_EQ(planLines(), std::vector<std::string>{kChecking});
  runTasks();
  dropDeleted();
  EXPECT_EQ(planLines(), std::vector<std::string>{"Makes: the full installer (1.0 GB)"});
  EXPECT_TRUE(settings && saves && adv && planLine) << "the same choices keep their parts";
  EXPECT_EQ(value("Settings"), settings);
  EXPECT_EQ(part("saves"), saves);
  EXPECT_EQ(part("advanced"), adv);

  // An option changed: its row's value follows in place, the plan's line
  // takes the new answer, the rest stays as it was.
  z.onBack();
  ASSERT_TRUE(z.st->Set("hud", "true"));
  z.onNext();
  runTasks();
  dropDeleted();
  EXPECT_EQ(rowValue("Settings"), "Sharper HUD: on");
  // The text changed but the widget did not: the row's value is rewritten in place.
  EXPECT_EQ(value("Settings"), settings);
  EXPECT_EQ(planLines(), std::vector<std::string>{"Makes: the full installer (3.0 GB)"});
  EXPECT_EQ(part("saves"), saves);
  EXPECT_EQ(part("advanced"), adv);

  // Two platforms: the rows and the saves lines follow; "Advanced" stays.
  z.onBack();
  z.st->SetTargets({"windows", "steamos"});
  z.onNext();
  runTasks();
  dropDeleted();
  EXPECT_EQ(rowValue("For"), "Windows (a setup program), Steam Deck or Linux PC (a .tar with install.sh)");
  EXPECT_FALSE(saves) << "new saves lines";
  auto* box = part("saves").data();
  ASSERT_TRUE(box);
  // Both platforms have a data folder in the config, so there is one line for each.
  EXPECT_EQ(box->findChildren<quietText*>().size(), 2);
  EXPECT_EQ(part("advanced"), adv);

  // An output folder that clashes warns until another one is picked.
  z.out = z.root / "src" / "out";
  z.review.fillSummary();
  runTasks();
  ASSERT_TRUE(z.review.summaryBox->findChild<quietText*>("outClash"));
  z.out = home / "out";
  z.review.fillSummary();
  runTasks();
  dropDeleted();
  EXPECT_FALSE(z.review.summaryBox->findChild<quietText*>("outClash"));
}

TEST_F(review, ItIsReadiedAheadWhileOptionsIsInFrontAndAsksOnlyOnEntry) {
  // While Options is in front, the Review page's parts are made for the
  // choices as they stand, and again after a change; nothing is asked of
  // the command line until the page is entered, and entering keeps the
  // parts made ahead.
  Wizard& z = open();
  int asked = 0;
  z.planAsk = [&asked](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    ++asked;
    return fullPlan(1 * GB);
  };
  z.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  z.show(pOptions);
  QCoreApplication::processEvents();
  EXPECT_EQ(rowValue("Settings"), "As shipped");
  auto* hud = z.win->findChild<QAbstractButton*>("option-hud");
  ASSERT_TRUE(hud);
  // The option is changed through its control, not by writing to the state, so the change takes
  // the path that makes the Review page ready again.
  hud->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(rowValue("Settings"), "Sharper HUD: on");
  // The queue is checked as well as the count: a request waiting in it would not have raised
  // `asked` yet.
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(asked, 0);
  auto part = [&](const char* name) { return QPointer<QWidget>(z.review.summaryBox->findChild<QWidget*>(name)); };
  QPointer<QWidget> settings = part("row-Settings"), adv = part("advanced");
  ASSERT_TRUE(settings && adv);
  // What entering shows first is there too: the commands and the plan
  // being asked.
  EXPECT_EQ(planLines(), std::vector<std::string>{kChecking});
  const std::string techAhead = tech();
  EXPECT_NE(techAhead.find("velocitune"), std::string::npos) << techAhead;
  auto asking = z.review.summaryPlan->findChildren<pathLabel*>("planLine");
  ASSERT_EQ(asking.size(), 1);
  QPointer<pathLabel> askingLine = asking[0];

  z.onNext();
  ASSERT_EQ(z.cur, int(pReview));
  // Parts that entering had replaced would still be alive until their deferred delete ran, so this
  // must come before the pointers are checked.
  dropDeleted();
  EXPECT_TRUE(settings && adv) << "entering keeps the parts made ahead";
  EXPECT_EQ(tech(), techAhead);
  EXPECT_TRUE(askingLine) << "and the plan line it showed";
  EXPECT_EQ(planLines(), std::vector<std::string>{kChecking});
  runTasks();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(planLines(), std::vector<std::string>{"Makes: the full installer (1.0 GB)"});
}

TEST_F(review, JobsArePickedAndSaved) {
  Wizard& z = open();
  z.planAsk = [](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    return fullPlan(GB);
  };
  runner::Doctor d;
  // Four cores give five entries, "Automatic" and then 1 to 4, so an entry's index is also its
  // number of jobs. The 3 is the number quoted for "Automatic".
  d.Resources = runner::Resources{.Cores = 4, .Jobs = 3};
  z.doctor = d;
  // Nine is more than the four on offer, so the choice falls back to 0, "Automatic".
  z.st->Jobs = 9;  // saved on a computer with more processors
  z.show(pReview);
  runTasks();
  auto* jobs = z.review.summaryBox->findChild<QComboBox*>("jobs");
  ASSERT_EQ(jobs->count(), 5);
  EXPECT_EQ(jobs->itemText(0), "Automatic (3 at a time)");
  EXPECT_EQ(jobs->currentIndex(), 0);
  EXPECT_EQ(z.st->Jobs, 0);
  EXPECT_EQ(z.settings.jobs, 0) << "the settings keep their number until the player picks";

  // A turn of the wheel over the drop-down scrolls the page; it never
  // picks a number the player did not click into.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(jobs, &wheel);
  EXPECT_EQ(jobs->currentIndex(), 0);
  EXPECT_EQ(z.st->Jobs, 0);

  jobs->setCurrentIndex(2);
  // Qt emits activated() when a user picks an entry, not when code sets the index, so the signal
  // is sent by hand to stand for the pick.
  emit jobs->activated(2);
  EXPECT_EQ(z.st->Jobs, 2);
  // Read back from the settings folder, which shows that the pick was stored and not just kept in
  // memory.
  EXPECT_EQ(hostinfo::LoadSettings(settingsDir()).jobs, 2);
  EXPECT_TRUE(tasks.empty()) << "picking asks no plan";
  EXPECT_NE(tech().find("--jobs 2"), std::string::npos) << tech();
}

namespace {
// The widgets that show as windows of their own while it watches, other
// than the main window.
struct shownWindows : QObject {
  std::vector<std::string> names;
  // A filter on the application sees the events of all objects in the GUI thread, so a part that
  // opens for a moment without a parent is caught even if it is placed on the page later.
  shownWindows() { qApp->installEventFilter(this); }
  ~shownWindows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !qobject_cast<QMainWindow*>(w))
        names.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString());
    // Events are passed on untouched; returning true would swallow them and change what is being
    // watched.
    return false;
  }
};
}  // namespace

TEST_F(review, LongPathsWrapAndSavesLinesNameKnownFolders) {
  // The folder name of 120 letters holds neither a slash nor a blank, so wrapping at separators
  // alone would not be enough to keep it within the label.
  const std::string deep = "/" + std::string(40, 'd') + "/" + std::string(120, 'e');
  struct row {
    const char* name;
    std::vector<std::string> targets;
    std::vector<std::string> saves;
  };
  const row rows[] = {
      {"one platform", {"windows"}, {"Saves and settings go in %LOCALAPPDATA%\\Velocitune on the computer you install it on."}},
      {"two platforms, one without a data folder", {"windows", "macos"},
       {"Windows: saves and settings go in %LOCALAPPDATA%\\Velocitune."}},
      {"one platform without a data folder", {"macos"}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    Wizard& z = open();
    z.planAsk = [](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
      return fullPlan(GB);
    };
    z.st->SetTargets(r.targets);
    z.st->Dump = deep + "/velocitune.iso";
    z.out = base::pathFrom(deep + "/out");
    z.win->show();
    // The spy starts after the main window is shown and before the page is filled, so it watches
    // the time in which the page's parts are made.
    shownWindows spy;
    z.show(pReview);
    runTasks();
    EXPECT_EQ(spy.names, std::vector<std::string>{}) << "no part of the page opens as a window of its own";
    std::vector<std::string> saves;
    auto* box = z.review.summaryBox->findChild<QWidget*>("saves");
    for (auto* q : box->findChildren<quietText*>()) saves.push_back(q->Text().toStdString());
    EXPECT_EQ(saves, r.saves);
    // With no lines to show, the box still exists but is hidden.
    EXPECT_EQ(box->isVisibleTo(z.win), !r.saves.empty());
    EXPECT_EQ(rowValue("Game"), "Velocitune v1.4.0\n" + deep + "/velocitune.iso");

    QCoreApplication::processEvents();
    EXPECT_LE(z.win->minimumSizeHint().width(), 780) << "a long path never widens the window";
    EXPECT_EQ(z.win->width(), 780);
    // Nothing is pushed out of the page's sight on the right either.
    QWidget* view = qobject_cast<QScrollArea*>(z.pages[pReview]->obj)->viewport();
    QWidget* gameRow = z.review.summaryBox->findChild<QWidget*>("row-Game");
    auto* game = gameRow->findChild<pathLabel*>("value");
    auto* change = gameRow->findChild<QPushButton*>("change");
    // The right edge of each part is measured in the viewport's coordinates, since a part can be
    // wider than what the scroll area shows while the window keeps its size.
    for (QWidget* part : {static_cast<QWidget*>(game), static_cast<QWidget*>(change)})
      EXPECT_LE(part->mapTo(view, QPoint(part->width(), 0)).x(), view->width());
    EXPECT_GT(game->height(), 3 * game->fontMetrics().height()) << "the path wraps";
    EXPECT_LE(game->document()->idealWidth(), game->viewport()->width()) << "no line runs past the label";
  }
}

// The technical details show the build's commands: a line ends only at a
// blank, never inside an option such as "--out", wherever the output
// folder's length puts the edge.
TEST_F(review, TheTechnicalTextBreaksItsCommandsAtBlanks) {
  Wizard& z = open();
  z.planAsk = [](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    return fullPlan(GB);
  };
  ASSERT_TRUE(z.st->Set("hud", "true"));
  z.st->Dump = "/games/velocitune.iso";
  z.win->show();
  z.show(pReview);
  runTasks();
  // The technical section is opened first, so that its text is laid out at the width it has on the
  // page.
  z.review.summaryAcc->findChild<QToolButton*>()->click();
  // Each round makes the folder name one letter longer, which moves the rest of the command along
  // by one place. Over 40 lengths the edge falls at many different points of the options.
  for (int extra = 0; extra < 40; ++extra) {
    z.out = home / ("out-" + std::string(size_t(extra), 'o'));
    z.review.fillSummary();
    runTasks();
    QCoreApplication::processEvents();
    pathLabel* tech = z.review.summaryTech;
    ASSERT_TRUE(tech->Text().contains(QStringLiteral("--out")));
    (void)tech->document()->size();  // laid out at its width
    for (QTextBlock b = tech->document()->begin(); b.isValid(); b = b.next()) {
      const QTextLayout* l = b.layout();
      // The last line of a paragraph is left out, as it ends with the text and not at a break; a
      // paragraph of one line has nothing to check.
      for (int i = 0; i + 1 < l->lineCount(); ++i) {
        // A layout line is given as an offset and a length in its paragraph, and the blank at
        // which it breaks counts as part of it, so a good break shows as a trailing blank.
        const QString line = b.text().mid(l->lineAt(i).textStart(), l->lineAt(i).textLength());
        EXPECT_TRUE(line.endsWith(QLatin1Char(' '))) << extra << ": " << kit::dropJoiners(line).toStdString();
      }
    }
  }
}

TEST_F(review, TheCommandLineStandInAnswersEachPlatformsPlan) {
  Wizard& z = open();
  z.async = [](std::function<void()> fn) { wtest::runTask(fn); };
  z.st->SetTargets({"windows", "steamos"});
  z.env->Runner = runnertest::fakeRunner(runnertest::kFixtures + "/qln/scenarios/review");
  z.show(pReview);
  ASSERT_TRUE(wtest::waitFor([&] { return z.plan.has_value(); })) << logText();
  EXPECT_EQ(planLines(), (std::vector<std::string>{"Makes: the full installer for Windows (2.1 GB)",
                                                   "Makes: the full installer for Steam Deck or Linux (1.6 GB)"}));
  // The plans keep the order of the targets, so index 1 is "steamos".
  ASSERT_EQ(z.plans.size(), 2u);
  ASSERT_TRUE(z.plans[1]);
  EXPECT_EQ(z.plans[1]->Target, "steamos");
  EXPECT_NE(tech().find("The plan, from package --plan --json:\n  Windows\n  run import (no imported game yet)\n"
                        "  run build (sources changed)\n  run package\n  output: full: no base given"),
            std::string::npos)
      << tech();
  EXPECT_NE(tech().find("  Steam Deck or Linux\n  cached build\n  run package (new target)"), std::string::npos);
  // A warning that comes with a plan goes to the log under the "plan: " prefix; the plan lines
  // checked above do not contain it.
  EXPECT_NE(logText().find("plan: warning: the steamos toolkit is older than the pinned one"), std::string::npos)
      << logText();
}

}  // namespace
