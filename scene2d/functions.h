// Small text, path and integer helpers shared by the whole game: percent
// texts, joining, comment stripping (bb_strings_), a ranged random integer,
// rounding, left-justified filling, ending the program and flushing the
// keyboard (bb_functions_), and lower-casing (bb_retrostrings_).
// Capitalisation, path stripping and locale lower-casing are in core/text.h,
// which this header includes for them, so that the layers below this one
// have them too; the clock text of a duration is the timer's (geom/timer.h).
//
// Texts are UTF-8; positions and lengths count characters (code points).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

// fraction × 100 rounded half away from zero, its first three characters, "%".
std::string bb_strings_ToPercent(float fraction);
std::string bb_strings_CollapseStringArray(const std::vector<std::string>& items, std::string_view separator);
std::string bb_strings_CollapseStringStack(const std::vector<std::string>& items, std::string_view separator);
// Splits at separator, cuts every line at its first marker, appends joiner to
// every line and concatenates them.
std::string bb_strings_StripComments(std::string_view text, std::string_view marker, std::string_view separator,
                                     std::string_view joiner);

// A random integer in lo..hi − 1 (lo when hi equals lo) from the program-wide
// generator.
int32_t bb_functions_Rand(int32_t lo, int32_t hi);
// trunc(floor(v + 0.5)): halves round up.
int32_t bb_functions_Round(float v);
// text followed by pad repeated, cut to its first n characters.
std::string bb_functions_LSet(std::string_view text, int32_t n, std::string_view pad = " ");
[[noreturn]] void bb_functions_ExitApp();
// Clears every key's down flag and hit count and the typed characters.
void bb_functions_FlushKeys();

// bb_stringutil_ToLower under its other name.
std::string bb_retrostrings_Lower(std::string_view text);
