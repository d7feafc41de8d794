// A layout of one fixed width.
#pragma once

#include "kit/itemlist.h"

#include <QRect>
#include <QSize>

namespace kit {

/// A layout that gives every item width w and its own minimum height,
/// centred vertically; minimum size w by the tallest minimum height.
///   auto* l = new kit::fixedWidth(120, holder);  l->addWidget(child);
class fixedWidth : public itemListLayout {
public:
  explicit fixedWidth(float w, QWidget* parent = nullptr);
  float w;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override;
};

} // namespace kit
