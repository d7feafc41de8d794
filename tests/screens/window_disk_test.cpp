// The build folder's services in the window: the Welcome page's line on an
// earlier clone, the Done page's size line and "Free space".
#include <QMessageBox>

#include <deque>
#include <fstream>

#include "base/files.h"
#include "base/process.h"
#include "repo/mark.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;
using wtest::window;

class disk : public window {
 protected:
  // The controller with background tasks held until the test runs them.
  Wizard& makeDisk() {
    Wizard& z = make();
    z.async = [this](std::function<void()> fn) { tasks.push_back(std::move(fn)); };
    z.treeSize = [this](const fs::path& p) {
      measured.push_back(p);
      return sizes.empty() ? uint64_t{0} : sizes[std::min(measured.size(), sizes.size()) - 1];
    };
    z.cleanRun = [this](const runner::Runner&) {
      ++cleans;
      return cleanAnswer;
    };
    z.win->show();
    return z;
  }

  // Runs the held task at `i` (the oldest by default) and its answer.
  void run(size_t i = 0) {
    ASSERT_LT(i, tasks.size());
    auto fn = std::move(tasks[i]);
    tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
    wtest::runTask(fn);
    QCoreApplication::processEvents();
  }

  // A finished build on the Done page, its size line being measured.
  void doneWithBundle(Wizard& z) {
    z.results = {{"windows", "/out/Velocitune-1.4", std::nullopt}};
    z.buildErr.reset();
    z.done.fillDone();
    z.show(pDone);
  }

  QMessageBox* confirm() const {
    for (QDialog* d : openDialogs())
      if (d->objectName() == "freeConfirm") return qobject_cast<QMessageBox*>(d);
    return nullptr;
  }

  std::string label() const { return w->done.diskLabel->text().toStdString(); }

  std::deque<std::function<void()>> tasks;
  std::vector<fs::path> measured;
  std::vector<uint64_t> sizes;
  base::Result<int64_t> cleanAnswer = int64_t{0};
  int cleans = 0;
};

TEST_F(disk, SizeLineShowsTheLatestMeasure) {
  Wizard& z = makeDisk();
  z.root = home / "build";
  sizes = {41'200'000'000, 40'000'000'000};
  doneWithBundle(z);
  EXPECT_TRUE(z.done.diskRow->isVisibleTo(z.done.inner));
  EXPECT_TRUE(z.done.freeBtn->isVisibleTo(z.done.inner));
  EXPECT_EQ(label(), "Build folder: measuring\u2026");
  ASSERT_EQ(tasks.size(), 1u);
  run();
  EXPECT_EQ(measured, std::vector<fs::path>{home / "build"});
  EXPECT_EQ(label(), "Build folder: 41.2 GB");

  // Two measures under way: the older one's answer, however late, is dropped.
  z.done.showDisk();
  z.done.showDisk();
  ASSERT_EQ(tasks.size(), 2u);
  run(1);  // the newer: 40 GB
  EXPECT_EQ(label(), "Build folder: 40.0 GB");
  run(0);  // the older one answers last
  EXPECT_EQ(label(), "Build folder: 40.0 GB");
}

TEST_F(disk, FreeSpaceAsksThenCleansAndMeasuresAgain) {
  Wizard& z = makeDisk();
  z.env = ready::Env{};
  sizes = {41'200'000'000, 41'200'000'000, 38'100'000'000};
  doneWithBundle(z);
  run();

  // Dismissed: nothing is deleted.
  QTest::mouseClick(z.done.freeBtn, Qt::LeftButton);
  QMessageBox* q = confirm();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->windowTitle().toStdString(), "Free space?");
  EXPECT_EQ(q->text().toStdString(),
            "This deletes the compiled program and the bundles kept in the build folder. Your game files and the "
            "translated code stay, and the output folder is not touched. The next build compiles again.");
  q->button(QMessageBox::No)->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(cleans, 0);
  EXPECT_EQ(label(), "Build folder: 41.2 GB");

  // Confirmed while a measure is still under way.
  z.done.showDisk();
  cleanAnswer = int64_t{3'100'000'000};
  QTest::mouseClick(z.done.freeBtn, Qt::LeftButton);
  ASSERT_NE(confirm(), nullptr);
  confirm()->button(QMessageBox::Yes)->click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(z.done.freeBtn->isEnabled());
  EXPECT_EQ(label(), "Build folder: freeing space\u2026");
  ASSERT_EQ(tasks.size(), 2u);
  run(1);  // the clean answers
  EXPECT_EQ(cleans, 1);
  EXPECT_TRUE(z.done.freeBtn->isEnabled());
  EXPECT_NE(logText().find("free space: 3100000000 bytes"), std::string::npos);
  EXPECT_EQ(label(), "Build folder: freeing space\u2026");  // until the new size is known
  run(0);  // the measure from before the clean: dropped
  EXPECT_EQ(label(), "Build folder: freeing space\u2026");
  run(0);  // the measure after it
  EXPECT_EQ(label(), "Freed 3.1 GB. Build folder: 38.1 GB");

  // A clean that fails: said and logged; the button works again.
  cleanAnswer = base::fail("clean: nothing was deleted");
  z.done.runClean();
  run();
  EXPECT_TRUE(z.done.freeBtn->isEnabled());
  EXPECT_EQ(label(), "Build folder: the space could not be freed; the wizard's log says why.");
  EXPECT_NE(logText().find("free space: clean: nothing was deleted"), std::string::npos);
  EXPECT_TRUE(tasks.empty());

  // Before getting ready has given its result there is nothing to run.
  z.env.reset();
  z.done.runClean();
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(cleans, 2);
}

TEST_F(disk, TheCleanLogsTheCommandsOwnErrorLines) {
  // A scenario of this test's own: the clean prints two lines on standard
  // error and deletes nothing.
  const fs::path scenario = home / "scenario";
  fs::create_directories(scenario);
  std::ofstream(scenario / "clean.json") << R"({"total": 0, "deleted": false})";
  std::ofstream(scenario / "clean.stderr") << "cleaning the build tree\nnothing to delete\n";
  Wizard& z = make();  // the default clean
  runner::Runner r;
  r.UV = std::string(WIZARD_FIXTURES) + "/uv";
  r.Game = std::string(WIZARD_FIXTURES) + "/qln";
  r.Slug = "glidex";
  r.Env = runner::Environ(base::processEnvironment(), "", {"/usr/bin"});
  r.Env.push_back("QLN_SCENARIO=" + base::pathText(scenario));
  z.env = ready::Env{};
  z.env->Runner = r;
  z.treeSize = [](const fs::path&) { return uint64_t{0}; };
  doneWithBundle(z);
  z.done.runClean();  // tasks run at once here
  QCoreApplication::processEvents();
  const std::string log = logText();
  size_t first = log.find("free space: cleaning the build tree");
  size_t second = log.find("free space: nothing to delete");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_EQ(label(), "Build folder: the space could not be freed; the wizard's log says why.");
}

TEST_F(disk, WelcomeNamesAnEarlierClone) {
  Wizard& z = make();
  QLabel* found = z.welcome.foundLabel;
  ASSERT_NE(found, nullptr);
  const fs::path withClone = home / "with", without = home / "without";
  fs::create_directories(withClone / "src" / ".git" / "qln");
  std::ofstream(withClone / "src" / ".git" / "qln" / "wizard.json")
      << repo::markText({"repo", "v1.3.0", "fedcba9876543210fedcba9876543210fedcba98", ""});
  fs::create_directories(without);

  z.welcome.setRoot(base::pathText(withClone));
  EXPECT_FALSE(found->isHidden());
  EXPECT_EQ(found->text().toStdString(), "Build folder found: Velocitune v1.3.0 (fedcba9). This release will reuse it.");
  z.welcome.setRoot(base::pathText(without));
  EXPECT_TRUE(found->isHidden());
  EXPECT_EQ(found->text().toStdString(), "");
}

}  // namespace
