// The thin progress bar.
#include "kit/thinbar.h"

#include "kit/palette.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace kit {

// The setters store state and ask for a repaint, and the geometry methods work out the shapes from
// that state and the current size. paintEvent draws either segments or a track with its fill and
// sheen. The pulse is held twice: pulse_ says it is wanted, the animation's state says it runs.
// Showing and hiding the bar bring the second in line with the first.
thinBar::thinBar(int segments, QWidget* parent) : QWidget(parent), segments_(segments) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
}

thinBar* newThinBar(int segments) { return new thinBar(segments); }

void thinBar::SetValue(double v) {
  // NaN passes through std::clamp unchanged, since its comparisons are all false, so it is turned
  // to 0 first.
  if (std::isnan(v)) v = 0;
  v = std::clamp(v, 0.0, 1.0);
  value_ = v;
  // A lower value later does not bring the pulse back; that takes another StartPulse.
  if (v >= 1.0 && pulse_) StopPulse();
  update();
}

void thinBar::SetSegments(int n) {
  segments_ = n;
  update();
}

void thinBar::SetHeight(float h) {
  height_ = h;
  updateGeometry();
  update();
}

bool thinBar::running() const { return anim_ && anim_->state() == QAbstractAnimation::Running; }

void thinBar::StartPulse() {
  pulse_ = true;
  // Made on the first pulse and kept for later ones, so the signal is connected once.
  if (!anim_) {
    anim_ = new QVariantAnimation(this);
    anim_->setStartValue(0.0f);
    anim_->setEndValue(1.0f);
    anim_->setDuration(1600);
    anim_->setEasingCurve(QEasingCurve::Linear);
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { tick(v.toFloat()); });
  }
  // A bar out of sight keeps its pulse for when it is shown (showEvent).
  if (!running() && isVisible()) anim_->start();
  update();
}

void thinBar::StopPulse() {
  pulse_ = false;
  if (running()) anim_->stop();
  update();
}

void thinBar::tick(float progress) {
  // Taken before sweep_ changes, or the strip the sheen leaves would not be repainted.
  QRectF before = sheenRect();
  sweep_ = progress;
  if (segments_ > 0 || !isVisible()) return;
  // Only the sheen moves per frame: repaint the strip it left and entered.
  update(before.united(sheenRect()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void thinBar::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (pulse_ && anim_ && !running()) anim_->start();
}

void thinBar::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // pulse_ stays set, which is how showEvent knows to start the sheen again.
  if (running()) anim_->stop();
}

float thinBar::thickness() const {
  float h = height_ > 0 ? height_ : 6.0f;
  // A widget squeezed below the wished height gets a thinner bar rather than a cut one.
  return std::min(float(height()), h);
}

QSize thinBar::sizeHint() const { return {120, int(std::ceil(height_ > 0 ? height_ : 6.0f))}; }
QSize thinBar::minimumSizeHint() const { return {0, int(std::ceil(height_ > 0 ? height_ : 6.0f))}; }

QRectF thinBar::trackRect() const {
  float t = thickness();
  // Centred vertically: a 6 thick bar in a widget 10 high starts at 2.
  return QRectF(0, (height() - t) / 2.0, width(), t);
}

QRectF thinBar::fillRect() const {
  QRectF r = trackRect();
  r.setWidth(value_ * width());
  return r;
}

QRectF thinBar::sheenRect() const {
  QRectF tr = trackRect();
  // The sheen runs over the filled part, or over the whole track while the value is 0. At width
  // 200, value 0.5 and sweep 0.5, the run is 100 and the sheen 40 wide, starting at 30.
  double run = value_ > 0 ? value_ * width() : double(width());
  double w = std::min(width() / 5.0, run);
  return QRectF((run - w) * sweep_, tr.top(), w, tr.height());
}

QVector<QRectF> thinBar::segmentRects() const {
  QVector<QRectF> out;
  const int n = std::max(1, segments_);
  const double g = themeSize(this, QStringLiteral("padding")) / 2.0;
  // Gaps lie only between segments: width 216 with 5 segments and gaps of 4 leaves 200, so each is
  // 40 wide and they start at 0, 44, 88 and so on.
  const double sw = (width() - g * (n - 1)) / n;
  QRectF tr = trackRect();
  for (int i = 0; i < n; ++i) out.append(QRectF(i * (sw + g), tr.top(), sw, tr.height()));
  return out;
}

// Five segments at 0.5 give 2.5 + 0.5, so 3 are filled.
int thinBar::filledSegments() const { return int(std::floor(std::max(1, segments_) * value_ + 0.5)); }

void thinBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QColor fill = themeColor(this, QStringLiteral("primary"));
  const QColor empty = themeColor(this, QStringLiteral("inputBorder"));
  const double r = thickness() / 2.0;
  auto pill = [&](const QRectF& rect, const QColor& c) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    p.setBrush(c);
    // The horizontal radius is at most half the width, so a narrow shape still has round ends.
    double rr = std::min(r, rect.width() / 2.0);
    p.drawRoundedRect(rect, rr, r);
  };
  if (segments_ > 0) {
    const int on = filledSegments();
    const auto rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) pill(rects[i], i >= on ? empty : fill);
    return;
  }
  pill(trackRect(), empty);
  // The filled part is clipped to the track's pill so a short fill keeps the
  // round left end instead of shrinking into a dot.
  QPainterPath track;
  track.addRoundedRect(trackRect(), r, r);
  p.save();
  p.setClipPath(track);
  QRectF fr = fillRect();
  if (fr.width() > 0) {
    p.setBrush(fill);
    p.drawRoundedRect(fr, std::min(r, fr.width() / 2.0), r);
  }
  if (pulse_) {
    // Over a fill the sheen needs a contrasting colour; on the bare track the fill colour itself
    // shows.
    QColor s = value_ > 0 ? themeColor(this, QStringLiteral("foregroundOnPrimary")) : fill;
    s.setAlpha(102);
    pill(sheenRect(), s);
  }
  p.restore();
}

} // namespace kit
