// The keyboard of the window: the keys that press a control, the window's
// default button, Tab in the order a page reads, where the focus goes, and
// focus brought back from a dialog.
#pragma once

#include <QList>

class QAbstractButton;
class QFocusEvent;
class QKeyEvent;
class QPushButton;
class QWidget;

namespace kit {

/// Whether `e` is Space, Return or keypad Enter without other modifiers:
/// the keys that press a focused control.
///   if (kit::pressKey(e)) { e->accept(); Tapped(); return; }
[[nodiscard]] bool pressKey(const QKeyEvent* e);

/// For a widget that shows its focus: whether `e` is the focus Qt hands a
/// newly active window's first Tab stop by itself, while no key has moved
/// focus in it. The widget then gives that focus back, so it never looks
/// focused before the player used a key, and the first Tab starts at the
/// first stop. Focus the program put there (`focusFirst`) is kept.
///   void focusInEvent(QFocusEvent* e) override { if (!kit::unaskedFocus(this, e)) showFocus(); ... }
bool unaskedFocus(QWidget* w, QFocusEvent* e);

/// Puts the Tab stops under `root` one after another in the order its
/// layouts place them: a layout's items in turn, a grid row by row, then
/// children that no layout places (a scroll area's content).
///   kit::tabInLayoutOrder(page);
void tabInLayoutOrder(QWidget* root);

/// Gives the keyboard focus to the first control under `root`, in the order
/// its layouts place them, that is shown and enabled, as a wizard does with
/// a page it shows; the window shows its focus from then on, as it does once
/// a key has moved it. False, and the focus left alone, when there is none.
///   if (!kit::focusFirst(page)) next->setFocus();
bool focusFirst(QWidget* root);

/// For the system's double-click interval from now, presses of `b` (a
/// click; Return or keypad Enter in a window with `windowKeys`) do nothing: the button now means something
/// else, and the second click of a double-click that changed it lands here.
///   if (next->text() != before) kit::holdPresses(next);
void holdPresses(QAbstractButton* b);
/// Whether presses of `b` are being held (`holdPresses`).
[[nodiscard]] bool pressHeld(const QAbstractButton* b);

/// The window's keyboard, through one filter that lives as long as the
/// window, with the window's dialogs as a wizard in a dialog has it:
/// - Return and keypad Enter press the focused push or tool button, as
///   Space does (a dialog's buttons are left to the dialog, whose default
///   button takes Return); on any other control that leaves the key alone
///   (a card, a check box) they press `defaultButton` while it is shown and
///   enabled;
/// - a key pressed presses once: its repeats while it is held, also those
///   the window system reports as new presses, reach no control, so a
///   control that took the focus meanwhile is not pressed (Space still
///   types in a text field);
/// - each Tab finds the stops under `pages` in layout order, and a page
///   that is a frameless scroll area, which shows no focus, is no stop
///   itself;
/// - a dialog of the window, once closed, gives focus back to the control
///   that had it when the dialog opened.
///   kit::windowKeys(win, {pageStack, helpStack}, next);
void windowKeys(QWidget* window, const QList<QWidget*>& pages, QPushButton* defaultButton);

} // namespace kit
