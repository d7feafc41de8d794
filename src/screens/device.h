// The Device page's home: which build is on the device, as the base an
// update is made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kit {
class choiceCard;
class segmented;
class thinBar;
}  // namespace kit

namespace screens {

/// Page 8's own widgets and counters, made once by `basePage`. The builds
/// answer, the picked manifest file and the chosen base stay on the window
/// (`basePlan`, `baseFile`, the state's `PatchFrom`): the Changes, Review
/// and Done pages read them.
struct deviceView {
  QScrollArea* scroll = nullptr;  ///< the page: a vertical scroll of `inner`
  QWidget* inner = nullptr;       ///< holds `baseBox`
  QVBoxLayout* baseBox = nullptr;  ///< rebuilt by every fill
  /// Getting ready's progress while it runs; the check run sets its value.
  kit::thinBar* baseBar = nullptr;
  kit::segmented* platformSeg = nullptr;  ///< the platform switch
  QWidget* switchRow = nullptr;           ///< the switch in its row; kept across fills
  /// The base cards shown now, in order, the manifest card last: one tap
  /// turns every other one off.
  std::vector<kit::choiceCard*> baseCards;
  kit::choiceCard* manifestCard = nullptr;  ///< the picked file's card, among `baseCards`
  /// The builds query has answered, or was not sent for lack of tools.
  bool baseAsked = false;
  uint64_t baseRun = 0;    ///< the builds query's generation (GUI thread only)
  std::string baseTarget;  ///< the platform whose builds were last asked for
};

}  // namespace screens
