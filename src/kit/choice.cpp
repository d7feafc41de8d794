// The choice card.
#include "kit/choice.h"

#include "kit/access.h"
#include "kit/keys.h"
#include "kit/palette.h"
#include "kit/panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kit {

// Builds the card's widgets once, then sends each change of state through refresh(), which
// recolours those widgets instead of building new ones. The constructor stacks a row of mark,
// optional icon and text above a status row, hands the column to the base class as its content,
// and calls refresh() last because that needs mark_ and title_ to exist. setOn() and
// markDisabled() store their flag before refreshing, then report the change to assistive
// technology. A tap only runs the owner's callback: on_ changes when the owner calls setOn().
choiceCard::choiceCard(const strokeIcon& icon, const QString& title, const QString& sub, bool multi,
                       std::function<void()> tapped, QWidget* parent)
    : tapCard(parent), tapped(std::move(tapped)), multi_(multi), sub_(sub) {
  installAccessible();
  // A click focuses it, as it does an option button or a check box.
  setFocusPolicy(Qt::StrongFocus);
  const int gap = int(themeSize(this, QStringLiteral("padding")));

  mark_ = new iconView(markIcon(), 20);
  auto* left = new QWidget;
  auto* ll = new QHBoxLayout(left);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(gap);
  ll->addWidget(mark_, 0, Qt::AlignTop);
  if (!icon.isNull()) {
    img_ = new iconView(icon, 32);
    ll->addWidget(img_, 0, Qt::AlignTop);
  } else {
    ll->addSpacing(0);
  }

  auto* text = new QWidget;
  auto* tl = new QVBoxLayout(text);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(0);
  title_ = new quietText(QStringLiteral("foreground"), QStringLiteral("wizCardTitle"), true);
  title_->setWordWrap(true);
  title_->SetText(title);
  tl->addWidget(title_);
  if (!sub.isEmpty()) tl->addWidget(smallText(sub));
  // Takes up spare height below the text, so a short title stays at the top beside a taller icon.
  tl->addStretch(1);

  auto* border = new QWidget;
  auto* bl = new QHBoxLayout(border);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->setSpacing(gap);
  bl->addWidget(left, 0, Qt::AlignTop);
  bl->addWidget(text, 1);

  statusBox_ = new QWidget;
  status_ = new QHBoxLayout(statusBox_);
  status_->setContentsMargins(0, 0, 0, 0);
  status_->setSpacing(gap);
  // A hidden widget gets no layout spacing, so a card without status has no empty gap at its
  // bottom.
  statusBox_->hide();

  auto* col = new QWidget;
  auto* cl = new QVBoxLayout(col);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(gap);
  cl->addWidget(border);
  cl->addWidget(statusBox_);

  setContent(col);
  refresh();
}

choiceCard* newChoiceCard(const strokeIcon& icon, const QString& title, const QString& sub, bool multi,
                          std::function<void()> tapped) {
  return new choiceCard(icon, title, sub, multi, std::move(tapped));
}

void choiceCard::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  refresh();
  // The flags name which states changed, not their new values: checked is true here for switching
  // off as well.
  QAccessible::State changed;
  changed.checked = true;
  accessibleStateChanged(this, changed);
}

void choiceCard::setStatus(const std::vector<QWidget*>& widgets) {
  // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
  // stretch has no widget, hence the test. The new list must not hold a widget from the old row,
  // as that one is about to be deleted.
  while (QLayoutItem* it = status_->takeAt(0)) {
    if (QWidget* w = it->widget()) w->deleteLater();
    delete it;
  }
  for (QWidget* w : widgets) status_->addWidget(w, 0, Qt::AlignVCenter);
  if (!widgets.empty()) status_->addStretch(1);
  statusBox_->setVisible(!widgets.empty());
  updateGeometry();
  refresh();
}

void choiceCard::Enable() { markDisabled(false); }

void choiceCard::Disable() { markDisabled(true); }

void choiceCard::markDisabled(bool off) {
  const bool was = disabled_;
  disabled_ = off;
  // Off, it is no Tab stop, as a disabled Qt widget is none: it could
  // neither be tapped nor show the focus.
  setFocusPolicy(off ? Qt::NoFocus : Qt::StrongFocus);
  // Changing the policy does not take focus away from a widget that already has it, so it is moved
  // on by hand.
  if (off && hasFocus()) focusNextChild();
  refresh();
  if (was == off) return;
  QAccessible::State changed;
  changed.disabled = true;
  accessibleStateChanged(this, changed);
}

void choiceCard::Tapped() {
  // Calling an empty std::function throws, so a card without an action stops here.
  if (disabled_ || !tapped) return;
  tapped();
}

strokeIcon choiceCard::markIcon() const {
  // The shape follows on_ even while disabled, but disabled wins for the colour: a disabled
  // single-choice card that is on gives "radioOn" in "disabled".
  QString stock = multi_ ? (on_ ? "checkOn" : "checkOff") : (on_ ? "radioOn" : "radioOff");
  QString color = disabled_ ? QStringLiteral("disabled") : on_ ? QStringLiteral("primary") : QStringLiteral("placeholder");
  return stockIcon(stock, color);
}

void choiceCard::refresh() {
  if (on_) bg_->setColors(QStringLiteral("wizChoice"), QStringLiteral("primary"), 2);
  else bg_->setColors(QStringLiteral("wizChoice"), QStringLiteral("wizRing"), 1);
  mark_->setIcon(markIcon());
  // "disabled" is a translucent wash; an icon is drawn opaque, so lay it
  // over the card's fill to get the colour it shows as.
  mark_->setColorOverride(disabled_ ? blend(themeColor(this, QStringLiteral("wizChoice")),
                                            themeColor(this, QStringLiteral("disabled")))
                                    : QColor());
  title_->SetColor(disabled_ ? QStringLiteral("placeholder") : QStringLiteral("foreground"));
  if (img_) img_->setOpacity(disabled_ ? 0.5 : 1.0);
  // One tint at a time, in this order: a focused card under the pointer shows "focus", not
  // "hover".
  bg_->setTint(disabled_ ? QString() : focused_ ? QStringLiteral("focus") : hovered_ ? QStringLiteral("hover") : QString());
  setCursor(disabled_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
  title_->update();
  bg_->update();
}

void choiceCard::focusInEvent(QFocusEvent* e) {
  // Focus Qt hands the first Tab stop by itself does not show on a card.
  if (unaskedFocus(this, e)) return QWidget::focusInEvent(e);
  tapCard::focusInEvent(e);
}

void choiceCard::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

} // namespace kit
