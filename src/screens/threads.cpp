// The GUI-thread test and the stop when a task breaks the thread rule.
#include "screens/threads.h"

#include <QThread>
#include <QtGlobal>

namespace screens {

bool onGuiThread() {
  QCoreApplication* a = QCoreApplication::instance();
  return !a || QThread::currentThread() == a->thread();
}

void offGuiThread(std::source_location where) {
  qFatal("a GUI-thread-only member was used from another thread: %s (%s:%u)", where.function_name(),
         where.file_name(), static_cast<unsigned>(where.line()));
}

}  // namespace screens
