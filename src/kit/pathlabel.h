// A label for a path: plain text that wraps at any character, so a long
// folder name never widens the window, and that can be selected and copied.
#pragma once

#include <QString>
#include <QTextEdit>

namespace kit {

/// Shows outside text with no spaces to break at (a path, an address) in
/// full: the text wraps at any character, the label is as tall as its lines
/// at its width and asks for no width of its own. Selectable; never edited.
///   auto* l = new kit::pathLabel;
///   l->SetText("/home/player/games/...");
class pathLabel : public QTextEdit {
  Q_OBJECT
public:
  explicit pathLabel(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const { return toPlainText(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
};

} // namespace kit
