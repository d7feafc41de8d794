// The parts view drawn from copies of parts: headers, names, states, the
// open logs across rebuilds, the failure excerpt, notes.
#include <QLayout>
#include <QPushButton>

#include "kit/icons.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/thinbar.h"
#include "screens/parts.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
using runner::Part;
using namespace std::chrono_literals;

// Feeds hand-made parts to the parts view and checks the rows it draws. Each test calls show()
// again with a changed list, as a progressing build would, at a fixed time five seconds after t0,
// so nothing depends on the real clock. Which logs are open is kept in v.open under a key for each
// part, apart from the rows, and so it can outlive a rebuild. Rows may be replaced by show(), so
// the tests take them from v.rows again afterwards.
const runner::Time t0 = runner::Time(std::chrono::seconds(1'700'000'000));

// A waiting part gets no start time, the others start at t0. Seq equals the number of lines; a
// test that adds lines by hand must raise it as well.
Part part(std::string name, std::string group = "", int cmd = 0, runner::PartState s = runner::PartWaiting,
          int lines = 0) {
  Part p;
  p.Name = std::move(name);
  p.Group = std::move(group);
  p.cmd = cmd;
  p.State = s;
  if (s != runner::PartWaiting) p.Start = t0;
  for (int i = 0; i < lines; ++i) p.Lines.push_back("line " + std::to_string(i));
  p.Seq = lines;
  return p;
}

class parts : public ::testing::Test {
 protected:
  // The box has no parent to delete it, so the fixture does, and its child widgets go with it.
  void TearDown() override { delete v.box; }
  void show(const std::vector<Part>& ps, bool ended = false) { v.show(ps, ended, t0 + 5s); }
  // Gathers the texts of all labels inside the group headers, so an empty list means that no
  // header was drawn.
  QStringList headers() const {
    QStringList out;
    for (QWidget* h : v.box->findChildren<QWidget*>("partsHeader"))
      for (QLabel* l : h->findChildren<QLabel*>()) out << l->text();
    return out;
  }
  // Members are initialised in the order they are declared. Moved below v, this would let widgets
  // be made before the QApplication, which Qt ends with a fatal error.
  QApplication* app = wtest::application();  // before the view's widgets
  partsView v{[](size_t i) { return "copied " + std::to_string(i); }};
};

TEST_F(parts, HeadersOnlyWhenPlatformsAreGrouped) {
  show({part("plan", "", 0)});
  EXPECT_TRUE(headers().isEmpty()) << "one platform: no header";
  EXPECT_EQ(v.rows.size(), 1u);

  // The first part has no group and so is shared; the other two get a header each, with the
  // platform's display name instead of its key.
  show({part("enhance hud", "", 0), part("plan", "windows", 1), part("plan", "steamos", 2)});
  EXPECT_EQ(headers(), (QStringList{"Windows", "Steam Deck or Linux"}));
  ASSERT_EQ(v.rows.size(), 3u);
  // The shared part comes first, above every header.
  QWidget* first = v.box->findChildren<QWidget*>("partsHeader").value(0);
  ASSERT_NE(first, nullptr);
  // Compares places in the layout, since the order in which findChildren returns widgets says
  // nothing about where they are drawn.
  EXPECT_LT(v.box->layout()->indexOf(v.rows[0]->obj), v.box->layout()->indexOf(first));
}

TEST_F(parts, NamesIconsAndStates) {
  struct Case {
    std::string name;
    QString label, icon;
  };
  // Known names get a wording and icon of their own. Others keep their text with a capital first
  // letter and the general icon, so "link step" becomes "Link step", while "<b>x</b>" has no
  // letter in front to change.
  const std::vector<Case> cases = {
      {"plan", "Build the game", "list-check"},
      {"build", "Compile", "hammer"},
      {"import", "Copy your game files", "download"},
      {"link step", "Link step", "list-check"},
      {"<b>x</b>", "<b>x</b>", "list-check"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(partName(c.name), c.label) << c.name;
    EXPECT_EQ(partIcon(c.name), c.icon) << c.name;
  }
  show({part("<b>x</b>", "", 0, runner::PartRunning, 1), part("build", "", 0, runner::PartFailed, 1),
        part("package", "", 0, runner::PartSkipped)});
  EXPECT_EQ(v.rows[0]->nameL->textFormat(), Qt::PlainText) << "a stage name from the output is never markup";
  EXPECT_EQ(v.rows[0]->nameL->text(), "<b>x</b>");
  EXPECT_NE(v.rows[0]->act, nullptr) << "a running part spins";
  EXPECT_FALSE(v.rows[0]->bar->isHidden()) << "and shows its bar";
  EXPECT_TRUE(v.rows[0]->bar->Pulse()) << "pulsing without a percentage";
  EXPECT_EQ(v.rows[1]->status->colorName(), "error");
  EXPECT_EQ(v.rows[1]->stateIcon->icon().file, "circle-x");
  EXPECT_TRUE(v.rows[1]->bar->isHidden());
  EXPECT_EQ(v.rows[2]->status->Text(), "not needed");
  EXPECT_EQ(v.rows[0]->nameL->width(), v.rows[1]->nameL->width()) << "the names line up in one column";

  // The running part ends: its spinner goes, its bar hides.
  show({part("<b>x</b>", "", 0, runner::PartDone, 1), part("build", "", 0, runner::PartFailed, 1),
        part("package", "", 0, runner::PartSkipped)});
  EXPECT_EQ(v.rows[0]->act, nullptr);
  EXPECT_TRUE(v.rows[0]->bar->isHidden());
  EXPECT_EQ(v.rows[0]->status->colorName(), "success");
}

TEST_F(parts, APartWithoutLinesNeverOpens) {
  show({part("plan", "", 0, runner::PartWaiting, 0)});
  // Use this reference only until the next show(), which may put another row in its place.
  partRow& r = *v.rows[0];
  EXPECT_FALSE(r.toggle->isEnabled());
  // Clicks the line and not the disabled button, because the line opens the log too and needs its
  // own guard against empty parts.
  QTest::mouseClick(r.line, Qt::LeftButton);
  EXPECT_FALSE(r.isOpen()) << "tapping the line of an empty part opens nothing";
  EXPECT_TRUE(v.open.empty());

  show({part("plan", "", 0, runner::PartRunning, 3)});
  EXPECT_TRUE(v.rows[0]->toggle->isEnabled());
  QTest::mouseClick(v.rows[0]->line, Qt::LeftButton);
  EXPECT_TRUE(v.rows[0]->isOpen());
  EXPECT_EQ(v.rows[0]->toggle->text(), "Hide log");
  EXPECT_EQ(v.rows[0]->log->text(), "line 0\nline 1\nline 2");
  v.rows[0]->toggle->click();
  EXPECT_FALSE(v.rows[0]->isOpen());
  EXPECT_EQ(v.rows[0]->toggle->text(), "Log");
}

TEST_F(parts, AnOpenPlaceholderOpensTheStageInItsPlace) {
  show({part("import", "", 0, runner::PartDone, 2), part("plan", "", 1, runner::PartRunning, 2)});
  v.rows[1]->toggle->click();
  ASSERT_TRUE(v.rows[1]->isOpen());

  // The placeholder "plan" of command 1 gives way to that command's real stages. Its open log
  // passes to the first of them, "setup", and not to "build".
  show({part("import", "", 0, runner::PartDone, 2), part("setup", "", 1, runner::PartRunning, 3),
        part("build", "", 1)});
  ASSERT_EQ(v.rows.size(), 3u);
  EXPECT_FALSE(v.rows[0]->isOpen());
  EXPECT_TRUE(v.rows[1]->isOpen()) << "the first stage inherits the open log";
  EXPECT_FALSE(v.rows[2]->isOpen());
  // The key is made of command, group and name: command 1 with an empty group gives "1:/plan".
  EXPECT_EQ(v.open.count("1:/plan"), 0u) << "the placeholder's key is gone";
}

TEST_F(parts, AStepAndAStageOfTheSameNameKeepTheirOwnOpenState) {
  // A shared "import" step, and a package step whose stages begin with one
  // named "import" too.
  std::vector<Part> ps = {part("import", "", 0, runner::PartDone, 2), part("import", "", 1, runner::PartRunning, 2)};
  show(ps);
  v.rows[0]->toggle->click();
  EXPECT_TRUE(v.rows[0]->isOpen());
  EXPECT_FALSE(v.rows[1]->isOpen());
  // A third part changes the list. The two imports differ only in their command, 0 and 1, so a key
  // without it would open both logs here.
  ps.push_back(part("build", "", 1));  // the rows are rebuilt
  show(ps);
  EXPECT_TRUE(v.rows[0]->isOpen());
  EXPECT_FALSE(v.rows[1]->isOpen()) << "the stage never takes the step's open log";
}

TEST_F(parts, AFailedPartShowsWhatTheBuildSaidAndOpensOnce) {
  // Made with no lines, then filled by hand with output that holds markup characters, so Seq has
  // to be set to 3 to match.
  Part p = part("build", "", 0, runner::PartFailed, 0);
  for (std::string l : {"== [3/4] build ==", "src/a.c:1:2: error: <b>bad</b> & worse", "  FAILED compile"}) p.Lines.push_back(l);
  p.Seq = 3;
  show({p}, true);
  partRow& r = *v.rows[0];
  EXPECT_TRUE(r.isOpen()) << "a failed part opens by itself";
  ASSERT_NE(r.saidT, nullptr);
  EXPECT_TRUE(r.saidT->Text().contains("error: <b>bad</b> & worse")) << "shown as printed, never as markup";
  r.toggle->click();
  EXPECT_FALSE(r.isOpen());
  // New output makes the view update a part that is still failed, which would open the log again
  // if failing alone decided it.
  p.Lines.push_back("later");
  p.Seq = 4;
  show({p}, true);
  EXPECT_FALSE(v.rows[0]->isOpen()) << "once closed by the player it stays closed";
}

TEST_F(parts, TheTexturesNoteShowsOnlyWhileItMatters) {
  // Notes are looked up by part name and follow the status after a middle dot.
  v.notes = {{"textures", "~4 min"}};
  struct Case {
    runner::PartState state;
    bool ended;
    bool shown;
  };
  // The note shows while the part waits or runs. It goes once the part is done, and also when the
  // run has ended with the part still waiting, since the estimate then has nothing left to
  // describe.
  const std::vector<Case> cases = {
      {runner::PartWaiting, false, true},
      {runner::PartRunning, false, true},
      {runner::PartDone, false, false},
      {runner::PartWaiting, true, false},
  };
  for (const auto& c : cases) {
    // The same view is used for all cases, so a note left over from the case before would be
    // caught.
    show({part("textures", "", 0, c.state, 1)}, c.ended);
    EXPECT_EQ(v.rows[0]->status->Text().endsWith(QString::fromUtf8(" \u00b7 ~4 min")), c.shown)
        << c.state << " " << c.ended;
  }
  // A reset drops the remembered open logs along with the rows, so the next run doesn't start with
  // logs opened in this one.
  v.reset();
  EXPECT_TRUE(v.rows.empty());
  EXPECT_TRUE(v.open.empty());
}

}  // namespace
