// The window's routes, navigation, Welcome page, settings and start over.
#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <set>

#include "base/files.h"
#include "kit/chip.h"
#include "kit/icons.h"
#include "kit/choice.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "screens/pagekit.h"
#include "kit/quiet.h"
#include "report/build.h"
#include "window_fixture.h"
#include "../fixtures/pixels.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;
using wtest::window;

QString stepText(Wizard& w) { return w.win->findChild<quietText*>("stepText")->Text(); }

// Options for a window built as the program builds it: the pages after
// Welcome once the window is first painted.
screens::Options latePages() {
  screens::Options o = wtest::options();
  o.LatePages = true;
  return o;
}

// Shows such a window; true once it is exposed and every page is built.
bool shownWithEveryPage(Wizard& z) {
  z.win->show();
  return QTest::qWaitForWindowExposed(z.win) &&
         wtest::waitFor([&] { return z.pages.size() == size_t(pageCount); });
}

// Every page built on road `path`, ready (or getting ready), with what the
// pages ask left unanswered: an answer landing changes a page after its
// first frame, as it would after any.
bool walkable(Wizard& z, const char* path, bool ready = true) {
  z.async = [](std::function<void()>) {};
  z.readyGo = [](std::function<void()>) {};
  if (ready) z.doctor = runner::Doctor{};
  if (!shownWithEveryPage(z)) return false;
  z.welcome.setPath(path);
  return true;
}

TEST_F(window, RoutesStepsAndLabelsFollowThePath) {
  struct row {
    const char* path;
    bool needDisc;
    std::vector<int> route;
    std::vector<std::string> steps;  // step text per route page, "" when hidden
  };
  const row rows[] = {
      {"fresh", false, {0, 2, 3, 4, 5, 6, 7}, {"", "Step 1 of 4", "Step 2 of 4", "Step 3 of 4", "Step 4 of 4", "", ""}},
      {"", false, {0, 2, 3, 4, 5, 6, 7}, {"", "Step 1 of 4", "Step 2 of 4", "Step 3 of 4", "Step 4 of 4", "", ""}},
      {"update", false, {0, 8, 9, 5, 6, 7}, {"", "Step 1 of 3", "Step 2 of 3", "Step 3 of 3", "", ""}},
      {"update", true, {0, 8, 9, 2, 5, 6, 7}, {"", "Step 1 of 4", "Step 2 of 4", "Step 3 of 4", "Step 4 of 4", "", ""}},
  };
  Wizard& z = make();
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.path) + (r.needDisc ? " with the game files" : ""));
    z.st->Path = r.path;
    z.st->NeedDisc = r.needDisc;
    EXPECT_EQ(z.order(), r.route);
    for (size_t i = 0; i < r.route.size(); ++i) {
      z.render(r.route[i]);
      EXPECT_EQ(stepText(z).toStdString(), r.steps[i]) << "page " << r.route[i];
      EXPECT_EQ(z.stepRow->isHidden(), r.steps[i].empty()) << "page " << r.route[i];
    }
  }

  // Next's and Back's labels and enabling.
  z.st->Path = "fresh";
  const std::pair<int, const char*> labels[] = {{0, "Start"}, {2, "Next"}, {5, "Build"}, {6, "Next"}, {7, "Quit"}};
  for (auto [pg, label] : labels) {
    z.render(pg);
    EXPECT_EQ(z.next->text().toStdString(), label) << "page " << pg;
    EXPECT_EQ(z.back->text().toStdString(), pg == 7 ? "Start over" : "Back");
    EXPECT_EQ(z.back->isEnabled(), pg != 0);
  }
  // The header's sub line follows the path, except on Welcome.
  z.render(2);
  EXPECT_EQ(z.win->findChild<quietText*>("headSub")->Text(), QString::fromUtf8("Play \u00b7 Fresh build"));
  z.st->Path = "update";
  z.render(8);
  EXPECT_EQ(z.win->findChild<quietText*>("headSub")->Text(), QString::fromUtf8("Play \u00b7 Update build"));
  z.render(0);
  EXPECT_EQ(z.win->findChild<quietText*>("headSub")->Text(), "Build wizard");
}

TEST_F(window, NextAndBackWalkTheRouteWithTheHooks) {
  Wizard& z = make();
  z.welcome.setPath("update");
  std::vector<std::string> calls;
  std::map<int, wtest::standInPage*> stand;
  for (int i : {8, 9, 5}) {
    wtest::standInPage& p = *(stand[i] = &standIn(z, i));
    p.onEnter = [&calls, i] { calls.push_back("enter " + std::to_string(i)); };
    p.onLeave = [&calls, i] { calls.push_back("leave " + std::to_string(i)); };
  }
  z.doctor = runner::Doctor{};  // no check run from Welcome
  z.win->show();
  QTest::mouseClick(z.next, Qt::LeftButton);  // the footer's buttons are wired to onNext and onBack
  EXPECT_EQ(z.cur, 8);
  QTest::mouseClick(z.back, Qt::LeftButton);
  EXPECT_EQ(z.cur, 0);
  calls.clear();
  z.onNext();
  EXPECT_EQ(z.cur, 8);
  z.onNext();
  EXPECT_EQ(z.cur, 9);
  z.onNext();
  EXPECT_EQ(z.cur, 5);
  z.onBack();
  EXPECT_EQ(z.cur, 9);
  z.show(9);  // the current page again: enter once more, no leave
  EXPECT_EQ(calls, (std::vector<std::string>{"enter 8", "leave 8", "enter 9", "leave 9", "enter 5", "leave 5",
                                             "enter 9", "enter 9"}));

  // Readiness comes from the page's hook, and refreshNav follows it.
  bool ok = false;
  stand[9]->isReady = [&ok] { return ok; };
  z.refreshNav();
  EXPECT_FALSE(z.next->isEnabled());
  ok = true;
  z.refreshNav();
  EXPECT_TRUE(z.next->isEnabled());

  // Out-of-range pages and steps past either end do nothing.
  z.show(10);
  z.show(-1);
  EXPECT_EQ(z.cur, 9);
  z.show(7);
  z.move(+1);
  EXPECT_EQ(z.cur, 7);

  // While a build runs, Next gives way to Cancel and Back is off.
  z.show(6);
  z.building = true;
  z.refreshNav();
  EXPECT_TRUE(z.nextObj->isHidden());
  EXPECT_FALSE(z.cancelBtn->isHidden());
  EXPECT_FALSE(z.back->isEnabled());
  EXPECT_FALSE(z.next->isEnabled());
  z.building = false;
  z.refreshNav();
  EXPECT_FALSE(z.nextObj->isHidden());
  EXPECT_TRUE(z.cancelBtn->isHidden());
}

TEST_F(window, APageChangeDrawsTheNewPageAndLeavesUpdatesOn) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.doctor = runner::Doctor{};
  z.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  for (int i : {int(pGame), int(pPlatforms), int(pGame)}) {
    SCOPED_TRACE(i);
    QWidget* page = z.pages[size_t(i)]->obj;
    wtest::eventCount seen(QEvent::Paint);
    page->installEventFilter(&seen);
    z.show(i);
    EXPECT_EQ(z.body->currentWidget(), page);
    EXPECT_TRUE(z.frameW->updatesEnabled());
    EXPECT_TRUE(page->updatesEnabled());
    EXPECT_TRUE(wtest::waitFor([&] { return seen.n > 0; })) << "the page in front is drawn";
    page->removeEventFilter(&seen);
  }
}

// Where each widget shown in `in` stands in the window, by its class and
// name (a widget is known by its address while the test holds the window).
std::map<const QWidget*, std::pair<std::string, QRect>> placed(const QWidget* in) {
  std::map<const QWidget*, std::pair<std::string, QRect>> r;
  for (const QWidget* c : in->findChildren<QWidget*>())
    if (c->isVisible())
      r[c] = {std::string(c->metaObject()->className()) + " " + c->objectName().toStdString(),
              QRect(c->mapTo(in->window(), QPoint(0, 0)), c->size())};
  return r;
}

// A page change is laid out whole before the window draws again: when the
// change returns, the layouts asked for while it ran have run, so what the
// first paint shows is what the page settles to. Left to the event loop,
// the layouts ran partly after the first paint: the header's steps showed
// squeezed, or the page sat where the header of the page before had left
// it, for a frame.
TEST_F(window, APageChangeIsLaidOutBeforeItPaints) {
  for (const char* road : {"fresh", "update"}) {
    SCOPED_TRACE(road);
    Wizard& z = make(latePages());
    ASSERT_TRUE(walkable(z, road));
    // The pages readied off screen, one per turn of the event loop.
    QTest::qWait(200);
    auto change = [&](const std::string& what, const std::function<void()>& click) {
      SCOPED_TRACE(what);
      QCoreApplication::processEvents();
      click();
      const auto before = placed(z.frameW);
      // Each request asks the layout around it in a request of its own.
      for (int round = 0; round < 16; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const auto after = placed(z.frameW);
      std::vector<std::string> moved;
      for (const auto& [w, at] : after)
        if (auto was = before.find(w); was == before.end() || was->second.second != at.second)
          moved.push_back(at.first);
      for (const auto& [w, at] : before)
        if (!after.count(w)) moved.push_back(at.first + " (gone)");
      EXPECT_EQ(moved, std::vector<std::string>{}) << "moved once the change had returned";
    };
    const std::vector<int> route = z.order();
    const size_t review = size_t(std::find(route.begin(), route.end(), int(pReview)) - route.begin());
    for (int pass = 0; pass < 2; ++pass) {
      change("Next from Welcome", [&] { z.onNext(); });
      for (size_t i = 1; i < review; ++i) change("Next to page " + std::to_string(route[i + 1]), [&] { z.move(+1); });
      if (pass == 0)
        for (size_t i = review; i > 0; --i) change("Back to page " + std::to_string(route[i - 1]), [&] { z.onBack(); });
    }
    change("Done", [&] { z.show(pDone); });
    change("Start over", [&] { z.onBack(); });
    EXPECT_EQ(z.cur, int(pWelcome));
  }
}

TEST_F(window, FirstStartAndTheWelcomePage) {
  Wizard& z = make();
  EXPECT_TRUE(z.firstRun);
  EXPECT_TRUE(fs::exists(settingsFile())) << "the ticked box writes settings.json while the window is built";
  EXPECT_NE(find<QLabel>("unsignedLine"), nullptr);
  EXPECT_EQ(z.root, hostinfo::DefaultRoot("velocitune"));
  EXPECT_EQ(z.cur, 0);
  EXPECT_EQ(z.title->text(), "Welcome");
  EXPECT_FALSE(z.next->isEnabled()) << "no path chosen yet";
  EXPECT_EQ(find<quietText>("pathHelp")->Text(), "Pick one to see what it makes.");
  EXPECT_FALSE(find<choiceCard>("path-fresh")->On());
  EXPECT_FALSE(find<choiceCard>("path-update")->On());
  EXPECT_FALSE(z.welcome.foldersOpen());

  // Tapping "Update build" saves it, marks that card alone and enables Start.
  find<choiceCard>("path-update")->Tapped();
  EXPECT_EQ(hostinfo::LoadSettings(settingsDir()).path, "update");
  EXPECT_TRUE(find<choiceCard>("path-update")->On());
  EXPECT_FALSE(find<choiceCard>("path-fresh")->On());
  EXPECT_TRUE(find<quietText>("pathHelp")->Text().startsWith("A small update for a device"));
  EXPECT_TRUE(z.next->isEnabled());
  // The same card again writes nothing.
  fs::remove(settingsFile());
  find<choiceCard>("path-update")->Tapped();
  EXPECT_FALSE(fs::exists(settingsFile()));

  // Unticking the newer-wizard box is saved; the next start is no first run.
  find<QCheckBox>("updateBox")->setChecked(false);
  EXPECT_TRUE(hostinfo::LoadSettings(settingsDir()).no_update_check);
  make();
  EXPECT_FALSE(w->firstRun);
  EXPECT_EQ(find<QLabel>("unsignedLine"), nullptr);
  EXPECT_FALSE(find<QCheckBox>("updateBox")->isChecked());
  EXPECT_EQ(w->st->Path, "update");
  EXPECT_TRUE(find<choiceCard>("path-update")->On());
}

// Building and showing the window shows one window: a widget shown before
// it has a parent would flash up as a window of its own.
TEST_F(window, BuildingTheWindowShowsNoStrayWindows) {
  struct showSpy : QObject {
    QStringList shown;
    bool eventFilter(QObject* o, QEvent* e) override {
      auto* wid = qobject_cast<QWidget*>(o);
      if (e->type() == QEvent::Show && wid && wid->isWindow())
        shown << QString::fromLatin1(wid->metaObject()->className()) + " " + wid->objectName();
      return false;
    }
  } spy;
  QCoreApplication::instance()->installEventFilter(&spy);
  Wizard& z = make();
  z.win->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(z.win));
  QCoreApplication::instance()->removeEventFilter(&spy);
  EXPECT_EQ(spy.shown.join(", ").toStdString(), "screens::mainWindow ");
}

// With late pages the window first shows Welcome alone; the other pages
// follow its first paint, or come at once when one is asked for sooner,
// and the window ends up as it would have been built whole.
TEST_F(window, LatePagesFollowTheFirstPaint) {
  Wizard& eager = make();
  ASSERT_EQ(eager.pages.size(), size_t(pageCount));
  eager.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(eager.win));
  QCoreApplication::processEvents();
  const QSize eagerMin = eager.win->minimumSizeHint();
  keep();  // compared page by page below

  const screens::Options o = latePages();
  Wizard& z = make(o);
  EXPECT_EQ(z.pages.size(), 1u);
  EXPECT_EQ(z.title->text(), "Welcome");
  EXPECT_EQ(z.welcome.rootLabel, nullptr) << "the folded rows wait too";
  z.win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
  EXPECT_TRUE(wtest::waitFor([&] { return z.pages.size() == size_t(pageCount); }));
  QCoreApplication::processEvents();
  ASSERT_NE(z.welcome.rootLabel, nullptr);
  EXPECT_EQ(z.welcome.rootLabel->Text().toStdString(), base::pathText(z.root));
  EXPECT_TRUE(z.welcome.updateBox->isChecked());
  EXPECT_TRUE(fs::exists(settingsFile())) << "the ticked box is saved as before";
  EXPECT_EQ(z.body->count(), pageCount);
  EXPECT_EQ(z.win->minimumSizeHint(), eagerMin);
  EXPECT_EQ(z.win->size(), QSize(780, 640));
  EXPECT_EQ(z.cur, int(pWelcome));

  // The later pages, readied off screen after the first paint, show as the
  // pages of the window built whole do: every widget where it is there.
  QTest::qWait(200);
  auto places = [](QWidget* page) {
    std::vector<QRect> r;
    for (QWidget* c : page->findChildren<QWidget*>())
      if (c->isVisible()) r.push_back(QRect(c->mapTo(page, QPoint(0, 0)), c->size()));
    return r;
  };
  eager.welcome.setPath("fresh");
  z.welcome.setPath("fresh");
  for (int i : {int(pGame), int(pPlatforms), int(pOptions), int(pReview), int(pDone)}) {
    SCOPED_TRACE(i);
    eager.show(i);
    z.show(i);
    QCoreApplication::processEvents();
    EXPECT_EQ(places(z.pages[size_t(i)]->obj), places(eager.pages[size_t(i)]->obj));
    // The header's chip and steps, made once the window was up, sit where
    // those of the window built whole do.
    for (auto [late, whole] : {std::pair<QWidget*, QWidget*>{z.chipW, eager.chipW}, {z.stepRow, eager.stepRow},
                               {z.title, eager.title}, {z.help, eager.help}}) {
      ASSERT_NE(late, nullptr);
      EXPECT_EQ(late->isVisible(), whole->isVisible());
      if (late->isVisible())
        EXPECT_EQ(QRect(late->mapTo(z.win, QPoint()), late->size()),
                  QRect(whole->mapTo(eager.win, QPoint()), whole->size()));
    }
  }

  // The fold opened before any paint shows its rows at once.
  Wizard& fold = make(o);
  find<QToolButton>("folders")->click();
  EXPECT_TRUE(fold.welcome.foldersOpen());
  ASSERT_NE(fold.welcome.outLabel, nullptr);
  EXPECT_EQ(fold.welcome.outLabel->Text().toStdString(), base::pathText(fold.out));

  // Start pressed before any paint: the pages are built on the spot.
  Wizard& soon = make(o);
  find<choiceCard>("path-fresh")->Tapped();
  soon.onNext();
  EXPECT_EQ(soon.pages.size(), size_t(pageCount));
  EXPECT_EQ(soon.cur, int(pGame));
  EXPECT_EQ(soon.body->currentWidget(), soon.pages[pGame]->obj);
}

TEST_F(window, AnUnreadableSettingsFileGivesEmptySettings) {
  // settings.json as a folder: reading it fails, and so does every write.
  fs::create_directories(settingsFile());
  Wizard& z = make();
  EXPECT_EQ(z.settings, hostinfo::Settings{});
  EXPECT_EQ(z.root, hostinfo::DefaultRoot("velocitune"));
  EXPECT_EQ(z.st->Path, "");
  z.win->show();
  EXPECT_TRUE(z.win->isVisible());
  z.welcome.setPath("fresh");
  EXPECT_EQ(z.st->Path, "fresh") << "the choice holds for this run";
  EXPECT_NE(logText().find("settings: "), std::string::npos) << "the failed write is logged";
}

TEST_F(window, ALongFolderPathWrapsInsideThePage) {
  // One path segment of 100 characters with no place to break at.
  std::string segment;
  for (int i = 0; i < 100; ++i) segment += char('a' + i % 26);
  Options o = wtest::options();
  o.Root = (home / segment / "build").string();
  Wizard& z = make(o);
  z.welcome.setOut((home / segment / "out").string());
  z.welcome.setFoldersOpen(true);
  z.win->show();
  ASSERT_TRUE(wtest::waitFor([&] { return z.win->isVisible(); }));
  QCoreApplication::processEvents();

  EXPECT_EQ(z.win->width(), 780);
  EXPECT_LE(z.win->minimumSizeHint().width(), 780) << "no outside text widens the window";
  QWidget* page = z.welcome.scroll->widget();
  EXPECT_LE(page->width(), z.welcome.scroll->viewport()->width());
  const QRect inWindow = z.win->rect();
  for (const char* name : {"rootLabel", "outLabel"}) {
    SCOPED_TRACE(name);
    auto* l = find<pathLabel>(name);
    ASSERT_TRUE(l->Text().contains(QString::fromStdString(segment)));
    EXPECT_LE(l->geometry().right(), page->width());
    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "every line of the path shows";
    EXPECT_GT(l->height(), 2 * l->fontMetrics().lineSpacing()) << "the long name wraps inside itself";
  }
  for (const char* name : {"changeRoot", "changeOut"}) {
    auto* b = find<QPushButton>(name);
    EXPECT_TRUE(inWindow.contains(QRect(b->mapTo(z.win, QPoint(0, 0)), b->size()))) << name;
  }
}

TEST_F(window, SavedSettingsAndOptionsAtStart) {
  struct row {
    std::string json;
    std::string patchFrom;
    std::string path;
    int jobs;
    std::string target;
  };
  const row rows[] = {
      {R"({"path": "Fresh", "jobs": -3})", "", "", 0, "steamos"},
      {R"({"path": "fresh", "jobs": 6})", "", "fresh", 6, "steamos"},
      {R"({"path": "fresh"})", "/base/build", "update", 0, "steamos"},
      {R"({"targets": "macos"})", "", "", 0, "macos"},
      {R"({"targets": ["linux"]})", "", "", 0, "steamos"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.json + " " + r.patchFrom);
    fs::create_directories(settingsDir());
    std::ofstream(settingsFile()) << r.json;
    Options o = wtest::options();
    o.PatchFrom = r.patchFrom;
    Wizard& z = make(o);
    EXPECT_FALSE(z.firstRun);
    EXPECT_EQ(z.st->Path, r.path);
    EXPECT_EQ(z.st->Jobs, r.jobs);
    EXPECT_EQ(z.st->Target, r.target);
    EXPECT_EQ(z.st->PatchFrom, r.patchFrom);
  }

  // The root option wins over the saved folder; the output folder follows it.
  fs::path saved = home / "saved-root", given = home / "given-root";
  std::ofstream(settingsFile()) << R"({"root": ")" + saved.string() + R"("})";
  Options o = wtest::options();
  o.Root = given.string();
  Wizard& z = make(o);
  EXPECT_EQ(z.root, given);
  EXPECT_TRUE(z.outDefault);
  EXPECT_EQ(z.out, hostinfo::DefaultOut(given).dir);
}

TEST_F(window, FoldersAreCheckedAndSaved) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  fs::path r1 = home / "build1";
  z.welcome.setRoot(r1.string());
  EXPECT_EQ(z.root, r1);
  EXPECT_EQ(hostinfo::LoadSettings(settingsDir()).root, r1.string());
  EXPECT_EQ(z.out, hostinfo::DefaultOut(r1).dir) << "the default output folder follows the build folder";
  EXPECT_EQ(hostinfo::LoadSettings(settingsDir()).out, "");
  // The labels hold the paths exactly as they are, so a copied path works.
  EXPECT_EQ(find<pathLabel>("rootLabel")->Text().toStdString(), r1.string());
  EXPECT_EQ(find<pathLabel>("outLabel")->Text().toStdString(), hostinfo::DefaultOut(r1).dir.string());

  // An output folder inside the clone is refused: warning shown, fold opened, Next off.
  fs::path inSrc = r1 / "src" / "dist";
  z.welcome.setOut(inSrc.string());
  EXPECT_EQ(hostinfo::LoadSettings(settingsDir()).out, inSrc.string());
  EXPECT_FALSE(z.welcome.outNote->isHidden());
  EXPECT_TRUE(z.welcome.outNote->Text().contains("build folder's src folder"));
  EXPECT_TRUE(z.welcome.foldersOpen());
  EXPECT_FALSE(z.next->isEnabled());
  fs::path elsewhere = home / "bundles";
  z.welcome.setOut(elsewhere.string());
  EXPECT_TRUE(z.welcome.outNote->isHidden());
  EXPECT_TRUE(z.next->isEnabled());

  // Once chosen, the output folder stays when the build folder moves; a
  // cancelled chooser (empty answer) changes nothing.
  z.welcome.setRoot((home / "build2").string());
  EXPECT_EQ(z.out, elsewhere);
  z.welcome.setRoot("");
  z.welcome.setOut("");
  EXPECT_EQ(z.root, home / "build2");
  EXPECT_EQ(z.out, elsewhere);

  // A settings folder that cannot be written only logs.
  z.setDir = home / "home" / "file-in-the-way" / "sub";
  std::ofstream(home / "home" / "file-in-the-way") << "x";
  z.welcome.setPath("update");
  EXPECT_NE(wtest::readText(home / "config" / "velocitune-wizard" / "wizard.log").find("settings: "), std::string::npos);
}

TEST_F(window, TheToolkitFolderChooserHasNoTitleAndFollowsTheAnswer) {
  Options o = wtest::options();
  o.NoDialog = true;
  Wizard& z = make(o);
  z.win->show();
  auto chooser = [&]() -> QFileDialog* {
    for (QDialog* d : openDialogs())
      if (auto* f = qobject_cast<QFileDialog*>(d)) return f;
    return nullptr;
  };
  QTest::mouseClick(find<QPushButton>("changeRoot"), Qt::LeftButton);
  QFileDialog* d = chooser();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "");
  EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the window's close box keeps working";
  fs::path picked = home / "picked";
  emit d->fileSelected(QString::fromStdString(picked.string()));
  EXPECT_EQ(z.root, picked);
  d->reject();
  // A cancel changes nothing.
  QTest::mouseClick(find<QPushButton>("changeOut"), Qt::LeftButton);
  fs::path before = z.out;
  ASSERT_NE(chooser(), nullptr);
  chooser()->reject();
  EXPECT_EQ(z.out, before);
}

TEST_F(window, AClashWarningIsScrolledIntoSight) {
  // In a short window the warning sits below the fold's other rows; Start
  // is off because of it, so the player must see it without scrolling.
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.win->resize(780, 480);
  z.win->show();
  ASSERT_TRUE(wtest::waitFor([&] { return z.win->isVisible(); }));
  z.welcome.setOut((z.root / "src" / "out").string());
  QTest::qWait(100);  // the opened fold is laid out
  EXPECT_EQ(z.welcome.outNote->visibleRegion().boundingRect(), z.welcome.outNote->rect()) << "the whole warning shows";
  EXPECT_EQ(z.welcome.updateBox->visibleRegion().boundingRect(), z.welcome.updateBox->rect())
      << "and the check box under it";
  EXPECT_FALSE(z.next->isEnabled());
}

TEST_F(window, AStartWithAClashOpensThePageAtItsTop) {
  fs::create_directories(settingsDir());
  fs::path root = home / "build";
  fs::create_directories(root / "src" / "out");
  std::ofstream(settingsFile()) << R"({"root": ")" + root.string() + R"(", "out": ")" + (root / "src" / "out").string() +
                                       R"("})";
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "late pages" : "all pages at once");
    Options o = wtest::options();
    o.LatePages = late;
    Wizard& z = make(o);
    ASSERT_NE(z.welcome.outNote, nullptr) << "a clash builds the folder rows at once";
    ASSERT_FALSE(z.welcome.outNote->Text().isEmpty());
    EXPECT_TRUE(z.welcome.foldersOpen());
    z.win->resize(780, 480);
    z.win->show();
    ASSERT_TRUE(wtest::waitFor([&] { return z.win->isVisible(); }));
    QTest::qWait(100);
    EXPECT_EQ(z.welcome.scroll->verticalScrollBar()->value(), 0);
    // Coming back to the page with the clash still there shows the warning.
    z.welcome.setPath("fresh");
    z.show(pGame);
    z.show(pWelcome);
    QTest::qWait(100);
    EXPECT_EQ(z.welcome.outNote->visibleRegion().boundingRect(), z.welcome.outNote->rect());
  }
}

TEST_F(window, StartOverKeepsChecksAndFoldersAndForgetsTheRest) {
  Options o = wtest::options();
  Wizard& z = make(o);
  z.welcome.setPath("fresh");
  z.st->SetTargets({"windows", "macos"});
  z.settings.targets = {"windows", "macos"};
  z.settings.jobs = 4;
  z.saveSettings();
  z.st->Dump = "/games/velocitune.iso";
  z.st->Jobs = 4;
  z.doctor = runner::Doctor{};
  z.env = ready::Env{};
  {
    std::lock_guard lock(z.procRec->procMu);
    z.procRec->cleaned = true;
  }
  // The test of a path: no plan answer of it may land after start over.
  z.game.dumpEntry->setText("/games/velocitune.iso");
  z.game.checkDumpNow();
  const ticket tested = z.game.dumpRun;
  ASSERT_TRUE(tested.current());
  z.game.dumpPlan = runner::Plan{};
  z.xbeAsked = "/games/velocitune.iso";
  // The Review page's plan request is still under way at start over.
  std::vector<std::function<void()>> planTasks;
  z.async = [&planTasks](std::function<void()> fn) { planTasks.push_back(std::move(fn)); };
  z.planAsk = [](const runner::Runner&, const std::vector<std::string>&) -> base::Result<runner::Plan> {
    return runner::Plan{};
  };
  z.review.askPlan();
  z.async = [](std::function<void()> fn) { wtest::runTask(fn); };
  ASSERT_EQ(planTasks.size(), 1u);
  z.plan = runner::Plan{};
  z.plans = {runner::Plan{}};
  z.basePlan = runner::Plan{};
  z.changesPlan = runner::Plan{};
  z.buildErr = base::Error("boom");
  z.results.push_back({"windows", "/out/setup.exe", std::nullopt});
  fs::path rootBefore = z.root, outBefore = z.out;
  // Requests of the Device and Changes pages under way.
  ticket bases = z.device.asks.take(deviceView::baseRun), changes = z.changes.asks.take(changesView::changesRun);
  model::State* same = z.st.get();
  z.show(7);

  z.onBack();  // "Start over"
  EXPECT_EQ(z.cur, 0);
  EXPECT_EQ(z.st.get(), same) << "the state is reset in place";
  EXPECT_EQ(z.st->Path, "");
  EXPECT_EQ(z.st->Dump, "");
  EXPECT_EQ(z.st->Jobs, 0);
  EXPECT_EQ(z.st->Targets, std::vector<std::string>{"steamos"});
  hostinfo::Settings s = hostinfo::LoadSettings(settingsDir());
  EXPECT_EQ(s.path, "");
  EXPECT_EQ(s.jobs, 0);
  EXPECT_TRUE(s.targets.empty());
  EXPECT_EQ(s.no_update_check, false);
  EXPECT_TRUE(z.game.dumpEntry->text().isEmpty());
  EXPECT_FALSE(tested.current()) << "a plan answer still under way is dropped";
  EXPECT_FALSE(bases.current()) << "a builds answer still under way is dropped";
  EXPECT_FALSE(changes.current()) << "an update plan answer still under way is dropped";
  wtest::runTask(planTasks[0]);
  QCoreApplication::processEvents();
  EXPECT_FALSE(z.plan) << "the plan answer still under way is dropped";
  EXPECT_FALSE(z.game.dumpPlan || z.plan || z.basePlan || z.changesPlan || z.buildErr);
  EXPECT_TRUE(z.plans.empty());
  EXPECT_TRUE(z.results.empty());
  EXPECT_TRUE(z.xbeAsked.empty());
  EXPECT_TRUE(z.game.dumpPath.empty() && !z.game.dumpErr && !z.game.dumpAsked);
  EXPECT_TRUE(z.doctor && z.env && z.procRec->cleaned);
  EXPECT_EQ(z.root, rootBefore);
  EXPECT_EQ(z.out, outBefore);
  EXPECT_FALSE(find<choiceCard>("path-fresh")->On());

  // With --patch-from the update path and its base come back.
  o.PatchFrom = "/base";
  Wizard& y = make(o);
  y.st->Path = "fresh";
  y.startOver();
  EXPECT_EQ(y.st->Path, "update");
  EXPECT_EQ(y.st->PatchFrom, "/base");
  EXPECT_TRUE(find<choiceCard>("path-update")->On());
}

TEST_F(window, ToFreshGoesToYourGameOrOptions) {
  Wizard& z = make();
  z.welcome.setPath("update");
  z.show(8);
  z.toFresh();
  EXPECT_EQ(z.st->Path, "fresh");
  EXPECT_EQ(hostinfo::LoadSettings(settingsDir()).path, "fresh");
  EXPECT_EQ(z.cur, 2);
  z.st->Dump = "/games/v.iso";
  z.toFresh();
  EXPECT_EQ(z.cur, 4);
}

TEST_F(window, ReviewAsksTheRiskQuestionUnlessAnswered) {
  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.show(5);
  runner::Plan p;
  p.Xbe = runner::PlanXbe{};
  p.Xbe->Verdict = "code";
  p.Xbe->Sections = {".text", "XPP"};
  z.plan = p;
  z.st->Dump = "/games/v.iso";
  z.onNext();
  EXPECT_EQ(z.cur, 5);
  auto dialogs = openDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->windowTitle(), "Modded game code");
  EXPECT_EQ(dialogs[0]->width(), 420);
  EXPECT_GE(dialogs[0]->height(), dialogs[0]->layout()->totalHeightForWidth(420)) << "the whole text shows";
  EXPECT_TRUE(dialogs[0]->findChild<QLabel*>("riskText")->text().contains("(.text, XPP)"));
  dialogs[0]->reject();
  EXPECT_EQ(z.cur, 5);
  // Asked again, then "Build anyway" moves on.
  z.onNext();
  dialogs = openDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  for (QPushButton* b : dialogs[0]->findChildren<QPushButton*>())
    if (b->text() == "Build anyway") b->click();
  EXPECT_EQ(z.cur, 6);
  // Answered on the Your game page for the same game: no question.
  z.show(5);
  z.xbeAsked = "/games/v.iso";
  z.onNext();
  EXPECT_TRUE(openDialogs().empty());
  EXPECT_EQ(z.cur, 6);
}

TEST_F(window, TheHeaderShowsTheIconOnItsTile) {
  QIcon before = QApplication::windowIcon();
  QApplication::setWindowIcon(QIcon(QString(WIZARD_SOURCE_DIR) + "/resources/icon.png"));
  Wizard& z = make();
  QApplication::setWindowIcon(before);
  z.win->show();
  QCoreApplication::processEvents();
  auto* tile = find<QWidget>("appTile");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->size(), QSize(32, 32));
  auto* box = tile->findChild<panel*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->fill, "wizTile");
  // The name and the sub line sit as close as two of the toolkit's padded
  // text boxes 6 units into each other; the version line is pulled up
  // under the buttons.
  QWidget* name = find<QWidget>("gameName");
  QWidget* sub = find<QWidget>("headSub");
  const int inner = static_cast<int>(themeSize(name, "innerPadding"));
  EXPECT_EQ(sub->y() - (name->y() + name->height()), 2 * inner - 6);
  QWidget* version = find<QWidget>("versionLine");
  const int pad = static_cast<int>(themeSize(version, "padding"));
  EXPECT_EQ(version->mapTo(z.win, QPoint(0, 0)).y() - z.navRow->mapTo(z.win, QPoint(0, z.navRow->height())).y(),
            pad + inner - 2 * pad);
}

// The start reads the application's icon while the window is built: an
// icon that comes once the header is made takes its tile's place.
TEST_F(window, AnIconThatComesLaterTakesTheTile) {
  Wizard& z = make();
  QWidget* stock = find<QWidget>("appTile");
  ASSERT_NE(stock, nullptr);
  ASSERT_FALSE(stock->findChildren<iconView*>().isEmpty()) << "no icon yet: the stock one";
  QWidget* row = stock->parentWidget();
  z.setAppIcon(QIcon(QString(WIZARD_SOURCE_DIR) + "/resources/icon.png"));
  auto* tile = find<QWidget>("appTile");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile, z.appTile);
  EXPECT_EQ(tile->parentWidget(), row);
  EXPECT_TRUE(tile->findChildren<iconView*>().isEmpty()) << "the picture, not the stock icon";
  EXPECT_EQ(row->layout()->indexOf(tile), 0);
}

// The window and the application take the icon only once the window's
// first paint is done, ahead of the pages that wait for it; once painted,
// they take a new one at once.
TEST_F(window, TheWindowTakesItsIconAfterItsFirstPaint) {
  const QIcon icon(QString(WIZARD_SOURCE_DIR) + "/resources/icon.png");
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "late pages" : "all pages at once");
    screens::Options o = late ? latePages() : wtest::options();
    Wizard& z = make(o);
    z.setAppIcon(icon);
    EXPECT_FALSE(z.win->testAttribute(Qt::WA_SetWindowIcon)) << "not before the window is shown";
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().isEmpty());
    z.win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(z.win));
    EXPECT_TRUE(wtest::waitFor([&] { return z.win->testAttribute(Qt::WA_SetWindowIcon); })) << "the window's own";
    EXPECT_FALSE(QApplication::windowIcon().availableSizes().isEmpty());
    if (late) {
      EXPECT_TRUE(wtest::waitFor([&] { return z.pages.size() == size_t(pageCount); })) << "the pages still follow";
    }
    QApplication::setWindowIcon(QIcon());
    z.win->setWindowIcon(QIcon());
    z.setAppIcon(icon);
    EXPECT_TRUE(z.win->testAttribute(Qt::WA_SetWindowIcon)) << "painted already: at once";
    EXPECT_FALSE(QApplication::windowIcon().availableSizes().isEmpty());
    QApplication::setWindowIcon(QIcon());
  }
}

TEST_F(window, VersionSummary) {
  Options o = wtest::options();
  EXPECT_EQ(make(o).pinsText(), "Wizard v2026.11.3; release v1.4.0 (0123456789ab); quillon-cli v0.9.0; toolkit v2.1.0");
  o.Cfg.release.commit = "abc1234";
  EXPECT_EQ(make(o).pinsText(), "Wizard v2026.11.3; release v1.4.0 (abc1234); quillon-cli v0.9.0; toolkit v2.1.0");
  o.Source = Source{repo::Local{"/src/port", "main", false}, "fedcba9876543210fedcba9876543210fedcba98", false};
  EXPECT_EQ(make(o).pinsText(),
            "Wizard v2026.11.3; release local source checkout (fedcba987654); quillon-cli v0.9.0; toolkit v2.1.0");
  o.Source.reset();
  o.Cfg.release.dev = true;
  Wizard& z = make(o);
  EXPECT_EQ(z.pinsText(),
            "Wizard v2026.11.3; release developer build of the working tree (abc1234); quillon-cli v0.9.0; toolkit "
            "v2.1.0");
  EXPECT_EQ(find<quietText>("versionLine")->Text(), "Build wizard v2026.11.3 (developer build)");
  EXPECT_EQ(short_(""), "");
  EXPECT_EQ(short_("0123456789a\xc3\xa9z"), "0123456789a\xc3\xa9") << "twelve characters, none cut in two";
  EXPECT_EQ(z.win->windowTitle(), "Velocitune build wizard");
  EXPECT_EQ(z.win->size(), QSize(780, 640));
}

// Once the window is up, every page not in front is drawn off screen,
// texts and all, so that its first visit finds their layouts and glyphs
// made; then the glyphs of the window's fonts are made too.
TEST_F(window, PagesReadiedAfterTheFirstPaintDrawWhatIsInThem) {
  struct paintSpy : QObject {
    std::set<QObject*> painted;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted.insert(o);
      return false;
    }
  } spy;
  QCoreApplication::instance()->installEventFilter(&spy);
  Wizard& z = make(latePages());
  ASSERT_TRUE(shownWithEveryPage(z));
  std::vector<QLabel*> texts;
  for (size_t i = 1; i < z.pages.size(); ++i)
    if (QWidget* page = z.pages[i]->obj)
      for (QLabel* l : page->findChildren<QLabel*>())
        if (!l->isHidden() && !l->text().isEmpty()) texts.push_back(l);
  ASSERT_FALSE(texts.empty());
  const bool all = wtest::waitFor([&] {
    return std::all_of(texts.begin(), texts.end(), [&](QLabel* l) { return spy.painted.count(l) > 0; });
  });
  QCoreApplication::instance()->removeEventFilter(&spy);
  for (QLabel* l : texts)
    EXPECT_TRUE(spy.painted.count(l) > 0) << "'" << l->text().toStdString() << "' is drawn";
  EXPECT_TRUE(all);
}

}  // namespace
