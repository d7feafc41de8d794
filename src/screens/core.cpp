// The shared core's own work: the thread test and what it derives from the
// answers it holds.
#include "screens/core.h"

#include <QThread>

#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

bool onGuiThread() {
  QCoreApplication* a = QCoreApplication::instance();
  return !a || QThread::currentThread() == a->thread();
}

std::vector<ready::baseRow> core::baseRows() const {
  return ready::baseRows(basePlan ? &*basePlan : nullptr, ready::native(*st, hostTarget()), packWords());
}

}  // namespace screens
