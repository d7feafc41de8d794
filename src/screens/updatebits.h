// Small widgets and words the update's pages share (the Device and Changes
// pages and the Done page's update card).
#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/copy.h"
#include "kit/icons.h"
#include "ready/update.h"

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kit {
class quietText;
}  // namespace kit

namespace screens {

class core;

/// "Make a Fresh build instead": switches to a fresh build; of high
/// importance when `high`, else an ordinary button. No icon.
QPushButton* freshButton(core& w, bool high);

/// The asset packs' words from the kit's tweak wording, as the update texts
/// take them.
const ready::packTable& packWords();

/// An entry of a wording table by target; the target itself when the table
/// has none.
QString wordFor(const kit::wording& table, const std::string& target);

/// The text with a break opportunity (a zero-width space) after every path
/// separator and inside long runs without one, so a long path wraps
/// instead of widening the window.
QString breakable(const QString& text);

/// A page's vertical scroll named `name` over `inner`, whose box `box` the
/// page fills: no frame, no horizontal scroll bar, the theme's gap between
/// items and a little room beside the scroll bar.
QScrollArea* pageScroll(const char* name, QWidget*& inner, QVBoxLayout*& box);

/// Takes the widgets a page keeps across its fills out of the containers
/// they sit in, to `owner`, hidden, before the old content goes: call it
/// first in a fill, before the kept widgets are placed again.
void releaseKept(QWidget* owner, std::initializer_list<QWidget*> keep);

/// Replaces the box's content by `items` and a closing stretch. The old
/// widgets are hidden and deleted later (a click inside one may be what
/// asked for the refill), except those in `keep`.
void refillBox(QVBoxLayout* box, std::initializer_list<QWidget*> keep, const std::vector<QWidget*>& items);

/// Makes the box hold `items`, in order, and a closing stretch, and shows
/// them; true when that changed its content. A widget it held that is not
/// among `items` is only hidden and taken out: it stays its owner's, to
/// place again later or to drop (a page that keeps its parts across fills
/// drops a part it replaces itself). A box that holds `items` already is
/// left alone, so a fill that changed nothing redoes no layout.
bool placeBox(QVBoxLayout* box, const std::vector<QWidget*>& items);

/// Changes a `kit::stateLine` in place: its state's icon and its text, each
/// only when it differs; true when either did.
bool setStateLine(QWidget* line, kit::lineState state, const QString& text);


}  // namespace screens
