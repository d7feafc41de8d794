// The Done page's home: how the last build ended, what to do with each
// bundle, and where a build that stopped stopped.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "runner/checklist.h"
#include "screens/parts.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace screens {

/// The Done page's own widgets and the few sources it reads. The page is
/// filled anew by `Wizard::fillDone` at every build end.
struct doneView {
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

  /// The ended build's parts (the Building page's checklist); none when
  /// unset or before any build.
  std::function<std::vector<runner::Part>()> parts;
  /// Starts the program "Install now" chose (on a task of its own).
  std::function<base::Status(const std::filesystem::path&)> launch;
  /// The host "Install now" decides for: this build's host target.
  std::string host;
};

}  // namespace screens
