// A text label that remembers its height for the widths it was asked about.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

namespace kit {

/// A QLabel whose height for a width (the costly part of laying out a
/// wrapping label: the whole text is shaped and broken into lines for each
/// question) is kept for the last few widths, as long as nothing that
/// decides it changed: text, font, margins, wrapping, format, alignment,
/// indent or the screen's resolution. A page asks each label many times
/// while it is built and first shown.
///
///   auto* l = new kit::wrapLabel("A long explanation ...");
///   l->setWordWrap(true);
class wrapLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  int heightForWidth(int w) const override;

private:
  struct state {
    QString text;
    QFont font;
    QMargins margins;
    int flags = 0;  // wrapping, format, alignment
    int indent = 0, margin = 0, dpi = 0;
    bool operator==(const state&) const = default;
  };
  state now() const;
  mutable state at_;
  mutable std::array<std::pair<int, int>, 4> heights_{};  // (width, height); width -1: empty
  mutable int next_ = 0;
  mutable bool known_ = false;
};

} // namespace kit
