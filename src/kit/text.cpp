// Small label helpers shared by every page: wrapped, bold and monospace
// labels of plain text, and the check-box indent.
#include "kit/text.h"

#include <QFontDatabase>
#include <QLabel>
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
  auto* l = new QLabel(text);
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

}  // namespace kit
