// The tap row and the state line.
#include "kit/taprow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/rows.h"
#include "kit/text.h"
#include "kit/wraptext.h"

namespace kit {

// A tap row wraps one widget in a layout without margins and runs a stored action on a left click.
// The press is taken so that the release comes back to the row, where button and position are
// checked before Tapped. The state line is a separate builder that puts an icon beside wrapping
// text.
tapRow::tapRow(QWidget* content, std::function<void()> tap, QWidget* parent)
    : QWidget(parent), onTap(std::move(tap)), content_(content) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  // Null content leaves an empty row that still takes taps.
  if (content_) l->addWidget(content_);
  setCursor(Qt::PointingHandCursor);
}

void tapRow::Tapped() {
  if (onTap) onTap();
}

void tapRow::mousePressEvent(QMouseEvent* e) { e->accept(); }

void tapRow::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Tapped();
}

tapRow* newTapRow(QWidget* content, std::function<void()> onTap) { return new tapRow(content, std::move(onTap)); }

QWidget* stateLine(lineState state, const QString& text) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(themeGap());
  const int side = int(themeSize(w, QStringLiteral("inlineIcon")));
  auto* iconCol = new QVBoxLayout;
  iconCol->setContentsMargins(0, 0, 0, 0);
  // Equal stretches above and below keep the icon at mid-height when the text wraps to several
  // lines.
  iconCol->addStretch(1);
  auto* icon = new iconView(stateIcon(state), side);
  icon->setFixedSize(side, side);
  iconCol->addWidget(icon);
  iconCol->addStretch(1);
  row->addLayout(iconCol);
  // Outside text (paths above all) wraps anywhere rather than widen the page.
  wrapText* t = wrapLine(text);
  t->setObjectName(QStringLiteral("stateText"));
  // The text takes all spare width; the icon keeps its fixed side.
  row->addWidget(t, 1);
  return w;
}

} // namespace kit
