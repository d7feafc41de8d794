// Where a state worked out in getting ready meets the kit's widgets: the
// kit knows its own line states only, so the pages translate here, in one
// place.
#pragma once

#include "kit/icons.h"
#include "ready/checks.h"

namespace screens {

/// The kit's line state that shows a ready state: ready as ok, fetched as
/// information, attention as a warning; failed, and checking (never a
/// finished line's state), as failed.
///   lines.push_back(kit::stateLine(screens::lineOf(l.state), qs(l.text)));
[[nodiscard]] constexpr kit::lineState lineOf(ready::rowState s) {
  switch (s) {
    case ready::rowState::ready: return kit::lineState::ok;
    case ready::rowState::fetched: return kit::lineState::info;
    case ready::rowState::attention: return kit::lineState::warning;
    default: return kit::lineState::failed;
  }
}

}  // namespace screens
