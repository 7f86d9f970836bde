// Text and number conventions shared by every subsystem.
//
// Text is std::string holding UTF-8. A "character" in game rules is one
// Unicode code point; the helpers below count and index by code point. Most
// game text is ASCII, where bytes and characters coincide; code that only
// handles ASCII names may use byte offsets directly.
//
// Numbers: game integers are int32_t, game floats are float (32-bit).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends the UTF-8 encoding of one code point.
void bb_text_AppendChar(std::string& out, uint32_t code);
// A text of one character.
std::string bb_text_FromChar(uint32_t code);
// The code points of a UTF-8 text (invalid bytes are taken one per byte).
std::vector<uint32_t> bb_text_Decode(std::string_view text);
// Number of code points.
int32_t bb_text_Length(std::string_view text);

// Number to text, as written into every file and log line:
// integers in decimal; floats widened to double, 17 significant digits,
// ".0" appended when the text has neither "." nor "e".
std::string bb_text_FromInt(int64_t value);
std::string bb_text_FromFloat(double value);

// Text to number: leading white space, an optional sign and the leading
// decimal digits (0 when there are none; "12.7" gives 12).
int32_t bb_text_ToInt(std::string_view text);
// The longest leading decimal number with optional fraction and exponent,
// the rest ignored; 0 when there is none.
double bb_text_ToNumber(std::string_view text);

// The pieces between separators, in order; "" gives one empty piece, and a
// separator at either end gives an empty piece there.
std::vector<std::string> bb_text_Split(std::string_view text, char separator);

// ASCII letters only.
std::string bb_text_ToLower(std::string_view text);
std::string bb_text_ToUpper(std::string_view text);

// Lower-cased copy by the character tables of the locale in force.
std::string bb_stringutil_ToLower(std::string_view text);
// The first character upper-cased; with allWords every character after a
// space too, and every other character lower-cased (locale tables).
std::string bb_strings_Capitalize(std::string_view text, bool allWords);

// Paths: the part after the last "/"; the path without the extension after
// its last "." (unless a "/" follows that dot); both.
std::string bb_functions_StripDir(std::string_view path);
std::string bb_functions_StripExt(std::string_view path);
std::string bb_functions_StripAll(std::string_view path);
