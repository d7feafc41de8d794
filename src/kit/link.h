// A web link: its text with the external-link icon after it, opened by a
// click anywhere on it or from the keyboard (the credits, the option hints).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace kit {

class wrapText;

/// The link's text underlined in "hyperlink", wrapping, and the
/// "external-link" icon at the text's size. It is one Tab stop, which shows
/// its focus as the cards do; Space, Return or keypad Enter opens it as a
/// click does. Assistive technology hears a link named by its text.
///   auto* l = new kit::linkRow("Tabler Icons", [open, u] { open(u); });
class linkRow : public QWidget {
  Q_OBJECT
public:
  linkRow(const QString& text, std::function<void()> open, QWidget* parent = nullptr);
  QString text() const;
  /// Runs the open action, when there is one.
  void Open();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;

protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void paintEvent(QPaintEvent*) override;

private:
  std::function<void()> open_;
  wrapText* text_;
  QWidget* icon_;
};

} // namespace kit
