// Program-wide constants: the frame-rate setting, a few game-wide flags and
// limits, the GUI palette and the version reader of the settings file. The
// per-user save folder lives in engine/savefolder.h, included here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/savefolder.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"
#include "scene2d/b2vectorconverter.h"

extern int32_t bb_globals_framerate;
extern bool bb_globals_CAN_EXIT_MAP;
extern bool bb_globals_RANDOMIZE_CHANNEL_TIMERS;
// Lower and upper limit of the simulation's time modifier.
extern Ref<c_Vector2> bb_globals_TIME_MOD_LIMIT;

// Packed 0xRRGGBB colours of the GUI palette.
extern int32_t bb_globals_GUI_TRANS_PINK;
extern int32_t bb_globals_GUI_TRANS_BLUE;
extern int32_t bb_globals_GUI_TRANS_WHITE;
extern int32_t bb_globals_GUI_OPTO_BLUE;
extern int32_t bb_globals_GUI_OPTO_YELLOW;
extern int32_t bb_globals_GUI_BRAIN_GREY;

// The brain's own colours (a ganglion's brain blue, a tile highlight's sky
// blue) are with the brain (neuro/brain.h).

// Shared colour 3-vectors (red, green, blue in 0..1): code that changes one
// changes it for every user.
extern Ref<c_Vector3> bb_globals_GUI_HIGHLIGHT_SALMON;
extern Ref<c_Vector3> bb_globals_GUI_HIGHLIGHT_DARKSALMON;
extern Ref<c_Vector3> bb_globals_GUI_GREY_DARK;
extern Ref<c_Vector3> bb_globals_GUI_GREY_MID;
extern Ref<c_Vector3> bb_globals_GUI_GREY_LIGHT;

// Shared colour objects of the GUI palette (alpha 1 unless named so).
extern Ref<c_ZelColor> bb_globals_GUI_SALMON;
extern Ref<c_ZelColor> bb_globals_GUI_GOLD;
extern Ref<c_ZelColor> bb_globals_GUI_GOLD_LIGHT;
extern Ref<c_ZelColor> bb_globals_GUI_BLACK;
extern Ref<c_ZelColor> bb_globals_GUI_WHITE;
extern Ref<c_ZelColor> bb_globals_GUI_SMOKE;
extern Ref<c_ZelColor> bb_globals_GUI_CLOUD;
extern Ref<c_ZelColor> bb_globals_GUI_GREEN_CALORIE;
extern Ref<c_ZelColor> bb_globals_GUI_RED_CALORIE;
extern Ref<c_ZelColor> bb_globals_GUI_SKYBLUE;
extern Ref<c_ZelColor> bb_globals_GUI_AZURE;
extern Ref<c_ZelColor> bb_globals_GUI_SAPPHIRE;
extern Ref<c_ZelColor> bb_globals_GUI_DARKBLUE;
extern Ref<c_ZelColor> bb_globals_GUI_CRIMSON;
extern Ref<c_ZelColor> bb_globals_GUI_LIME;
extern Ref<c_ZelColor> bb_globals_GUI_GREEN_GREY;
extern Ref<c_ZelColor> bb_globals_GUI_GREEN_MOSS;
extern Ref<c_ZelColor> bb_globals_GUI_GREEN_DENDRITE;

// The first three "."-separated parts of a version text as whole numbers
// (0 for a part without a number or a missing part).
std::vector<int32_t> bb_globals_GetVersionValues(const std::string& version);

// A new game vector with the physics vector's x and y; null gives null.
Ref<c_Vector2> bb_globals_b2ToVector2(const Ref<c_b2Vec2>& v);
// A new physics vector with the game vector's x and y; null gives null.
Ref<c_b2Vec2> bb_globals_b2FromVector2(const Ref<c_Vector2>& v);

// The six sound groups and their channel ranges.
void bb_globals_InitSoundGroups();
