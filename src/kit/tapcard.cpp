// The tappable card.
#include "kit/tapcard.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "kit/access.h"
#include "kit/keys.h"
#include "kit/panel.h"

namespace kit {

// Clicks and accepted keys end in the subclass's Tapped, while hover and focus changes set a flag
// and call refresh. The size queries go straight to the layout that setContent installs. So a
// subclass calls setContent before the card is measured.
tapCard::tapCard(QWidget* parent) : QWidget(parent) {
  installAccessible();
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
}

void tapCard::setContent(QWidget* content) {
  bg_ = newPanel(content, QStringLiteral("wizChoice"), QStringLiteral("wizRing"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(bg_);
}

QSize tapCard::sizeHint() const { return layout()->sizeHint(); }
QSize tapCard::minimumSizeHint() const { return layout()->minimumSize(); }
int tapCard::heightForWidth(int w) const { return layout()->totalHeightForWidth(w); }

// Taking the left press makes Qt send the matching release here too, even when the pointer has
// left the card by then.
void tapCard::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) e->accept();
  else QWidget::mousePressEvent(e);
}

void tapCard::mouseReleaseEvent(QMouseEvent* e) {
  // A release outside the card drops the tap, so a press can be called off by dragging away.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
    e->accept();
    Tapped();
    return;
  }
  QWidget::mouseReleaseEvent(e);
}

void tapCard::keyPressEvent(QKeyEvent* e) {
  if (!pressKey(e)) return QWidget::keyPressEvent(e);
  // Repeats are taken as well, so a held key does not travel on to the parent.
  e->accept();
  // Held down, a key taps once.
  if (!e->isAutoRepeat()) Tapped();
}

void tapCard::enterEvent(QEnterEvent* e) {
  // Set before refresh, which repaints from the flags.
  hovered_ = true;
  refresh();
  QWidget::enterEvent(e);
}

void tapCard::leaveEvent(QEvent* e) {
  hovered_ = false;
  refresh();
  QWidget::leaveEvent(e);
}

void tapCard::focusInEvent(QFocusEvent* e) {
  focused_ = true;
  refresh();
  QWidget::focusInEvent(e);
}

void tapCard::focusOutEvent(QFocusEvent* e) {
  focused_ = false;
  refresh();
  QWidget::focusOutEvent(e);
}

} // namespace kit
