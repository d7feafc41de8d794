// The drop-down select.
#include "kit/select.h"

#include "kit/access.h"

namespace kit {

selectBox::selectBox(QWidget* parent) : QComboBox(parent) { installAccessible(); }

} // namespace kit
