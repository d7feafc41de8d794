// The window's controller: options, state, settings, the ten pages, the
// navigation along the chosen path, and the hooks to the outside world.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "base/scope.h"
#include "fetch/pins.h"
#include "gamecfg/gamecfg.h"
#include "hostinfo/hostinfo.h"
#include "model/state.h"
#include "ready/errors.h"
#include "ready/plans.h"
#include "ready/prepare.h"
#include "ready/seed.h"
#include "ready/update.h"
#include "report/result.h"
#include "repo/local.h"
#include "report/build.h"
#include "report/result.h"
#include "runner/answers.h"
#include "runner/progress.h"
#include "runner/runner.h"
#include "ready/checks.h"
#include "ready/targets.h"
#include "screens/changes.h"
#include "screens/core.h"
#include "screens/device.h"
#include "screens/done.h"
#include "screens/review.h"
#include "screens/help.h"
#include "screens/welcome.h"
#include "screens/game.h"
#include "screens/options.h"
#include "screens/checks.h"
#include "screens/fixes.h"
#include "screens/platforms.h"
#include "screens/building.h"
#include "screens/textures.h"
#include "screens/threads.h"
#include "screens/tickets.h"
#include "update/update.h"

class QHBoxLayout;
class QVBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace report {
class scrubber;
}  // namespace report

namespace kit {
class chip;
class quietText;
class stepper;
class thinBar;
class tipLayer;
}  // namespace kit

namespace screens {


class layoutHold;
class mainWindow;

/// The Next button's label for a page: its own, else "Start" on page 0
/// and "Next" elsewhere.
[[nodiscard]] std::string nextLabel(int i, const page& p);
/// The Back button's label on page `i`: "Start over" on Done.
[[nodiscard]] QString backLabel(int i);

/// The step labels of the step indicator (pages without one have no step).
[[nodiscard]] std::string stepLabel(int i);

/// The window's controller: the frame, the routes and the pages, over the
/// core they share. Made once by `New`; every field and method is for the
/// GUI thread only, except the core's own exceptions (the entry points
/// check it, in every build). A task
/// never reads the controller: it gets copies and shared records, and
/// answers through its request's ticket (tickets.h).
class Wizard : public QObject, public core {
  Q_OBJECT
 public:
  ~Wizard() override;

  /// Shows the window and runs the GUI loop until it has closed.
  void Show();

  // ---- window and navigation ----
  QApplication* app = nullptr;
  mainWindow* win = nullptr;
  std::vector<page*> pages;  ///< by page number; only Welcome until the later pages are built
  QStackedWidget* body = nullptr;
  QWidget* pageArea = nullptr;  ///< holds `body` at its own size
  QStackedWidget* helpView = nullptr;
  kit::tipLayer* tips = nullptr;
  bool closing = false;
  /// Getting ready's runs: the default `getReady` works under its scope
  /// and is counted in while it runs. Closing the window ends the scope and
  /// waits, bounded by `readyEndWait`, until the runs (a dropped one too)
  /// have let go of their processes.
  base::taskGroup readyRuns;

  // ---- frame widgets ----
  QLabel* title = nullptr;
  kit::quietText* step = nullptr;
  kit::stepper* steps = nullptr;
  kit::quietText* headSub = nullptr;
  kit::chip* chipW = nullptr;  ///< the header's status chip
  QPushButton* help = nullptr;
  QWidget* stepRow = nullptr;
  QHBoxLayout* headRow = nullptr;    ///< the header's row, that the chip joins
  QVBoxLayout* headLower = nullptr;  ///< the header's lower column, that the steps join
  QWidget* appTile = nullptr;  ///< the header's tile with the application's icon
  QPushButton* back = nullptr;
  QPushButton* next = nullptr;
  QWidget* nextObj = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* credits = nullptr;
  kit::quietText* footer = nullptr;
  QWidget* navRow = nullptr;
  QWidget* helpNav = nullptr;

  // ---- dialogs kept while open (the stop dialog is the Building page's) ----
  QPointer<QDialog> creditsD;
  /// The controller's own waits (closing after a stop, help following the
  /// state): their answers are dropped once the controller has gone.
  tickets waits{*this};

  // ---- help mode ----
  screens::helpView helpV{*this};  ///< the help page and help mode's state


  // ---- the pages: each built once, in this order, holding the pages it
  // calls; getting ready's news reach the pages that listen to it ----
  checksPageView checks{*this};                     ///< the Checks page, its check run and fix actions
  platformsView platforms{*this, checks, helpV};    ///< the Platforms page
  changesView changes{*this};                       ///< the Changes page
  deviceView device{*this, changes, checks, platforms};  ///< the Device page
  gameView game{*this};                             ///< the Your game page
  optionsView options{*this};                       ///< the Options page, with the texture preset's lines and page
  welcomeView welcome{*this, checks};               ///< the Welcome page: folders and the newer-wizard check
  reviewView review{*this, welcome};                ///< the Review page
  doneView done{*this, changes, helpV};             ///< the Done page and freeing space
  buildView build{*this, done};                     ///< the Building page

  // ---- navigation ----
  [[nodiscard]] std::vector<int> order() const override;
  void render(int i);
  void show(int i) override;
  /// Builds the pages after Welcome if they are not built yet.
  void laterPages() override;
  void laterChrome();
  void move(int step) override;
  void refreshNav() override;
  /// Shows the state on the page after the one in front (`showState`), once
  /// what is waiting now has been drawn: many calls in one turn do it once.
  void showNextSoon() override;
  bool nextPending = false;
  /// The page `step` pages from `i` along the road, or -1 past its ends
  /// or when `i` is not on it.
  [[nodiscard]] int along(int i, int step) const;
  /// Holds the header's layouts and those up to the window (layoutHold).
  [[nodiscard]] layoutHold holdHeader() const;
  /// The state start over begins anew with.
  [[nodiscard]] model::State freshState() const;
  /// Asks for the page area's paint before a page change's other work.
  void askPaintFirst();
  /// Gives the keyboard focus to the page in front's first control, as a
  /// wizard does with a page it shows; to Next, Cancel or Back, the first
  /// that takes it, when the page has none. Nothing while help is open.
  void focusPage();
  /// After a page change: when it changed what the footer's forward button
  /// says (`nextWas`, its label before) or put Cancel in its place
  /// (`cancelWas`, Cancel shown before), presses of that button wait out a
  /// double-click, whose second click would land on it.
  void holdChangedButtons(const QString& nextWas, bool cancelWas);
  void onBack();
  void onNext();
  void toFresh() override;
  void startOver();

  // ---- frame ----
  QWidget* header();
  QWidget* bottom();
  void showSteps(int i);
  /// Shows `icon` on the header's tile, in place of the one it was built
  /// with (the icon is read while the window is built), and gives it to the
  /// window and then the application (for their dialogs) once the window's
  /// first paint is on screen, or at once when it has been painted already.
  void setAppIcon(const QIcon& icon);
  void showHeadSub();
  QWidget* frameW = nullptr;  ///< holds the header, the page area and the footer
  void showChip() override;
  [[nodiscard]] size_t wantedTargets() const;

  // ---- log, errors, dialogs ----
  void errorBox(const base::Error& err) override;
  QDialog* errorDialog(const base::Error& err);
  QWidget* errorBody(const base::Error& err, std::function<void()> getHelp);
  QWidget* errorHelp(const std::optional<base::Error>& err, const std::filesystem::path& logPath) override;
  QWidget* logButtons(const std::optional<base::Error>& err, const std::filesystem::path& logPath);
  QDialog* xbeDialog(const runner::Plan& p, std::function<void()> then) override;

  // ---- closing and openers ----
  void openURL(const std::string& url);
  void openPath(const std::filesystem::path& p) override;
  void retitle(int i, const std::string& title) override;
  void onClose();
  void fitDialogs(QSize size);
  void onDrop(const std::vector<std::string>& paths);

  // ---- help ----
  void helpChrome() override;
  void pageChrome() override;
  [[nodiscard]] std::string pageTitle() const override;
  QWidget* window() override;
  void renewHelp() override;

 private:
  friend std::unique_ptr<Wizard> New(QApplication* app, Options o);
  Wizard() {
    checks.listen(game);
    checks.listen(platforms);
    checks.listen(device);
  }
};

/// How long closing the window waits for getting ready to end once its
/// processes were told to: a process tree ends at once, a step that does
/// not watch the scope (an unpacking, a checksum) may take longer.
inline constexpr std::chrono::seconds readyEndWait{5};

/// Builds the controller, its pages, the frame and the window, with page 0
/// rendered and the window not yet shown.
[[nodiscard]] std::unique_ptr<Wizard> New(QApplication* app, Options o);

}  // namespace screens
