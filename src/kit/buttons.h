// Push buttons with an icon and a tap action, and the emphasised ones.
#pragma once

#include "kit/icons.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

namespace kit {

/// A Qt push button with an icon (may be null) and a tap action.
///   auto* b = kit::button("Copy log path", {}, [] { ... });
QPushButton* button(const QString& text, const strokeIcon& icon, std::function<void()> action);
/// The same made of `b` (a subclass, say); returns `b`.
QPushButton* button(QPushButton* b, const QString& text, const strokeIcon& icon, std::function<void()> action);

/// Lets the button's released look be painted with what its action changes,
/// in one paint: Qt repaints a button and sends it to the screen on its own
/// before the action runs, and the window's next paint then waits for the
/// display to finish that one. kit::button() does this for its buttons.
void paintWithAction(QAbstractButton* b);

/// What primaryButton gives: the button to change, and the widget to place.
///   auto [next, place] = kit::primaryButton("Next", {}, onNext);
struct primaryParts {
  QPushButton* button;
  QWidget* obj;
};
/// The Next button: high importance under moveOnTheme ("wizMoveOn" fill,
/// white text, a white hover wash); place `obj`. Icons on a primary fill
/// (here and in highButton) are drawn in "foregroundOnPrimary".
primaryParts primaryButton(const QString& text, const strokeIcon& icon, std::function<void()> action);
/// A high-importance button ("primary" fill) under the ordinary theme.
QPushButton* highButton(const QString& text, const strokeIcon& icon, std::function<void()> action);

} // namespace kit
