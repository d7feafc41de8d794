// The Checks page: the check run (getting ready and the host check on a
// task of their own), the getting-ready log and the line gate the task
// writes through, the rows, the bar, the fix actions the rows and the
// notice offer, and the content that the Platforms and Device pages show
// inside "What was checked".
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kit/icons.h"
#include "ready/checks.h"
#include "screens/core.h"
#include "screens/fixes.h"
#include "screens/readywatch.h"
#include "screens/tickets.h"

class QPushButton;
class QScrollArea;
class QWidget;

namespace kit {
class logPane;
class spinner;
class thinBar;
}  // namespace kit

namespace screens {

/// Where a check run's task puts its lines: the getting-ready log pane,
/// reached under one lock together with the run's ticket, so a line of a
/// run that is no longer the current one never lands in a newer run's log
/// (the ticket is tested where the line is added). Any thread, except
/// where marked.
///
///   ticket run = sink->restart(asks, askRun);  // GUI thread: a new run, the pane emptied
///   std::thread([sink, run] { sink->say(run, "uv: /usr/bin/uv"); }).detach();
class checksSink {
 public:
  /// GUI thread: the pane lines go to (none before the pane exists).
  void attach(kit::logPane* pane);
  /// GUI thread, before the pane is deleted: later lines go nowhere.
  void close();
  /// GUI thread: takes a new ticket of `kind` from `desk` (the earlier run
  /// is late from now on) and empties the pane, both under the lock.
  ticket restart(tickets& desk, int kind);
  /// Appends the line while `run` is current; else drops it.
  void say(const ticket& run, const std::string& line);
  /// As `say`, and the pane's collapsed line shows it in the error colour.
  void fail(const ticket& run, const std::string& line);
  /// A fix's line, whatever run is current.
  void note(const std::string& line);

 private:
  std::mutex mu_;
  kit::logPane* pane_ = nullptr;
};

/// Page 1, "Checks" (on no route): runs the checks and shows their rows,
/// bar, Retry and log; its content is lent to "What was checked" on the
/// Platforms and Device pages. The fix actions live here too: their buttons
/// sit in the rows and in the first-fix notice, they write into this page's
/// log, and each ends in a new check run. The results several pages read
/// stay in the core (`env`, `doctor`, `checking`, `checksErr`). A run
/// rebuilds the Device page when it is in front. GUI thread only.
///
///   checksPageView checks{core};
///   checks.listen(game);  // getting ready's news reach the Your game page
///   pages[pChecks] = &checks.checksPage();  // enter: runChecks when nothing ran
class checksPageView : public page {
 public:
  explicit checksPageView(core& w);
  checksPageView(const checksPageView&) = delete;
  checksPageView& operator=(const checksPageView&) = delete;

  /// Builds the page once: the view, the "Checking…" rows and the log;
  /// ready once an answer came, no run is under way and a platform can be
  /// built.
  page& checksPage();
  /// The view back on its own page; a check run when nothing ran.
  void enter() override;
  [[nodiscard]] bool ready() const override;
  /// `watcher` hears of every check run from now on.
  void listen(readyWatcher& watcher) { watchers.push_back(&watcher); }
  /// Starts a check run; does nothing while one is under way.
  void runChecks();
  /// Drops the run under way (another build folder was chosen): its later
  /// lines, bars and result no longer land.
  void dropRun();
  /// Sets the bar and shows the rows of the last result.
  void showChecks(const std::optional<base::Error>& err);
  /// Shows the rows: a row shown already just as it is asked now stays
  /// (its spinner turning on, its details opened or closed as the row
  /// says); the others are made anew.
  void setRows(const std::vector<ready::checkRow>& rows);
  /// Scrolls the view so that the widget, one of its rows, is in view.
  void reveal(QWidget* obj);
  /// Puts the view's content back on this page (before a page that lent
  /// it is rebuilt).
  void parkChecks();

  // ---- fix actions ----
  QWidget* actionButton(const std::string& kind, const std::string& command);
  void installHomebrew();
  void runBrew(const std::string& command);
  /// A fix has ended: a new check run, once no build runs.
  void afterFix();

  kit::logPane* checksLog = nullptr;   ///< the getting-ready log
  QWidget* checksRows = nullptr;       ///< one object per check row
  QScrollArea* checksView = nullptr;   ///< the vertical scroll around the rows
  kit::thinBar* checksBar = nullptr;   ///< the run's progress
  QPushButton* retry = nullptr;        ///< "Retry"; off while a run is under way
  std::vector<QPointer<kit::spinner>> activities;  ///< the spinners of the rows shown now
  QWidget* checksObj = nullptr;        ///< the whole content, lent to "What was checked"
  QWidget* home = nullptr;             ///< this page's own place for the content
  std::shared_ptr<checksSink> sink = std::make_shared<checksSink>();
  fixesView fixes;                     ///< the fix actions' hooks and the fixes under way

 private:
  /// The kinds of request. A check run's ticket stands for the run's
  /// generation (`checksRun`): a line, a bar or a result of a run whose
  /// ticket is late is dropped.
  enum ask : int { askRun, askTools, askHomebrew, askBrew, askBuildWait };

  /// The getting-ready bars of every page that shows one.
  void readyBars(double v);

  /// A row as shown: what it was made from, its widget, its spinner while
  /// checking and the switch of its details (empty without details).
  struct shownRow {
    ready::checkRow row;
    QWidget* obj = nullptr;
    QPointer<kit::spinner> spin;
    std::function<void(bool)> toggle;
  };
  /// Whether the shown row can stand for `row` as it is: made from the same
  /// texts, state, details and fixes, with the same fix buttons.
  [[nodiscard]] bool sameRow(const shownRow& shown, const ready::checkRow& row, bool brew) const;
  /// Makes a row's widget, its names' column `nameWidth` wide.
  shownRow rowView(int nameWidth, const ready::checkRow& row);

  std::vector<shownRow> shown;  ///< the rows in the view now, in order
  int nameWidth = -1;           ///< the names' column width of the rows shown
  bool shownBrew = false;       ///< whether Homebrew was there when they were made

  core& w;
  std::vector<readyWatcher*> watchers;
  QObject life;             ///< the tickets' owner: answers end with the page
  tickets asks{life};
};

/// A row's leading icon: a platform row its platform's icon, "Build tools"
/// settings, "Game source" download, "Notes" a document, any other settings.
[[nodiscard]] kit::strokeIcon rowIcon(const ready::checkRow& row);

}  // namespace screens
