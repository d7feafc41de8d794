// The boxes and rows.
#include "kit/rows.h"

#include "kit/fixedheight.h"
#include "kit/fixedwidth.h"
#include "kit/minwidth.h"
#include "kit/palette.h"

#include <QBoxLayout>
#include <QHBoxLayout>

namespace kit {

// Builds plain widgets that arrange others in a column, a line or a size-holding layout. Each
// builder returns a new widget without a parent, which the caller must place or own. A negative
// gap is replaced by the theme's when the box is built, so a later theme change does not reach it.
int themeGap() { return int(currentTheme().size(QStringLiteral("padding"))); }

namespace {
// A plain widget whose one child sits in a layout of kind L made with `v`.
template <typename L>
QWidget* inLayout(QWidget* child, float v) {
  auto* w = new QWidget;
  auto* l = new L(v, w);
  l->addWidget(child);
  return w;
}
}  // namespace

QWidget* inFixedHeight(QWidget* child, float h) {
  QWidget* w = inLayout<fixedHeight>(child, h);
  // The height is held, so only the width is left for the outer layout to stretch.
  w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return w;
}

QWidget* inFixedWidth(QWidget* child, float fw) {
  QWidget* w = inLayout<fixedWidth>(child, fw);
  w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  return w;
}

QWidget* inMinWidth(QWidget* child, float mw) { return inLayout<minWidth>(child, mw); }

namespace {
QWidget* box(QBoxLayout::Direction d, std::initializer_list<QWidget*> widgets, int gap) {
  auto* w = new QWidget;
  auto* l = new QBoxLayout(d, w);
  l->setContentsMargins(0, 0, 0, 0);
  // A gap of 0 really means none; only negative values take the theme's.
  l->setSpacing(gap < 0 ? themeGap() : gap);
  for (QWidget* c : widgets) l->addWidget(c);
  return w;
}
} // namespace

QWidget* vbox(std::initializer_list<QWidget*> widgets, int gap) { return box(QBoxLayout::TopToBottom, widgets, gap); }
QWidget* hbox(std::initializer_list<QWidget*> widgets, int gap) { return box(QBoxLayout::LeftToRight, widgets, gap); }

QWidget* leftRow(std::initializer_list<QWidget*> widgets, int gap) {
  QWidget* w = hbox(widgets, gap);
  // The cast relies on box() having made a QBoxLayout. The stretch comes last and takes up the
  // spare width.
  static_cast<QBoxLayout*>(w->layout())->addStretch(1);
  return w;
}

QWidget* hrow(std::initializer_list<std::pair<QWidget*, int>> items, int gap, Qt::Alignment align) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(gap < 0 ? themeGap() : gap);
  // With an alignment, an item keeps its own height instead of filling the row's.
  for (auto [x, stretch] : items) l->addWidget(x, stretch, align);
  return w;
}

} // namespace kit
