// A text label that shapes its text once and remembers its measures.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QTextLayout>

#include <array>
#include <memory>
#include <vector>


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

  // What is known of one look of the label: its measures and its text
  // laid out.
  struct measures {
    state at;
    std::array<std::pair<int, int>, 4> heights{};  // (width, height); width -1: empty
    int next = 0;
    QSize hint, minHint;
    bool hints = false;
    std::unique_ptr<QTextLayout> layout;  // the text shaped, broken at brokenAt
    double brokenAt = -1;
    double fits = -1;  // a line width the unbroken lines fit in
  };
  mutable measures m_;
  mutable bool known_ = false;
  // The looks it had before, the latest first: a header's title goes from
  // page to page and back, a step's label between plain and bold.
  mutable std::vector<measures> before_;
};

} // namespace kit
