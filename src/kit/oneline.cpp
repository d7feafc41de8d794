// One line of text, shaped once.
#include "kit/oneline.h"

#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace kit {

// Shapes text once, then places and draws it from that layout. oneLine() puts its line at (0, 0),
// so the point oneLineAt() works out from the line's measurements can go to drawLines() unchanged.
// The caller owns the layout and must keep it alive while its lines are in use.
std::unique_ptr<QTextLayout> oneLine(QString text, const QFont& font, Qt::LayoutDirection dir, int width) {
  for (QChar& ch : text)
    if (ch == QLatin1Char('\n') || ch == QChar::LineSeparator) ch = QLatin1Char(' ');
  auto l = std::make_unique<QTextLayout>(text, font);
  // Kept shaped: without it each draw shapes the text again.
  l->setCacheEnabled(true);
  QTextOption o;
  o.setWrapMode(QTextOption::NoWrap);
  o.setFlags(QTextOption::IncludeTrailingSpaces);
  o.setTextDirection(dir);
  l->setTextOption(o);
  l->beginLayout();
  if (QTextLine line = l->createLine(); line.isValid()) {
    line.setLineWidth(std::max(0, width));
    line.setPosition(QPointF(0, 0));
  }
  l->endLayout();
  return l;
}

// Text wider than `r` starts left of it: 120 in 100 gives x = -10 centred, -20 right-aligned. With
// no matching flag it sits top left.
QPointF oneLineAt(const QTextLine& l, const QRect& r, Qt::Alignment visual) {
  qreal x = 0, y = 0;
  const qreal h = l.ascent() + l.descent();
  if (visual & Qt::AlignBottom)
    y = r.height() - h;
  else if (visual & Qt::AlignVCenter)
    y = (r.height() - h) / 2;
  if (visual & Qt::AlignRight)
    x = r.width() - l.horizontalAdvance();
  else if (visual & Qt::AlignHCenter)
    x = (r.width() - l.horizontalAdvance()) / 2;
  return {r.x() + x, r.y() + y};
}

void drawLines(QPainter& p, const QTextLayout& l, int count, QPointF at, const std::vector<double>& dx) {
  // `count` must not exceed the layout's lines; those past the end of `dx` are not shifted.
  for (int i = 0; i < count; ++i) l.lineAt(i).draw(&p, at + QPointF(size_t(i) < dx.size() ? dx[size_t(i)] : 0.0, 0));
}

}  // namespace kit
