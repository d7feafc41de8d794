// Boxes and rows: widgets laid out in a column or a line, or held at a
// fixed height or width, with the theme's gap.
#pragma once

#include <QWidget>

#include <initializer_list>
#include <utility>

namespace kit {

/// A widget holding `child` in a fixedHeight, fixedWidth or minWidth layout.
///   row->addWidget(kit::inFixedWidth(label, 120));
QWidget* inFixedHeight(QWidget* child, float h);
QWidget* inFixedWidth(QWidget* child, float w);
QWidget* inMinWidth(QWidget* child, float w);

/// A vertical box (theme gap) of the widgets, margins 0.
///   col->addWidget(kit::vbox({title, text}));
QWidget* vbox(std::initializer_list<QWidget*> widgets, int gap = -1);
/// A horizontal box (theme gap) of the widgets, margins 0.
QWidget* hbox(std::initializer_list<QWidget*> widgets, int gap = -1);
/// The same, held at the start of the line: the rest of the row stays empty.
///   col->addWidget(kit::leftRow({back, again}));
QWidget* leftRow(std::initializer_list<QWidget*> widgets, int gap = -1);
/// A horizontal row of widgets with their stretch factors, margins 0, each
/// aligned `align` (centred vertically by default); `gap` < 0: the theme gap.
///   kit::hrow({{icon, 0}, {text, 1}, {button, 0}}, 10);
QWidget* hrow(std::initializer_list<std::pair<QWidget*, int>> items, int gap = -1,
              Qt::Alignment align = Qt::AlignVCenter);
/// The theme's gap between items of a box ("padding").
int themeGap();

} // namespace kit
