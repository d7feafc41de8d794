// Quiet text that breaks at a word where it can and anywhere where it must.
#pragma once

#include <QString>

#include "kit/quiet.h"

namespace kit {

/// Plain text that breaks wherever a line must end: at a word boundary
/// when one fits, else between any two characters, so a long path never
/// widens the window. Colour and size are theme names, as for quietText.
///
///   auto* l = new kit::wrapText("foreground", "", false);
///   l->SetText("Nothing was found at /a/very/long/path.");
class wrapText : public quietText {
  Q_OBJECT
public:
  wrapText(const QString& colorName, const QString& sizeName, bool bold, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
};

/// A wrapText in "foreground" at the default size holding `text`.
wrapText* wrapLine(const QString& text);

} // namespace kit
