// The shared core's own work: what it derives from the answers it holds.
#include "screens/core.h"

#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

std::vector<ready::baseRow> core::baseRows() const {
  return ready::baseRows(basePlan ? &*basePlan : nullptr, ready::native(*st, hostTarget()), packWords());
}

}  // namespace screens
