// The status chip.
#include "kit/chip.h"

#include "kit/rows.h"

#include <QGridLayout>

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
}

void chip::set(pill look, const QString& t) {
  kind = look;
  pillColors c = pillLook(look);
  text->SetText(t);
  text->SetColor(c.ink);
  setColors(c.fill, QString(), 0);
  if (look == pill::running) {
    icon->setIcon({});
    spinBox->show();
    spin->Start();
  } else {
    if (spin->Running()) spin->Stop();
    if (!spinBox->isHidden()) spinBox->hide();
    icon->setIcon(pillIcon(look));
  }
  setVisible(!t.isEmpty());
  updateGeometry();
}

chip* newChip() { return new chip; }

} // namespace kit
