// The whole widget kit in one include.
#pragma once

#include "screens/choice.h"
#include "screens/copy.h"
#include "screens/credits.h"
#include "screens/icons.h"
#include "screens/logpane.h"
#include "screens/notice.h"
#include "screens/outline.h"
#include "screens/palette.h"
#include "screens/panel.h"
#include "screens/quiet.h"
#include "screens/segmented.h"
#include "screens/stepper.h"
#include "screens/thinbar.h"
#include "screens/tip.h"
