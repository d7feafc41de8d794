// The Changes page's home: what the update keeps, makes anew or clears.
#pragma once

#include <cstdint>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace screens {

/// Page 9's own widgets and counters, made once by `changesPage`. The
/// update's plan stays on the window (`changesPlan`): the Review and Done
/// pages read it.
struct changesView {
  QScrollArea* scroll = nullptr;     ///< the page: a vertical scroll of `inner`
  QWidget* inner = nullptr;          ///< holds `changesBox`
  QVBoxLayout* changesBox = nullptr;  ///< rebuilt by every fill
  /// The update's plan has answered, or was not asked for lack of tools.
  bool changesAsked = false;
  uint64_t changesRun = 0;  ///< the plan request's generation (GUI thread only)
};

}  // namespace screens
