// The Review page's home: its widgets, its plan counter and the technical
// text.
#pragma once


#include <cstdint>
#include <string>

class QToolButton;
class QWidget;

namespace kit {
class pathLabel;
}

namespace screens {

/// The Review page's own widgets and counters. The plans it shows stay on
/// the window (`plan`, `plans`): the Build button, the Building and Done
/// pages and the help report read them.
struct reviewView {
  QWidget* summaryBox = nullptr;   ///< everything above the technical details
  QWidget* summaryBody = nullptr;  ///< summaryBox's content as the last fill made it
  QWidget* summaryPlan = nullptr;  ///< the plan lines; kept and placed again by every fill
  kit::pathLabel* summaryTech = nullptr;  ///< the technical text (monospace, selectable)
  QWidget* summaryAcc = nullptr;     ///< "Technical details", closed
  std::string techBase;  ///< the technical text before the plans, as the last fill built it
  uint64_t planRun = 0;  ///< the plan requests' generation (GUI thread only)
};

}  // namespace screens
