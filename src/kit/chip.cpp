// The status chip.
#include "kit/chip.h"

#include <QEvent>

#include "kit/rows.h"

#include <QGridLayout>
#include <QImage>

namespace kit {

chip::chip(QWidget* parent) : panel(nullptr, parent) {
  text = new quietText(QStringLiteral("placeholder"), QStringLiteral("wizSmall"), true);
  icon = new iconView({}, 14);
  spin = new spinner(14, QStringLiteral("foreground"));
  auto* iconCell = new QWidget;
  auto* ig = new QGridLayout(iconCell);
  ig->setContentsMargins(0, 0, 0, 0);
  ig->addWidget(icon, 0, 0, Qt::AlignCenter);
  iconCell->setFixedSize(14, 14);
  spinBox = new QWidget;
  auto* sg = new QGridLayout(spinBox);
  sg->setContentsMargins(0, 0, 0, 0);
  sg->addWidget(spin, 0, 0, Qt::AlignCenter);
  spinBox->setFixedSize(14, 14);
  auto* stack = new QWidget;
  auto* st = new QGridLayout(stack);
  st->setContentsMargins(0, 0, 0, 0);
  st->addWidget(iconCell, 0, 0, Qt::AlignCenter);
  st->addWidget(spinBox, 0, 0, Qt::AlignCenter);
  setContent(hrow({{stack, 0}, {text, 0}}, 6));
  radius = -1;
  setPad(10, 2);
  text->setContentsMargins(0, 2, 0, 2);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  set(pill::neutral, QString());
  hide();  // hidden by choice, not only until its window shows
}

void chip::set(pill look, const QString& t) {
  if (t.isEmpty()) {
    showWithParent = false;
    if (!isHidden()) hide();
    return;
  }
  const bool changed = apply(look, t);
  // A widget shown with no parent opens as a window of its own: a chip set
  // before it is put in its row shows when it is.
  if (isHidden()) {
    if (parentWidget())
      show();
    else
      showWithParent = true;
  }
  if (changed) updateGeometry();
}

bool chip::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange && showWithParent && parentWidget()) {
    showWithParent = false;
    show();
  }
  return panel::event(e);
}

bool chip::apply(pill look, const QString& t) {
  // Only what differs changes: the chip is set again on every page change,
  // and a needless size change lays the whole header out again.
  bool changed = t != text->Text();
  if (look != kind || !styled) {
    kind = look;
    styled = true;
    changed = true;
    pillColors c = pillLook(look);
    text->SetColor(c.ink);
    setColors(c.fill, QString(), 0);
    if (look == pill::running) {
      icon->setIcon({});
      spinBox->show();
    } else {
      if (spin->Running()) spin->Stop();
      if (!spinBox->isHidden()) spinBox->hide();
      icon->setIcon(pillIcon(look));
    }
  }
  if (look == pill::running && !spin->Running()) spin->Start();
  text->SetText(t);
  return changed;
}

void chip::prepareLook(pill look, const QString& t) {
  if (!isHidden() || t.isEmpty()) return;
  // Its text laid out and drawn once, its font looked up and its glyphs
  // made: all of it is kept, for the chip's own widgets.
  apply(look, t);
  ensurePolished();
  adjustSize();
  const qreal dpr = devicePixelRatioF();
  QImage canvas(size() * dpr, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(dpr);
  canvas.fill(Qt::transparent);
  render(&canvas);
}

chip* newChip() { return new chip; }

} // namespace kit
