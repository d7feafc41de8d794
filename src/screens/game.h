// The Your game page: the drop zone, the choose buttons and the path entry,
// the local test of the player's game, the plan of its first platform and
// the card that says what was found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "kit/dropzone.h"
#include "kit/pathentry.h"
#include "kit/quiet.h"
#include "kit/wraptext.h"
#include "runner/answers.h"

class QWidget;

namespace kit {
class thinBar;
}

namespace screens {

/// The Your game page's own widgets and what it remembers of the last
/// test. GUI thread only.
struct gameView {
  kit::pathEntry* dumpEntry = nullptr;
  kit::dropZone* dumpZone = nullptr;
  QWidget* dumpCard = nullptr;        ///< a vertical box holding the card, or nothing
  kit::thinBar* dumpBar = nullptr;    ///< getting ready's progress, placed in the waiting card
  std::string dumpPath;               ///< the trimmed path last tested; "" when none was
  std::optional<base::Error> dumpErr; ///< the refusal of the last test
  std::optional<runner::Plan> dumpPlan;
  bool dumpAsked = false;             ///< the plan request for the tested path has answered
  uint64_t dumpRun = 0;               ///< moves with every test and every change away from it
  uint64_t dumpTicket = 0;            ///< the seed gate's ticket of the newest plan request
  std::string xbeAsked;               ///< the game path whose risk question got "Build anyway"
};

}  // namespace screens
