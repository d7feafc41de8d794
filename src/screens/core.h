// What the pages share: the options, the player's state, the folders and
// settings, the log, the hooks to the outside world, getting ready's and the
// plans' answers, and the frame's services, so that a page holds this and
// never the whole window controller.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "screens/page.h"
#include "screens/threads.h"
#include "base/applog.h"
#include "base/error.h"
#include "fetch/pins.h"
#include "gamecfg/gamecfg.h"
#include "hostinfo/hostinfo.h"
#include "model/state.h"
#include "ready/plans.h"
#include "ready/prepare.h"
#include "ready/targets.h"
#include "ready/texture.h"
#include "ready/update.h"
#include "repo/local.h"
#include "report/build.h"
#include "report/result.h"
#include "runner/answers.h"
#include "runner/checklist.h"
#include "runner/progress.h"
#include "runner/runner.h"
#include "update/update.h"

class QDialog;
class QWidget;

namespace kit {
class thinBar;
}  // namespace kit

namespace ready {
class seedGate;
}  // namespace ready

namespace report {
class scrubber;
}  // namespace report

namespace screens {

/// A developer's local source handed over by start-up.
struct Source {
  repo::Local Local;
  std::string Commit;  ///< the full commit being built
  bool Dirty = false;  ///< the checkout has uncommitted changes
};

/// What start-up hands to the window.
struct Options {
  gamecfg::Config Cfg;
  fetch::Pins Pins;
  std::string Version;
  std::string Root;     ///< the --root folder, empty when none
  std::string DevGame;  ///< the --game checkout, empty when none
  bool NoDialog = false;
  bool NoUpdateCheck = false;
  std::optional<screens::Source> Source;
  std::optional<gamecfg::Release> Update;  ///< the built-in config's release (only with Source)
  std::string PatchFrom;
  /// Builds only the Welcome page before the window first shows and the
  /// other pages right after its first paint (or when one is asked for
  /// sooner), so the window comes up sooner. Off, `New` builds them all.
  bool LatePages = false;
};

/// The page numbers every route uses.
enum pageNo : int {
  pWelcome = 0,
  pChecks = 1,
  pGame = 2,
  pPlatforms = 3,
  pOptions = 4,
  pReview = 5,
  pBuild = 6,
  pDone = 7,
  pDevice = 8,
  pChanges = 9,
  pageCount = 10,
};

/// The part of the window's controller that several pages use: the data
/// they read and write, and the frame's services they call, which the
/// controller (`Wizard`) implements. A page class holds a `core&` and owns
/// everything that is its alone:
///
///   class fooView : public page {
///    public:
///     explicit fooView(core& w) : w(w) {}
///     page& fooPage();  // w.st, w.async, w.refreshNav() ...
///    private:
///     core& w;
///   };
///
/// Every member is for the GUI thread only, except `Logf` and the shared
/// records a task is handed (the log, the seed gate, the build's process
/// record `procRec`). A task never reads the
/// core: it gets copies and shared records, and answers through its
/// request's ticket (tickets.h).
class core {
 public:
  core(const core&) = delete;
  core& operator=(const core&) = delete;

  // ---- options, state, the page shown ----
  Options opt;
  std::shared_ptr<const gamecfg::Config> cfg;  ///< the options' config, shared with the state
  std::shared_ptr<model::State> st;
  int cur = 0;  ///< the page shown

  // ---- folders and settings ----
  std::filesystem::path setDir;
  hostinfo::Settings settings;
  bool firstRun = false;
  std::filesystem::path root;
  std::filesystem::path out;
  bool outDefault = true;
  /// Writes `settings` to settings.json in `setDir`; a failure is only
  /// logged. Every page that changes a saved choice calls it.
  void saveSettings();
  /// The output folder's clash with the build folder, the game's data
  /// folder or the game path: "data", "src", "dump" or empty (the Welcome
  /// page warns of it, the Review page too).
  [[nodiscard]] std::string outClash() const;
  /// The last answer of outClash with what it was worked out from: it is
  /// asked at every page change and its path rules cost more than the
  /// change itself.
  struct clashMemo {
    std::filesystem::path out, root, data;
    std::string dump;
    bool gameDir = false;
    std::string answer;
    bool known = false;
  };
  mutable clashMemo clash_;

  // ---- log (any thread) ----
  std::shared_ptr<base::appLog> log;
  /// Appends one entry to wizard.log ({fmt} formatting).
  template <typename... A>
  void Logf(fmt::format_string<A...> f, A&&... args) {
    log->write(fmt::format(f, std::forward<A>(args)...));
  }
  [[nodiscard]] std::filesystem::path logFile() const { return log->file(); }
  /// Opens the folder of `p` (a file opens the folder it lies in); a
  /// failure is only logged.
  void openFolder(const std::filesystem::path& p);

  // ---- hooks (replaceable; `New` sets the defaults) ----
  std::function<void(std::function<void()>)> async;
  std::function<void(std::function<void()>)> readyGo;
  /// Gets the computer ready for a build folder and asks the host check;
  /// lines and progress go to the callbacks (from the task's thread). The
  /// Env comes back also when only the host check failed.
  std::function<ready::readyResult(const std::filesystem::path& root, std::function<void(const std::string&)> line,
                                   std::function<void(int64_t done, int64_t total)> progress)>
      getReady;
  std::function<base::Result<runner::Plan>(const runner::Runner&, const std::vector<std::string>&)> planAsk;
  std::function<base::Result<int64_t>(const runner::Runner&)> cleanRun;
  std::function<base::Result<runner::Font>(const runner::Runner&)> fontCheck;
  std::function<base::Result<uint64_t>(const std::filesystem::path&)> free;
  std::function<bool(const std::filesystem::path&, const std::filesystem::path&)> sameVolume;
  std::function<uint64_t(const std::filesystem::path&)> treeSize;
  /// A newer release or none, and a note for the log.
  std::function<std::pair<std::optional<update::Release>, std::string>()> latest;
  std::function<void(const std::string&)> openLink;
  std::function<void(const std::string& title, const std::string& name, std::function<void(const std::string&)>)>
      pickSave;
  /// Asks for a file to open: the dialog's title, its one filter's name and
  /// pattern; `then` gets the chosen path, a cancel calls nothing.
  std::function<void(const std::string& title, const std::string& filter, const std::string& pattern,
                     std::function<void(const std::string&)> then)>
      pickOpen;
  /// Starts the local texture page; its output lines go to the action.
  std::function<base::Result<ready::previewProc>(const runner::Runner&, runner::LineFunc)> previewStart;
  std::function<base::Status(const std::string& addr)> previewQuit;
  std::chrono::milliseconds previewGrace{3000};
  std::chrono::milliseconds previewPoll{1000};
  std::function<void(std::chrono::milliseconds, std::function<void()>)> partsAfter;
  /// Starts one build step; empty: a streamed run of the Env's runner.
  report::stepStarter stepStart;
  std::shared_ptr<const report::scrubber> scrub;  ///< the help report's redaction, made for the first report
  /// The one-line version summary: the wizard's version, the release or
  /// local source and its short commit, the command line's and the
  /// toolkit's pins (the help report and the Review page's technical text).
  [[nodiscard]] std::string pinsText() const;

  // ---- getting ready ----
  std::optional<ready::Env> env;
  std::optional<runner::Doctor> doctor;
  bool checking = false;  ///< a check run (or a brew fix) is under way
  /// Whether Next on the page in front starts getting ready (Next on
  /// Welcome does, while nothing was checked and nothing runs).
  [[nodiscard]] bool nextStartsChecks() const { return cur == pWelcome && !doctor && !checking; }
  std::optional<base::Error> checksErr;
  /// What getting ready is busy with ("the build tools", ...), for the
  /// pages that wait for it.
  std::string readyWhat;

  // ---- the answers several pages read ----
  /// The first plan of the Review page's last shown answer, and all of
  /// them: one entry per target of `Builds`, none where no plan came.
  std::optional<runner::Plan> plan;
  ready::planList plans;
  /// Orders every task that writes the seed file and then runs a command
  /// that reads it (plans, the build's start).
  std::shared_ptr<ready::seedGate> seeds;
  /// The builds made here for the state's `Target` (the Device page's
  /// query), or none; the Changes, Review and Done pages read the chosen
  /// row's record.
  std::optional<runner::Plan> basePlan;
  std::string baseFile;  ///< a manifest.json the player picked, or empty
  std::optional<runner::Plan> changesPlan;  ///< the update's plan (the Changes page), or none
  /// The game path (the state's `Dump`) whose risk question got "Build
  /// anyway" on the Your game page; empty when none.
  std::string xbeAsked;
  /// The risk question was answered for the game chosen now, so neither the
  /// Your game page nor the Review page asks it again.
  [[nodiscard]] bool xbeAnswered() const;
  /// The Device page's rows for `basePlan`: each build with why it can or
  /// cannot take an update.
  [[nodiscard]] std::vector<ready::baseRow> baseRows() const;
  /// The chosen base is this computer's own install (the Done page offers
  /// to apply the update here).
  [[nodiscard]] bool baseIsInstall() const;
  /// The game's targets the last host check leaves without blockers; none
  /// without an answer.
  [[nodiscard]] std::vector<std::string> okTargets() const;

  // ---- the build and its ends ----
  bool building = false;
  /// The current or last build, or none before the first. It stays after
  /// its end, so the Done page and a part's Copy still read its parts; the
  /// next build replaces it.
  std::shared_ptr<report::Build> buildRun;
  /// The process lock and what it guards (the running command, the
  /// cancelled flag, `cleaned`), shared with the build task.
  std::shared_ptr<report::procRecord> procRec;
  std::optional<runner::Time> buildStart;
  std::optional<runner::Time> buildEnd;  ///< none from a build's start until it has ended
  std::optional<runner::Progress> prog;  ///< the last step's progress once a build has ended
  std::optional<base::Error> buildErr;   ///< the last build's error, set when it ended
  std::vector<report::targetResult> results;  ///< the last build's ends, one per target
  /// The build log's last lines (the Building page's log pane): the Done
  /// page's for a build that stopped before any step recorded its failure,
  /// the help report's excerpt; none when unset.
  std::function<std::vector<std::string>()> buildTail;
  /// Copies of the current build's parts and its fraction (none before a
  /// build); the build asks for its next redraw only after a copy.
  [[nodiscard]] report::partsSnap snapParts();
  /// All kept lines of part i of the current build, joined by "\n".
  [[nodiscard]] std::string partLines(size_t i) const;

  // ---- help mode ----
  /// Help mode is on: the help page lies over the page area. The help page
  /// sets it; the frame, the drop handler and a build's end read it.
  bool helpOpen = false;

  // ---- the frame's services ----
  /// Sets the footer's buttons from the current page; every change that
  /// can alter a page's readiness calls it.
  virtual void refreshNav() = 0;
  /// After a change of the state on the page in front: readies the next
  /// page for it once what waits has been drawn (refreshNav calls it too).
  virtual void showNextSoon() = 0;
  /// Shows page i with its hooks (an index out of range is ignored).
  virtual void show(int i) = 0;
  /// Moves that many places along the route (+1 forward, -1 back); at
  /// either end nothing happens.
  virtual void move(int step) = 0;
  /// Reports an error of an action the player started.
  virtual void errorBox(const base::Error& err) = 0;
  /// Switches to a fresh build: its first page that still needs an answer.
  virtual void toFresh() = 0;
  /// Builds the pages after Welcome if they are not built yet.
  virtual void laterPages() = 0;
  /// Sets the header's status chip from getting ready's state.
  virtual void showChip() = 0;
  /// The log-help block under an error: its text, the log file and the
  /// way to help.
  virtual QWidget* errorHelp(const std::optional<base::Error>& err, const std::filesystem::path& logPath) = 0;
  /// Gives page i a new title, shown at once when it is the page in front.
  virtual void retitle(int i, const std::string& title) = 0;
  /// Opens a folder in the file manager; a failure goes to the error dialog.
  virtual void openPath(const std::filesystem::path& p) = 0;
  /// The game-files risk dialog for a plan whose risk is not empty, not yet
  /// open; its "Build anyway" runs `then`.
  virtual QDialog* xbeDialog(const runner::Plan& p, std::function<void()> then) = 0;
  /// An open help page follows the state as it is once the caller's work
  /// is done (the page in front may change after this call).
  virtual void renewHelp() = 0;
  /// Puts the frame into help mode around the help page now built: the
  /// help area in front of the pages, the help footer, the help title;
  /// showing a page runs it again while help is open.
  virtual void helpChrome() = 0;
  /// Takes the frame out of help mode: the help area emptied, the page in
  /// front put back as it was (its hooks do not run).
  virtual void pageChrome() = 0;
  /// The title of the page shown.
  [[nodiscard]] virtual std::string pageTitle() const = 0;
  /// The window: the parent of the dialogs a page opens.
  virtual QWidget* window() = 0;
  /// The pages of the chosen route, in order.
  [[nodiscard]] virtual std::vector<int> order() const = 0;

 protected:
  core() = default;
  ~core() = default;
};

}  // namespace screens
