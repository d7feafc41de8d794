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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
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
#include "screens/applog.h"
#include "screens/changes.h"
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

class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace report {
class scrubber;
struct helpState;
}  // namespace report

namespace kit {
class chip;
class quietText;
class stepper;
class thinBar;
class tipLayer;
}  // namespace kit

namespace report {
struct procRecord;
}  // namespace report

namespace screens {

namespace fs = std::filesystem;
// The pages are built from the kit's widgets throughout.
using namespace kit;

class mainWindow;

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

/// One page of the wizard: its title, its content and the hooks navigation
/// calls. `ready` empty means Next is always enabled; `next` empty means
/// "Start" on page 0 and "Next" elsewhere.
struct page {
  std::string title;
  QWidget* obj = nullptr;
  std::function<void()> enter;
  std::function<void()> leave;
  std::function<bool()> ready;
  std::string next;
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

/// The Next button's label for a page: its own, else "Start" on page 0
/// and "Next" elsewhere.
[[nodiscard]] std::string nextLabel(int i, const page& p);

/// The step labels of the step indicator (pages without one have no step).
[[nodiscard]] std::string stepLabel(int i);

/// `stopWidth`: the width of the stop and risk dialogs for a content width.
[[nodiscard]] int stopWidth(int w);

/// The window's controller. Made once by `New`; every field and method is
/// for the GUI thread only, except `Logf`, the atomic `checksRun` and the
/// shared `running` record (the entry points check it, in every build). A
/// task never reads the controller: it gets copies and shared records, and
/// answers through `onGui`.
class Wizard : public QObject {
  Q_OBJECT
 public:
  ~Wizard() override;

  /// Shows the window and runs the GUI loop until it has closed.
  void Show();

  // ---- window and navigation ----
  Options opt;
  std::shared_ptr<const gamecfg::Config> cfg;  ///< the options' config, shared with the state
  QApplication* app = nullptr;
  mainWindow* win = nullptr;
  std::vector<page> pages;
  int cur = 0;
  std::shared_ptr<model::State> st;
  QStackedWidget* body = nullptr;
  QStackedWidget* helpView = nullptr;
  tipLayer* tips = nullptr;
  bool closing = false;

  // ---- frame widgets ----
  QLabel* title = nullptr;
  quietText* step = nullptr;
  stepper* steps = nullptr;
  quietText* headSub = nullptr;
  chip* chipW = nullptr;  ///< the header's status chip
  QPushButton* help = nullptr;
  QWidget* stepRow = nullptr;
  QPushButton* back = nullptr;
  QPushButton* next = nullptr;
  QWidget* nextObj = nullptr;
  QPushButton* cancelBtn = nullptr;
  QPushButton* credits = nullptr;
  quietText* footer = nullptr;
  QWidget* navRow = nullptr;
  QWidget* helpNav = nullptr;

  // ---- dialogs kept while open ----
  QPointer<QDialog> stopD;
  QPointer<QDialog> creditsD;

  // ---- folders and settings ----
  fs::path setDir;
  hostinfo::Settings settings;
  bool firstRun = false;
  fs::path root;
  fs::path out;
  bool outDefault = true;
  welcomeView welcome;  ///< the Welcome page's widgets

  // ---- log and newer-wizard check ----
  std::shared_ptr<appLog> log;
  bool updateAsked = false;
  /// The newer-wizard check's answer, dropped once the controller has gone.
  tickets releaseCheck{*this};

  // ---- hooks (replaceable; `New` sets the defaults) ----
  std::function<void(std::function<void()>)> async;
  std::function<void(std::function<void()>)> readyGo;
  /// Gets the computer ready for a build folder and asks the host check;
  /// lines and progress go to the callbacks (from the task's thread). The
  /// Env comes back also when only the host check failed.
  std::function<ready::readyResult(const fs::path& root, std::function<void(const std::string&)> line,
                                   std::function<void(int64_t done, int64_t total)> progress)>
      getReady;
  std::function<base::Result<runner::Plan>(const runner::Runner&, const std::vector<std::string>&)> planAsk;
  std::function<base::Result<int64_t>(const runner::Runner&)> cleanRun;
  std::function<base::Result<runner::Font>(const runner::Runner&)> fontCheck;
  std::function<base::Result<uint64_t>(const fs::path&)> free;
  std::function<bool(const fs::path&, const fs::path&)> sameVolume;
  std::function<uint64_t(const fs::path&)> treeSize;
  /// A newer release or none, and a note for the log.
  std::function<std::pair<std::optional<update::Release>, std::string>()> latest;
  std::function<void(const std::string&)> openLink;
  std::function<void(const std::string& title, const std::string& name, std::function<void(const std::string&)>)>
      pickSave;
  /// Starts the local texture page; its output lines go to the action.
  std::function<base::Result<ready::previewProc>(const runner::Runner&, runner::LineFunc)> previewStart;
  std::function<base::Status(const std::string& addr)> previewQuit;
  std::chrono::milliseconds previewGrace{3000};
  std::chrono::milliseconds previewPoll{1000};
  std::function<void(std::chrono::milliseconds, std::function<void()>)> partsAfter;
  /// Starts one build step; empty: a streamed run of the Env's runner.
  report::stepStarter stepStart;
  std::shared_ptr<const report::scrubber> scrub;  ///< the help report's redaction, made once

  // ---- help mode ----
  bool helpOpen = false;
  screens::helpView helpV;  ///< the help page's home

  // ---- getting ready and checks ----
  std::optional<ready::Env> env;
  std::optional<runner::Doctor> doctor;
  QPushButton* retry = nullptr;
  bool checking = false;
  /// The check runs' generation counter, shared with the running task.
  std::shared_ptr<std::atomic<uint64_t>> checksRun = std::make_shared<std::atomic<uint64_t>>(0);
  std::optional<base::Error> checksErr;
  checksPageView checks;   ///< the checks view's widgets and log
  fixesView fixes;         ///< the fix actions' hooks and the fixes under way
  platformsView platforms; ///< the Platforms page's box and cards
  thinBar* baseBar = nullptr;  ///< the Device page's, once it exists

  /// What getting ready is busy with ("the build tools", ...), for the
  /// pages that wait for it.
  std::string readyWhat;
  /// Every task that writes the seed file and then asks the build command
  /// line passes through this one gate (made by `New`).

  // ---- Your game ----
  gameView game;
  void fillDumpCard();
  [[nodiscard]] bool dumpReady() const;
  [[nodiscard]] bool xbeAnswered() const;
  void setDumpPath(const std::string& path);
  void checkDumpNow();
  void resetDump();
  void blurDump();
  [[nodiscard]] base::Status checkDump();
  void askDumpPlan();
  void dumpToolsReady();
  void showReadyWhat(const std::string& what);
  void pickDump(bool folder);
  /// Start over's part: the entry emptied, the last test and its plan forgotten.
  void forgetDump();

  // ---- options and texture page ----
  optionsView options;
  [[nodiscard]] optionParts optionControl(const gamecfg::Option& o);
  [[nodiscard]] hintParts optionHint(const gamecfg::Option& o);
  /// An option's value from its control: written to the state at once, a
  /// refusal reported.
  void setOptionValue(const gamecfg::Option& o, const std::string& value);
  void fillOptions();
  void resetOptions();
  void checkFont();
  void showReplaced();
  /// The texture preset's own controls and estimates.
  void fillTextures();
  uint64_t texRun = 0;
  textureView textures;  ///< the texture controls and the running page
  void texControls();
  /// Asks the estimates in the background.
  void askTextures();
  /// "Configure…": starts the texture page, or opens it again.
  void configureTextures();
  /// Stops the texture page: a wait that returns once it has stopped, or
  /// none when no page runs.
  std::function<void()> stopTextures();
  [[nodiscard]] ready::previewState texState() const;

  // ---- Review ----
  reviewView review;
  /// The first plan of the last shown answer, and all of them: one entry
  /// per target of `Builds`, none where no plan came.
  std::optional<runner::Plan> plan;
  ready::planList plans;
  /// Orders every task that writes the seed file and then runs a command
  /// that reads it (plans, the build's start).
  std::shared_ptr<ready::seedGate> seeds;

  // ---- Device and Changes ----
  deviceView device;    ///< the Device page's widgets and counters
  changesView changes;  ///< the Changes page's
  /// The builds made here for the state's `Target` (the Device page's
  /// query), or none; the Review and Done pages read the chosen row's record.
  std::optional<runner::Plan> basePlan;
  std::string baseFile;  ///< a manifest.json the player picked, or empty
  std::optional<runner::Plan> changesPlan;  ///< the update's plan (the Changes page), or none
  /// Asks for a file to open: the dialog's title, its one filter's name and
  /// pattern; `then` gets the chosen path, a cancel calls nothing.
  std::function<void(const std::string& title, const std::string& filter, const std::string& pattern,
                     std::function<void(const std::string&)> then)>
      pickOpen;
  /// The Device page's enter hook; the check run calls it again when it
  /// ends while the page is shown.
  void enterBase();
  /// Rebuilds the Device page (also when a check run starts on it).
  void fillBase();
  void askBases();
  /// The platform switch's pick.
  void pickPlatform(const std::string& target);
  /// The chosen platform can be built here: not while getting ready runs or
  /// after it failed; with a host check answer, only a buildable platform.
  [[nodiscard]] bool baseBuildable() const;
  [[nodiscard]] std::vector<ready::baseRow> baseRows() const;
  /// The chosen base is this computer's own install.
  [[nodiscard]] bool baseIsInstall() const;
  void chooseBase(const ready::baseRow& row);
  void chooseFile(const std::string& path);
  void dropBases();
  /// A new base: the Changes page forgets what it asked.
  void resetChanges(std::optional<std::map<std::string, bool>> has);
  void pickManifest();
  /// The Changes page's enter hook: asks the update's plan.
  void askChanges();
  void fillChanges();
  void setClear(bool on);
  /// A tweak option's control changed: the value is set and a new plan asked.
  void setTweak(const gamecfg::Option& o, const std::string& value);
  /// The build the update starts from: the plan's base, else the chosen
  /// row's record, else none.
  [[nodiscard]] std::optional<runner::PlanBase> changesBase() const;
  /// The warning that the device's settings file overrides the pack choice,
  /// or empty.
  [[nodiscard]] std::string overrideNote() const;
  /// The Device page's notice from getting ready ("One thing first",
  /// "Getting ready stopped"), or none.
  QWidget* deviceNotice();
  /// The Device page's "What was checked" when it is due (getting ready
  /// failed, or a fix comes first), or none.
  QWidget* deviceChecks();

  // ---- build ----
  /// The process lock and what it guards (the running command, the
  /// cancelled flag, `cleaned`), shared with the build task.
  std::shared_ptr<report::procRecord> procRec;
  bool building = false;
  std::optional<runner::Progress> prog;  ///< the last step's progress once a build has ended
  std::optional<base::Error> buildErr;   ///< the last build's error, set when it ended
  std::vector<report::targetResult> results;  ///< the last build's ends, one per target
  buildView build;  ///< the Building page

  // ---- Done page and freeing space ----
  uint64_t diskRun = 0;
  doneView done;
  /// Fills the Done page from the ended build (`results`, `buildErr`,
  /// `prog`, the parts); the Building page calls it at every build end.
  void fillDone();
  /// "Install now": starts a Windows bundle's setup program (apply.exe for
  /// an update bundle) on this computer; errors go to the error dialog.
  void installNow(const std::string& target, const std::string& bundle);
  // Places on the Done page that later issues fill (placeholders until then):
  /// The update card for an update build's one bundle; empty: the plain card.
  std::vector<QWidget*> updateDone(const std::string& target, const std::string& bundle);
  /// What the page says under a failed update's buttons for a refusal code
  /// other than "disk".
  std::vector<QWidget*> updateRefused(const std::string& code);
  /// The card that offers a help report under a failure.
  QWidget* helpCard();
  /// Measures the build folder in the background into `done.diskLabel`.
  void showDisk();
  /// "Free space": asks first, then `runClean`.
  void freeSpace();
  /// Runs the clean of the build command line in the background and says
  /// what it freed in `done.diskLabel`.
  void runClean();

  // ---- log (any thread) ----
  /// Appends one entry to wizard.log ({fmt} formatting).
  template <typename... A>
  void Logf(fmt::format_string<A...> f, A&&... args) {
    log->write(fmt::format(f, std::forward<A>(args)...));
  }
  [[nodiscard]] fs::path logFile() const { return log->file(); }

  // ---- navigation ----
  [[nodiscard]] std::vector<int> order() const;
  void render(int i);
  void show(int i);
  /// Builds the pages after Welcome if they are not built yet.
  void laterPages();
  /// Builds the rows of Welcome's "Folders and updates" if they are not built yet.
  void folderRows();
  void move(int step);
  void refreshNav();
  void onBack();
  void onNext();
  void toFresh();
  void startOver();

  // ---- frame ----
  QWidget* header();
  QWidget* bottom();
  void showSteps(int i);
  void showHeadSub();
  void showChip();
  [[nodiscard]] std::string pinsText() const;
  [[nodiscard]] size_t wantedTargets() const;
  [[nodiscard]] std::vector<std::string> okTargets() const;
  /// The one thing to fix first, or none.
  [[nodiscard]] std::optional<ready::fixStep> fixFirst() const;

  // ---- Welcome page and folders ----
  page welcomePage();
  QWidget* pathChoice();
  void syncPath();
  void setPath(const std::string& path);
  [[nodiscard]] std::string outClash() const;
  void showOutClash();
  void saveSettings();
  void setRoot(const std::string& folder);
  void setOut(const std::string& folder);
  void pickDir(const std::string& title, const fs::path& start, std::function<void(const std::string&)> then);
  void pickRoot();
  void pickOut();

  // ---- checks ----
  void runChecks();
  void showChecks(const std::optional<base::Error>& err);
  void setRows(const std::vector<ready::checkRow>& rows);
  QWidget* rowView(int nameWidth, const ready::checkRow& row);
  void reveal(QWidget* obj);
  /// Puts the checks view's content back on the Checks page (before a page
  /// that lent it is rebuilt).
  void parkChecks();

  // ---- fix actions ----
  QWidget* actionButton(const std::string& kind, const std::string& command);
  void installHomebrew();
  void runBrew(const std::string& command);
  /// A fix has ended: a new check run, once no build runs.
  void afterFix();

  // ---- Platforms page (shared with the Device page) ----
  void fillTargets();
  void keepTargets(const std::vector<std::string>& ok);
  choiceCard* targetCard(const std::string& target);
  QWidget* readyNotice();
  QWidget* checkedAccordion();


  // ---- log, errors, dialogs ----
  void errorBox(const base::Error& err);
  QDialog* errorDialog(const base::Error& err);
  QWidget* errorBody(const base::Error& err, std::function<void()> getHelp);
  QWidget* errorHelp(const std::optional<base::Error>& err, const fs::path& logPath);
  QWidget* logButtons(const std::optional<base::Error>& err, const fs::path& logPath);
  void openFolder(const fs::path& p);
  QDialog* xbeDialog(const runner::Plan& p, std::function<void()> then);
  void leaveWelcome();
  [[nodiscard]] std::optional<gamecfg::Release> updateRelease() const;
  void checkUpdate();
  void newerNotice(const update::Release& r);

  // ---- closing and openers ----
  void openURL(const std::string& url);
  void openPath(const fs::path& p);
  void onClose();
  void fitDialogs(QSize size);
  void onDrop(const std::vector<std::string>& paths);
  /// Asks the texture page to stop; gives a wait that returns once it has
  /// stopped, or none when no texture page runs.
  std::function<std::function<void()>()> stopPreview;

  // ---- help ----
  /// Opens help with no error: the header's "Get help" and the help card.
  void showHelp();
  /// Opens help for an error (or none); `back` (or none) runs once help closes.
  void showHelpFor(const std::optional<base::Error>& err, std::function<void()> back);
  /// Puts the frame into help mode; `render` runs it again while help is open.
  void helpChrome();
  /// Leaves help mode: the page in front as it was, then the waiting actions.
  void closeHelp();

  // ---- the build and the Building page ----
  /// The Building page's enter hook: starts a build unless one runs.
  void startBuild();
  /// Stops the build (any thread; never blocks).
  void cancelBuild();
  /// The footer's Cancel opens it: "Are you sure?", not yet shown.
  QDialog* stopDialog();
  /// Copies of the current build's parts and its fraction (none before a build).
  [[nodiscard]] report::partsSnap snapParts();
  /// All kept lines of part i of the current build, joined by "\n".
  [[nodiscard]] std::string partLines(size_t i) const;
  /// Redraws the parts view, the overall line and the bar.
  void flushParts();
  void tickClock(uint64_t run);
  void showTick(uint64_t run);
  void buildEnded(uint64_t run, report::buildOutcome end);
  /// Builds the help page for the error (or none) into `helpView`.
  QWidget* helpPage(const std::optional<base::Error>& err);
  /// What the help report is made from, copied from the window now.
  [[nodiscard]] report::helpState helpFacts(const std::optional<base::Error>& err) const;
  /// Asks where to save the report and writes it; `say` tells how it went.
  void saveReport(const std::string& text, std::function<void(const std::string&)> say);
  /// The default `pickSave`: the system's save dialog (the toolkit's own with
  /// --no-dialog); `done` gets the chosen path, or "" when cancelled.
  void pickFile(const std::string& title, const std::string& name, std::function<void(const std::string&)> done);
  /// The toolkit's own save dialog, starting in the home folder.
  void toolkitSave(const std::string& name, std::function<void(const std::string&)> done);

  // ---- pages of later issues (placeholders until they land) ----
  page checksPage();
  page dumpPage();
  page targetPage();
  page optionsPage();
  page summaryPage();
  page buildPage();
  page donePage();
  page basePage();
  page changesPage();
  [[nodiscard]] bool dumpNext();
  void fillSummary();
  /// Asks the plans of the Review page in the background.
  void askPlan();
  /// Keeps the plans (at least one entry) and shows their lines and the
  /// technical text.
  void showPlans(ready::planList list);
  void showPlan(std::optional<runner::Plan> p);
  void showFolderFound();

 private:
  friend std::unique_ptr<Wizard> New(QApplication* app, Options o);
  Wizard() = default;
};

/// Builds the controller, its pages, the frame and the window, with page 0
/// rendered and the window not yet shown.
[[nodiscard]] std::unique_ptr<Wizard> New(QApplication* app, Options o);

}  // namespace screens
