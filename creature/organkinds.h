// The organ kinds, each in its own files: the sensing kinds, the jet, the
// harpoon, the balloon, the larynx, the aesthetic organ, and the feeding
// and grabbing kinds (mouth, tooth, sucker).
#pragma once

#include "core/json.h"
#include "creature/organ.h"
#include "creature/organaesthetic.h"
#include "creature/organballoon.h"
#include "creature/organfeed.h"
#include "creature/organgrab.h"
#include "creature/organharpoon.h"
#include "creature/organjet.h"
#include "creature/organlarynx.h"
#include "creature/organsense.h"
