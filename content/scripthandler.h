// Script indexes and the script arrays of creature files. A content folder
// lists its scripts in "scripts.txt"; a creature file carries copies of the
// scripts its brain uses as arrays of {"hash": integer, "script": text}.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_JsonArray;

// The names listed in the folder's "scripts.txt" that end in the extension
// (exactly, case-sensitive; an empty extension keeps every line), in file
// order: carriage returns dropped, split at line feeds, lines not trimmed.
// A "/" is put after the folder when it has none.
std::vector<std::string> bb_scripthandler_GetScriptFileList(const std::string& folder, const std::string& extension);
// Hash-to-source map as the JSON array of items, ascending by hash.
Ref<c_JsonArray> bb_scripthandler_ScriptMapToScriptArray(const std::map<int32_t, std::string>& map);
// The items of an array into a map; of two items with one hash the first
// wins; items that are not objects with a "script" text are skipped.
std::map<int32_t, std::string> bb_scripthandler_ScriptArrayToScriptMap(const Ref<c_JsonArray>& array);
