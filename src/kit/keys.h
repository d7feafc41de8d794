// The keyboard of the window: the keys that press a control, Tab in the
// order a page reads, and focus brought back from a dialog.
#pragma once

#include <QList>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace kit {

/// Whether `e` is Space, Return or keypad Enter without other modifiers:
/// the keys that press a focused control.
///   if (kit::pressKey(e)) { e->accept(); Tapped(); return; }
[[nodiscard]] bool pressKey(const QKeyEvent* e);

/// For a widget that shows its focus: whether `e` is the focus Qt hands a
/// newly active window's first Tab stop while no key has moved focus in it.
/// The widget then gives that focus back, so it never looks focused before
/// the player used a key, and the first Tab starts at the first stop.
///   void focusInEvent(QFocusEvent* e) override { if (!kit::unaskedFocus(this, e)) showFocus(); ... }
bool unaskedFocus(QWidget* w, QFocusEvent* e);

/// Puts the Tab stops under `root` one after another in the order its
/// layouts place them: a layout's items in turn, a grid row by row, then
/// children that no layout places (a scroll area's content).
///   kit::tabInLayoutOrder(page);
void tabInLayoutOrder(QWidget* root);

/// The window's keyboard, through one filter that lives as long as the
/// window: Return and keypad Enter press its focused push button as Space
/// does (a dialog's buttons are left to the dialog, whose default button
/// takes Return); each Tab finds the stops under `pages` in layout order,
/// and a page that is a frameless scroll area, which shows no focus, is no
/// stop itself; a dialog of the window, once closed, gives focus back to
/// the control that had it when the dialog opened.
///   kit::windowKeys(win, {pageStack, helpStack});
void windowKeys(QWidget* window, const QList<QWidget*>& pages);

} // namespace kit
