// Laid-out text kept as the pixels it paints, so that painting it again is
// one copy of an image rather than a blend of every glyph.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <optional>
#include <vector>

class QPainter;

namespace kit {

/// Whether text is drawn with colour fringes (subpixel smoothing) here.
/// Qt makes those on an opaque surface only, so text drawn into a clear
/// image would lose them: nothing keeps images of text then.
bool fringedText();

/// What some lines of a text layout look like in one pen, made once and
/// drawn from then on as an image. Blending a glyph's coverage into the
/// window costs a few thousand instructions a glyph; copying the image of a
/// whole paragraph costs about as much as one glyph, and the pixels are the
/// same (at most one step of one channel apart, where rounding differs).
///
/// A new image is made when anything it shows changed: the layout's text,
/// font or line breaks, the lines' places, the pen, the device's pixel
/// ratio, or where within a device pixel the text falls. The last few are
/// kept, so text that goes back and forth between a few looks (a header's
/// title from page to page, a step's mark) finds its image again. A painter
/// that rotates, shears, fades or composites other than over is drawn
/// through directly, as is a pen that is not one plain colour.
///
///   kit::ink ink_;  // a widget's member
///   ink_.draw(p, layout, layout.lineCount(), origin);
class ink {
public:
  /// Draws lines [0, count) of `l` with the painter's pen, line i at
  /// `at` + (dx[i], 0) (`dx` empty: all at `at`), as QTextLine::draw would.
  void draw(QPainter& p, const QTextLayout& l, int count, QPointF at, const std::vector<double>& dx = {});
  /// Lets the images go (a widget that will not paint for a while).
  void drop();

private:
  struct line {
    int start = 0, length = 0;
    QRectF rect;  // its natural text, in the layout, moved by its dx
    bool operator==(const line&) const = default;
  };
  struct look {
    QString text;
    QFont font;
    std::vector<line> lines;
    QRgb pen = 0;
    QPointF within;  // where the first line's origin falls within a device pixel
    qreal dpr = 0;
    bool operator==(const look&) const = default;
  };
  struct kept {
    look of;
    QImage image;
    QPointF corner;  // the image's corner, from the layout's origin, logical
  };
  // None for a text too large to keep.
  std::optional<kept> make(const QPainter& p, const QTextLayout& l, int count, look of,
                           const std::vector<double>& dx) const;
  std::vector<kept> kept_;  // the most recently drawn first
};

}  // namespace kit
