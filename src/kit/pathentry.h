// A one-line entry that says when the player has left it, for paths typed
// by hand that are tested once the typing is done.
#pragma once

#include <QLineEdit>

#include <functional>

namespace kit {

/// `pathEntry`: a one-line entry that runs `onBlur` once it has handled
/// the loss of keyboard focus (not when its own menu takes the focus for a
/// moment). Return and keypad Enter submit the path (`returnPressed`) and
/// go no further: they press no default button of the window.
///
///   auto* e = kit::newPathEntry([this] { checkTypedPath(); });
class pathEntry : public QLineEdit {
  Q_OBJECT
 public:
  explicit pathEntry(QWidget* parent = nullptr) : QLineEdit(parent) {}
  std::function<void()> onBlur;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

pathEntry* newPathEntry(std::function<void()> blur);

}  // namespace kit
