// A layout with a least width.
#pragma once

#include "kit/itemlist.h"

#include <QRect>
#include <QSize>

namespace kit {

/// A layout that gives every item the whole area; minimum size the larger
/// of w and the widest minimum width, by the tallest minimum height.
///   auto* l = new kit::minWidth(200, holder);  l->addWidget(child);
class minWidth : public itemListLayout {
public:
  explicit minWidth(float w, QWidget* parent = nullptr);
  float w;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override;
};

} // namespace kit
