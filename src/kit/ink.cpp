// Laid-out text kept as the pixels it paints.
#include "kit/ink.h"

#include "kit/paintcache.h"
#include "kit/recent.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kit {

// Asked once, of an opaque image.
bool fringedText() {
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

namespace {

// Whether the painter draws this pen's text the way an image of it would
// be drawn back: plain colour, no turn or shear, fully opaque, over.
bool inkable(const QPainter& p) {
  const QPaintEngine* e = p.paintEngine();
  const QTransform& t = p.deviceTransform();
  const QPen& pen = p.pen();
  return e && e->type() == QPaintEngine::Raster && t.type() <= QTransform::TxScale && t.m11() == t.m22() &&
         t.m11() > 0 && p.opacity() == 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
         pen.style() != Qt::NoPen && pen.brush().style() == Qt::SolidPattern && !fringedText();
}

}  // namespace

void ink::drop() { kept_.clear(); }

namespace {
// How many looks an ink keeps, and about how much memory at most: a
// header's title shows one of a road's seven pages.
constexpr size_t kLooks = 8;
constexpr qsizetype kBytes = 1 << 20;
}  // namespace

std::optional<ink::kept> ink::make(const QPainter& p, const QTextLayout& l, int count, look of,
                                  const std::vector<double>& dx) const {
  QRectF b;
  for (const line& ln : of.lines) b |= ln.rect;
  // Room for what glyphs draw outside their advance: overhangs, accents
  // above capitals, tails below the line.
  const QFontMetricsF fm(l.font());
  const qreal h = std::ceil(fm.height() / 4) + 1, v = std::ceil(fm.height() / 8) + 1;
  b.adjust(-h, -v, h, v);
  // The image's corner on a whole device pixel, the text where it falls
  // within one on the window.
  const qreal dpr = of.dpr;
  const QPointF corner(std::floor(b.left() * dpr) / dpr, std::floor(b.top() * dpr) / dpr);
  const QSize size(int(std::ceil((b.right() - corner.x()) * dpr)) + 2, int(std::ceil((b.bottom() - corner.y()) * dpr)) + 2);
  // A long text is drawn as it is rather than kept at this much memory.
  if (qint64(size.width()) * size.height() * 4 > kBytes) return std::nullopt;
  kept k{std::move(of), QImage(size, QImage::Format_ARGB32_Premultiplied), corner};
  k.image.setDevicePixelRatio(dpr);
  k.image.fill(Qt::transparent);
  QPainter ip(&k.image);
  ip.setPen(p.pen());
  ip.setRenderHints(p.renderHints());
  const QPointF origin = k.of.within / dpr - corner;
  for (int i = 0; i < count; ++i)
    l.lineAt(i).draw(&ip, origin + QPointF(size_t(i) < dx.size() ? dx[size_t(i)] : 0.0, 0));
  return k;
}

void ink::draw(QPainter& p, const QTextLayout& l, int count, QPointF at, const std::vector<double>& dx) {
  count = std::min(count, l.lineCount());
  if (count <= 0) return;
  auto shift = [&](int i) { return size_t(i) < dx.size() ? dx[size_t(i)] : 0.0; };
  if (!inkable(p) || withoutPictures::active()) {
    if (!withoutPictures::active()) drop();
    for (int i = 0; i < count; ++i) l.lineAt(i).draw(&p, at + QPointF(shift(i), 0));
    return;
  }
  const QTransform t = p.deviceTransform();
  const QPointF d = t.map(at);
  look now{l.text(), l.font(), {}, p.pen().color().rgba(),
           QPointF(d.x() - std::floor(d.x()), d.y() - std::floor(d.y())), t.m11()};
  now.lines.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const QTextLine tl = l.lineAt(i);
    now.lines.push_back({tl.textStart(), tl.textLength(), tl.naturalTextRect().translated(shift(i), 0)});
  }
  if (!bringToFront(kept_, [&](const kept& k) { return k.of == now; })) {
    std::optional<kept> made = make(p, l, count, std::move(now), dx);
    if (!made) {
      for (int i = 0; i < count; ++i) l.lineAt(i).draw(&p, at + QPointF(shift(i), 0));
      return;
    }
    kept_.insert(kept_.begin(), std::move(*made));
    qsizetype bytes = 0;
    for (size_t i = 0; i < kept_.size(); ++i) {
      bytes += kept_[i].image.sizeInBytes();
      if (i > 0 && (i >= kLooks || bytes > kBytes)) {
        kept_.resize(i);
        break;
      }
    }
  }
  const kept& k = kept_.front();
  // Where the image's corner lands on the device, a whole pixel, back in
  // the painter's own coordinates.
  const qreal dpr = k.of.dpr;
  const QPointF dev(std::floor(d.x()) + k.corner.x() * dpr, std::floor(d.y()) + k.corner.y() * dpr);
  p.drawImage(t.inverted().map(QPointF(std::round(dev.x()), std::round(dev.y()))), k.image);
}

}  // namespace kit
