// Pieces made of a panel: the card around a column of widgets, the icon
// tile and the thin rule.
#pragma once

#include "kit/icons.h"
#include "kit/panel.h"

#include <QIcon>
#include <QWidget>

#include <initializer_list>
#include <vector>

namespace kit {

/// A vertical box of the widgets (theme gap) in a "wizCard" panel with a
/// "wizRing" ring.
///   col->addWidget(kit::card({title, text}));
panel* card(std::initializer_list<QWidget*> widgets);
panel* card(const std::vector<QWidget*>& widgets);

/// An icon drawn to fit in a "wizTile" tile of radius 7, the whole exactly
/// size by size.
QWidget* iconTile(const strokeIcon& icon, int size);
/// The same tile around a picture (the application's icon), drawn in its
/// own colours at size - 8.
QWidget* iconTile(const QIcon& picture, int size);

/// A one-unit "wizRule" line across the whole width.
panel* rule();

} // namespace kit
