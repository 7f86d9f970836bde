// The one reader of the files the game must never write over when it
// cannot read them: the settings, the workshop's autosave and the unlocked
// levels. Each holds what the player set, built or won, and the game writes
// it again later; a file it could not read taken for a missing one would be
// replaced by defaults or an empty list.
//
// So the reader tells "nothing there" from "there, but not readable", and
// says why. It never waits on what stands at the path: a pipe (whose open
// waits for a writer) or a device is opened without blocking, and only a
// regular file is read.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

// How reading a file went.
enum class c_GuardedRead {
    m_READ,        // its bytes
    m_MISSING,     // nothing there, nor a folder it could be in
    m_UNREADABLE,  // something there that could not be read
};

// Opens path for reading as open(2) does, without waiting: a descriptor, or
// -1 with errno set. What bb_guardedread_Read opens with unless a test hands
// it a stand-in that fails as a failing disc would.
int bb_guardedread_Open(const char* path);

// Reads at most maxBytes of the file at path into bytes (emptied first).
// m_UNREADABLE leaves bytes empty and why saying why, in the system's
// words where it has them ("Permission denied", "Is a directory") or "it is
// not a regular file" for a pipe, a device or a socket. open must open
// without blocking, as bb_guardedread_Open does.
c_GuardedRead bb_guardedread_Read(const std::string& path, std::string& bytes, std::string& why,
                                  size_t maxBytes = std::numeric_limits<size_t>::max(),
                                  int (*open)(const char* path) = &bb_guardedread_Open);
