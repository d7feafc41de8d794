// Quiet text: a one-run label whose text and theme colour change in place,
// plus the small-text and card-title helpers built on it.
#pragma once

#include <QFont>
#include <QString>

#include <memory>

#include "kit/wraplabel.h"

class QTextLayout;

namespace kit {

/// A one-run plain-text label (never rich text, so outside text is safe)
/// in a theme colour and a theme text size, resolved at every paint.
///   auto* q = new kit::quietText("placeholder", "wizSmall", true);
///   q->SetText("Ready");  q->SetColor("success");
class quietText : public wrapLabel {
  Q_OBJECT
public:
  /// `sizeName` is a theme size name ("wizSmall", ...); empty = "text".
  quietText(const QString& colorName, const QString& sizeName, bool bold, QWidget* parent = nullptr);
  ~quietText() override;

  void SetText(const QString& text);
  /// An empty name means "placeholder".
  void SetColor(const QString& colorName);
  QString Text() const { return text(); }
  QString colorName() const { return color_; }
  void setBold(bool bold);
  void setMono(bool mono);
  /// Word wrapping (off by default).
  void setWrap(bool wrap) { setWordWrap(wrap); }
  /// Cut with an ellipsis when too narrow; also lets the label shrink to 0.
  void setElide(bool elide);
  /// The colour the label resolves now (for tests).
  QColor resolvedColor() const;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;

private:
  void applyFont();
  // The cut line as last drawn, kept laid out and shaped for the width,
  // text and font it was made for: a paint then only draws it.
  const QTextLayout& cutLine(int width) const;
  mutable std::unique_ptr<QTextLayout> cut_;
  mutable QString cutOf_;
  mutable QFont cutFont_;
  mutable int cutWidth_ = -1;
  QString color_, size_;
  bool bold_ = false, mono_ = false, elide_ = false;
};

/// Sets `q`'s text and shows it only while the text is not empty; true
/// when either changed (a null `q` changes nothing).
bool showText(quietText* q, const QString& text);

/// `newQuiet`: one segment with that colour, size and weight, empty text.
quietText* newQuiet(const QString& colorName, const QString& sizeName, bool bold);

/// Small text ("wizSmall"), not bold, word-wrapped, in "placeholder" or the
/// given colour.
quietText* smallText(const QString& text, const QString& colorName = QString());

/// A card title: bold, "wizCardTitle", "foreground", word-wrapped.
quietText* heading(const QString& text);

} // namespace kit
