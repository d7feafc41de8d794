// Tips and the tip layer.
#include "kit/tip.h"

#include "kit/access.h"
#include "kit/keys.h"
#include "kit/palette.h"
#include "kit/quiet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

namespace kit {

// ---- tipTap ----

tipTap::tipTap(QWidget* obj, std::function<void()> tapped, QWidget* parent) : QWidget(parent), tapped(std::move(tapped)) {
  auto* l = new QGridLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (obj) l->addWidget(obj, 0, 0);
}

tipTap* newTipTap(QWidget* obj, std::function<void()> tapped) { return new tipTap(obj, std::move(tapped)); }

void tipTap::mousePressEvent(QMouseEvent* e) { e->accept(); }

void tipTap::setMoved(std::function<void(QPoint)> moved) {
  moved_ = std::move(moved);
  setMouseTracking(bool(moved_));
}

void tipTap::mouseMoveEvent(QMouseEvent* e) {
  if (moved_) moved_(e->position().toPoint());
  QWidget::mouseMoveEvent(e);
}

void tipTap::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Tapped();
}

// ---- tipBubble ----

tipBubble::tipBubble(QWidget* parent) : QWidget(parent) {
  text_ = new quietText(QStringLiteral("foreground"), QString(), false);
  text_->setWordWrap(true);
  auto* l = new QVBoxLayout(this);
  const int pad = int(themeSize(this, QStringLiteral("innerPadding")));
  l->setContentsMargins(pad + 2, pad, pad + 2, pad);
  l->addWidget(text_);
}

void tipBubble::setTip(const QString& tip) { static_cast<quietText*>(text_)->SetText(tip); }

int tipBubble::heightForWidth(int w) const { return layout()->totalHeightForWidth(w); }

void tipBubble::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(themeColor(this, QStringLiteral("inputBorder")), 1));
  p.setBrush(themeColor(this, QStringLiteral("overlayBackground")));
  const qreal r = themeSize(this, QStringLiteral("inputRadius"));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

// ---- tipLayer ----

tipLayer::tipLayer(QWidget* host) : QObject(host), ownHost_(!host), host_(host ? host : new QWidget) {
  if (ownHost_) {
    host_->setObjectName(QStringLiteral("tipLayer"));
    setParent(host_);
  }
  catcher_ = new tipTap(nullptr, [this] { hide(); }, host_);
  catcher_->setMoved([this](QPoint p) { pointedAt(catcher_->mapTo(host_, p)); });
  body_ = new tipBubble;
  bubble_ = new tipTap(body_, [this] { hide(); }, host_);
  catcher_->hide();
  bubble_->hide();
  catcher_->installEventFilter(this);
  bubble_->installEventFilter(this);
  remask();
}

bool tipLayer::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::Wheel || (o != catcher_ && o != bubble_)) return QObject::eventFilter(o, e);
  auto* we = static_cast<QWheelEvent*>(e);
  const QPointF global = we->globalPosition();
  hide();
  // The wheel goes to what is under the pointer now that the tip is gone,
  // and up its parents until one takes it (Qt does not pass a forwarded
  // wheel on by itself).
  QWidget* top = host_->window();
  QWidget* w = top->childAt(top->mapFromGlobal(global.toPoint()));
  for (; w; w = w->parentWidget()) {
    QWheelEvent fwd(w->mapFromGlobal(global), global, we->pixelDelta(), we->angleDelta(), we->buttons(),
                    we->modifiers(), we->phase(), we->inverted(), we->source());
    fwd.ignore();
    QCoreApplication::sendEvent(w, &fwd);
    if (fwd.isAccepted() || w->isWindow()) break;
  }
  return true;
}

void tipLayer::remask() {
  if (!ownHost_) return;
  // A region off the widget (not an empty one, which means "no mask") lets
  // every event through to the page beneath.
  QRegion r;
  if (!catcher_->isHidden()) r += catcher_->geometry();
  if (!bubble_->isHidden()) r += bubble_->geometry();
  host_->setMask(r.isEmpty() ? QRegion(-2, -2, 1, 1) : r);
}

tipLayer* newTipLayer(QWidget* host) { return new tipLayer(host); }

void tipLayer::enlist(tipItem* item) {
  items_.removeAll(nullptr);
  items_.append(item);
}

void tipLayer::pointedAt(QPoint atHost) {
  for (const QPointer<tipItem>& it : items_) {
    tipItem* item = it.data();
    if (!item || item == owner_ || !item->isVisible()) continue;
    const QPoint d = item->mapToGlobal(QPoint(0, 0)) - host_->mapToGlobal(QPoint(0, 0));
    if (QRect(d, item->size()).contains(atHost)) {
      show(item, false);
      return;
    }
  }
}

bool tipLayer::shown() const { return !bubble_->isHidden(); }

void tipLayer::show(tipItem* item, bool byTap) {
  owner_ = item;
  byTap_ = byTap;
  body_->setTip(item->tip());
  const int p = int(themeSize(host_, QStringLiteral("padding")));
  const int W = host_->width(), H = host_->height();
  const int w = std::min(W - 2 * p, 320);
  if (w <= 0) {
    bubble_->hide();
    catcher_->hide();
    remask();
    return;
  }
  const int h = body_->heightForWidth(w);
  // Offsets on the window canvas, so the layer need not be the item's parent.
  const QPoint d = item->mapToGlobal(QPoint(0, 0)) - host_->mapToGlobal(QPoint(0, 0));
  int y = d.y() + item->height() + p;
  if (y + h > H && d.y() - p - h >= 0) y = d.y() - p - h;
  const int x = std::max(p, std::min(d.x(), W - p - w));
  if (bubble_->pos() != QPoint(x, y)) bubble_->move(x, y);
  bubble_->resize(w, h);
  if (byTap) {
    catcher_->setGeometry(0, 0, W, H);
    catcher_->show();
    catcher_->raise();
  } else {
    catcher_->hide();
  }
  bubble_->show();
  bubble_->raise();
  bubble_->update();
  remask();
}

void tipLayer::hide(tipItem* owner) {
  if (owner && owner != owner_) return;
  owner_ = nullptr;
  byTap_ = false;
  bubble_->hide();
  catcher_->hide();
  remask();
}

// ---- tipItem ----

tipItem::tipItem(tipLayer* layer, const strokeIcon& icon, const QString& lead, const QString& tip, QWidget* parent)
    : QWidget(parent), layer_(layer), lead_(lead), tip_(tip) {
  installAccessible();
  const int pad = int(themeSize(this, QStringLiteral("padding")));
  auto column = [pad](QWidget* w) {
    auto* c = new QWidget;
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(pad, pad, pad, pad);
    l->addWidget(w);
    l->addStretch(1);
    return c;
  };
  auto* leadText = new quietText(QStringLiteral("foreground"), QString(), true);
  leadText->setWordWrap(true);
  leadText->SetText(lead);
  leadText->setContentsMargins(0, pad, 0, pad);
  // At the top like the two icons, so a taller item keeps them in line.
  leadText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(column(new iconView(icon, 20)));
  l->addWidget(leadText, 1);
  l->addWidget(column(new iconView(infoIcon(), 16)));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  // A button to assistive technology, named by the statement; the bubble
  // only shows to the eye, so the longer text comes with it.
  setAccessibleName(lead);
  setAccessibleDescription(tip);
  layer_->enlist(this);
}

tipItem* newTipItem(tipLayer* layer, const strokeIcon& icon, const QString& lead, const QString& tip) {
  return new tipItem(layer, icon, lead, tip);
}

int tipItem::heightForWidth(int w) const { return layout()->totalHeightForWidth(w); }

void tipItem::MouseIn() { layer_->show(this, false); }

void tipItem::MouseOut() {
  // A tip opened by a tap stays until the next tap; only a tip opened by
  // pointing goes away with the pointer.
  if (layer_->owner() == this && layer_->byTap()) return;
  layer_->hide(this);
}

void tipItem::Tapped() {
  if (layer_->owner() == this && layer_->byTap() && layer_->shown()) {
    layer_->hide();
    return;
  }
  layer_->show(this, true);
}

void tipItem::enterEvent(QEnterEvent* e) {
  MouseIn();
  QWidget::enterEvent(e);
}

void tipItem::leaveEvent(QEvent* e) {
  MouseOut();
  QWidget::leaveEvent(e);
}

void tipItem::mousePressEvent(QMouseEvent* e) { e->accept(); }

void tipItem::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Tapped();
}

void tipItem::keyPressEvent(QKeyEvent* e) {
  if (pressKey(e)) {
    e->accept();
    if (e->isAutoRepeat()) return;  // held down, a key opens or closes once
    Tapped();
    keyOpened_ = layer_->owner() == this && layer_->shown();
  } else if (e->key() == Qt::Key_Escape && layer_->owner() == this && layer_->shown()) {
    e->accept();
    layer_->hide(this);
  } else {
    QWidget::keyPressEvent(e);
  }
}

void tipItem::focusInEvent(QFocusEvent* e) {
  unaskedFocus(this, e);
  QWidget::focusInEvent(e);
  update();
}

void tipItem::focusOutEvent(QFocusEvent* e) {
  // A tip opened from the keyboard goes when the focus moves on.
  if (keyOpened_) layer_->hide(this);
  keyOpened_ = false;
  QWidget::focusOutEvent(e);
  update();
}

void tipItem::paintEvent(QPaintEvent*) {
  // Focus shows as the cards show it, the "focus" tint over the item, and
  // as Qt's styles show it, once a key has moved the focus.
  if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(themeColor(this, QStringLiteral("focus")));
  const qreal r = themeSize(this, QStringLiteral("inputRadius"));
  p.drawRoundedRect(QRectF(rect()), r, r);
}

} // namespace kit
