// Quiet text that breaks at a word where it can and anywhere where it must.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

#include "kit/quiet.h"

class QFont;
class QTextLayout;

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
  ~wrapText() override;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;

private:
  // The text is shaped once and kept, until its text or font changes; its
  // heights are kept per width: a window's layout asks the same heights
  // again and again, and a paint draws what was laid out already.
  void forgetIfChanged() const;
  void forget() const;
  // The kept layout broken into lines `w` wide; their height.
  qreal linesAt(int w) const;
  mutable QString laid_;  // the text the measures below are of
  mutable QHash<int, int> heights_;
  mutable int natural_ = -1;
  mutable std::unique_ptr<QTextLayout> shown_;
  mutable int shownWidth_ = -1;
  mutable qreal shownHeight_ = 0;
  mutable Qt::Alignment shownAlign_;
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
