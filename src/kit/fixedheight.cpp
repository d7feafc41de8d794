// The fixed-height layout.
#include "kit/fixedheight.h"

namespace kit {

// Lays every item on the same rectangle from the top-left corner, h high whatever height it is
// given, so several items would overlap.
fixedHeight::fixedHeight(float h, QWidget* parent) : itemListLayout(parent), h(h) {}
QSize fixedHeight::sizeHint() const { return minimumSize(); }
QSize fixedHeight::minimumSize() const { return {0, int(h)}; }
void fixedHeight::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  for (auto* it : items_) it->setGeometry(QRect(r.topLeft(), QSize(r.width(), int(h))));
}

} // namespace kit
