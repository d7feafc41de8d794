// The pill looks (colours and icon of a status) and the badge drawn in one.
#pragma once

#include "kit/icons.h"
#include "kit/panel.h"

#include <QString>

namespace kit {

/// The seven pill looks; a value outside them is drawn as neutral.
///   kit::pillColors c = kit::pillLook(kit::pill::ok);  // c.fill, c.ink
enum class pill { neutral, running, ok, warn, bad, primary, plain };

/// Fill and ink colour names of a look.
struct pillColors {
  QString fill, ink;
};
pillColors pillLook(pill look);
/// The look's icon ("confirm"/"warning"/"error" in its ink for ok, warn,
/// bad); a null icon for the others.
strokeIcon pillIcon(pill look);

/// A pill-shaped label: bold "wizSmall" text in the look's ink on its fill,
/// no ring, no icon, margins 8 by 0.
///   row->addWidget(kit::badge(kit::pill::warn, "Old"));
panel* badge(pill look, const QString& text);

} // namespace kit
