// Laid-out text kept as the pixels it paints.
#include "kit/ink.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Whether text is drawn with colour fringes (subpixel smoothing) on this
// screen: those are made only on an opaque surface, so text drawn into a
// clear image would lose them. Asked once, of an opaque image.
bool fringed() {
  static const bool f = [] {
    QImage probe(64, 24, QImage::Format_RGB32);
    probe.fill(Qt::white);
    {
      QPainter p(&probe);
      p.setPen(Qt::black);
      p.drawText(QPointF(2, 18), QStringLiteral("Wlm/"));
    }
    for (int y = 0; y < probe.height(); ++y)
      for (int x = 0; x < probe.width(); ++x) {
        const QRgb c = probe.pixel(x, y);
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) return true;
      }
    return false;
  }();
  return f;
}

// Whether the painter draws this pen's text the way an image of it would
// be drawn back: plain colour, no turn or shear, fully opaque, over.
bool inkable(const QPainter& p) {
  const QPaintEngine* e = p.paintEngine();
  const QTransform& t = p.deviceTransform();
  const QPen& pen = p.pen();
  return e && e->type() == QPaintEngine::Raster && t.type() <= QTransform::TxScale && t.m11() == t.m22() &&
         t.m11() > 0 && p.opacity() == 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
         pen.style() != Qt::NoPen && pen.brush().style() == Qt::SolidPattern && !fringed();
}

}  // namespace

void ink::drop() {
  image_ = QImage();
  lines_.clear();
}

void ink::draw(QPainter& p, const QTextLayout& l, int count, QPointF at, const std::vector<double>& dx) {
  count = std::min(count, l.lineCount());
  if (count <= 0) return;
  auto shift = [&](int i) { return size_t(i) < dx.size() ? dx[size_t(i)] : 0.0; };
  if (!inkable(p)) {
    drop();
    for (int i = 0; i < count; ++i) l.lineAt(i).draw(&p, at + QPointF(shift(i), 0));
    return;
  }
  const QTransform t = p.deviceTransform();
  const qreal dpr = t.m11();
  const QPointF d = t.map(at);
  const QPointF within(d.x() - std::floor(d.x()), d.y() - std::floor(d.y()));
  std::vector<line> lines;
  lines.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const QTextLine tl = l.lineAt(i);
    lines.push_back({tl.textStart(), tl.textLength(), tl.naturalTextRect().translated(shift(i), 0)});
  }
  const QRgb pen = p.pen().color().rgba();
  if (image_.isNull() || lines != lines_ || pen != pen_ || dpr != dpr_ || within != within_ || l.text() != text_ ||
      l.font() != font_) {
    QRectF b;
    for (const line& ln : lines) b |= ln.rect;
    // Room for what glyphs draw outside their advance: overhangs, accents
    // above capitals, tails below the line.
    const QFontMetricsF fm(l.font());
    const qreal h = std::ceil(fm.height() / 2), v = std::ceil(fm.height() / 4);
    b.adjust(-h, -v, h, v);
    // The image's corner on a whole device pixel, the text where it falls
    // within one on the window.
    const QPointF corner(std::floor(b.left() * dpr) / dpr, std::floor(b.top() * dpr) / dpr);
    const QSize size(int(std::ceil((b.right() - corner.x()) * dpr)) + 2,
                     int(std::ceil((b.bottom() - corner.y()) * dpr)) + 2);
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::transparent);
    {
      QPainter ip(&image_);
      ip.setFont(p.font());
      ip.setPen(p.pen());
      ip.setRenderHints(p.renderHints());
      const QPointF origin = within / dpr - corner;
      for (int i = 0; i < count; ++i) l.lineAt(i).draw(&ip, origin + QPointF(shift(i), 0));
    }
    lines_ = std::move(lines);
    pen_ = pen;
    dpr_ = dpr;
    within_ = within;
    text_ = l.text();
    font_ = l.font();
    corner_ = corner;
  }
  // Where the image's corner lands on the device, a whole pixel, back in
  // the painter's own coordinates.
  const QPointF dev(std::floor(d.x()) + corner_.x() * dpr, std::floor(d.y()) + corner_.y() * dpr);
  p.drawImage(t.inverted().map(QPointF(std::round(dev.x()), std::round(dev.y()))), image_);
}

}  // namespace kit
