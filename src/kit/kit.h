// The whole widget kit in one include.
#pragma once

#include "kit/choice.h"
#include "kit/copy.h"
#include "kit/credits.h"
#include "kit/icons.h"
#include "kit/logpane.h"
#include "kit/notice.h"
#include "kit/outline.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/segmented.h"
#include "kit/text.h"
#include "kit/stepper.h"
#include "kit/taprow.h"
#include "kit/thinbar.h"
#include "kit/tip.h"
