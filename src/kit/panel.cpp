// The panel.
#include "kit/panel.h"

#include "kit/palette.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// The panel's shape: a rounded rectangle, filled and ringed, antialiased.
void drawShape(QPainter& p, QRectF r, qreal rad, const QColor& fill, const QColor& ring, qreal ringWidth) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(ring.isValid() ? QPen(ring, ringWidth) : QPen(Qt::NoPen));
  p.setBrush(fill);
  p.drawRoundedRect(r, rad, rad);
}

// What a shape's drawing depends on, beside its size.
struct shapeKey {
  QRgb fill = 0, ring = 0;
  bool ringed = false;
  qreal ringWidth = 0, rad = 0;
  bool operator==(const shapeKey&) const = default;
};

// A small drawing of the shape whose corners are the panel's corners and
// whose middle row and column are its straight edges and inside, all alike
// along a straight edge: a panel of any size is drawn from its nine pieces
// instead of rasterizing the whole antialiased outline on every paint.
// A few are kept, one per look in use.
const QImage& shapeTile(const shapeKey& k, int corner) {
  static std::vector<std::pair<shapeKey, QImage>> tiles;
  for (const auto& [key, img] : tiles)
    if (key == k) return img;
  const int side = 2 * corner + 1;
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    const qreal half = k.ringed ? k.ringWidth / 2.0 : 0.0;
    drawShape(p, QRectF(0, 0, side, side).adjusted(half, half, -half, -half), k.rad, QColor::fromRgba(k.fill),
              k.ringed ? QColor::fromRgba(k.ring) : QColor(), k.ringWidth);
  }
  if (tiles.size() >= 16) tiles.erase(tiles.begin());
  tiles.emplace_back(k, std::move(img));
  return tiles.back().second;
}

}  // namespace

void panel::paintEvent(QPaintEvent*) {
  const QColor f = drawnFill();
  const bool ringed = !ring.isEmpty() && ringWidth > 0;
  if (f.alpha() == 0 && !ringed) return;
  QPainter p(this);
  const qreal half = ringed ? ringWidth / 2.0 : 0.0;
  QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
  qreal rad = qMax<qreal>(0, qMin<qreal>(cornerRadius(), qMin(r.width(), r.height()) / 2.0 + half) - half);
  if (radius < 0) rad = r.height() / 2.0;
  const QColor ringColor = ringed ? themeColor(this, ring) : QColor();

  // The corners reach as far in as the radius and the ring; past them every
  // row (and column) of an edge is drawn alike.
  const int corner = int(std::ceil(rad + 2 * half)) + 1;
  const int w = width(), h = height();
  if (devicePixelRatioF() != 1.0 || w < 2 * corner + 1 || h < 2 * corner + 1) {
    drawShape(p, r, rad, f, ringColor, ringWidth);
    return;
  }
  const QImage& t = shapeTile({f.rgba(), ringed ? ringColor.rgba() : 0, ringed, ringed ? ringWidth : 0, rad}, corner);
  const int c = corner, mw = w - 2 * c, mh = h - 2 * c;
  // Corners, then the edges stretched from the middle line.
  p.drawImage(QRect(0, 0, c, c), t, QRect(0, 0, c, c));
  p.drawImage(QRect(w - c, 0, c, c), t, QRect(c + 1, 0, c, c));
  p.drawImage(QRect(0, h - c, c, c), t, QRect(0, c + 1, c, c));
  p.drawImage(QRect(w - c, h - c, c, c), t, QRect(c + 1, c + 1, c, c));
  p.drawImage(QRect(c, 0, mw, c), t, QRect(c, 0, 1, c));
  p.drawImage(QRect(c, h - c, mw, c), t, QRect(c, c + 1, 1, c));
  p.drawImage(QRect(0, c, c, mh), t, QRect(0, c, c, 1));
  p.drawImage(QRect(w - c, c, c, mh), t, QRect(c + 1, c, c, 1));
  // The inside is the fill alone: filled, not stretched from the tile,
  // which for a card costs its whole area again.
  p.fillRect(QRect(c, c, mw, mh), f);
}

panel* newPanel(QWidget* content, const QString& fill, const QString& ring) {
  auto* p = new panel(content);
  p->fill = fill;
  p->ring = ring;
  return p;
}

} // namespace kit
