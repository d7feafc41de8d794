// The text that wraps at words first, else anywhere.
#include "kit/oneline.h"
#include "kit/wraptext.h"

#include <QEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

QTextOption optionFor(Qt::Alignment a) {
  QTextOption o(a & Qt::AlignHorizontal_Mask);
  o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return o;
}

// Breaks the layout's text into lines `w` wide, one under the other, and
// returns their height. Starting a layout shapes its whole text; a layout
// laid out before (`again`) keeps its shaped text, so its lines are only
// cleared and broken anew, into the same lines.
qreal breakLines(QTextLayout& tl, int w, bool again) {
  qreal h = 0;
  if (again)
    tl.clearLayout();
  else
    tl.beginLayout();
  for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
    line.setLineWidth(std::max(1, w));
    line.setPosition(QPointF(0, h));
    h += line.height();
  }
  if (!again) tl.endLayout();
  return h;
}

// Lays `text` out `w` wide in lines and returns their height. Line feeds
// become line separators, as a layout takes them.
qreal layOut(QTextLayout& tl, QString text, Qt::Alignment a, int w) {
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  tl.setText(text);
  tl.setTextOption(optionFor(a));
  return breakLines(tl, w, false);
}

} // namespace

wrapText::wrapText(const QString& colorName, const QString& sizeName, bool bold, QWidget* parent)
    : quietText(colorName, sizeName, bold, parent) {
  setWordWrap(true);
  QSizePolicy p = sizePolicy();
  p.setHorizontalPolicy(QSizePolicy::Preferred);
  p.setHeightForWidth(true);
  setSizePolicy(p);
}

wrapText::~wrapText() = default;

void wrapText::forget() const {
  heights_.clear();
  natural_ = -1;
  shown_.reset();
  shownWidth_ = -1;
}

void wrapText::forgetIfChanged() const {
  const QString t = text();
  if (t.isSharedWith(laid_) || t == laid_) return;
  laid_ = t;
  forget();
}

qreal wrapText::linesAt(int w) const {
  const Qt::Alignment a = alignment();
  if (!shown_) {
    shown_ = std::make_unique<QTextLayout>(QString(), font());
    // Kept shaped, so a paint only draws: without it each draw shapes the
    // lines again.
    shown_->setCacheEnabled(true);
    shownHeight_ = layOut(*shown_, laid_, a, w);
  } else if (shownWidth_ != w || shownAlign_ != a) {
    shown_->setTextOption(optionFor(a));
    shownHeight_ = breakLines(*shown_, w, true);
  }
  shownWidth_ = w;
  shownAlign_ = a;
  return shownHeight_;
}

int wrapText::heightForWidth(int w) const {
  const QMargins m = contentsMargins();
  forgetIfChanged();
  int h = 0;
  if (!laid_.isEmpty()) {
    w = std::max(1, w - m.left() - m.right());
    auto at = heights_.constFind(w);
    if (at == heights_.constEnd()) {
      // A window dragged wider asks a new width at every step: the cache
      // keeps the recent ones only.
      if (heights_.size() >= 32) heights_.clear();
      at = heights_.insert(w, int(std::ceil(linesAt(w))));
    }
    h = *at;
  }
  return h + m.top() + m.bottom();
}

QSize wrapText::minimumSizeHint() const {
  // A few characters wide, or the whole text when it is shorter: the text
  // takes whatever width its row gives.
  const QMargins m = contentsMargins();
  const int w = std::min(fontMetrics().averageCharWidth() * 4 + m.left() + m.right(), sizeHint().width());
  return {w, text().isEmpty() ? 0 : fontMetrics().height() + m.top() + m.bottom()};
}

QSize wrapText::sizeHint() const {
  const QMargins m = contentsMargins();
  forgetIfChanged();
  if (natural_ < 0) {
    // Measured as the lines are broken, so at this width the text keeps
    // its lines (the font's rounded advance can fall short by a pixel).
    QString t = laid_;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout tl(t, font());
    QTextOption o;
    o.setWrapMode(QTextOption::NoWrap);
    tl.setTextOption(o);
    qreal widest = 0;
    tl.beginLayout();
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
      line.setLineWidth(1e6);
      widest = std::max(widest, line.naturalTextWidth());
    }
    tl.endLayout();
    natural_ = int(std::ceil(widest));
  }
  const int w = std::min(natural_ + 1, fontMetrics().averageCharWidth() * 60) + m.left() + m.right();
  return {w, heightForWidth(w)};
}

void wrapText::paintEvent(QPaintEvent*) {
  forgetIfChanged();
  if (laid_.isEmpty()) return;
  QPainter p(this);
  p.setPen(resolvedColor());
  const QRect r = contentsRect();
  linesAt(r.width());
  drawLines(p, *shown_, shown_->lineCount(), r.topLeft());
}

void wrapText::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) forget();
  quietText::changeEvent(e);
}

wrapText* wrapLine(const QString& text) {
  auto* t = new wrapText(QStringLiteral("foreground"), QString(), false);
  t->SetText(text);
  return t;
}

namespace {
constexpr QChar joiner(0x2060);
}  // namespace

QString keepWordsWhole(const QString& text) {
  QString out;
  out.reserve(text.size() * 2);
  // Between graphemes only: a joiner inside one would part a letter from its accent.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  qsizetype from = 0;
  for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
    if (from > 0 && !text[from - 1].isSpace() && !text[from].isSpace()) out += joiner;
    out += QStringView(text).sliced(from, to - from);
    from = to;
  }
  return out;
}

QString dropJoiners(const QString& text) {
  QString out = text;
  out.remove(joiner);
  return out;
}

QStringList breakAtBlanks(const QString& text, const QFont& font, int width) {
  QTextLayout tl(QString(), font);
  layOut(tl, keepWordsWhole(text), Qt::AlignLeft, width);
  const QString laid = tl.text();
  QStringList lines;
  for (int i = 0; i < tl.lineCount(); ++i) {
    const QTextLine l = tl.lineAt(i);
    QString line = dropJoiners(laid.mid(l.textStart(), l.textLength()));
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    lines << line;
  }
  return lines;
}

} // namespace kit
