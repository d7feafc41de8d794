// The GUI-thread test and the stop when a task breaks the thread rule.
#include "screens/threads.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>

#include <mutex>

namespace screens {

namespace {

// A call carried by an event, so it can wait at an event's priority.
struct callEvent : QEvent {
  static QEvent::Type kind() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  callEvent(QPointer<QObject> g, std::function<void()> f) : QEvent(kind()), guard(std::move(g)), fn(std::move(f)) {}
  QPointer<QObject> guard;
  std::function<void()> fn;
};

struct callReceiver : QObject {
  using QObject::QObject;
  bool event(QEvent* e) override {
    if (e->type() != callEvent::kind()) return QObject::event(e);
    auto* c = static_cast<callEvent*>(e);
    if (c->guard) c->fn();
    return true;
  }
};

// The receiver of the application, made on the GUI thread: one per
// application, owned by it.
std::mutex receiverMu;
QPointer<QObject> receiver;

QObject* callReceiverNow() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  std::lock_guard l(receiverMu);
  if (!receiver || receiver->parent() != app) {
    if (!onGuiThread()) return nullptr;
    receiver = new callReceiver(app);
  }
  return receiver;
}

}  // namespace

void startAfterPaints() { guiOnly(); callReceiverNow(); }

void deleteAfterPaints(QObject* o) {
  guiOnly();
  if (!o) return;
  // With no window on screen no paint is waited for.
  const QWidgetList shown = QApplication::topLevelWidgets();
  if (std::none_of(shown.begin(), shown.end(), [](const QWidget* w) { return w->isVisible(); })) {
    o->deleteLater();
    return;
  }
  afterPaints(o, [o] { o->deleteLater(); });
}

void afterPaints(QPointer<QObject> guard, std::function<void()> fn) {
  if (QObject* r = callReceiverNow())
    QCoreApplication::postEvent(r, new callEvent(std::move(guard), std::move(fn)), Qt::LowEventPriority);
  else
    onGui(std::move(guard), std::move(fn));
}

bool onGuiThread() {
  QCoreApplication* a = QCoreApplication::instance();
  return !a || QThread::currentThread() == a->thread();
}

void offGuiThread(std::source_location where) {
  qFatal("a GUI-thread-only member was used from another thread: %s (%s:%u)", where.function_name(),
         where.file_name(), static_cast<unsigned>(where.line()));
}

}  // namespace screens
