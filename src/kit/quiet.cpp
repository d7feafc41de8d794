// Quiet text and its helpers.
#include "kit/quiet.h"

#include "kit/oneline.h"

#include "kit/palette.h"

#include <QEvent>
#include <QFontDatabase>
#include <QStyle>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace kit {

// Draws plain text in a theme colour that is looked up at each paint, so a new colour needs only a
// repaint. The font is built in applyFont instead, which the constructor, setBold and setMono
// call. Painting goes two ways: a label that elides draws a cached line from cutLine, while the
// others put the colour in the palette and let wrapLabel paint. The functions at the end make
// labels with preset looks, and showText ties a label's visibility to its text.
quietText::quietText(const QString& colorName, const QString& sizeName, bool bold, QWidget* parent)
    : wrapLabel(parent), color_(colorName.isEmpty() ? QStringLiteral("placeholder") : colorName), size_(sizeName),
      bold_(bold) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  applyFont();
}

quietText::~quietText() = default;

void quietText::SetText(const QString& text) {
  if (text == this->text()) return;
  setText(text);
  update();
}

void quietText::SetColor(const QString& colorName) {
  color_ = colorName.isEmpty() ? QStringLiteral("placeholder") : colorName;
  update();
}

void quietText::setBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  applyFont();
}

void quietText::setMono(bool mono) {
  mono_ = mono;
  applyFont();
}

void quietText::setElide(bool elide) {
  elide_ = elide;
  // Ignored makes the layout disregard the hinted width, so the label can become narrower than its
  // text.
  if (elide) setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
  updateGeometry();
  update();
}

QColor quietText::resolvedColor() const { return themeColor(this, color_); }

void quietText::applyFont() {
  // Starts from a fresh font each time, so no earlier weight or family carries over.
  QFont f = mono_ ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
  float px = themeSize(this, size_.isEmpty() ? QStringLiteral("text") : size_);
  // A size name that gives nothing falls back to "text"; if that gives nothing too, the font keeps
  // its default size.
  if (px <= 0) px = themeSize(this, QStringLiteral("text"));
  if (px > 0) f.setPixelSize(int(px));
  f.setBold(bold_);
  setFont(f);
  updateGeometry();
}

QSize quietText::minimumSizeHint() const {
  if (elide_) return {0, fontMetrics().height()};
  return wrapLabel::minimumSizeHint();
}

QSize quietText::sizeHint() const {
  if (elide_) return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()};
  return wrapLabel::sizeHint();
}

void quietText::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) updateGeometry();
  QLabel::changeEvent(e);
}

const QTextLayout& quietText::cutLine(int width) const {
  // The line is reused while width, font and text all match. The colour is no part of the key
  // because the pen supplies it at drawing. The returned reference holds only until a later call
  // rebuilds the line.
  if (cut_ && cutWidth_ == width && cutFont_ == font() && cutOf_ == text()) return *cut_;
  cutOf_ = text();
  cutFont_ = font();
  cutWidth_ = width;
  // One line, as a painter's single-line text has it: line breaks become
  // blanks, and trailing blanks count.
  cut_ = oneLine(fontMetrics().elidedText(cutOf_, Qt::ElideRight, width), cutFont_, layoutDirection(), width);
  return *cut_;
}

void quietText::paintEvent(QPaintEvent* e) {
  const QColor c = resolvedColor();
  if (elide_) {
    // Placed in the contents as a painter places one line of text.
    const QRect r = contentsRect();
    const QTextLayout& cut = cutLine(r.width());
    // lineAt(0) needs a line to exist; without exactly one, nothing is drawn.
    if (cut.lineCount() != 1) return;
    const QTextLine l = cut.lineAt(0);
    // Swaps left and right in a right-to-left layout.
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    QPainter p(this);
    p.setPen(c);
    drawLines(p, cut, 1, oneLineAt(l, r, a));
    return;
  }
  // setPalette causes another repaint, so it is called only when the colour differs; otherwise
  // each paint would ask for the next.
  if (palette().color(QPalette::WindowText) != c || palette().color(QPalette::Text) != c) {
    QPalette pal = palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      pal.setColor(g, QPalette::WindowText, c);
      pal.setColor(g, QPalette::Text, c);
    }
    setPalette(pal);
  }
  wrapLabel::paintEvent(e);
}

bool showText(quietText* q, const QString& text) {
  if (!q) return false;
  bool changed = false;
  if (q->Text() != text) {
    q->SetText(text);
    changed = true;
  }
  // isHidden is the label's own state, whereas isVisible would also be false under a hidden parent
  // and report a change on each call. Showing a label that has no parent opens it as a window, so
  // place it first.
  if (q->isHidden() != text.isEmpty()) {
    q->setVisible(!text.isEmpty());
    changed = true;
  }
  return changed;
}

quietText* newQuiet(const QString& colorName, const QString& sizeName, bool bold) {
  return new quietText(colorName, sizeName, bold);
}

quietText* smallText(const QString& text, const QString& colorName) {
  auto* q = new quietText(colorName.isEmpty() ? QStringLiteral("placeholder") : colorName, QStringLiteral("wizSmall"),
                          false);
  // The constructor turned wrapping off.
  q->setWordWrap(true);
  q->SetText(text);
  return q;
}

quietText* heading(const QString& text) {
  auto* q = new quietText(QStringLiteral("foreground"), QStringLiteral("wizCardTitle"), true);
  q->setWordWrap(true);
  q->SetText(text);
  return q;
}

} // namespace kit
