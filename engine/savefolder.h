// The per-user save folder: where the game writes settings, logs, creatures,
// levels and recordings. It sits in the engine because code of every layer
// writes below it (a screenshot from the canvas, a level from the editor);
// its names keep the "globals" module prefix they have always had, and
// shell/globals.h still brings them in.
#pragma once

#include <string>

// The save folder, ending with "/" once bb_globals_InitializeSavePath ran.
// Everything the game writes for the player lies below it.
extern std::string bb_globals_PATH_SAVE;

// Chooses the save folder, logs it, and creates it and its sub-folders
// "levels/", "logs/", "recordings/" and "creatures/" where nothing exists yet.
void bb_globals_InitializeSavePath();
// The save folder the game would choose, without creating anything:
// "Documents/VellamarTesk/" below the home folder, which is HOME when it is
// an absolute path, else the home folder of the password entry of the user
// running the program; a user with neither gets
// "../../../VellamarTeskData/" seen from the working directory.
std::string bb_globals_ChooseSavePath();
// The same choice from given inputs: home is HOME's value (null when unset),
// passwdHome the password entry's home folder ("" when there is none).
std::string bb_globals_ChooseSavePathFrom(const char* home, const std::string& passwdHome);
// Uses folder (ending with "/") as the save folder: logs it and creates it,
// its missing parents and its sub-folders. Tests point it at a temporary
// folder this way.
void bb_globals_InitializeSavePathAt(const std::string& folder);

// One game per save folder. A running game holds the save folder: a lock
// (flock) on the file bb_globals_HOLD_FILE in it, taken at start-up before
// anything in the folder is read or written, and held until the process
// ends, however it ends (the system lets go of a dead process's lock, so
// nothing stale is left after a crash or a kill).
inline const std::string bb_globals_HOLD_FILE = "save_folder.lock";

// How taking the hold went: held by this process, held by another running
// game, or none to be had (a file system without locks, a folder where the
// lock file can be neither made nor opened), with why.
enum class c_SaveFolderHold { m_HELD, m_HELD_ELSEWHERE, m_NO_HOLD };
struct c_SaveFolderHoldResult {
    c_SaveFolderHold m_state = c_SaveFolderHold::m_NO_HOLD;
    std::string m_why;
};

// Takes the hold on the save folder (bb_globals_PATH_SAVE) for this
// process; a folder it already holds stays held, and a hold on another
// folder is let go first. Touches nothing in the folder but the lock file,
// which it makes when it is missing.
c_SaveFolderHoldResult bb_globals_HoldSaveFolder();
