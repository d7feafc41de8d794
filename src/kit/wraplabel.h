// A text label that shapes its text once and remembers its measures.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QTextLayout>

#include "kit/ink.h"

#include <array>
#include <memory>

namespace kit {

/// A QLabel that lays out and draws plain text the way QLabel does, from
/// layouts it keeps. A plain QLabel shapes its whole text again for every
/// size it is asked (five times for the hints of a wrapping label) and for
/// every paint; this one shapes its text once and keeps it, laid out
/// unbroken for every width the text fits in, paints among them, and only
/// breaks its lines again for a new narrower width. It keeps its size
/// hints and the heights for the last few widths as long as nothing that
/// decides them changed: text, font, margins, wrapping, format, alignment,
/// indent, size limits or the screen's resolution.
///
/// Rich text, selectable text, a buddy, an indent, a frame or text that
/// runs right to left are left to QLabel itself.
///
///   auto* l = new kit::wrapLabel("A long explanation ...");
///   l->setWordWrap(true);
class wrapLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  ~wrapLabel() override;
  int heightForWidth(int w) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  struct state {
    QString text;
    QFont font;
    QMargins margins;
    QSize minSize;
    int maxWidth = 0;
    int flags = 0;  // wrapping, format, alignment
    int indent = 0, margin = 0, dpi = 0;
    bool operator==(const state&) const = default;
  };
  state now() const;
  // Forgets every measure when what decides them changed.
  void refresh() const;
  // Whether this label's text is laid out here rather than by QLabel.
  bool own() const;
  // QLabel's size for a width (-1: the one it prefers), from the one layout.
  QSize sizeFor(int w) const;
  // The size of the text broken into lines `w` wide, as QLabel measures it.
  QSize textSize(int w) const;
  // The text laid out in lines `lineWidth` wide.
  const QTextLayout& linesAt(double lineWidth) const;
  // The text shaped and laid out unbroken.
  std::unique_ptr<QTextLayout> newLayout() const;
  void breakInto(QTextLayout& layout, double lineWidth, bool first) const;

  mutable state at_;
  mutable bool known_ = false;
  mutable std::array<std::pair<int, int>, 4> heights_{};  // (width, height); width -1: empty
  mutable int next_ = 0;
  mutable QSize hint_, minHint_;
  mutable bool hints_ = false;
  mutable std::unique_ptr<QTextLayout> layout_;  // the text shaped, broken at brokenAt_
  mutable double brokenAt_ = -1;
  mutable double fits_ = -1;  // a line width the unbroken lines fit in
  ink ink_;                   // what the last paint drew
};

} // namespace kit
