// Small label helpers shared by every page: wrapped, bold and monospace
// labels of plain text, and the check-box indent.
#pragma once

#include <QString>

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

}  // namespace kit
