// Help mode: opening it from the header, the error dialog and the Done page,
// its title, the way back, copying and saving the report, the link cards,
// and a build that ends while it is open.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>

#include <fstream>

#include "base/files.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "report/failure.h"
#include "screens/help.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using wtest::window;

// A failed step of the build, as the build run records it.
base::Error failedAt(const std::string& step, const std::string& stage, const std::string& label,
                     std::vector<std::string> tail, const std::string& log = "") {
  // Collects the parts of a failed step and lets asError fold them into the one base::Error that
  // the window keeps in buildErr and results. The tests later find Step in the report after
  // "Stopped at: ".
  report::buildFailure f;
  f.Step = step;
  f.Stage = stage;
  f.Label = label;
  f.Cmd = "./velocitune package windows";
  f.Err = base::Error("exit status 2");
  f.Tail = std::move(tail);
  f.Log = log;
  return f.asError();
}

// Fixture that cuts help off from the desktop. Links that would open a browser are recorded in
// `opened` and requests to save in `asked`, while the answer to a save request waits in `saveDone`
// until the test calls it.
class help : public window {
 protected:
  // The hooks are in place before the window shows. They capture the fixture itself, so whatever
  // they record can be read straight from its fields.
  Wizard& makeHelp(screens::Options o = wtest::options()) {
    Wizard& z = make(std::move(o));
    z.openLink = [this](const std::string& url) { opened.push_back(url); };
    z.pickSave = [this](const std::string& title, const std::string& name,
                        std::function<void(const std::string&)> done) {
      // Only the question is recorded. The callback is kept, so a test plays the player's answer
      // when it likes, even after the page that asked has been replaced. An empty path stands for
      // Cancel.
      asked.push_back(title + " | " + name);
      saveDone = std::move(done);
    };
    // Reads the field at each call, so a test may assign `tail` long after the wizard was made.
    z.buildTail = [this] { return tail; };
    z.win->show();
    return z;
  }

  // Lets queued answers run and deleted pages go.
  static void settle() {
    // processEvents by itself can leave deferred deletions waiting, because Qt ties them to the
    // event loop's level. They are therefore sent by name, and the last pass handles whatever the
    // deletions posted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // A widget of the help page now shown, by object name.
  template <typename T>
  T* onHelp(const char* name) const {
    // Searches the page current at the time of the call and gives null once help is closed. Look a
    // widget up again after a refresh, since the page it belonged to may be gone.
    return w->helpV.helpBody ? w->helpV.helpBody->findChild<T*>(name) : nullptr;
  }
  // Needs help to be open: the lookup is dereferenced unchecked.
  std::string reportShown() const { return onHelp<QTextEdit>("helpReport")->toPlainText().toStdString(); }
  std::string said() const {
    // isVisibleTo asks whether the line would show along with its page. A line that is missing and
    // one that is hidden both read as "".
    auto* s = onHelp<pathLabel>("helpSay");
    return s && s->isVisibleTo(w->helpV.helpBody) ? s->Text().toStdString() : "";
  }
  std::vector<linkCard*> cards() const {
    // The tests rely on the order: with both links set up, the first card is the game's and the
    // second the wizard's.
    QList<linkCard*> l = w->helpV.helpBody->findChildren<linkCard*>("linkCard");
    return {l.begin(), l.end()};
  }
  QPushButton* helpBack() const { return w->helpNav->findChild<QPushButton*>(); }
  static std::string clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

  std::vector<std::string> tail;
  std::vector<std::string> opened;
  std::vector<std::string> asked;
  // Holds the latest answer only; a further save request overwrites it.
  std::function<void(const std::string&)> saveDone;
};

TEST_F(help, HeaderOpensHelpOverThePageAndBackRestoresIt) {
  Wizard& z = makeHelp();
  z.st->Path = "fresh";
  z.show(pOptions);
  ASSERT_FALSE(z.stepRow->isHidden());

  // Measured before help opens, to be compared with the least width once help is in front.
  const QSize least = z.win->minimumSizeHint();
  QTest::mouseClick(z.help, Qt::LeftButton);
  ASSERT_TRUE(z.helpOpen);
  EXPECT_EQ(z.title->text().toStdString(), "Get help");
  // The window keeps its least width with help in front, and help fits in
  // it at that width.
  settle();
  // Read after settle, because layouts take in new contents through queued events.
  EXPECT_GE(z.win->minimumSizeHint().width(), 720);
  EXPECT_EQ(z.win->minimumSizeHint().width(), least.width());
  z.win->resize(z.win->minimumSizeHint());
  settle();
  // QRect::right() is the left edge plus the width less one, so a view 720 wide at x 0 ends at 719
  // and fits a window of 720. The position is mapped first, since the view's own is relative to
  // its parent.
  EXPECT_LE(QRect(z.helpView->mapTo(z.win, QPoint()), z.helpView->size()).right(), z.win->width());
  z.win->resize(780, 640);
  // Help swaps pairs: the body gives way to the help view and the page's button row to help's own.
  // The step row has no counterpart and just hides, and the header's button is turned off while
  // help is in front.
  EXPECT_TRUE(z.body->isHidden());
  EXPECT_FALSE(z.helpView->isHidden());
  EXPECT_EQ(z.helpView->currentWidget(), z.helpV.helpBody);
  EXPECT_TRUE(z.navRow->isHidden());
  EXPECT_FALSE(z.helpNav->isHidden());
  EXPECT_TRUE(z.stepRow->isHidden());
  EXPECT_FALSE(z.help->isEnabled());
  EXPECT_NE(reportShown().find("### Velocitune build wizard report"), std::string::npos);
  // The report names the page underneath; help does not count as a page.
  EXPECT_NE(reportShown().find("Page: Options"), std::string::npos);

  // Page changes underneath keep help in front.
  z.render(pReview);
  EXPECT_TRUE(z.body->isHidden());
  EXPECT_TRUE(z.stepRow->isHidden());
  EXPECT_EQ(z.title->text().toStdString(), "Get help");

  // Back uncovers whatever page is current by now. Help was opened over Options, but the render
  // above moved on to Review, so Review is expected.
  QTest::mouseClick(helpBack(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(z.helpOpen);
  EXPECT_EQ(z.cur, pReview);
  EXPECT_EQ(z.title->text().toStdString(), "Review");
  EXPECT_FALSE(z.body->isHidden());
  EXPECT_TRUE(z.helpView->isHidden());
  // Closing removes the page instead of hiding it: the stack is empty and helpBody is null, which
  // onHelp relies on.
  EXPECT_EQ(z.helpView->count(), 0);
  EXPECT_EQ(z.helpV.helpBody, nullptr);
  EXPECT_FALSE(z.navRow->isHidden());
  EXPECT_TRUE(z.helpNav->isHidden());
  EXPECT_FALSE(z.stepRow->isHidden());
  EXPECT_TRUE(z.help->isEnabled());
}

TEST_F(help, TitleFollowsTheContext) {
  Wizard& z = makeHelp();
  z.st->Path = "fresh";
  struct Case {
    const char* name;
    int page;
    bool building;
    bool buildErr;
    bool err;
    const char* title;
  };
  // A build that runs, has failed or is on the Done page gives the longer title. A particular
  // error outranks all that: the last row is building too, yet expects the plain "Get help".
  const Case cases[] = {
      {"a choice page", pOptions, false, false, false, "Get help"},
      {"while building", pBuild, true, false, false, "Get help with this build"},
      {"after a failed build", pReview, false, true, false, "Get help with this build"},
      {"on the Done page", pDone, false, false, false, "Get help with this build"},
      {"an error while building", pBuild, true, false, true, "Get help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z.render(c.page);
    // The state is set by hand after rendering, with no build behind it, so each row fixes both
    // fields and nothing carries over from the row before.
    z.building = c.building;
    if (c.buildErr)
      z.buildErr = failedAt("Build: compile", "build", "build hud", {});
    else
      z.buildErr.reset();
    z.helpV.showHelpFor(c.err ? std::optional<base::Error>(base::Error("disk on fire")) : std::nullopt, {});
    EXPECT_EQ(z.title->text().toStdString(), c.title);
    // Closed on every turn, so each title comes from a fresh opening.
    z.helpV.closeHelp();
  }
  z.building = false;
}

TEST_F(help, ErrorDialogGetHelpComesBackOnBack) {
  Wizard& z = makeHelp();
  z.show(pReview);
  z.building = true;  // help for an error is plain "Get help" even then
  z.errorBox(base::Error("disk on fire"));
  std::vector<QDialog*> open = openDialogs();
  ASSERT_EQ(open.size(), 1u);
  QDialog* d = open[0];
  QPushButton* getHelp = nullptr;
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == "Get help") getHelp = b;
  ASSERT_NE(getHelp, nullptr);
  QTest::mouseClick(getHelp, Qt::LeftButton);
  // The dialog is hidden, not destroyed: the same pointer is checked again after Back.
  EXPECT_FALSE(d->isVisible());
  ASSERT_TRUE(z.helpOpen);
  EXPECT_EQ(z.title->text().toStdString(), "Get help");
  EXPECT_NE(reportShown().find("Error: disk on fire\nPage: Review"), std::string::npos);

  // Help asked again from elsewhere while open: one page, both actions.
  int ran = 0;
  z.helpV.showHelpFor(base::Error("second"), [&] { ++ran; });
  // Counted before settle, so the first page must have left the stack at once and not only when
  // its deletion is processed.
  EXPECT_EQ(z.helpView->count(), 1);
  settle();
  EXPECT_NE(reportShown().find("Error: second"), std::string::npos);

  QTest::mouseClick(helpBack(), Qt::LeftButton);
  EXPECT_FALSE(z.helpOpen);
  EXPECT_EQ(z.title->text().toStdString(), "Review");
  // Showing the dialog again belongs to the first request and the counter to the second. A single
  // Back carries out both.
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(ran, 1);
  z.helpV.closeHelp();  // closed already: the actions do not run again
  EXPECT_EQ(ran, 1);
  z.building = false;
}

TEST_F(help, CopyPutsTheRedactedReportOnTheClipboard) {
  Wizard& z = makeHelp();
  // This folder is what the report must shorten to ~, so homeDir + "/games/src/hud.c:4" is
  // expected as "~/games/src/hud.c:4".
  const std::string homeDir = base::pathText(home / "home");
  const std::string log = homeDir + "/games/build-logs/windows/full.log";
  tail = {"$ ./velocitune package windows", homeDir + "/games/src/hud.c:4: error: `x` undeclared", "FAILED: hud.o"};
  z.buildErr = failedAt("Build: compile", "build", "build hud", tail, log);
  z.results = {{"windows", "", z.buildErr}};
  z.show(pDone);
  z.helpV.showHelp();

  EXPECT_EQ(said(), "");
  QTest::mouseClick(onHelp<QPushButton>("copyReport"), Qt::LeftButton);
  const std::string copied = clipboard();
  EXPECT_EQ(copied, z.helpV.helpText);
  // The text held, the text shown and the text copied must be one and the same. The report opens
  // with ###, so this would fail if the box rendered it as a heading.
  EXPECT_EQ(copied, reportShown());
  EXPECT_EQ(copied.find(homeDir), std::string::npos) << copied;
  EXPECT_NE(copied.find("Stopped at: Build: compile"), std::string::npos);
  EXPECT_NE(copied.find("~/games/src/hud.c:4: error:"), std::string::npos) << copied;
  EXPECT_NE(copied.find("Log: ~/games/build-logs/windows/full.log"), std::string::npos) << copied;
  EXPECT_EQ(said(), "Copied. Paste it wherever you ask for help.");
  // The log folder offered is the failed step's.
  EXPECT_EQ(z.helpV.logDir, fs::path(log).parent_path());
  // The title goes into the issue address, not onto the clipboard.
  EXPECT_EQ(copied.find("the build stopped at"), std::string::npos);
}

TEST_F(help, SaveWritesTheLatestReport) {
  Wizard& z = makeHelp();
  z.building = true;
  // 65 seconds back makes one minute and five seconds, hence "1:05 in" below.
  z.buildStart = runner::Clock::now() - 65s;
  z.show(pBuild);
  z.helpV.showHelp();
  EXPECT_EQ(z.title->text().toStdString(), "Get help with this build");
  ASSERT_NE(reportShown().find("Building: 1:05 in"), std::string::npos);

  QTest::mouseClick(onHelp<QPushButton>("saveReport"), Qt::LeftButton);
  ASSERT_EQ(asked, std::vector<std::string>{"Save the help report | velocitune-help-report.txt"});
  // Kept as a copy to be answered later. This one callback ends up serving three answers: the
  // cancel, a good path and a bad one.
  auto firstAnswer = saveDone;

  // Cancelling writes and says nothing.
  saveDone("");
  EXPECT_EQ(said(), "");

  // The build ends while the dialog is open: the file gets the new report
  // and the new page says where it went.
  tail = {"cc: error: no such file"};
  // The end of the build is staged by hand. The flag, the end time and the error are set before
  // the Done page is filled and shown, so the refreshed report can draw on them.
  z.building = false;
  z.buildEnd = runner::Clock::now();
  z.buildErr = failedAt("Build: compile", "build", "build hud", tail);
  z.done.fillDone();
  z.show(pDone);
  settle();
  ASSERT_NE(reportShown().find("Stopped at:"), std::string::npos);
  const fs::path file = home / "report.txt";
  firstAnswer(base::pathText(file));
  // The file matches the report as it stands at the answer, not the "Building" one that was on
  // screen when Save was pressed.
  EXPECT_EQ(wtest::readText(file), z.helpV.helpText);
  EXPECT_NE(wtest::readText(file).find("Stopped at: Build: compile"), std::string::npos);
  EXPECT_EQ(said(), "Saved to " + base::pathText(file) + ".");

  // A place that cannot be written: said and logged, the page stays.
  QScrollArea* page = z.helpV.helpBody;
  // The parent folder does not exist and saving does not create it, so the write fails.
  firstAnswer(base::pathText(home / "no-such-folder" / "report.txt"));
  EXPECT_EQ(said(), "The report could not be saved there. Pick another folder.");
  EXPECT_NE(logText().find("save the help report: "), std::string::npos);
  EXPECT_EQ(z.helpV.helpBody, page);
  EXPECT_TRUE(z.helpOpen);
}

TEST_F(help, NoDialogSavesThroughTheToolkitsDialog) {
  screens::Options o = wtest::options();
  o.NoDialog = true;
  // Uses make and not makeHelp, whose pickSave would stand in for the dialog this test is about.
  Wizard& z = make(o);
  z.win->show();
  z.helpV.showHelp();
  auto dialog = [&]() -> QFileDialog* {
    for (QDialog* d : openDialogs())
      if (auto* f = qobject_cast<QFileDialog*>(d)) return f;
    return nullptr;
  };

  QTest::mouseClick(onHelp<QPushButton>("saveReport"), Qt::LeftButton);
  QFileDialog* d = dialog();
  ASSERT_NE(d, nullptr);
  // Qt's own dialog is made of widgets, so openDialogs can find it and the test can drive it.
  EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(fs::path(d->directory().absolutePath().toStdString()), home / "home");
  d->reject();
  settle();
  EXPECT_EQ(said(), "");

  QTest::mouseClick(onHelp<QPushButton>("saveReport"), Qt::LeftButton);
  d = dialog();
  ASSERT_NE(d, nullptr);
  const fs::path file = home / "home" / "mine.txt";
  d->selectFile(QString::fromStdString(base::pathText(file)));
  // QFileDialog makes accept protected while QDialog has it public. The cast gets past that, and
  // the virtual call still runs the file dialog's version.
  static_cast<QDialog*>(d)->accept();
  settle();
  EXPECT_EQ(wtest::readText(file), z.helpV.helpText);
  EXPECT_EQ(said(), "Saved to " + base::pathText(file) + ".");
}

TEST_F(help, LinkCardsOpenTheIssuePages) {
  screens::Options o = wtest::options();
  o.Cfg.cli.url = "https://github.com/example/quillon-cli";
  Wizard& z = makeHelp(o);

  // A short report: each card's address carries it; nothing is copied.
  z.show(pReview);
  z.helpV.showHelp();
  ASSERT_EQ(cards().size(), 2u);
  EXPECT_EQ(onHelp<QWidget>("tooLong"), nullptr);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(onHelp<quietText>("linkHint")->Text().toStdString().rfind("Opens the browser with the report filled in.", 0),
            0u);
  // Trouble with the wizard, not the game: the second card is suggested.
  EXPECT_FALSE(cards()[0]->suggested);
  EXPECT_TRUE(cards()[1]->suggested);
  EXPECT_EQ(cards()[1]->sub.toStdString(), "quillon-cli, on GitHub \u00b7 suggested");
  // The suggestion shows in the ring as well as in the words: 2 wide on the suggested card, 1 on
  // the other.
  EXPECT_EQ(cards()[1]->bg()->ring.toStdString(), "primary");
  EXPECT_EQ(cards()[1]->bg()->ringWidth, 2.0f);
  EXPECT_EQ(cards()[0]->bg()->ringWidth, 1.0f);
  // A marker text, so that any copying by the tap would show as a change.
  QGuiApplication::clipboard()->setText("untouched");
  QTest::mouseClick(cards()[0], Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  // The body is form encoded: # becomes %23 and a space becomes +, so "### Velocitune" turns into
  // "%23%23%23+Velocitune".
  EXPECT_EQ(opened[0].rfind("https://github.com/example/velocitune/issues/new?body=%23%23%23+Velocitune", 0), 0u);
  EXPECT_EQ(clipboard(), "untouched");
  // The keyboard opens a card too.
  QApplication::setActiveWindow(z.win);
  ASSERT_TRUE(QTest::qWaitForWindowActive(z.win));
  cards()[1]->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(cards()[1]->focused());
  QTest::keyClick(cards()[1], Qt::Key_Space);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].rfind("https://github.com/example/quillon-cli/issues/new?", 0), 0u);
  z.helpV.closeHelp();

  // A report too long for an address: the warning, and a tap copies first.
  opened.clear();
  z.helpV.showHelpFor(base::Error(std::string(2500, 'x')), {});
  ASSERT_NE(onHelp<QWidget>("tooLong"), nullptr);
  EXPECT_NE(onHelp<QWidget>("tooLong")->findChild<quietText*>()->Text().indexOf("too long to fill in"), -1);
  EXPECT_EQ(onHelp<quietText>("linkHint")->Text().toStdString().rfind("Opens the browser; paste the report there.", 0),
            0u);
  QTest::mouseClick(cards()[0], Qt::LeftButton);
  EXPECT_EQ(clipboard(), z.helpV.helpText);
  EXPECT_EQ(said(), "The report is copied: paste it into the page that opened.");
  ASSERT_EQ(opened.size(), 1u);
  // The address carries a short note in place of the report, which is on the clipboard by then.
  EXPECT_NE(opened[0].find("body=The+report+is+on+the+clipboard"), std::string::npos);
  z.helpV.closeHelp();
}

TEST_F(help, APrivateGameOffersNoPage) {
  screens::Options o = wtest::options();
  o.Cfg.private_ = true;
  // The wizard's address is set on purpose: private_ must drop that card too, not just the game's.
  o.Cfg.cli.url = "https://github.com/example/quillon-cli";
  Wizard& z = makeHelp(o);
  z.helpV.showHelp();
  EXPECT_TRUE(cards().empty());
  ASSERT_NE(onHelp<QLabel>("noLinks"), nullptr);
  EXPECT_EQ(onHelp<QLabel>("noLinks")->text().toStdString(),
            "This game has no public page for reports: copy or save the report and send it to whoever helps you.");
}

TEST_F(help, ABuildThatEndsWhileHelpIsOpenRefreshesIt) {
  screens::Options o = wtest::options();
  o.Cfg.cli.url = "https://github.com/example/quillon-cli";
  Wizard& z = makeHelp(o);
  z.building = true;
  z.buildStart = runner::Clock::now();
  z.show(pBuild);
  z.helpV.showHelp();
  EXPECT_NE(reportShown().find("Building: "), std::string::npos);
  EXPECT_EQ(reportShown().find("Stopped at:"), std::string::npos);
  EXPECT_FALSE(cards()[0]->suggested);  // while building: the wizard's page

  // A compile step fails; the Done page comes up underneath.
  tail = {"hud.c:4: error: boom"};
  z.building = false;
  z.buildEnd = runner::Clock::now();
  z.buildErr = failedAt("Build: compile", "build", "build hud", tail);
  z.results = {{"windows", "", z.buildErr}};
  z.done.fillDone();
  z.show(pDone);
  settle();
  EXPECT_TRUE(z.helpOpen);
  EXPECT_TRUE(z.body->isHidden());
  EXPECT_EQ(z.title->text().toStdString(), "Get help with this build");
  EXPECT_NE(reportShown().find("Stopped at: Build: compile"), std::string::npos);
  EXPECT_NE(reportShown().find("hud.c:4: error: boom"), std::string::npos);
  EXPECT_TRUE(cards()[0]->suggested);  // a compile step failed: the game's page
  // The refreshed page replaced the old one and was not stacked on top of it.
  EXPECT_EQ(z.helpView->count(), 1);

  // Back shows the Done page with its help card, which opens help again.
  QTest::mouseClick(helpBack(), Qt::LeftButton);
  settle();
  EXPECT_EQ(z.title->text().toStdString(), "The build stopped");
  QPushButton* makeBtn = z.done.inner->findChild<QPushButton*>("makeHelpReport");
  ASSERT_NE(makeBtn, nullptr);
  QTest::mouseClick(makeBtn, Qt::LeftButton);
  EXPECT_TRUE(z.helpOpen);
  z.helpV.closeHelp();
}

// Looks at the page as a player would, light and dark, with a long path in
// the report and in the say line. Set HELP_SHOTS to a folder to keep the
// pictures.
TEST_F(help, LongTextNeverWidensThePage) {
  screens::Options o = wtest::options();
  o.Cfg.cli.url = "https://github.com/example/quillon-cli";
  Wizard& z = makeHelp(o);
  // The 120 letters in a row offer ordinary word wrap no place to break, the hardest case for a
  // page that must not grow.
  const std::string longPath = "/srv/builds/velocitune-build-folder-with-a-long-name/src/build/windows/CMakeFiles/"
                               "velocitune.dir/src/hud/renderer_" + std::string(120, 'y') + ".cpp";
  tail = {"$ ./velocitune package windows", longPath + ":4: error: undefined reference", "FAILED: velocitune.exe"};
  z.buildErr = failedAt("Build: compile", "build", "build hud", tail, "/srv/builds/logs/windows/full.log");
  z.results = {{"windows", "", z.buildErr}};
  z.show(pDone);
  const QSize size = z.win->size();
  // Null when the variable is unset, and then no pictures are taken.
  const char* shots = std::getenv("HELP_SHOTS");
  for (kit::variant v : {kit::variant::light, kit::variant::dark}) {
    // Set before help opens, so the page is made under the variant being looked at.
    kit::forceVariant(v);
    z.helpV.showHelp();
    // The click serves to obtain saveDone; the next line answers it with a file name of 154
    // characters, which fills the say line.
    QTest::mouseClick(onHelp<QPushButton>("saveReport"), Qt::LeftButton);
    saveDone(base::pathText(home) + "/" + std::string(150, 'z') + ".txt");
    settle();
    QScrollArea* page = z.helpV.helpBody;
    EXPECT_EQ(z.win->size(), size);
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
    const int width = page->viewport()->width();
    // The hidden scroll bar is not proof enough, since a scroll area can be told never to show one
    // while its contents are cut off.
    EXPECT_LE(page->widget()->width(), width);
    for (QWidget* l : page->widget()->findChildren<QWidget*>()) {
      // Hidden widgets take no part in the layout, so their positions say nothing.
      if (!l->isVisibleTo(page->widget())) continue;
      // The mapped point lies one past the widget's last pixel, so a widget that fills the
      // viewport exactly gives `width` and passes.
      EXPECT_LE(l->mapTo(page->widget(), QPoint(l->width(), 0)).x(), width) << l->objectName().toStdString();
    }
    EXPECT_GE(onHelp<QTextEdit>("helpReport")->height(), 168);
    if (shots) {
      QDir().mkpath(shots);
      std::string name = v == kit::variant::light ? "light" : "dark";
      z.win->grab().save(QString::fromStdString(std::string(shots) + "/help-" + name + ".png"));
      // Scrolled to the end, so the second picture shows the foot of the page.
      page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
      z.win->grab().save(QString::fromStdString(std::string(shots) + "/help-" + name + "-foot.png"));
    }
    // Closed and cleared away, so the next variant starts from a page of its own.
    z.helpV.closeHelp();
    settle();
  }
  // The forced variant belongs to the kit and not to this window, so it is lifted here to keep it
  // from reaching later tests.
  kit::forceVariant(std::nullopt);
}

}  // namespace
