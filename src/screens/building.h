// The Building page's home: its widgets, the build it shows and its clocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "report/build.h"
#include "runner/checklist.h"
#include "screens/parts.h"

class QWidget;

namespace kit {
class logPane;
class quietText;
class thinBar;
}  // namespace kit

namespace screens {

/// What the Building page owns. The build itself (`run`) stays after its
/// end, so the Done page and a part's Copy still read its parts; the next
/// build replaces it.
struct buildView {
  QWidget* obj = nullptr;
  kit::logPane* buildLog = nullptr;  ///< the build's output; no tee, so none of it reaches wizard.log
  kit::thinBar* bar = nullptr;       ///< the overall bar
  kit::quietText* overall = nullptr;
  kit::quietText* buildTex = nullptr;  ///< the texture line; hidden without a texture summary
  std::unique_ptr<partsView> buildParts;

  std::shared_ptr<report::Build> run;  ///< the current or last build, or none before the first
  uint64_t runNo = 0;     ///< counts builds; an end from another build than `run` is dropped
  uint64_t clockRun = 0;  ///< counts clocks; a clock of an earlier build never draws
  /// A redraw for the build's changes is asked and has not run yet (any thread).
  std::shared_ptr<std::atomic<bool>> redrawDue;
  int flushes = 0;  ///< redraws of the parts view so far (for tests' eyes)
};

}  // namespace screens
