// The shared item list.
#include "kit/itemlist.h"

namespace kit {

// Keeps layout items in the order added and owns those still listed: the destructor deletes them,
// while takeAt hands one to its caller, or null out of range.
itemListLayout::itemListLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
itemListLayout::~itemListLayout() { qDeleteAll(items_); }
void itemListLayout::addItem(QLayoutItem* item) { items_.append(item); }
QLayoutItem* itemListLayout::itemAt(int i) const { return items_.value(i); }
QLayoutItem* itemListLayout::takeAt(int i) { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
int itemListLayout::count() const { return int(items_.size()); }

} // namespace kit
