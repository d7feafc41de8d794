// The tap row and the state line.
#include "kit/taprow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/text.h"

namespace kit {

tapRow::tapRow(QWidget* content, std::function<void()> tap, QWidget* parent)
    : QWidget(parent), onTap(std::move(tap)), content_(content) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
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

QWidget* stateLine(int state, const QString& text) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  auto* mark = new QWidget;
  auto* col = new QVBoxLayout(mark);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addStretch(1);
  col->addWidget(new iconView(stateIcon(state), int(themeSize(w, QStringLiteral("inlineIcon")))));
  col->addStretch(1);
  row->addWidget(mark);
  QLabel* l = para(text);
  l->setObjectName(QStringLiteral("stateText"));
  row->addWidget(l, 1);
  return w;
}

} // namespace kit
