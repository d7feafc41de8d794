// The fixed-width layout.
#include "kit/fixedwidth.h"

namespace kit {

// Places every item at the same x with width w, so several items would overlap.
fixedWidth::fixedWidth(float w, QWidget* parent) : itemListLayout(parent), w(w) {}
QSize fixedWidth::sizeHint() const { return minimumSize(); }
QSize fixedWidth::minimumSize() const {
  int mh = 0;
  for (auto* it : items_) mh = qMax(mh, it->minimumSize().height());
  return {int(w), mh};
}
void fixedWidth::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  for (auto* it : items_) {
    int mh = it->minimumSize().height();
    // In a height of 40, an item 24 high starts 8 down.
    it->setGeometry(QRect(r.x(), r.y() + (r.height() - mh) / 2, int(w), mh));
  }
}

} // namespace kit
