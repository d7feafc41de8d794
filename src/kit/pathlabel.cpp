// The path label.
#include "kit/pathlabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QResizeEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace kit {

pathLabel::pathLabel(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setWordWrapMode(QTextOption::WrapAnywhere);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(0, 0, 0, 0);
  document()->setDocumentMargin(0);
  // A label, not an input: the application's rules for text inputs (their
  // box, border and padding) do not apply; the text colour still does.
  setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; }"));
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::ClickFocus);
  QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Minimum);
  p.setHeightForWidth(true);
  setSizePolicy(p);
}

void pathLabel::SetText(const QString& text) {
  if (text == toPlainText()) return;
  setPlainText(text);
  updateGeometry();
}

int pathLabel::heightForWidth(int w) const {
  // Laid out on a copy, so asking never disturbs what is shown.
  std::unique_ptr<QTextDocument> d(document()->clone());
  d->setDefaultFont(font());
  d->setTextWidth(std::max(1, w));
  const QMargins m = contentsMargins();
  return int(std::ceil(d->size().height())) + m.top() + m.bottom();
}

QSize pathLabel::sizeHint() const {
  // No width of its own: the row decides, and the text follows.
  return {minimumSizeHint().width(), heightForWidth(width() > 0 ? width() : 200)};
}

QSize pathLabel::minimumSizeHint() const {
  const int line = fontMetrics().lineSpacing();
  return {fontMetrics().averageCharWidth() * 4, line};
}

void pathLabel::resizeEvent(QResizeEvent* e) {
  QTextEdit::resizeEvent(e);
  if (e->oldSize().width() != e->size().width()) updateGeometry();
}

void pathLabel::changeEvent(QEvent* e) {
  QTextEdit::changeEvent(e);
  if (e->type() == QEvent::FontChange) updateGeometry();
}

} // namespace kit
