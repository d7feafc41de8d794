// A layout of one fixed height.
#pragma once

#include "kit/itemlist.h"

#include <QRect>
#include <QSize>

namespace kit {

/// A layout that gives every item the whole width and height h; minimum
/// size 0 by h.
///   auto* l = new kit::fixedHeight(40, holder);  l->addWidget(child);
class fixedHeight : public itemListLayout {
public:
  explicit fixedHeight(float h, QWidget* parent = nullptr);
  float h;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override;
};

} // namespace kit
