// The drop zone: an upload icon beside a heading, a hint and the choose buttons.
#include "kit/dropzone.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/icons.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/rows.h"

namespace kit {

// Builds a panel with an icon beside a column of heading, hint and button row, and passes drops on
// to a callback. It handles no drop events itself: whoever owns the zone calls dropped, which
// forwards one path to onDrop. newDropZone makes it without a parent, so the caller must place it
// in a layout or delete it.
dropZone::dropZone(const QString& title, const QString& hint, const std::vector<QPushButton*>& list,
                   std::function<void(const std::string&)> drop, QWidget* parent)
    : QWidget(parent), onDrop(std::move(drop)) {
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  auto* icon = new iconView(stockIcon(QStringLiteral("upload"), QStringLiteral("primary")), 32);
  icon->setFixedSize(32, 32);
  row->addWidget(icon, 0, Qt::AlignVCenter);

  auto* middle = new QWidget;
  auto* col = new QVBoxLayout(middle);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(themeGap() * 2);
  quietText* head = heading(title);
  head->setObjectName("dropTitle");
  col->addWidget(vbox({head, smallText(hint)}, 2));
  buttons = new QWidget;
  auto* br = new QHBoxLayout(buttons);
  br->setContentsMargins(0, 0, 0, 0);
  // Adding a button makes it a child of this row, so the zone deletes it in the end.
  for (QPushButton* b : list) br->addWidget(b);
  // Takes the spare width, which keeps the buttons at their own size on the leading side.
  br->addStretch(1);
  col->addWidget(buttons);
  // Only once it has a parent: shown before, it would be a window of its own.
  buttons->setVisible(!list.empty());
  row->addWidget(middle, 1);

  box = newPanel(inner, QStringLiteral("wizDrop"), QStringLiteral("inputBorder"));
  box->ringWidth = 1;
  box->radius = 8;
  box->setPad(18, 16);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(box);
}

void dropZone::dropped(const std::vector<std::string>& paths) {
  // front() on an empty list is undefined, and calling an empty std::function throws.
  if (paths.empty() || !onDrop) return;
  onDrop(paths.front());
}

dropZone* newDropZone(const QString& title, const QString& hint, const std::vector<QPushButton*>& buttons,
                      std::function<void(const std::string&)> onDrop) {
  return new dropZone(title, hint, buttons, std::move(onDrop));
}

}  // namespace kit
