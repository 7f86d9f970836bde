// Files the game writes for the player (settings, creatures, levels, texts)
// are written whole or not at all: the bytes go to a temporary file beside the
// target, which is then renamed over it. A crash or a full disc in the middle
// leaves the old file as it was, never a truncated one.
#pragma once

#include <string>
#include <string_view>

// Writes content to path through a temporary file in the same folder and a
// rename. The folder must exist. Returns false (and leaves any old file at
// path untouched) when anything fails; the temporary file is removed then.
bool bb_wholefile_Write(const std::string& path, std::string_view content);
