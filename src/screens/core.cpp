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

bool core::baseIsInstall() const {
  if (!basePlan || !basePlan->Output || !basePlan->Output->Installed) return false;
  const std::string& path = basePlan->Output->Installed->Path;
  return !path.empty() && st->PatchFrom == path && ready::native(*st, hostTarget());
}

std::vector<std::string> core::okTargets() const {
  if (!doctor) return {};
  return ready::okTargets(opt.Cfg.targets, *doctor);
}

report::partsSnap core::snapParts() { return buildRun ? buildRun->snapParts() : report::partsSnap{}; }

std::string core::partLines(size_t i) const { return buildRun ? buildRun->partLines(i) : std::string(); }

}  // namespace screens
