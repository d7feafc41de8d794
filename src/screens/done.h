// The Done page: how the last build ended, what to do with each bundle,
// where a build that stopped stopped, and the build folder's size with the
// way to free it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "runner/checklist.h"
#include "screens/core.h"
#include "screens/parts.h"
#include "screens/tickets.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace screens {

class changesView;
class helpView;

/// Page 7, "Done": filled anew by `fillDone` at every build end from the
/// core's ends of the build (`results`, `buildErr`, `prog`, the parts and
/// the log's tail); an update's card asks the Changes page for its base and
/// settings note. GUI thread only.
///
///   doneView done{core, changes, help};
///   pages[pDone] = &done.donePage();
///   done.fillDone();  // the Building page, at a build's end
class doneView : public page {
 public:
  doneView(core& w, changesView& changes, helpView& help) : w(w), changes(changes), help(help) {}
  doneView(const doneView&) = delete;
  doneView& operator=(const doneView&) = delete;

  /// Builds the page once: its scroll, the disk row and the parts view.
  page& donePage();
  [[nodiscard]] std::string nextLabel() const override { return "Quit"; }
  /// Fills the page from the ended build; the Building page calls it at
  /// every build end.
  void fillDone();
  /// Appends the ended build's parts, a snapshot of its checklist, to `L`
  /// when there are any: `doneParts` shown as ended, its times standing at
  /// the core's `buildEnd`.
  void doneChecklist(std::vector<QWidget*>& L, const std::vector<runner::Part>& parts);
  /// "Install now": starts a Windows bundle's setup program (apply.exe for
  /// an update bundle) on this computer; errors go to the error dialog.
  void installNow(const std::string& target, const std::string& bundle);
  /// The update card for an update build's one bundle; empty: the plain card.
  std::vector<QWidget*> updateDone(const std::string& target, const std::string& bundle);
  /// What the page says under a failed update's buttons for a refusal code
  /// other than "disk".
  std::vector<QWidget*> updateRefused(const std::string& code);
  /// Measures the build folder in the background into `diskLabel`.
  void showDisk();
  /// "Free space": asks first, then `runClean`.
  void freeSpace();
  /// Runs the clean of the build command line in the background and says
  /// what it freed in `diskLabel`.
  void runClean();

  QScrollArea* scroll = nullptr;  ///< the page: a vertically scrolling view of `doneBox`
  QWidget* inner = nullptr;       ///< what the scroll shows; holds `doneBox`
  QVBoxLayout* doneBox = nullptr;  ///< everything `fillDone` puts on the page
  /// The build folder's size line, empty until it is measured (`showDisk`).
  QLabel* diskLabel = nullptr;
  /// "Free space" (`freeSpace`); disabled while a clean runs.
  QPushButton* freeBtn = nullptr;
  /// `diskLabel` and `freeBtn` in one row, kept across fills.
  QWidget* diskRow = nullptr;
  /// The ended build's parts, the Building page's view shown as ended:
  /// each part's log and Copy stay at hand after a failure. Its box is
  /// kept across fills; a build's start resets it.
  std::unique_ptr<partsView> doneParts;

  /// The page's kinds of request. `diskRun`: the build folder's measure;
  /// its size is shown only while its ticket is current. Every measure, and
  /// a successful clean's new one, makes the one under way late. A clean's
  /// and "Install now"'s answers have no kind: each is always applied
  /// (`tickets::lasting`).
  enum ask : int { diskRun };
  QObject life;                 ///< the owner of the page's tickets
  screens::tickets asks{life};  ///< the measures', the cleans' and the installs' tickets

  /// The ended build's parts (the Building page's checklist); none when
  /// unset or before any build.
  std::function<std::vector<runner::Part>()> parts;
  /// Starts the program "Install now" chose (on a task of its own).
  std::function<base::Status(const std::filesystem::path&)> launch;
  /// The host "Install now" decides for: this build's host target.
  std::string host;

 private:
  /// Measures the build folder in the background; the answer comes
  /// through `t`, a ticket of kind `diskRun`, so only the latest measure's
  /// is shown. After a clean, `freed` says how much it freed.
  void measure(const ticket& t, std::optional<int64_t> freed);

  core& w;
  changesView& changes;
  helpView& help;  ///< the help card under a failure
};

}  // namespace screens
