// The window's one file and folder chooser: patterns that match without
// regard to case whichever dialog shows them, and --no-dialog opening the
// toolkit's own dialog over the window.
#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>

#include "screens/chooser.h"
#include "window_fixture.h"

namespace {

using namespace screens;
using wtest::window;

const chooseAsk discImages{.title = "Your copy", .filter = "Disc images", .patterns = {"*.iso", "*.xiso"}};

TEST(chooser, PatternsMatchWithoutRegardToCaseOnEveryHost) {
  const QString plain = "Disc images (*.iso *.xiso)";
  const QString bothCases = "Disc images (*.[iI][sS][oO] *.[xX][iI][sS][oO])";
  struct filterCase {
    std::string_view target;
    bool native;
    QString text;  // what the dialog is given
    bool hidden;   // the patterns kept out of the filter's name
  };
  // The system dialogs of Windows and macOS fold case themselves and take
  // the patterns as written; any other dialog is given both cases.
  const filterCase cases[] = {
      {"windows", true, plain, false},     {"macos", true, plain, false},     {"steamos", true, bothCases, true},
      {"windows", false, bothCases, true}, {"macos", false, bothCases, true}, {"steamos", false, bothCases, true},
  };
  for (const filterCase& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.native ? " system dialog" : " toolkit's dialog"));
    const nameFilter f = filterFor(discImages, c.target, c.native);
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.hideDetails, c.hidden);
  }

  // Given both cases, a dialog that matches with case still finds every
  // spelling of the two endings, and nothing else.
  const QString patterns = bothCases.section('(', 1).chopped(1);
  auto matches = [&](const QString& name) {
    for (const QString& p : patterns.split(' '))
      if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
    return false;
  };
  for (const char* name : {"game.iso", "GAME.ISO", "Game.Iso", "game.XISO", "game.xIsO"})
    EXPECT_TRUE(matches(name)) << name;
  for (const char* name : {"game.isox", "game.zip", "iso"}) EXPECT_FALSE(matches(name)) << name;

  EXPECT_EQ(filterFor({.title = "Build folder", .folder = true}, "steamos", true).text, QString()) << "no filter";
}

TEST_F(window, NoDialogOpensTheToolkitsFileChooserOverTheWindow) {
  Options o = wtest::options();
  o.NoDialog = true;
  Wizard& z = make(o);
  z.win->show();
  auto chooserOpen = [&]() -> QFileDialog* {
    for (QDialog* d : openDialogs())
      if (auto* f = qobject_cast<QFileDialog*>(d)) return f;
    return nullptr;
  };
  std::vector<std::string> chosen;
  z.pickOpen("The device's manifest.json", "The device's manifest.json", "*.json",
             [&](const std::string& p) { chosen.push_back(p); });
  QFileDialog* d = chooserOpen();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(d->nameFilters(), QStringList{"The device's manifest.json (*.[jJ][sS][oO][nN])"});
  EXPECT_TRUE(d->testOption(QFileDialog::HideNameFilterDetails));
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the window's close box keeps working";
  emit d->fileSelected(QString::fromStdString((home / "manifest.JSON").string()));
  EXPECT_EQ(chosen, std::vector<std::string>{(home / "manifest.JSON").string()});
  d->reject();

  // A cancel chooses nothing.
  z.pickOpen("t", "f", "*.json", [&](const std::string& p) { chosen.push_back(p); });
  ASSERT_NE(chooserOpen(), nullptr);
  chooserOpen()->reject();
  EXPECT_EQ(chosen.size(), 1u);
}

}  // namespace
