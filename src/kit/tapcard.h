// The card a player taps: a box that shows hover and keyboard focus and
// runs its action on a click, Space, Return or keypad Enter (once while a
// key is held).
#pragma once

#include <QWidget>

namespace kit {

class panel;

/// The base of the tappable cards. A subclass builds its content, hands it
/// to `setContent` (which puts it in the card's box, `bg()`), and repaints
/// the box for its state in `refresh`, which runs whenever hover or focus
/// changes. A tap runs `Tapped`.
class tapCard : public QWidget {
  Q_OBJECT
public:
  explicit tapCard(QWidget* parent = nullptr);

  bool hovered() const { return hovered_; }
  bool focused() const { return focused_; }
  /// The card's box, for the owner's and tests' eyes.
  panel* bg() const { return bg_; }
  /// What a tap does.
  virtual void Tapped() = 0;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;

protected:
  /// Puts `content` in the card's box ("wizChoice" filled, "wizRing" ring).
  void setContent(QWidget* content);
  /// Repaints the box (colours, tint) for the card's state now.
  virtual void refresh() = 0;

  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;

  bool hovered_ = false, focused_ = false;
  panel* bg_ = nullptr;
};

} // namespace kit
