// The path label.
#include "kit/pathlabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

#include "kit/access.h"
#include "kit/palette.h"
#include "kit/wraptext.h"

namespace kit {

namespace {

// A label, not an input: the application's rules for text inputs (their
// box, border and padding) do not apply; the text colour still does unless
// a theme colour is named.
void labelSheet(QTextEdit* t, const QString& colorName) {
  if (colorName.isEmpty()) {
    setOwnSheet(t, QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; }"));
    return;
  }
  // The sheet holds a resolved colour, not the name, so it stays as it was when the theme changes
  // until this function runs again.
  setOwnSheet(t, QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; color: %1; }")
                       .arg(hexColor(themeColor(t, colorName))));
}

} // namespace

void dressAsText(QTextEdit* t, bool selectable, const QString& colorName) {
  t->setReadOnly(true);
  t->setAcceptRichText(false);
  t->setLineWrapMode(QTextEdit::WidgetWidth);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setFrameShape(QFrame::NoFrame);
  // Qt's default document margin would add blank space around the text and to every height
  // measured from the document.
  t->document()->setDocumentMargin(0);
  labelSheet(t, colorName);
  // Only a named colour goes stale with the theme. With t as the context object, Qt drops the
  // connection when t is destroyed.
  if (!colorName.isEmpty())
    QObject::connect(themeNotifier::instance(), &themeNotifier::changed, t,
                     [t, colorName] { labelSheet(t, colorName); });
  t->viewport()->setAutoFillBackground(false);
  // The interaction flags are set after setReadOnly, which picks flags of its own. Copying by
  // keyboard needs focus, so the selectable label takes it on a click but is no Tab stop.
  if (selectable) {
    t->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    t->setFocusPolicy(Qt::ClickFocus);
  } else {
    t->setTextInteractionFlags(Qt::NoTextInteraction);
    t->setFocusPolicy(Qt::NoFocus);
    t->setContextMenuPolicy(Qt::NoContextMenu);
    t->viewport()->setCursor(Qt::ArrowCursor);
  }
}

// A QFont is sized in points or in pixels, and the unit not in use reads -1. Whichever one `like`
// uses is copied; with neither, the system font keeps its own size.
QFont monoFont(const QFont& like) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (like.pointSizeF() > 0)
    f.setPointSizeF(like.pointSizeF());
  else if (like.pixelSize() > 0)
    f.setPixelSize(like.pixelSize());
  return f;
}

pathLabel::pathLabel(QWidget* parent) : pathLabel(look{}, parent) {}

pathLabel::pathLabel(const look& l, QWidget* parent)
    : QTextEdit(parent), natural_(l.natural), blanks_(l.blanksOnly) {
  installAccessible();
  dressAsText(this, l.selectable, l.colorName);
  // Both word looks share one wrap mode. What sets blanksOnly apart is keepWordsWhole in SetText,
  // which changes the text itself.
  setWordWrapMode(l.wordsFirst || l.blanksOnly ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                : QTextOption::WrapAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setViewportMargins(0, 0, 0, 0);
  QFont f = l.mono ? monoFont(font()) : font();
  if (!l.sizeName.isEmpty())
    if (float px = themeSize(this, l.sizeName); px > 0) f.setPixelSize(int(px));
  // A font set here no longer follows the inherited family or size, so it is set only when the
  // look asks for one.
  if (l.mono || !l.sizeName.isEmpty()) setFont(f);
  // Minimum makes the hinted height a floor, so a layout does not squeeze lines out of sight.
  QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Minimum);
  p.setHeightForWidth(true);
  setSizePolicy(p);
  // Any change of the text, by whatever call, makes the measures stale.
  connect(document(), &QTextDocument::contentsChanged, this, [this] { forgetSizes(); });
}

pathLabel::~pathLabel() = default;

// Compares the marked form, since that is what the document holds. setPlainText fires
// contentsChanged, which runs forgetSizes, so the updateGeometry after it makes the layout measure
// the new text.
void pathLabel::SetText(const QString& text) {
  const QString shown = blanks_ ? keepWordsWhole(text) : text;
  if (shown == toPlainText()) return;
  setPlainText(shown);
  updateGeometry();
  accessibleNameChanged(this);
}

QString pathLabel::Text() const { return blanks_ ? dropJoiners(toPlainText()) : toPlainText(); }

QMimeData* pathLabel::createMimeDataFromSelection() const {
  if (!blanks_) return QTextEdit::createMimeDataFromSelection();
  auto* m = new QMimeData;
  m->setText(dropJoiners(textCursor().selection().toPlainText()));
  return m;
}

QTextDocument& pathLabel::sizer() const {
  // Measured on a copy, so asking never disturbs what is shown.
  if (!sizer_) {
    // The clone has no parent, so sizer_ is its sole owner.
    sizer_.reset(document()->clone());
    sizer_->setDefaultFont(font());
  }
  return *sizer_;
}

// Drops the measures but asks for no new layout; callers whose change affects the size call
// updateGeometry themselves.
void pathLabel::forgetSizes() {
  sizer_.reset();
  heights_.clear();
  idealWidth_ = -1;
}

int pathLabel::heightForWidth(int w) const {
  // A negative text width would turn wrapping off, so 0 and -5 are both measured as 1.
  w = std::max(1, w);
  auto at = heights_.constFind(w);
  if (at == heights_.constEnd()) {
    // A window dragged wider asks a new width at every step: the cache
    // keeps the recent ones only.
    if (heights_.size() >= 32) heights_.clear();
    QTextDocument& d = sizer();
    d.setTextWidth(w);
    // Rounded up so that the last line is not clipped: 37.2 becomes 38. The margins are added
    // after the lookup and are not part of the cached value.
    at = heights_.insert(w, int(std::ceil(d.size().height())));
  }
  const QMargins m = contentsMargins();
  return *at + m.top() + m.bottom();
}

QSize pathLabel::sizeHint() const {
  if (natural_) {
    // The text's own width, within reason; the row may give less.
    if (idealWidth_ < 0) {
      QTextDocument& d = sizer();
      // Without a text width nothing wraps, so the ideal width is that of the longest line.
      // heightForWidth shares this document, but it sets its own width before measuring.
      d.setTextWidth(-1);
      idealWidth_ = int(std::ceil(d.idealWidth()));
    }
    // An ideal width of 520 asks for 360, and one of 12 asks for 40.
    const int w = std::clamp(idealWidth_, 40, 360);
    return {w, heightForWidth(width() > 0 ? width() : w)};
  }
  // No width of its own: the row decides, and the text follows.
  return {minimumSizeHint().width(), heightForWidth(width() > 0 ? width() : 200)};
}

QSize pathLabel::minimumSizeHint() const {
  const int line = fontMetrics().lineSpacing();
  return {fontMetrics().averageCharWidth() * 4, line};
}

void pathLabel::resizeEvent(QResizeEvent* e) {
  QTextEdit::resizeEvent(e);
  // sizeHint takes its height from the current width, so a new width makes it stale. A change of
  // height alone is passed over, or the layout's own answer would start another round.
  if (e->oldSize().width() != e->size().width()) updateGeometry();
}

void pathLabel::changeEvent(QEvent* e) {
  QTextEdit::changeEvent(e);
  switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
      forgetSizes();
      if (e->type() == QEvent::FontChange) updateGeometry();
      break;
    default:
      break;
  }
}

void pathLabel::wheelEvent(QWheelEvent* e) { e->ignore(); }

void pathLabel::showEvent(QShowEvent*) {}

} // namespace kit
