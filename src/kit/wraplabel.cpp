// The label that shapes its text once and remembers its measures.
#include "kit/oneline.h"
#include "kit/wraplabel.h"

#include "kit/recent.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The line width a layout takes for text that does not wrap: as good as
// no limit.
constexpr double unbounded = 0x01000000;

// The text as a painter lays it out: a line feed ends a line.
QString laidOut(QString t) {
  t.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return t;
}

// A line's height as a painter stacks lines: its ascent and descent as
// they are, where QTextLine::height() rounds them up to a whole pixel.
double lineHeight(const QTextLine& l) { return l.ascent() + l.descent(); }

} // namespace

wrapLabel::~wrapLabel() = default;

wrapLabel::state wrapLabel::now() const {
  return {text(),
          font(),
          contentsMargins(),
          minimumSize(),
          maximumWidth(),
          int(wordWrap()) | int(textFormat()) << 1 | int(alignment()) << 4,
          indent(),
          margin(),
          logicalDpiY()};
}

namespace {
// How many earlier looks a label keeps: a road's page titles.
constexpr size_t kLooks = 7;
}  // namespace

void wrapLabel::refresh() const {
  state s = now();
  if (known_ && s == m_.at) return;
  if (known_) {
    if (bringToFront(before_, [&](const measures& b) { return b.at == s; })) {
      std::swap(m_, before_.front());
      return;
    }
    before_.insert(before_.begin(), std::move(m_));
    if (before_.size() > kLooks) before_.pop_back();
  }
  known_ = true;
  m_ = measures{};
  m_.at = std::move(s);
  m_.heights.fill({-1, 0});
}

bool wrapLabel::own() const {
  const Qt::TextInteractionFlags select = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
  return textFormat() == Qt::PlainText && !text().isEmpty() && !(textInteractionFlags() & select) && !buddy() &&
         indent() < 0 && frameWidth() == 0 && !text().isRightToLeft() && !text().contains(QLatin1Char('\t')) &&
         !text().contains(QLatin1Char('\r'));
}

std::unique_ptr<QTextLayout> wrapLabel::newLayout() const {
  auto l = std::make_unique<QTextLayout>(laidOut(text()), font());
  l->setCacheEnabled(true);
  QTextOption o(Qt::AlignLeft);
  o.setTextDirection(Qt::LeftToRight);
  l->setTextOption(o);
  breakInto(*l, unbounded, true);
  return l;
}

void wrapLabel::breakInto(QTextLayout& layout, double lineWidth, bool first) const {
  const double leading = QFontMetricsF(font()).leading();
  double height = -leading;
  // Starting a layout shapes the whole text again. A layout laid out once
  // keeps its shaped text, so later widths only clear its lines and break
  // them anew, which is a tenth of the work and lays out the same lines.
  if (first)
    layout.beginLayout();
  else
    layout.clearLayout();
  for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
    l.setLineWidth(lineWidth);
    // Each line starts on a whole pixel.
    height = std::ceil(height + leading);
    l.setPosition(QPointF(0, height));
    height += lineHeight(l);
  }
  if (first) layout.endLayout();
}

const QTextLayout& wrapLabel::linesAt(double lineWidth) const {
  // The text is shaped once, laid out unbroken; every width it fits in that
  // way takes those lines, and a narrower one breaks them again. The margin
  // covers a last glyph that reaches past its advance, which a line also
  // makes room for.
  if (!m_.layout) {
    m_.layout = newLayout();
    m_.brokenAt = unbounded;
    double widest = 0;
    for (int i = 0; i < m_.layout->lineCount(); ++i) widest = std::max(widest, m_.layout->lineAt(i).naturalTextWidth());
    m_.fits = std::ceil(widest) + QFontMetricsF(font()).height();
  }
  const double at = lineWidth >= m_.fits ? unbounded : lineWidth;
  if (m_.brokenAt != at) {
    breakInto(*m_.layout, at, false);
    m_.brokenAt = at;
  }
  return *m_.layout;
}

QSize wrapLabel::textSize(int w) const {
  const QTextLayout& lines = linesAt(wordWrap() ? std::max(0, w) : unbounded);
  double width = 0, height = 0;
  for (int i = 0; i < lines.lineCount(); ++i) {
    const QTextLine l = lines.lineAt(i);
    width = std::max(width, l.naturalTextWidth());
    height = l.y() + lineHeight(l);
  }
  return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize wrapLabel::sizeFor(int w) const {
  if (minimumWidth() > 0) w = std::max(w, minimumWidth());
  const QMargins m = contentsMargins();
  const int extra = 2 * margin();
  const QFontMetrics fm = fontMetrics();
  const bool tryWidth = w < 0 && wordWrap();
  if (tryWidth)
    w = std::min(fm.averageCharWidth() * 80, maximumSize().width());
  else if (w < 0)
    w = 2000;
  w -= extra + m.left() + m.right();
  // A wrapping label's preferred shape: narrower while the text stays a
  // few lines high.
  QSize br = textSize(w);
  if (tryWidth && br.height() < 4 * fm.lineSpacing() && br.width() > w / 2) br = textSize(w / 2);
  if (tryWidth && br.height() < 2 * fm.lineSpacing() && br.width() > w / 4) br = textSize(w / 4);
  const QSize s(br.width() + extra + m.left() + m.right(), br.height() + extra + m.top() + m.bottom());
  return s.expandedTo(minimumSize());
}

QSize wrapLabel::minimumSizeHint() const {
  if (!own()) return QLabel::minimumSizeHint();
  ensurePolished();
  refresh();
  if (!m_.hints) {
    // The unbroken lines first: every width they fit in is then known.
    const int oneLine = sizeFor(QWIDGETSIZE_MAX).height();
    m_.hint = sizeFor(-1);
    m_.minHint = QSize(sizeFor(0).width(), std::min(oneLine, m_.hint.height()));
    m_.hints = true;
  }
  return m_.minHint;
}

QSize wrapLabel::sizeHint() const {
  if (!own()) return QLabel::sizeHint();
  (void)wrapLabel::minimumSizeHint();
  return m_.hint;
}

int wrapLabel::heightForWidth(int w) const {
  refresh();
  for (const auto& [width, height] : m_.heights)
    if (width == w) return height;
  const int h = own() ? sizeFor(w).height() : QLabel::heightForWidth(w);
  m_.heights[size_t(m_.next)] = {w, h};
  m_.next = (m_.next + 1) % int(m_.heights.size());
  return h;
}

void wrapLabel::paintEvent(QPaintEvent* e) {
  if (!own() || !isEnabled()) {
    QLabel::paintEvent(e);
    return;
  }
  refresh();
  QPainter p(this);
  drawFrame(&p);
  QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
  QStyleOption opt;
  opt.initFrom(this);
  p.setPen(QPen(opt.palette.brush(foregroundRole()), p.pen().widthF()));

  const QTextLayout& laid = linesAt(wordWrap() ? std::max(0, r.width()) : unbounded);
  // The lines a painter lays out for the rect: it stops at the first that
  // reaches the rect's bottom.
  int lines = 0;
  double width = 0, height = 0;
  while (lines < laid.lineCount()) {
    const QTextLine l = laid.lineAt(lines++);
    width = std::max(width, l.naturalTextWidth());
    height = l.y() + lineHeight(l);
    if (height >= r.height()) break;
  }
  const QTransform t = p.transform();
  const bool scaleOnly = t.type() <= QTransform::TxScale;
  double yoff = 0, xoff = 0;
  if (align & Qt::AlignBottom) {
    yoff = r.height() - height;
  } else if (align & Qt::AlignVCenter) {
    yoff = (r.height() - height) / 2;
  }
  if (align & Qt::AlignRight) {
    xoff = r.width() - width;
  } else if (align & Qt::AlignHCenter) {
    xoff = (r.width() - width) / 2;
    if (scaleOnly && t.m11() != 0) xoff = qRound(xoff * t.m11()) / t.m11();
  }
  const bool clip = !QRectF(r).contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
  if (clip) p.setClipRect(r, Qt::IntersectClip);
  std::vector<double> dx(size_t(lines), 0.0);
  for (int i = 0; i < lines; ++i) {
    const QTextLine l = laid.lineAt(i);
    if (align & Qt::AlignRight)
      dx[size_t(i)] = r.width() - l.horizontalAdvance();
    else if (align & Qt::AlignHCenter)
      dx[size_t(i)] = (r.width() - l.horizontalAdvance()) / 2;
  }
  drawLines(p, laid, lines, QPointF(r.x(), r.y() + yoff), dx);
}

} // namespace kit
