// Small widgets and words the update's pages share.
#include "screens/updatebits.h"



#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "kit/buttons.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/text.h"
#include "screens/dialogs.h"
#include "screens/mainwindow.h"
#include "screens/core.h"
#include "screens/threads.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout



QPushButton* freshButton(core& w, bool high) {
  const QString text = QStringLiteral("Make a Fresh build instead");
  // The click handler holds `w` by reference, so the core must outlive the button.
  auto go = [&w] { w.toFresh(); };
  QPushButton* b = high ? highButton(text, strokeIcon{}, go) : button(text, strokeIcon{}, go);
  b->setObjectName(QStringLiteral("freshButton"));
  return b;
}

QScrollArea* pageScroll(const char* name, QWidget*& inner, QVBoxLayout*& box) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(name);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  inner = new QWidget;
  // The layout goes onto `inner` before `setWidget` takes it: a scroll area does not show a widget
  // whose layout is added afterwards. From then on the scroll owns `inner`, and the caller fills
  // `box`.
  box = new QVBoxLayout(inner);
  // A little room between the content and the scroll bar.
  box->setContentsMargins(0, 0, 10, 8);
  box->setSpacing(kit::themeGap());
  scroll->setWidget(inner);
  return scroll;
}

const ready::packTable& packWords() {
  // Built on the first call and kept for the whole run.
  static const ready::packTable t = [] {
    ready::packTable p;
    for (const auto& [k, v] : tweakTexts())
      p[k.toStdString()] = {v.name.toStdString(), v.renew.toStdString(), v.removes.toStdString()};
    return p;
  }();
  return t;
}

// A target without an entry in the table is shown as its own key.
QString wordFor(const kit::wording& table, const std::string& target) {
  const QString key = QString::fromStdString(target);
  auto it = table.find(key);
  return it == table.end() ? key : it->second;
}

// Adds zero-width spaces where a label may wrap: after each slash or backslash, and after 16
// characters in a row without a break or space. Twenty letters get one after the 16th, and the
// count restarts for the last four. The result is for display only, as the added characters would
// spoil a path.
QString breakable(const QString& text) {
  static constexpr int run = 16;
  QString out;
  out.reserve(text.size() + text.size() / 8);
  int since = 0;
  for (QChar c : text) {
    out += c;
    if (c == u'/' || c == u'\\') {
      out += QChar(0x200B);
      since = 0;
    } else if (c.isSpace()) {
      since = 0;
    } else if (++since >= run) {
      out += QChar(0x200B);
      since = 0;
    }
  }
  return out;
}

void releaseKept(QWidget* owner, std::initializer_list<QWidget*> keep) {
  for (QWidget* k : keep) {
    if (!k) continue;
    // Reparenting to `owner` keeps the widget alive when its former parent is deleted.
    k->hide();
    if (k->parentWidget() != owner) k->setParent(owner);
  }
}

// A widget already in the box that is also in `items` must be in `keep`, or it is put back and
// then deleted. Kept widgets left out of `items` are not hidden here.
void refillBox(QVBoxLayout* box, std::initializer_list<QWidget*> keep, const std::vector<QWidget*>& items) {
  auto kept = [&](QWidget* w) { return std::find(keep.begin(), keep.end(), w) != keep.end(); };
  while (QLayoutItem* it = box->takeAt(0)) {
    if (QWidget* w = it->widget(); w && !kept(w)) {
      w->hide();
      deleteAfterPaints(w);
    }
    // Frees only the layout item; the widget belongs to its parent.
    delete it;
  }
  for (QWidget* w : items) {
    box->addWidget(w);
    w->show();
  }
  box->addStretch(1);
}

// With A, B and a closing stretch in the box, {A, B} leaves the layout alone and gives false,
// while {B, A} rebuilds it. Dropped widgets are hidden, not deleted, so they can be placed again.
bool placeBox(QVBoxLayout* box, const std::vector<QWidget*>& items) {
  std::vector<QWidget*> held;
  bool stretch = false;
  for (int i = 0; i < box->count(); ++i) {
    QLayoutItem* it = box->itemAt(i);
    if (QWidget* w = it->widget())
      held.push_back(w);
    else
      stretch = i == box->count() - 1 && it->spacerItem();
  }
  if (stretch && held == items) {
    for (QWidget* w : items)
      if (w->isHidden()) w->show();
    return false;
  }
  while (QLayoutItem* it = box->takeAt(0)) {
    if (QWidget* w = it->widget(); w && std::find(items.begin(), items.end(), w) == items.end()) w->hide();
    delete it;
  }
  for (QWidget* w : items) {
    box->addWidget(w);
    w->show();
  }
  box->addStretch(1);
  return true;
}

bool setStateLine(QWidget* line, kit::lineState state, const QString& text) {
  if (!line) return false;
  bool changed = false;
  if (auto* icon = line->findChild<iconView*>()) {
    strokeIcon want = stateIcon(state);
    // Icons are compared by name, so an unchanged state sets nothing.
    if (icon->icon().name() != want.name()) {
      icon->setIcon(std::move(want));
      changed = true;
    }
  }
  if (auto* t = line->findChild<quietText*>(QStringLiteral("stateText")); t && t->Text() != text) {
    t->SetText(text);
    changed = true;
  }
  return changed;
}


}  // namespace screens
