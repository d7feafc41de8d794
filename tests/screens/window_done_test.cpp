// The Done page filled from an ended build: the cards, the stop block, the
// finished parts, the buttons, "Install now" and how it looks.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <fstream>

#include "base/files.h"
#include "kit/notice.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "base/scope.h"
#include "report/failure.h"
#include "report/parts.h"
#include "screens/parts.h"
#include "fake_steps.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using wtest::window;

runner::Part part(const std::string& name, const std::string& group, runner::PartState s,
                  std::vector<std::string> lines = {}) {
  runner::Part p;
  p.Name = name;
  p.Group = group;
  p.State = s;
  if (s != runner::PartWaiting) {
    p.Start = runner::Clock::now() - 90s;
    p.End = p.Start + 62s;
  }
  p.Lines = std::move(lines);
  p.Seq = static_cast<long long>(p.Lines.size());
  return p;
}

base::Error failedAt(const std::string& step, std::vector<std::string> tail) {
  report::buildFailure f;
  f.Step = step;
  f.Cmd = "./velocitune package steamos";
  f.Err = base::Error("exit status 2");
  f.Tail = std::move(tail);
  return f.asError();
}

class done : public window {
 protected:
  Wizard& makeDone() {
    Wizard& z = make();
    standIn(z, pBuild).onEnter = [this] { ++builds; };
    z.done.parts = [this] { return parts; };
    z.buildTail = [] { return std::vector<std::string>{"$ ./velocitune import", "uv: not found"}; };
    z.done.launch = [this](const fs::path& p) {
      launched.push_back(p);
      return base::Status{};
    };
    z.win->show();
    return z;
  }

  // The visible widgets of a kind on the Done page, by object name.
  template <typename T>
  std::vector<T*> onPage(const char* name) const {
    std::vector<T*> out;
    for (T* x : w->done.inner->findChildren<T*>(name))
      if (x->isVisibleTo(w->done.inner)) out.push_back(x);
    return out;
  }
  template <typename T>
  std::vector<std::string> texts(const char* name) const {
    std::vector<std::string> out;
    for (T* x : onPage<T>(name)) {
      if constexpr (std::is_same_v<T, QTextEdit>)
        out.push_back(x->toPlainText().toStdString());
      else
        out.push_back(x->text().toStdString());
    }
    return out;
  }

  // Fills the page and shows it, with deleted widgets gone.
  void fill(Wizard& z) {
    z.done.fillDone();
    z.show(pDone);
    QCoreApplication::sendPostedEvents();  // what a fill drops is deleted once the window has painted
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  std::vector<runner::Part> parts;
  std::vector<fs::path> launched;
  int builds = 0;
};

TEST_F(done, TwoPlatformsOneFailed) {
  Wizard& z = makeDone();
  std::vector<std::string> said = {"$ ./velocitune package steamos", "cc: error: no such file: <hud>.c",
                                   "FAILED: hud.o"};
  base::Error err = failedAt("build: <b>link</b> & \"hud\"", said);
  z.results = {{"windows", "/out/Velocitune-1.4-setup", std::nullopt}, {"steamos", "", err}};
  z.buildErr = err;
  parts = {part("import", "", runner::PartDone), part("package", "windows", runner::PartDone),
           part("package", "steamos", runner::PartFailed, said), part("textures", "steamos", runner::PartWaiting)};
  fill(z);

  EXPECT_EQ(z.title->text().toStdString(), "The build stopped");
  EXPECT_EQ(z.next->text().toStdString(), "Quit");
  EXPECT_EQ(texts<QLabel>("platformEnd"),
            (std::vector<std::string>{"Windows: ready", "Steam Deck or Linux: stopped at build: <b>link</b> & \"hud\""}));
  EXPECT_EQ(texts<QLabel>("cardTitle"), std::vector<std::string>{"The Windows build is ready."});
  EXPECT_EQ(texts<QTextEdit>("bundlePath"), std::vector<std::string>{"/out/Velocitune-1.4-setup"});
  EXPECT_EQ(onPage<QPushButton>("installNow").size(), 1u);
  EXPECT_GE(z.done.doneBox->indexOf(z.done.diskRow), 0);
  EXPECT_TRUE(z.done.freeBtn->isVisibleTo(z.done.inner));

  // The step's name is shown as it was printed, never read as markup.
  auto heads = onPage<QLabel>("stopHead");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0]->textFormat(), Qt::PlainText);
  EXPECT_EQ(heads[0]->text().toStdString(), "The build stopped at \u201cbuild: <b>link</b> & \"hud\"\u201d");

  // The failed part tells what the build said under its own row, once.
  EXPECT_TRUE(onPage<QTextEdit>("said").empty());
  auto saidLabels = onPage<QTextEdit>("partExcerpt");
  ASSERT_EQ(saidLabels.size(), 1u);
  EXPECT_NE(saidLabels[0]->toPlainText().indexOf("<hud>.c"), -1);
  EXPECT_TRUE(z.done.inner->findChild<QWidget*>("doneParts")->isAncestorOf(saidLabels[0]));
  EXPECT_EQ(texts<QLabel>("partStatus"), (std::vector<std::string>{"done \u00b7 1:02", "done \u00b7 1:02",
                                                                    "failed \u00b7 1:02", "not run"}));

  // The way on: Try again builds again, Back to review goes back.
  ASSERT_EQ(onPage<QPushButton>("tryAgain").size(), 1u);
  QTest::mouseClick(onPage<QPushButton>("tryAgain")[0], Qt::LeftButton);
  EXPECT_EQ(z.cur, pBuild);
  EXPECT_EQ(builds, 1);
  z.show(pDone);
  QTest::mouseClick(onPage<QPushButton>("backToReview")[0], Qt::LeftButton);
  EXPECT_EQ(z.cur, pReview);
}

// A build that really ran, its two steps driven by hand, ends on the Done
// page.
class doneAfterBuild : public window {
 protected:
  void TearDown() override {
    steps->endAll();
    window::TearDown();
  }
  std::shared_ptr<wtest::fakeSteps> steps = std::make_shared<wtest::fakeSteps>();
};

TEST_F(doneAfterBuild, AFailedBuildsPartsKeepTheirLogsAndCopy) {
  Wizard& z = make();
  steps->readyToBuild(z, home / "velocitune.iso", {"windows", "steamos"});
  z.win->show();
  z.show(pBuild);
  ASSERT_TRUE(steps->waitStarted(1));
  for (const char* l : {"plan: setup, package", "== [1/2] setup ==", "configured", "== [2/2] package ==",
                        "bundle: /out/velocitune-windows-setup.exe"})
    steps->feed(0, l);
  steps->end(0);
  ASSERT_TRUE(steps->waitStarted(2));
  for (const char* l : {"plan: setup, build", "== [1/2] setup ==", "== [2/2] build =="}) steps->feed(1, l);
  // More lines than the view shows (500), fewer than a part keeps (2,000).
  for (int i = 0; i < 1799; ++i) steps->feed(1, "cc -c part" + std::to_string(i) + ".c");
  steps->feed(1, "src/hud.c:3:1: error: <b>boom</b>");
  steps->end(1, std::unexpected(base::Error("exit status 1")));
  ASSERT_TRUE(wtest::waitFor([&] { return !z.building; }));
  ASSERT_EQ(z.cur, pDone);
  QCoreApplication::processEvents();

  // The summary: each platform's end in build order, then the ready card,
  // then where the build stopped and the parts.
  auto visible = [&](const char* name) {
    std::vector<QWidget*> out;
    for (QWidget* x : z.done.inner->findChildren<QWidget*>(name))
      if (x->isVisibleTo(z.done.inner)) out.push_back(x);
    return out;
  };
  std::vector<std::string> ends;
  for (QWidget* x : visible("platformEnd")) ends.push_back(static_cast<QLabel*>(x)->text().toStdString());
  EXPECT_EQ(ends, (std::vector<std::string>{"Windows: ready", "Steam Deck or Linux: stopped at build"}));
  QVBoxLayout* box = z.done.doneBox;
  ASSERT_EQ(visible("endsHead").size(), 1u);
  ASSERT_EQ(visible("resultCard").size(), 1u);
  ASSERT_EQ(visible("stopHead").size(), 1u);
  QWidget* partsBox = z.done.doneParts->box;
  EXPECT_LT(box->indexOf(visible("endsHead")[0]), box->indexOf(visible("platformEnd")[0]));
  EXPECT_LT(box->indexOf(visible("platformEnd")[1]), box->indexOf(visible("resultCard")[0]));
  EXPECT_LT(box->indexOf(visible("resultCard")[0]), box->indexOf(visible("stopHead")[0]));
  EXPECT_EQ(box->indexOf(partsBox), box->indexOf(visible("stopHead")[0]) + 1);
  EXPECT_TRUE(visible("said").empty()) << "the failed part's row says it";

  // The parts: the Building page's view, ended, under each platform's header.
  QStringList heads;
  for (QWidget* h : partsBox->findChildren<QWidget*>("partsHeader"))
    for (QLabel* l : h->findChildren<QLabel*>()) heads << l->text();
  EXPECT_EQ(heads, (QStringList{"Windows", "Steam Deck or Linux"}));
  const std::vector<runner::Part> parts = z.snapParts().parts;
  partsView& v = *z.done.doneParts;
  ASSERT_EQ(v.rows.size(), parts.size());
  int failed = -1;
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i].Group + "/" + parts[i].Name);
    partRow& r = *v.rows[i];
    EXPECT_EQ(r.status->Text().toStdString(), report::partStatus(true, *z.buildEnd, parts[i]));
    EXPECT_EQ(r.toggle->isEnabled(), parts[i].Seq > 0);
    if (parts[i].State == runner::PartFailed) {
      failed = int(i);
      EXPECT_TRUE(r.isOpen()) << "the failed part opens its log by itself";
    }
    if (parts[i].Seq <= 0) continue;
    // Each part with lines: its log opens, and Copy takes all its kept lines.
    if (!r.isOpen()) QTest::mouseClick(r.toggle, Qt::LeftButton);
    ASSERT_TRUE(r.isOpen());
    EXPECT_EQ(r.toggle->text(), "Hide log");
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(r.detail->findChild<QPushButton*>("partCopy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), z.partLines(i));
  }
  ASSERT_GE(failed, 0);
  EXPECT_EQ(parts[size_t(failed)].Group, "steamos");
  EXPECT_EQ(parts[size_t(failed)].Name, "build");
  partRow& r = *v.rows[size_t(failed)];
  EXPECT_EQ(r.log->text().count('\n') + 1, 500) << "the log view shows the last 500";
  ASSERT_NE(r.saidT, nullptr);
  EXPECT_TRUE(r.saidT->Text().contains("src/hud.c:3:1: error: <b>boom</b>"));
  QTest::mouseClick(r.detail->findChild<QPushButton*>("partCopy"), Qt::LeftButton);
  const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
  EXPECT_EQ(copied.filter(QRegularExpression("^cc -c part\\d+\\.c$")).size(), 1799) << "every line, not the last 500";
  EXPECT_EQ(copied.back(), "src/hud.c:3:1: error: <b>boom</b>");

  // Try again: the next build starts with the Done page's parts forgotten,
  // the logs the player opened included.
  ASSERT_EQ(visible("tryAgain").size(), 1u);
  QTest::mouseClick(static_cast<QPushButton*>(visible("tryAgain")[0]), Qt::LeftButton);
  ASSERT_TRUE(z.building);
  EXPECT_TRUE(v.rows.empty());
  EXPECT_TRUE(v.open.empty());
  ASSERT_TRUE(steps->waitStarted(3));
  steps->end(2, std::unexpected(base::Error("exit status 1")));
  ASSERT_TRUE(wtest::waitFor([&] { return !z.building; }));
}

TEST_F(done, EachFillReplacesThePage) {
  Wizard& z = makeDone();
  // A failed build whose parts never ran: the page shows the failure's lines.
  base::Error err = failedAt("Getting ready", {"seed: permission denied"});
  z.results = {{"windows", "", err}};
  z.buildErr = err;
  fill(z);
  EXPECT_EQ(z.title->text().toStdString(), "The build stopped");
  EXPECT_EQ(texts<QTextEdit>("said"), std::vector<std::string>{"seed: permission denied"});
  EXPECT_EQ(z.done.doneBox->indexOf(z.done.diskRow), -1);

  // The player cancelled: the cancel line, the parts, the buttons.
  z.results = {{"windows", "", base::errCanceled}};
  z.buildErr = base::errCanceled;
  parts = {part("import", "", runner::PartDone), part("package", "", runner::PartStopped)};
  fill(z);
  EXPECT_EQ(texts<QLabel>("stopHead"), std::vector<std::string>{"You stopped the build."});
  EXPECT_EQ(texts<QLabel>("partStatus"), (std::vector<std::string>{"done \u00b7 1:02", "stopped \u00b7 1:02"}));
  EXPECT_TRUE(texts<QTextEdit>("said").empty());
  EXPECT_EQ(onPage<QPushButton>("tryAgain").size(), 1u);

  // Both built: two cards, no stop block, the same disk row again.
  z.results = {{"windows", "/out/w", std::nullopt}, {"steamos", "/out/s.tar", std::nullopt}};
  z.buildErr.reset();
  QWidget* diskRow = z.done.diskRow;
  fill(z);
  EXPECT_EQ(z.title->text().toStdString(), "Done");
  EXPECT_EQ(texts<QLabel>("cardTitle"),
            (std::vector<std::string>{"The Windows build is ready.", "The Steam Deck or Linux build is ready."}));
  EXPECT_EQ(onPage<QPushButton>("installNow").size(), 1u);
  EXPECT_TRUE(onPage<QLabel>("stopHead").empty());
  EXPECT_TRUE(onPage<QPushButton>("tryAgain").empty());
  EXPECT_EQ(z.done.diskRow, diskRow);
  EXPECT_GE(z.done.doneBox->indexOf(diskRow), 0);
  EXPECT_TRUE(diskRow->isVisibleTo(z.done.inner));  // its size line is measured at once
  fill(z);
  EXPECT_TRUE(diskRow->isVisibleTo(z.done.inner));
  EXPECT_EQ(onPage<notice>("closingNotice").size(), 1u);
  EXPECT_EQ(z.done.inner->findChildren<panel*>("resultCard").size(), 2u);  // the old page is gone
}

TEST_F(done, InstallNowStartsOnlyTheSetupProgramInTheOutputFolder) {
  Wizard& z = makeDone();
  z.out = home / "out";
  fs::create_directories(z.out / "Velocitune-1.4");
  std::ofstream(z.out / "Velocitune-1.4" / "Velocitune-1.4-setup.exe") << "MZ";
  fs::create_directories(z.out / "Linked");
  std::ofstream(home / "other-setup.exe") << "MZ";
  fs::create_symlink(home / "other-setup.exe", z.out / "Linked" / "x-setup.exe");

  struct Case {
    std::string name, host, bundle;
    bool starts;
    std::string says;  // the error dialog's text when nothing starts
  };
  const std::vector<Case> cases = {
      {"the setup program on Windows", "windows", base::pathText(z.out / "Velocitune-1.4"), true, ""},
      {"a link leading out", "windows", base::pathText(z.out / "Linked"), false, "is not there"},
      {"not on Windows", "steamos", base::pathText(z.out / "Velocitune-1.4"), false, "works only on a Windows PC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launched.clear();
    z.done.host = c.host;
    z.results = {{"windows", c.bundle, std::nullopt}};
    z.buildErr.reset();
    fill(z);
    ASSERT_EQ(onPage<QPushButton>("installNow").size(), 1u);
    QTest::mouseClick(onPage<QPushButton>("installNow")[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    std::vector<QDialog*> open = openDialogs();
    if (c.starts) {
      fs::path want = fs::canonical(z.out / "Velocitune-1.4" / "Velocitune-1.4-setup.exe");
      EXPECT_EQ(launched, std::vector<fs::path>{want});
      EXPECT_NE(logText().find("install: starting " + base::pathText(want)), std::string::npos);
      EXPECT_TRUE(open.empty());
    } else {
      EXPECT_TRUE(launched.empty());
      ASSERT_EQ(open.size(), 1u);
      QLabel* text = open[0]->findChild<QLabel*>("errorText");
      ASSERT_NE(text, nullptr);
      EXPECT_NE(text->text().indexOf(QString::fromStdString(c.says)), -1) << text->text().toStdString();
      for (QDialog* d : open) d->close();
      QCoreApplication::processEvents();
    }
  }

  // A start that fails shows the error; a declined administrator prompt only logs.
  z.done.host = "windows";
  z.results = {{"windows", base::pathText(z.out / "Velocitune-1.4"), std::nullopt}};
  fill(z);
  for (bool declined : {false, true}) {
    z.done.launch = [declined](const fs::path&) -> base::Status {
      if (declined) return base::fail(base::Error("start: the administrator prompt was declined", base::errCanceled));
      return base::fail("start: access denied");
    };
    QTest::mouseClick(onPage<QPushButton>("installNow")[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(openDialogs().size(), declined ? 0u : 1u);
    for (QDialog* d : openDialogs()) d->close();
    QCoreApplication::processEvents();
  }
  EXPECT_NE(logText().find("error: start: access denied"), std::string::npos);
  EXPECT_NE(logText().find("install: start: the administrator prompt was declined"), std::string::npos);
}

// Looks at the page as a player would: light and dark, a long bundle path
// and a failure with its excerpt. Set DONE_SHOTS to a folder to keep the
// pictures.
TEST_F(done, LongPathsNeverWidenThePage) {
  Wizard& z = makeDone();
  std::string longPath = "/home/player/Games/Builds/velocitune-output-folder-with-a-long-name/"
                         "Velocitune-1.4.0-windows-x86_64-release-build-with-a-very-long-name/"
                         "VelocituneSetupFolderWithoutAnyBlanksAtAllSoItCannotWrapAtWords" +
                         std::string(120, 'x');
  std::vector<std::string> said = {"$ ./velocitune package steamos",
                                   "/home/player/.local/share/velocitune/src/build/steamos/CMakeFiles/"
                                   "velocitune.dir/src/hud/renderer_with_a_long_name_" + std::string(90, 'y') +
                                       ".cpp.o: error: undefined",
                                   "FAILED: velocitune"};
  base::Error err = failedAt("build: link", said);
  z.results = {{"windows", longPath, std::nullopt}, {"steamos", "", err}};
  z.buildErr = err;
  parts = {part("import", "", runner::PartDone), part("package", "windows", runner::PartDone),
           part("build", "steamos", runner::PartFailed, said)};
  const QSize size = z.win->size();
  const char* shots = std::getenv("DONE_SHOTS");
  for (kit::variant v : {kit::variant::light, kit::variant::dark}) {
    kit::forceVariant(v);
    fill(z);
    QCoreApplication::processEvents();
    EXPECT_EQ(z.win->size(), size);
    EXPECT_FALSE(z.done.scroll->horizontalScrollBar()->isVisible());
    // Nothing on the page reaches past the visible width.
    const int width = z.done.scroll->viewport()->width();
    EXPECT_LE(z.done.inner->width(), width);
    // (A part's log scrolls both ways inside its own well: what lies in
    // that well's view is not the page's width.)
    auto scrolled = [&](QWidget* l) {
      for (QWidget* p = l->parentWidget(); p && p != z.done.inner; p = p->parentWidget())
        if (auto* a = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); a && a->viewport() == p) return true;
      return false;
    };
    for (QWidget* l : z.done.inner->findChildren<QWidget*>()) {
      if (!l->isVisibleTo(z.done.inner) || scrolled(l)) continue;
      EXPECT_LE(l->mapTo(z.done.inner, QPoint(l->width(), 0)).x(), width) << l->objectName().toStdString();
    }
    // The long path and the failed part's long compiler line are shown
    // whole, on several lines.
    auto* path = onPage<QTextEdit>("bundlePath").at(0);
    EXPECT_EQ(path->toPlainText().toStdString(), longPath);
    EXPECT_GE(path->height(), 3 * path->fontMetrics().height());
    auto* excerpt = onPage<QTextEdit>("partExcerpt").at(0);
    EXPECT_NE(excerpt->toPlainText().indexOf(QString::fromStdString(said[1].substr(0, 150))), -1);
    EXPECT_GE(excerpt->height(), 5 * excerpt->fontMetrics().height());
    if (shots) {
      QDir().mkpath(shots);
      std::string name = v == kit::variant::light ? "light" : "dark";
      z.win->grab().save(QString::fromStdString(std::string(shots) + "/done-" + name + ".png"));
      // The finished parts, the failed one open.
      z.done.scroll->ensureWidgetVisible(z.done.doneParts->box, 0, 0);
      z.win->grab().save(QString::fromStdString(std::string(shots) + "/done-" + name + "-parts.png"));
      // The foot of the page.
      z.done.scroll->verticalScrollBar()->setValue(z.done.scroll->verticalScrollBar()->maximum());
      z.win->grab().save(QString::fromStdString(std::string(shots) + "/done-" + name + "-foot.png"));
      z.done.scroll->verticalScrollBar()->setValue(0);
    }
  }
  kit::forceVariant(std::nullopt);
}

}  // namespace
