// The path entry's Return and its loss of focus.
#include "kit/pathentry.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kit {

void pathEntry::keyPressEvent(QKeyEvent* e) {
  QLineEdit::keyPressEvent(e);
  // A line entry leaves Return to the window's default button; here it
  // submits the path (returnPressed), and that is all it does.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) e->accept();
}

void pathEntry::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // The entry's own menu (paste, say) takes focus only for a moment.
  if (e->reason() == Qt::PopupFocusReason) return;
  if (onBlur) onBlur();
}

pathEntry* newPathEntry(std::function<void()> blur) {
  auto* e = new pathEntry;
  e->onBlur = std::move(blur);
  return e;
}

}  // namespace kit
