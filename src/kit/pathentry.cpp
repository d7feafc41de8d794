// The path entry's loss of focus.
#include "kit/pathentry.h"

#include <QFocusEvent>

namespace kit {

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
