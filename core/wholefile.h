// Files the game writes for the player (settings, creatures, levels, texts)
// are written whole or not at all: the bytes go to a temporary file beside the
// target, which is then renamed over it. A crash or a full disc in the middle
// leaves the old file as it was, never a truncated one.
//
// A file the player keeps is also read back before it replaces the old one:
// the bytes as they landed in the temporary file go through the game's own
// reader of that kind of file, the one that will read it at the next start.
// A file the reader refuses is never kept, so the game never writes over a
// good file one it cannot read back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Writes content to path through a temporary file in the same folder and a
// rename. The folder must exist. Returns false (and leaves any old file at
// path untouched) when anything fails; the temporary file is removed then.
bool bb_wholefile_Write(const std::string& path, std::string_view content);

// What a player's file is and how the game reads it back.
struct c_WholeFileCheck {
    // Names the file for the player, as a sentence goes on after it:
    // "the autosave of your creature", "your settings".
    std::string m_what;
    // The game's reader of such a file, given the bytes read back from the
    // temporary file: "" when it takes them, else why it refuses them.
    std::function<std::string(std::string_view bytes)> m_readBack;
};

// How a checked write went.
enum class c_WholeFileResult { m_WRITTEN, m_NOT_WRITTEN, m_REFUSED };

// Writes content to path as bb_wholefile_Write does, with one more step
// between the write and the rename: the temporary file is read back and
// given to check.m_readBack. When the bytes read back differ from content or
// the reader refuses them, the old file stays and the temporary file goes.
// Every refusal is logged with the reader's reason, a write that fails once
// per run of failures; each is told to the player on screen once
// (core/playernotice.h), naming check.m_what. A write that goes well lets
// the next failure of that file be told and logged again.
c_WholeFileResult bb_wholefile_WriteChecked(const std::string& path, std::string_view content,
                                            const c_WholeFileCheck& check);
