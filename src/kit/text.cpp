// Small label helpers shared by every page: wrapped, bold and monospace
// labels of plain text, and the check-box indent.
#include "kit/text.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/palette.h"
#include "kit/wraplabel.h"

namespace kit {

QLabel* para(const QString& text) {
  auto* l = new wrapLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

QLabel* bold(const QString& text) {
  // A wrap label, which keeps its measures: a page's layout asks a bold
  // heading that wraps for its height at each width again and again.
  auto* l = new wrapLabel(text);
  l->setTextFormat(Qt::PlainText);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  return l;
}

QLabel* mono(const QString& text) {
  auto* l = new wrapLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (l->font().pointSizeF() > 0)
    f.setPointSizeF(l->font().pointSizeF());
  else if (l->font().pixelSize() > 0)
    f.setPixelSize(l->font().pixelSize());
  l->setFont(f);
  return l;
}

QWidget* under(QWidget* inner) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  // A check box's label starts after its indicator (the inline icon's size)
  // and the indicator's border on both sides.
  int indent = static_cast<int>(themeSize(w, "inlineIcon") + 2 * themeSize(w, "inputBorder"));
  l->setContentsMargins(indent, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(inner);
  return w;
}

void makeGlyphs(const std::vector<QFont>& fonts, qreal scale) {
  QString all;
  for (char16_t c = 0x21; c < 0x7f; ++c) all += QChar(c);
  all += QString::fromUtf8("\u2026\u00b7\u00d7\u2192\u2014\u2013\u201c\u201d\u2018\u2019\u2022");
  // In rows that fit the canvas: a glyph drawn outside it is not made.
  QStringList rows;
  for (qsizetype at = 0; at < all.size(); at += 12) rows << all.mid(at, 12);
  // Drawn at the screen's scale: glyphs are kept per scale.
  QImage canvas(QSize(480, 48 * int(rows.size())) * scale, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(scale);
  canvas.fill(Qt::transparent);
  QPainter p(&canvas);
  p.setPen(Qt::black);
  for (const QFont& f : fonts) {
    p.setFont(f);
    // A glyph is kept once for each quarter pixel it may start at.
    for (qreal x : {0.0, 0.25, 0.5, 0.75})
      for (int r = 0; r < int(rows.size()); ++r) p.drawText(QPointF(x + 2, 48 * r + 36), rows[r]);
  }
}

}  // namespace kit
