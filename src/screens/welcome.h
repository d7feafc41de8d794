// The Welcome page: the fresh-or-update cards, the folded folder rows with
// their clash warning and the clone the build folder holds, and the
// newer-wizard switch with the check it starts once the player leaves.
#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "gamecfg/gamecfg.h"
#include "screens/core.h"
#include "screens/tickets.h"
#include "update/update.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;

namespace kit {
class choiceCard;
class pathLabel;
class quietText;
class tipLayer;
}  // namespace kit

namespace screens {

class checksPageView;

/// Page 0, "Welcome": what the program does and does not do, the choice of
/// a fresh build or an update, and, folded away, the build and output
/// folders and the newer-wizard switch. The folders, the settings and the
/// path live in the core (`root`, `out`, `settings`, the state's `Path`):
/// every page reads them, and the core writes the settings
/// (`saveSettings`) and tells the output folder's clash (`outClash`). A
/// new build folder drops the Checks page's run under way. The page
/// derives from QObject only to own its connections and its tickets. GUI
/// thread only.
///
///   welcomeView welcome{core, checks};
///   pages[pWelcome] = &welcome.welcomePage(tips);
class welcomeView : public QObject, public page {
 public:
  welcomeView(core& w, checksPageView& checks) : w(w), checks(checks) {}
  welcomeView(const welcomeView&) = delete;
  welcomeView& operator=(const welcomeView&) = delete;

  /// Builds the page once; its statements show their tips in `tips`, and
  /// scrolling the page hides them. Ready once a path is chosen and both
  /// folders are set without a clash.
  page& welcomePage(kit::tipLayer* tips);
  /// The output folder's clash warning.
  void showState() override { showOutClash(); }
  [[nodiscard]] bool ready() const override;
  /// Builds the rows of "Folders and updates" if they are not built yet.
  void folderRows();
  /// The path cards with their heading and help line.
  QWidget* pathChoice();
  /// The cards and the help line follow the state's path.
  void syncPath();
  /// Chooses "fresh" or "update": saved when it changes, the cards follow.
  void setPath(const std::string& path);
  /// Shows or hides the output folder's clash warning (opening the fold
  /// for one); nothing before the rows are built.
  void showOutClash();
  /// Takes a new build folder (empty: a cancelled chooser, nothing
  /// changes); the output folder follows while it is the default, and
  /// getting ready's answers and a check run under way are dropped.
  void setRoot(const std::string& folder);
  /// Takes a new output folder (empty changes nothing); it no longer
  /// follows the build folder.
  void setOut(const std::string& folder);
  /// Asks for a folder: the native chooser, or the toolkit's with
  /// `no-dialog`; `then` gets the folder, empty for a native cancel.
  void pickDir(const std::string& title, const std::filesystem::path& start,
               std::function<void(const std::string&)> then);
  /// The "Change…" buttons of the two folders; `then` runs once a new
  /// output folder is taken (the Review page fills again).
  void pickRoot();
  void pickOut(std::function<void()> then = {});
  /// The line on the clone the build folder already holds, or the line
  /// hidden; nothing before the rows are built.
  void showFolderFound();

  /// Leaving the page by Next: starts the newer-wizard check when it
  /// applies, once per run.
  void leaveWelcome();
  /// The release the newer-wizard check compares with, or none.
  [[nodiscard]] std::optional<gamecfg::Release> updateRelease() const;
  /// The newer-wizard check, in the background; a newer release opens the
  /// notice.
  void checkUpdate();
  /// "A newer wizard is available: …" over the window.
  void newerNotice(const update::Release& r);

  /// Start over: the cards follow the new path. The newer-wizard check
  /// stays asked (it runs once per run) and its notice still comes.
  void reset() override;

  /// Opens or closes "Folders and updates".
  void setFoldersOpen(bool open);
  [[nodiscard]] bool foldersOpen() const;
  /// Scrolls the page, once its layout has settled, so that the clash
  /// warning and the check box under it show whole.
  void revealClash();

  // ---- widgets, made by `welcomePage` and `folderRows` (none until then) ----
  QScrollArea* scroll = nullptr;        ///< the page's content
  kit::pathLabel* rootLabel = nullptr;  ///< the build folder
  kit::pathLabel* outLabel = nullptr;   ///< the output folder
  kit::quietText* outNote = nullptr;    ///< the output folder's clash warning
  QToolButton* folders = nullptr;       ///< the "Folders and updates" fold's header
  QWidget* foldersBody = nullptr;       ///< what the fold shows when open
  QLabel* foundLabel = nullptr;         ///< what the build folder already holds
  QCheckBox* updateBox = nullptr;       ///< "Check for a newer wizard"
  std::map<std::string, kit::choiceCard*> pathTiles;
  kit::quietText* pathHelp = nullptr;  ///< the help line under the cards

  // ---- newer-wizard check ----
  bool updateAsked = false;  ///< the check was started in this run
  /// The check's answer, dropped once the page has gone.
  tickets releaseCheck{*this};

 private:
  core& w;
  checksPageView& checks;  ///< a new build folder drops its run under way
};

}  // namespace screens
