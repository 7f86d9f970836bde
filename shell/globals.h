// Program-wide paths and constants: the per-user save folder with its
// standard sub-folders, the frame-rate setting, a few game-wide flags and
// limits, the GUI palette and the version reader of the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "creature/b2vectorconverter.h"
#include "scene2d/vector.h"
#include "scene2d/zelcolor.h"

// The save folder, ending with "/" once bb_globals_InitializeSavePath ran.
// Everything the game writes for the player lies below it.
extern std::string bb_globals_PATH_SAVE;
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
extern int32_t bb_globals_GUI_BRAIN_BLUE;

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

// Chooses the save folder, logs it, and creates it and its sub-folders
// "levels/", "logs/", "recordings/" and "creatures/" where nothing exists yet.
void bb_globals_InitializeSavePath();
// The save folder the game would choose, without creating anything: with
// "USER" set, that user's home folder + "/Documents/VellamarTesk/" (the
// "/Users/" layout where the system has one); otherwise, or when the user is
// unknown, "../../../VellamarTeskData" seen from the working directory.
std::string bb_globals_ChooseSavePath();
// Uses folder (ending with "/") as the save folder: logs it and creates it,
// its missing parents and its sub-folders. Tests point it at a temporary
// folder this way.
void bb_globals_InitializeSavePathAt(const std::string& folder);

// The first three "."-separated parts of a version text as whole numbers
// (0 for a part without a number or a missing part).
std::vector<int32_t> bb_globals_GetVersionValues(const std::string& version);

// A new game vector with the physics vector's x and y; null gives null.
Ref<c_Vector2> bb_globals_b2ToVector2(const Ref<c_b2Vec2>& v);
// A new physics vector with the game vector's x and y; null gives null.
Ref<c_b2Vec2> bb_globals_b2FromVector2(const Ref<c_Vector2>& v);

// The six sound groups and their channel ranges.
void bb_globals_InitSoundGroups();
