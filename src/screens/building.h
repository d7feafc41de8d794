// The Building page: the build's log, its parts and their clocks, the stop
// dialog, and the window's side of starting a build and taking its end.
#pragma once

#include <atomic>
#include <memory>

#include <QPointer>
#include <QTimer>

#include "report/build.h"
#include "screens/core.h"
#include "screens/parts.h"
#include "screens/tickets.h"

class QDialog;
class QWidget;

namespace kit {
class logPane;
class quietText;
class thinBar;
}  // namespace kit

namespace screens {

class doneView;

/// Page 6, "Building": its enter hook starts a build; the build itself, its
/// start and end and its ends are kept in the core (`buildRun`,
/// `buildStart`, `buildEnd`, `results` ...), which the Done page and the
/// help report read. At a build's end it fills the Done page and shows it.
/// GUI thread only, except `cancelBuild`.
///
///   buildView build{core, done};
///   pages[pBuild] = &build.buildPage();
class buildView : public page {
 public:
  buildView(core& w, doneView& done) : w(w), done(done) {}
  buildView(const buildView&) = delete;
  buildView& operator=(const buildView&) = delete;

  /// Builds the page once: the log pane, the overall line and bar, the
  /// parts view; ready once no build runs.
  page& buildPage();
  /// The parts view made for the build the state would start now, all
  /// waiting, and the texture line; nothing while a build runs.
  void showState() override { showParts(); }
  void enter() override { startBuild(); }
  [[nodiscard]] bool ready() const override { return !w.building; }
  [[nodiscard]] std::string nextLabel() const override { return "Next"; }
  /// Starts a build unless one runs.
  void startBuild();
  /// What `fill` does; true when it made or changed a widget.
  bool showParts();
  /// Stops the build (any thread; never blocks).
  void cancelBuild();
  /// The footer's Cancel opens it: "Are you sure?", not yet shown.
  QDialog* stopDialog();
  /// Redraws the parts view, the overall line and the bar.
  void flushParts();
  /// The build's clock's tick: redraws the parts' times while building.
  void showTick();
  /// The build's end, through its ticket of kind `runNo`.
  void buildEnded(report::buildOutcome end);
  /// Start over: the last build's ends and times forgotten.
  void reset() override;

  kit::logPane* buildLog = nullptr;  ///< the build's output; no tee, so none of it reaches wizard.log
  kit::thinBar* bar = nullptr;       ///< the overall bar
  kit::quietText* overall = nullptr;
  kit::quietText* buildTex = nullptr;  ///< the texture line; hidden without a texture summary
  std::unique_ptr<partsView> buildParts;
  /// The stop dialog while it is open (the frame fits it to the window).
  QPointer<QDialog> stopD;

  /// The page's kinds of request, each taken anew by a build's start.
  /// `runNo`: the build's end; an end from another build than `buildRun`
  /// is dropped. The redraws the build asks have no kind: each one draws
  /// the build shown (`tickets::lasting`).
  enum ask : int { runNo };
  QObject life;                 ///< the owner of the page's tickets
  screens::tickets asks{life};  ///< the builds' ends' and redraws' tickets
  /// A redraw for the build's changes is asked and has not run yet (any thread).
  std::shared_ptr<std::atomic<bool>> redrawDue;
  int flushes = 0;  ///< redraws of the parts view so far (for tests' eyes)
  /// The build's clock: ticks once a second from a build's start and is
  /// stopped at its end, so an ended build leaves no wake-up behind and a
  /// clock of an earlier build cannot draw.
  QTimer clock;

 private:
  /// The inputs of a build of the state as it stands.
  [[nodiscard]] report::buildInputs inputsNow() const;
  /// The texture line from the state and the plan; true when it changed.
  bool showTex();
  /// The parts view holds rows readied ahead that no build has drawn into.
  bool partsAhead = false;

  core& w;
  doneView& done;
};

}  // namespace screens
