// Small label helpers shared by every page: wrapped, bold and monospace
// labels of plain text, and the check-box indent.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class QFont;
class QLabel;
class QWidget;

namespace kit {

/// A label that wraps at word boundaries (plain text, never rich).
///
///   layout->addWidget(kit::para("The build folder holds the clone."));
QLabel* para(const QString& text);
/// A bold label, leading-aligned, not wrapping.
QLabel* bold(const QString& text);
/// A monospace label, selectable, wrapping.
QLabel* mono(const QString& text);
/// The widget indented as far as a check box's label.
QWidget* under(QWidget* w);

/// Draws the letters, digits and marks a page's text is made of in each of
/// `fonts` once, at each fraction of a pixel a glyph can start at, off
/// screen at the screen's `scale`: a text shown later for the first time
/// then finds its glyphs made, rather than making each one as it is drawn.
void makeGlyphs(const std::vector<QFont>& fonts, qreal scale);

}  // namespace kit
