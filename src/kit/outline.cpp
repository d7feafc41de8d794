// The outline button.
#include "kit/outline.h"

#include "kit/palette.h"

#include <QGridLayout>
#include <QPainter>

namespace kit {

// Paints an outline on a wrapper whose button is laid out over it without margins. A child paints
// above its parent, so the outline shows only where the low-importance button is transparent. The
// colour is looked up at each paint, and applyTheme() updates every widget, so no notifier
// connection is needed.
QColor outlineColor() {
  return isLight(currentTheme().color(QStringLiteral("background"), currentVariant())) ? colorFrom("#C2185B")
                                                                                       : colorFrom("#F48FB1");
}

outlineButton::outlineButton(QPushButton* b, QWidget* parent) : QWidget(parent), btn(b) {
  setImportance(btn, importance::low);
  auto* l = new QGridLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(btn, 0, 0);
  // Copied once: a later change to the button's policy does not reach the wrapper.
  setSizePolicy(btn->sizePolicy());
}

outlineButton* newOutlineButton(QPushButton* btn) { return new outlineButton(btn); }

QSize outlineButton::sizeHint() const { return btn->sizeHint(); }
QSize outlineButton::minimumSizeHint() const { return btn->minimumSizeHint(); }

void outlineButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(outlineColor(), 1.5));
  p.setBrush(Qt::NoBrush);
  const qreal r = themeSize(this, QStringLiteral("inputRadius"));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), r, r);
}

} // namespace kit
