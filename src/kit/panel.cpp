// The panel.
#include "kit/panel.h"

#include "kit/palette.h"

#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kit {

panel::panel(QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setSpacing(0);
  l->setContentsMargins(int(padX), int(padY), int(padX), int(padY));
  setContent(content);
}

void panel::setContent(QWidget* w) {
  if (content_ == w) return;
  if (content_) {
    layout()->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = w;
  if (w) layout()->addWidget(w);
  updateGeometry();
}

void panel::setColors(const QString& f, const QString& r, float w) {
  fill = f;
  ring = r;
  ringWidth = w;
  update();
}

void panel::setTint(const QString& t) {
  if (t == tint) return;
  tint = t;
  update();
}

void panel::setPad(float x, float y) {
  padX = x;
  padY = y;
  layout()->setContentsMargins(int(x), int(y), int(x), int(y));
  updateGeometry();
}

void panel::refresh() {
  if (auto* l = layout()) {
    const QMargins m{int(padX), int(padY), int(padX), int(padY)};
    if (l->contentsMargins() != m) l->setContentsMargins(m);
  }
  update();
}

float panel::cornerRadius() const { return radius < 0 ? height() / 2.0f : radius; }

QColor panel::drawnFill() const {
  QColor f(0, 0, 0, 0);
  if (!fill.isEmpty()) f = themeColor(this, fill);
  if (!tint.isEmpty()) f = blend(f, themeColor(this, tint));
  return f;
}

QSize panel::sizeHint() const { return QWidget::sizeHint(); }
QSize panel::minimumSizeHint() const { return QWidget::minimumSizeHint(); }
bool panel::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
int panel::heightForWidth(int w) const { return layout() ? layout()->totalHeightForWidth(w) : -1; }

void panel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  update();  // a pill's radius follows its height
}

void panel::paintEvent(QPaintEvent*) {
  const QColor f = drawnFill();
  const bool ringed = !ring.isEmpty() && ringWidth > 0;
  if (f.alpha() == 0 && !ringed) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal half = ringed ? ringWidth / 2.0 : 0.0;
  QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
  qreal rad = qMax<qreal>(0, qMin<qreal>(cornerRadius(), qMin(r.width(), r.height()) / 2.0 + half) - half);
  if (radius < 0) rad = r.height() / 2.0;
  p.setPen(ringed ? QPen(themeColor(this, ring), ringWidth) : Qt::NoPen);
  p.setBrush(f);
  p.drawRoundedRect(r, rad, rad);
}

panel* newPanel(QWidget* content, const QString& fill, const QString& ring) {
  auto* p = new panel(content);
  p->fill = fill;
  p->ring = ring;
  return p;
}

} // namespace kit
