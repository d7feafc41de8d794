// The segmented control.
#include "kit/segmented.h"

#include "kit/access.h"
#include "kit/buttons.h"
#include "kit/palette.h"

#include <QHBoxLayout>

namespace kit {

// Keeps one selected key for a row of buttons and reports the user's choice. A click runs tap,
// which calls setSelected and then picked; setSelected stores the key and has draw restyle every
// button from it. The buttons hold no selection themselves: each asks its owner. keys_, buttons_
// and icons_ share one index, so they must keep the same order and length.
segmentButton::segmentButton(segmented* owner, const QString& key) : owner_(owner), key_(key) {}

bool segmentButton::isSelected() const { return owner_ && owner_->selected() == key_; }

segmented::segmented(const QStringList& keys, const QStringList& labels, const std::vector<strokeIcon>& icons,
                     std::function<void(const QString&)> picked, QWidget* parent)
    : panel(nullptr, parent), picked(std::move(picked)), keys_(keys) {
  installAccessible();
  row_ = new QWidget;
  auto* l = new QHBoxLayout(row_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  for (int i = 0; i < keys.size(); ++i) {
    const QString key = keys[i];
    strokeIcon ic = i < int(icons.size()) ? icons[size_t(i)] : strokeIcon{};
    icons_.push_back(ic);
    QPushButton* b = button(new segmentButton(this, key), labels.value(i), ic, [this, key] { tap(key); });
    buttons_.append(b);
  }
  setContent(row_);
  setColors(QStringLiteral("wizCard"), QStringLiteral("wizRing"), 1);
  radius = 8;
  setPad(4, 4);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Comes last because draw needs the row, the buttons and their icons.
  draw();
}

segmented* newSegmented(const QStringList& keys, const QStringList& labels, const std::vector<strokeIcon>& icons,
                        std::function<void(const QString&)> picked) {
  return new segmented(keys, labels, icons, std::move(picked));
}

QPushButton* segmented::buttonOf(const QString& key) const {
  int i = int(keys_.indexOf(key));
  return i < 0 ? nullptr : buttons_[i];
}

void segmented::tap(const QString& key) {
  if (key == selected_ || off_.contains(key)) return;
  setSelected(key);
  // Called after the change, so selected() already gives the new key inside the callback.
  if (picked) picked(key);
}

void segmented::setSelected(const QString& key) {
  if (key == selected_) return;
  // Looked up before selected_ is overwritten, since both the old and the new button must announce
  // their checked state. Either may be null when its key is unknown.
  QPushButton* was = buttonOf(selected_);
  selected_ = key;
  draw();
  QAccessible::State changed;
  changed.checked = true;
  for (QPushButton* b : {was, buttonOf(key)})
    if (b) accessibleStateChanged(b, changed);
}

// Only tap heeds this; setSelected still selects a disabled key.
void segmented::setDisabled(const QString& key, bool off) {
  QPushButton* b = buttonOf(key);
  if (!b || off_.contains(key) == off) return;
  if (off) off_.insert(key);
  else off_.remove(key);
  b->setEnabled(!off);
}

void segmented::draw() {
  ++draws_;
  auto* l = static_cast<QHBoxLayout*>(row_->layout());
  for (int i = 0; i < buttons_.size(); ++i) {
    QPushButton* b = buttons_[i];
    // The constructor adds no button to the layout, so on the first draw indexOf gives -1 and each
    // button enters the row here.
    if (l->indexOf(b) != i) {
      l->removeWidget(b);
      l->insertWidget(i, b);
    }
    const bool on = keys_[i] == selected_;
    setImportance(b, on ? importance::high : importance::low);
    // An icon on the primary fill is drawn in the primary's ink.
    strokeIcon ic = icons_[size_t(i)];
    if (!ic.isNull()) {
      // ic is a copy, so icons_ keeps the original colour for when the button is no longer
      // selected.
      if (on) ic.color = QStringLiteral("foregroundOnPrimary");
      b->setIcon(ic.icon());
    }
    b->update();
  }
  row_->update();
  update();
}

} // namespace kit
