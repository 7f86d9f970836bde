// Lines the player must read on screen, not only in the log: something the
// player made or won was not kept (a save folder that is full or read-only,
// a file the game's own reader refuses). The writer that fails tells; the
// application shows each line for a few seconds above whatever mode runs.
//
// A failure that repeats (an autosave written every few updates into a full
// folder) is told once: a subject stays told until a write of it succeeds
// again (bb_playernotice_Kept), so the player is not shown the same line
// every quarter of a second, and is told again after it went well between.
// Main thread only, like the log.
#pragma once

#include <string>
#include <vector>

// Queues text for the screen unless subject was already told and not kept
// since. Returns whether it was queued. The text is also logged.
bool bb_playernotice_Tell(const std::string& subject, const std::string& text);

// A write of subject went well: the next failure of it is told again.
void bb_playernotice_Kept(const std::string& subject);

// The lines queued since the last call, oldest first.
std::vector<std::string> bb_playernotice_Take();

// Forgets every queued line and every subject told (tests, a new run).
void bb_playernotice_Reset();
