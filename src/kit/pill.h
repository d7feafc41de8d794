// The pill looks (colours and icon of a status) and the badge drawn in one.
#pragma once

#include "kit/icons.h"
#include "kit/panel.h"

#include <QString>

namespace kit {

/// The seven pill looks; any other number is drawn as pillNeutral.
///   kit::pillColors c = kit::pillLook(kit::pillOK);  // c.fill, c.ink
enum pill : int {
  pillNeutral = 0,
  pillRunning = 1,
  pillOK = 2,
  pillWarn = 3,
  pillBad = 4,
  pillPrimary = 5,
  pillPlain = 6,
};

/// Fill and ink colour names of a look.
struct pillColors {
  QString fill, ink;
};
pillColors pillLook(int look);
/// The look's icon ("confirm"/"warning"/"error" in its ink for ok, warn,
/// bad); a null icon for the others.
strokeIcon pillIcon(int look);

/// A pill-shaped label: bold "wizSmall" text in the look's ink on its fill,
/// no ring, no icon, margins 8 by 0.
///   row->addWidget(kit::badge(kit::pillWarn, "Old"));
panel* badge(int look, const QString& text);

} // namespace kit
