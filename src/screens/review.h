// The Review page's home: its widgets, its plan counter and the technical
// text.
#pragma once


#include <cstdint>
#include <string>
#include <vector>

#include "ready/plans.h"
#include "ready/review.h"

class QCheckBox;
class QComboBox;
class QToolButton;
class QWidget;

namespace kit {
class pathLabel;
class quietText;
}

namespace screens {

/// The Review page's own widgets and counters. The plans it shows stay on
/// the window (`plan`, `plans`): the Build button, the Building and Done
/// pages and the help report read them.
///
/// The page is filled at every visit, yet a visit that shows the same
/// choices again changes nothing on it: each part remembers what it shows
/// and is made again only when that differs.
struct reviewView {
  QWidget* summaryBox = nullptr;   ///< everything above the technical details
  QWidget* summaryBody = nullptr;  ///< summaryBox's content, made by the first fill
  QWidget* summaryPlan = nullptr;  ///< the plan lines
  kit::pathLabel* summaryTech = nullptr;  ///< the technical text (monospace, selectable)
  QWidget* summaryAcc = nullptr;     ///< "Technical details", closed
  std::string techBase;  ///< the technical text before the plans, as the last fill built it
  uint64_t planRun = 0;  ///< the plan requests' generation (GUI thread only)

  // ---- what the page shows now ----
  QWidget* rowsCard = nullptr;               ///< the review list
  std::vector<ready::defRow> rowsShown;      ///< its rows
  std::vector<bool> rowChanges;              ///< which of them have a "Change" button
  std::vector<kit::pathLabel*> rowValues;    ///< their value labels, in order
  kit::quietText* clashWarn = nullptr;       ///< the output-folder warning, while there is one
  QWidget* saves = nullptr;                  ///< the saves lines
  std::vector<std::string> savesShown;
  QWidget* advanced = nullptr;               ///< the "Advanced" section
  QToolButton* advancedHead = nullptr;
  QWidget* advancedDetail = nullptr;
  QComboBox* jobs = nullptr;
  std::vector<std::string> jobsShown;        ///< the jobs choices offered
  bool cleanShown = false;                   ///< "Rebuild everything" as ticked when made
  std::vector<ready::planLine> planShown;    ///< the plan lines
};

}  // namespace screens
