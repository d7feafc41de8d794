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

#include <vector>

class QPainter;

namespace kit {

/// What some lines of a text layout look like in one pen, made once and
/// drawn from then on as an image. Blending a glyph's coverage into the
/// window costs a few thousand instructions a glyph; copying the image of a
/// whole paragraph costs about as much as one glyph, and the pixels are the
/// same (at most one step of one channel apart, where rounding differs).
///
/// The image is made again when anything it shows changed: the layout's
/// text, font or line breaks, the lines' places, the pen, the device's pixel
/// ratio, or where within a device pixel the text falls. A painter that
/// rotates, shears, fades or composites other than over is drawn through
/// directly, as is a pen that is not one plain colour.
///
///   kit::ink ink_;  // a widget's member
///   ink_.draw(p, layout, layout.lineCount(), origin);
class ink {
public:
  /// Draws lines [0, count) of `l` with the painter's pen, line i at
  /// `at` + (dx[i], 0) (`dx` empty: all at `at`), as QTextLine::draw would.
  void draw(QPainter& p, const QTextLayout& l, int count, QPointF at, const std::vector<double>& dx = {});
  /// Lets the image go (a widget that will not paint for a while).
  void drop();

private:
  struct line {
    int start = 0, length = 0;
    QRectF rect;  // its natural text, in the layout, moved by its dx
    bool operator==(const line&) const = default;
  };
  QImage image_;
  QString text_;
  QFont font_;
  std::vector<line> lines_;
  QRgb pen_ = 0;
  QPointF within_;  // where the first line's origin falls within a device pixel
  qreal dpr_ = 0;
  QPointF corner_;  // the image's corner, from the layout's origin, logical
};

}  // namespace kit
