// Quiet text that breaks at a word where it can and anywhere where it must.
#pragma once

#include <QString>
#include <QStringList>

#include "kit/quiet.h"

class QFont;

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

/// `text` with a word joiner (U+2060, drawn as nothing) between any two
/// characters of a word, so a layout breaks it only at blanks, and inside
/// a word only when the word alone is wider than the line: a command line
/// keeps "--patch-from" whole where the Unicode rules would break after
/// "--". Whoever shows it gives the text back without them (dropJoiners).
///   doc->setPlainText(kit::keepWordsWhole("qln package --patch-from /x"));
QString keepWordsWhole(const QString& text);
/// `text` without word joiners.
QString dropJoiners(const QString& text);
/// `text` broken into lines at most `width` wide in `font`, as
/// keepWordsWhole has it break; the blank at each break is dropped.
///   kit::breakAtBlanks("Run in a terminal: sudo apt ...", font, 240)
QStringList breakAtBlanks(const QString& text, const QFont& font, int width);

} // namespace kit
