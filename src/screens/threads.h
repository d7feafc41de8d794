// The window's thread rules: which thread may touch the controller, the
// check that stops a program breaking that rule, and the one way a task
// hands work to the GUI thread.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <source_location>
#include <utility>

namespace screens {

/// Runs `fn` on the GUI thread later, without waiting, and only while
/// `guard` is still alive. Safe to call from any thread; the one way a
/// background task hands its answer to the window.
///
///   QPointer<QObject> g(w);
///   std::thread([g, gen] { auto r = work(); onGui(g, [=] { ... }); }).detach();
inline void onGui(QPointer<QObject> guard, std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app, [guard, fn = std::move(fn)] { if (guard) fn(); }, Qt::QueuedConnection);
}

/// Runs `fn` on the GUI thread once the events already waiting are done,
/// the paints among them too (a paint waits at the lowest priority, and so
/// does this), and only while `guard` is alive: work that must not delay
/// what a change just drew. Any thread, once `startAfterPaints` ran on the
/// GUI thread (before that, from another thread, it is `onGui`).
void afterPaints(QPointer<QObject> guard, std::function<void()> fn);
/// Makes what `afterPaints` posts to; GUI thread.
void startAfterPaints();
/// Deletes `o` (as deleteLater does) once the paints waiting now are done:
/// deleting a card walks every widget it holds, and the page change that
/// dropped it need not wait for that. GUI thread.
void deleteAfterPaints(QObject* o);

/// Whether the caller runs on the GUI thread (the application's thread);
/// true while there is no application.
[[nodiscard]] bool onGuiThread();

/// Stops the program with a message naming `where`; what `guiOnly` calls
/// when its rule is broken.
[[noreturn]] void offGuiThread(std::source_location where);

/// Stops the program, in every build, when a GUI-thread-only member of the
/// controller is used from another thread: such a use races the GUI thread
/// and breaks the window later in ways no test sees, so it ends at once
/// with the member's name instead. A task answers through `onGui` instead.
/// The check is a comparison of two thread pointers, cheap enough for
/// every entry point.
///
///   void Wizard::refreshNav() {
///     guiOnly();  // a task calling this stops: "... used from another thread: refreshNav"
///     ...
///   }
inline void guiOnly(std::source_location where = std::source_location::current()) {
  if (!onGuiThread()) offGuiThread(where);
}

}  // namespace screens
