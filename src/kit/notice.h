// The warning notice box and the `spaced` helper.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace kit {

/// A warning box: the lead and tail bold in "warning", the body plain in
/// "foreground", word-wrapped, beside a "warning" icon, on a faint warning
/// fill (alpha 42) with a "warning" outline. Texts are plain (escaped).
///   auto* n = kit::noticeBox("Heads up:", "the copy is large", "Check space.");
class notice : public QWidget {
  Q_OBJECT
public:
  notice(const QString& lead, const QString& body, const QString& tail, QWidget* parent = nullptr);
  QLabel* text() const { return text_; }
  /// The fill and outline drawn now (for tests).
  QColor fillColor() const;
  QColor rimColor() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  void refresh();
  QString lead_, body_, tail_;
  QLabel* text_;
};

notice* noticeBox(const QString& lead, const QString& body, const QString& tail);

/// The widget with twice the theme's "padding" above and below it.
QWidget* spaced(QWidget* w);

} // namespace kit
