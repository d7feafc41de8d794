// What the kit's own widgets tell assistive technology: the text they
// paint, and for the choice cards and segments their role and checked state,
// as Qt's own labels, check boxes and radio buttons tell it; the tips and
// cards a tap presses are buttons, a link is a link, and a select is named
// by its label.
#pragma once

#include <QAccessible>

class QObject;

namespace kit {

/// Hands Qt the accessible interfaces of the kit's widgets, once. Every kit
/// widget that needs one calls it when it is made, before Qt can ask.
///   kit::installAccessible();
void installAccessible();

/// Tells assistive technology that these states of `o` changed.
///   QAccessible::State s;  s.checked = true;  kit::accessibleStateChanged(card, s);
void accessibleStateChanged(QObject* o, const QAccessible::State& changed);

/// Tells assistive technology that the name of `o` changed.
void accessibleNameChanged(QObject* o);

} // namespace kit
