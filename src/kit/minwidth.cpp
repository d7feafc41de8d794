// The least-width layout.
#include "kit/minwidth.h"

namespace kit {

// Sizes are folded over the items at each call, with nothing cached; the hint starts from the
// minimum, so it is never smaller.
minWidth::minWidth(float w, QWidget* parent) : itemListLayout(parent), w(w) {}
QSize minWidth::sizeHint() const {
  QSize s = minimumSize();
  for (auto* it : items_) s = s.expandedTo(it->sizeHint());
  return s;
}
QSize minWidth::minimumSize() const {
  // The cast drops the fraction: a w of 200.9 with no items gives 200 by 0.
  int mw = int(w), mh = 0;
  for (auto* it : items_) {
    mw = qMax(mw, it->minimumSize().width());
    mh = qMax(mh, it->minimumSize().height());
  }
  return {mw, mh};
}
void minWidth::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  for (auto* it : items_) it->setGeometry(r);
}

} // namespace kit
