// The web link.
#include "kit/link.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "kit/access.h"
#include "kit/icons.h"
#include "kit/keys.h"
#include "kit/palette.h"
#include "kit/wraptext.h"

namespace kit {

// Builds a focusable row of wrapped text and an icon that runs one stored action. A left click
// released inside the row and an unmodified press key both end in Open, which does nothing when
// the action is empty. Focus changes only ask for a repaint; paintEvent then decides from the
// window's keyboard-focus attribute whether a tint is drawn.
linkRow::linkRow(const QString& text, std::function<void()> open, QWidget* parent)
    : QWidget(parent), open_(std::move(open)) {
  installAccessible();
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  text_ = new wrapText(QStringLiteral("hyperlink"), QString(), false);
  QFont f = text_->font();
  f.setUnderline(true);
  text_->setFont(f);
  text_->SetText(text);
  lay->addWidget(text_);
  const int side = int(themeSize(this, QStringLiteral("text")));
  icon_ = new iconView(externalLinkIcon(), side);
  icon_->setFixedSize(side, side);
  lay->addWidget(icon_, 0, Qt::AlignVCenter);
  lay->addStretch(1);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(text);
}

QString linkRow::text() const { return text_->Text(); }

void linkRow::Open() {
  if (open_) open_();
}

// The text wraps, so the height depends on the width; the layout works it out.
int linkRow::heightForWidth(int w) const { return layout()->totalHeightForWidth(w); }

void linkRow::mousePressEvent(QMouseEvent* e) {
  // Accepting the press makes this row receive the matching release; the base class would ignore
  // it and let it pass to the parent.
  if (e->button() == Qt::LeftButton) e->accept();
  else QWidget::mousePressEvent(e);
}

void linkRow::mouseReleaseEvent(QMouseEvent* e) {
  // Letting go outside the row cancels the click.
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
    return QWidget::mouseReleaseEvent(e);
  e->accept();
  Open();
}

void linkRow::keyPressEvent(QKeyEvent* e) {
  if (!pressKey(e)) return QWidget::keyPressEvent(e);
  e->accept();
  // Held down, the key opens the address once.
  if (!e->isAutoRepeat()) Open();
}

void linkRow::focusInEvent(QFocusEvent* e) {
  // The result is not needed: focus about to be given back paints nothing, since paintEvent tests
  // the same window attribute.
  unaskedFocus(this, e);
  QWidget::focusInEvent(e);
  update();
}

void linkRow::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

void linkRow::paintEvent(QPaintEvent*) {
  // Focus shows as on the cards and tips, the "focus" tint, once a key has
  // moved the focus in the window; under the text and icon, not the empty
  // rest of the row.
  if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  // right() is the icon's last pixel, so the tint ends two pixels past it: an icon at x 100, 16
  // wide, has right() 115 and gives width 118.
  const QRect shown(0, 0, std::min(width(), icon_->geometry().right() + 3), height());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(themeColor(this, QStringLiteral("focus")));
  const qreal r = themeSize(this, QStringLiteral("inputRadius"));
  p.drawRoundedRect(QRectF(shown), r, r);
}

} // namespace kit
