#include "kit/cover.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

namespace kit {

stillCover::stillCover(QWidget* parent) : QWidget(parent) {
  // Opaque: Qt leaves out every sibling beneath it when it paints.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // Never hidden, only of no size while it covers nothing: each widget
  // shown in a click under the pointer has Qt ask the window system where
  // the pointer is, and waits for the answer.
  setGeometry(QRect());
  show();
  parent->installEventFilter(this);
}

bool stillCover::fits(const QImage& picture, QRect where) const {
  const qreal dpr = parentWidget()->devicePixelRatioF();
  return !picture.isNull() && picture.devicePixelRatio() == dpr && picture.size() == where.size() * dpr;
}

bool stillCover::cover(QImage picture, QRect hole, QRect where) {
  where_ = where;
  if (!fits(picture, area())) {
    drop();
    return false;
  }
  picture_ = std::move(picture);
  setGeometry(area());
  leaveHole(hole);
  raise();
  update();
  return true;
}

void stillCover::leaveHole(QRect hole) {
  // Masked, the cover is opaque only where it shows: the widgets in the
  // hole are drawn as usual, and nothing else beneath it.
  if (hole.isEmpty())
    clearMask();
  else
    setMask(QRegion(rect()).subtracted(QRegion(hole.translated(-pos()))));
}

void stillCover::drop() {
  setGeometry(QRect());
  clearMask();
  picture_ = QImage();
  where_ = QRect();
}

void stillCover::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect r = e->rect();
  const qreal dpr = picture_.devicePixelRatio();
  p.drawImage(r, picture_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

bool drawsFocus(const QWidget* w) {
  // A scroll area draws only its frame; what it holds draws itself, and
  // none of that has the focus.
  if (const auto* a = qobject_cast<const QScrollArea*>(w)) return a->frameShape() != QFrame::NoFrame;
  return true;
}

bool stillCover::eventFilter(QObject* o, QEvent* e) {
  // A parent laid out at another size than the picture's shows its own
  // widgets; at the same size the cover follows it.
  if (o == parentWidget() && e->type() == QEvent::Resize && !picture_.isNull()) {
    if (where_.isNull() && fits(picture_, area()))
      setGeometry(parentWidget()->rect());
    else
      drop();
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace kit
