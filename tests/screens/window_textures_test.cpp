// The texture preset's lines on the Options page and the local texture page:
// Configure… starts the page and opens its address, a save makes the
// estimates follow, leaving the page stops it, stale answers and events of
// an older page are dropped, and the page's token never reaches the log.
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/files.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "screens/options.h"
#include "screens/review.h"
#include "screens/textures.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;
using wtest::window;

const char* kAddr = "http://127.0.0.1:4567/?t=s3cr3tT0ken";

// The texture preset option, after `before` (options of the config's JSON).
gamecfg::Config texConfig(const std::string& before = "") {
  auto c = gamecfg::Parse(R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "velocitune", "app": "Velocitune"},
    "release": {"repo": "https://example.org/g.git", "tag": "v1.4.0", "commit": "abc"},
    "targets": ["windows", "steamos", "macos"],
    "options": [)" + before + R"({"key": "textures", "label": "Textures", "kind": "choice", "values": ["off", "2x", "4x"],
                 "default": "off", "flag": "--texture-preset"}]})");
  EXPECT_TRUE(c) << c.error().message();
  return c ? *c : gamecfg::Config{};
}

// A page process whose end the test controls: it ends when asked to quit,
// on a cancel or a kill, or when the test says so.
struct fakePage {
  std::mutex m;
  std::condition_variable cv;
  bool ended = false;
  std::atomic<int> cancels{0}, waitsDone{0};
  void end() {
    std::lock_guard l(m);
    ended = true;
    cv.notify_all();
  }
  static ready::previewProc proc(const std::shared_ptr<fakePage>& p) {
    return {[p] { ++p->cancels; p->end(); return base::Status{}; },
            [p] { p->end(); return base::Status{}; },
            [p] {
              std::unique_lock l(p->m);
              p->cv.wait(l, [&] { return p->ended; });
              ++p->waitsDone;
              return base::Status{};
            }};
  }
};

runner::Plan planWith(double seconds) {
  runner::Plan p;
  runner::PlanTextures t;
  t.Basis = "files";
  t.Presets["2x"] = runner::PlanPreset{seconds, 120, {}};
  p.Textures = t;
  return p;
}

class texturePage : public window {
 protected:
  Wizard& open(const gamecfg::Config& c = texConfig()) {
    Options o = wtest::options();
    o.Cfg = c;
    Wizard& z = make(o);
    z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
    z.planAsk = [this](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
      asked.push_back(args);
      return planWith(30.0 * static_cast<double>(asked.size()));
    };
    z.openLink = [this](const std::string& url) { opened.push_back(url); };
    z.previewStart = [this](const runner::Runner&, runner::LineFunc onLine) -> base::Result<ready::previewProc> {
      lines = std::move(onLine);
      pages.push_back(std::make_shared<fakePage>());
      return fakePage::proc(pages.back());
    };
    z.previewQuit = [this](const std::string& addr) {
      {
        std::lock_guard l(quitM);
        quits.push_back(addr);
      }
      pages.back()->end();
      return base::Status{};
    };
    // The fake page ends at once on a quit; the grace only has to outlast a loaded machine.
    z.previewGrace = std::chrono::milliseconds(3000);
    z.previewPoll = std::chrono::milliseconds(10);
    ready::Env e;
    e.Runner.Game = (home / "game").string();
    z.env = e;
    z.welcome.setPath("fresh");
    z.st->Dump = "/games/velocitune.iso";
    z.show(pOptions);
    return z;
  }
  void runTasks() {
    while (!tasks.empty()) {
      auto fn = std::move(tasks.front());
      tasks.pop_front();
      wtest::runTask(fn);
    }
    QCoreApplication::processEvents();
  }
  QString text(const char* name) { return find<kit::quietText>(name)->Text(); }
  std::vector<std::string> quitsNow() {
    std::lock_guard l(quitM);
    return quits;
  }

  std::deque<std::function<void()>> tasks;
  std::vector<std::vector<std::string>> asked;
  std::vector<std::string> opened;
  runner::LineFunc lines;
  std::vector<std::shared_ptr<fakePage>> pages;
  std::mutex quitM;
  std::vector<std::string> quits;
};

TEST_F(texturePage, ConfigureOpensTheAnnouncedPageAndLeavingStopsIt) {
  Wizard& z = open();
  auto* btn = find<QPushButton>("texConfigure");
  ASSERT_NE(btn, nullptr);
  EXPECT_TRUE(btn->isEnabled());
  EXPECT_EQ(z.options.textures.texState(), ready::previewState::none);

  btn->click();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(z.options.textures.texState(), ready::previewState::starting);
  EXPECT_EQ(text("texStatus"), QString::fromUtf8(ready::kPageStarting.data()));
  lines("GET http://127.0.0.1:4567/?t=s3cr3tT0ken");  // an address's token is taken out even before
  lines(std::string("preview: ") + kAddr);
  lines("request with s3cr3tT0ken");
  lines("preview: http://127.0.0.1:9999/?t=other");  // later announcements are ignored
  ASSERT_TRUE(wtest::waitFor([&] { return !opened.empty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, std::vector<std::string>{kAddr});
  EXPECT_EQ(z.options.textures.texState(), ready::previewState::open);
  EXPECT_EQ(text("texStatus"), QString::fromUtf8(ready::kPageOpen.data()));

  // A second press opens the same page again and starts no other.
  btn->click();
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_EQ(opened, (std::vector<std::string>{kAddr, kAddr}));

  // Leaving the Options page stops it with the quit request.
  z.show(pReview);
  EXPECT_EQ(z.options.textures.texState(), ready::previewState::stopping);
  ASSERT_TRUE(wtest::waitFor([&] { return z.options.textures.texState() == ready::previewState::none; }));
  EXPECT_EQ(quitsNow(), std::vector<std::string>{kAddr});
  EXPECT_EQ(pages[0]->cancels, 0);
  EXPECT_FALSE(z.options.textures.stopPreview()) << "nothing left to stop";

  const std::string logged = logText();
  EXPECT_NE(logged.find("texture page: listening"), std::string::npos);
  EXPECT_NE(logged.find("texture page: request with ***"), std::string::npos);
  EXPECT_EQ(logged.find("s3cr3tT0ken"), std::string::npos) << logged;
}

TEST_F(texturePage, StopWaitsAndAPageThatNeverAnnouncedIsCancelled) {
  Wizard& z = open();
  find<QPushButton>("texConfigure")->click();
  ASSERT_EQ(pages.size(), 1u);
  std::function<void()> wait = z.options.textures.stopPreview();
  ASSERT_TRUE(wait);
  wait();  // returns once the page has ended
  EXPECT_TRUE(quitsNow().empty()) << "no address yet: no quit request";
  EXPECT_EQ(pages[0]->cancels, 1);
  // The stopped page announcing itself late opens nothing.
  const runner::LineFunc first = lines;
  first(std::string("preview: ") + kAddr);
  for (int i = 0; i < 5; ++i) QTest::qWait(5);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(text("texStatus"), "");

  // A new page starts; the old page's end and announcement, arriving late,
  // leave it alone.
  find<QPushButton>("texConfigure")->click();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_TRUE(wtest::waitFor([&] { return pages[0]->waitsDone >= 2; }));
  first("preview: http://127.0.0.1:4568/?t=older");
  for (int i = 0; i < 5; ++i) QTest::qWait(5);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(z.options.textures.texState(), ready::previewState::starting);
  EXPECT_EQ(text("texStatus"), QString::fromUtf8(ready::kPageStarting.data()));

  // That page ending by itself before its announcement says it did not start.
  pages[1]->end();
  ASSERT_TRUE(wtest::waitFor([&] { return z.options.textures.texState() == ready::previewState::none; }));
  EXPECT_EQ(text("texStatus"), QString::fromUtf8(ready::kPageFailed.data()));
}

// Two stops under way, the later one ending first: the page reads as
// stopping until the earlier one has ended too.
TEST_F(texturePage, EveryStopUnderWayCountsUntilItEnds) {
  Wizard& z = open();
  textureView& tex = z.options.textures;
  auto* btn = find<QPushButton>("texConfigure");
  btn->click();  // never announces: its stop waits out the grace, then cancels
  ASSERT_TRUE(tex.stopPreview());
  btn->click();
  ASSERT_EQ(pages.size(), 2u);
  lines(std::string("preview: ") + kAddr);
  ASSERT_TRUE(wtest::waitFor([&] { return !opened.empty(); }));
  ASSERT_TRUE(tex.stopPreview());  // quits at once
  ASSERT_TRUE(wtest::waitFor([&] { return tex.stopping == 1; })) << "the later stop has ended";
  EXPECT_EQ(tex.texState(), ready::previewState::stopping);
  EXPECT_EQ(pages[0]->cancels, 0) << "the earlier stop is still in its grace";
  ASSERT_TRUE(wtest::waitFor([&] { return tex.texState() == ready::previewState::none; }, std::chrono::seconds(10)));
  EXPECT_EQ(pages[0]->cancels, 1);
  EXPECT_EQ(tex.stopping, 0);
}

TEST_F(texturePage, ASaveMakesTheEstimatesFollow) {
  Wizard& z = open();
  runTasks();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(text("texEstimate").toStdString(), ready::texEstimate(planWith(30).Textures, *ready::texOption(*z.cfg)));
  EXPECT_FALSE(find<kit::quietText>("texSaved")->isVisibleTo(z.win));

  find<QPushButton>("texConfigure")->click();
  fs::path conf = ready::texConfigPath(home / "game");
  fs::create_directories(conf.parent_path());
  std::ofstream(conf) << "preset = \"2x\"\n";
  fs::last_write_time(conf, fs::file_time_type::clock::now() + std::chrono::hours(1));
  ASSERT_TRUE(wtest::waitFor([&] { return !tasks.empty(); })) << "a save asks the estimates again";
  EXPECT_TRUE(find<kit::quietText>("texSaved")->isVisibleTo(z.win));
  EXPECT_EQ(text("texSaved").toStdString(), ready::texSavedText());
  runTasks();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(text("texEstimate").toStdString(), ready::texEstimate(planWith(60).Textures, *ready::texOption(*z.cfg)));
  (void)z.options.textures.stopPreview();
}

// Below a few other options the texture lines lie under the fold:
// "Configure…" stands at the start of its line with the hint beside it
// hidden, and a press or a save brings the state lines into view.
TEST_F(texturePage, ConfigureStandsAtTheLineStartAndItsStateComesIntoView) {
  std::string before;
  for (int i = 0; i < 6; ++i)
    before += R"({"key": "opt)" + std::to_string(i) + R"(", "flag": "--opt)" + std::to_string(i) +
              R"(", "label": "Option", "kind": "bool", "default": false,
                  "hint": "A hint of two lines at most, for a page taller than its window."},)";
  Wizard& z = open(texConfig(before));
  z.win->show();
  QCoreApplication::processEvents();
  QScrollArea* scroll = z.options.scroll;
  auto* btn = find<QPushButton>("texConfigure");
  auto* status = find<kit::quietText>("texStatus");
  auto* saved = find<kit::quietText>("texSaved");
  auto inView = [&](QWidget* w) {
    const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    return w->isVisible() && scroll->viewport()->rect().contains(r);
  };
  EXPECT_FALSE(find<kit::quietText>("texNeed")->isVisibleTo(z.win));
  EXPECT_EQ(btn->mapTo(find<QWidget>("texSlot"), QPoint(0, 0)).x(), 0) << "at the start of its line";
  ASSERT_FALSE(inView(btn)) << "the lines start below the fold";

  btn->click();
  ASSERT_TRUE(wtest::waitFor([&] { return inView(status); })) << "a press shows the state line";
  EXPECT_EQ(text("texStatus"), QString::fromUtf8(ready::kPageStarting.data()));

  scroll->verticalScrollBar()->setValue(0);
  fs::path conf = ready::texConfigPath(home / "game");
  fs::create_directories(conf.parent_path());
  std::ofstream(conf) << "preset = \"2x\"\n";
  fs::last_write_time(conf, fs::file_time_type::clock::now() + std::chrono::hours(1));
  ASSERT_TRUE(wtest::waitFor([&] { return inView(saved); })) << "a save shows the saved line";
  EXPECT_TRUE(inView(status));
  (void)z.options.textures.stopPreview();
}

TEST_F(texturePage, AStaleEstimateIsDroppedAndAFailureLogged) {
  Wizard& z = open();
  z.options.textures.fillTextures();  // entering again asks again
  ASSERT_EQ(tasks.size(), 2u);
  auto older = std::move(tasks.front());
  tasks.pop_front();
  runTasks();  // the newer answer
  older();
  QCoreApplication::processEvents();
  EXPECT_EQ(text("texEstimate").toStdString(), ready::texEstimate(planWith(30).Textures, *ready::texOption(*z.cfg)))
      << "the older request's answer is dropped";
  EXPECT_EQ(asked.at(0), z.st->PlanArgs("", base::pathText(z.out)));

  z.planAsk = [](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    return base::fail("plan: exit status 2");
  };
  z.options.textures.fillTextures();
  runTasks();
  EXPECT_EQ(text("texEstimate"), QString::fromUtf8(ready::kTexNotMeasured.data()));
  EXPECT_NE(logText().find("texture estimate: plan: exit status 2"), std::string::npos);
}

// Start over drops an estimate still under way; the next visit asks anew.
TEST_F(texturePage, StartOverDropsTheEstimateUnderWay) {
  Wizard& z = open();
  ASSERT_EQ(tasks.size(), 1u);
  z.startOver();
  runTasks();
  EXPECT_EQ(text("texEstimate"), QString::fromUtf8(ready::kTexEstCounting.data())) << "answered after start over";
  z.welcome.setPath("fresh");
  z.show(pOptions);
  runTasks();
  EXPECT_EQ(text("texEstimate").toStdString(), ready::texEstimate(planWith(60).Textures, *ready::texOption(*z.cfg)));
}

TEST_F(texturePage, ConfigureWaitsForTheChecksAndTheGameFiles) {
  struct row {
    bool env;
    std::string dump;
  };
  for (const row& r : {row{false, "/games/a.iso"}, row{true, ""}, row{true, "/games/a.iso"}}) {
    Wizard& z = open();
    if (!r.env) z.env.reset();
    z.st->Dump = r.dump;
    z.options.textures.fillTextures();
    const std::string need = ready::texNeedText(r.env, r.dump);
    EXPECT_EQ(find<QPushButton>("texConfigure")->isEnabled(), need.empty()) << need;
    EXPECT_EQ(text("texNeed").toStdString(), need);
    if (!r.env) {
      EXPECT_EQ(text("texEstimate"), QString::fromUtf8(ready::kTexEstNoChecks.data()));
    }
  }
}

}  // namespace

namespace {

TEST_F(texturePage, TheReviewPageNamesTheTexturePlan) {
  Wizard& z = open();
  ASSERT_TRUE(z.st->Set("textures", "2x"));
  runner::Plan p = planWith(90);
  p.Textures->Config = runner::PlanTexConfig{"config/enhance-textures.toml", "ab12"};
  z.review.showPlan(p);
  const std::string want = ready::texSummaryText(*z.st, &p);
  ASSERT_FALSE(want.empty());
  QStringList shown;
  for (auto* q : z.review.summaryPlan->findChildren<pathLabel*>("planLine")) shown << q->Text();
  EXPECT_TRUE(shown.join("\n").contains(QString::fromStdString(want))) << shown.join("\n").toStdString();
}

}  // namespace
