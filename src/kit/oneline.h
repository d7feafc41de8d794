// One line of text shaped once, and placed in a rectangle where a painter's
// own single-line text goes, so a paint only draws what was laid out.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace kit {

/// `text` laid out as one line in `font`: line feeds count as blanks,
/// trailing blanks count, nothing wraps; `width` is the line's width.
std::unique_ptr<QTextLayout> oneLine(QString text, const QFont& font, Qt::LayoutDirection dir, int width);

/// The point to draw the line at so it sits in `r` as QPainter::drawText
/// puts one line of text there for that alignment (a visual one: left and
/// right already resolved for the layout direction).
QPointF oneLineAt(const QTextLine& l, const QRect& r, Qt::Alignment visual);

/// Draws lines [0, count) of `l` with the painter's pen, line i at
/// `at` + (dx[i], 0) (`dx` empty: all at `at`).
void drawLines(QPainter& p, const QTextLayout& l, int count, QPointF at, const std::vector<double>& dx = {});

}  // namespace kit
