// The commands of level scripts, in the three sets the host offers a call
// to after its basic functions: generation (the map dot, feature flags, the
// room), modification (layers, start, markers, beacons, creatures, the
// camera) and operation (the running level: timers, the player creature and
// its brain, the dish, the workshop, the HUD, voice lines, completion;
// levels/leveloperations.cpp). Each compares the name exactly (a command in
// capitals does nothing) and tells whether it knew it; a command that
// returns a value puts it in result.
//
// Commands with a count check end an untrusted run on a wrong count (one
// logged line, see levels/levelscript.h). The others, given fewer arguments
// than they read, log and do nothing, as does any command given a number
// that is not finite. Commands that need the game screen (its dish, room,
// canvas or workshop) log and do nothing in a level without one, such as the
// world map's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/value.h"

class c_LevelScriptInterface;
class c_VMScope;

// The four readings of a script argument.
namespace bb_levelargs {
// The stored text: a string's characters, "" for a number or a missing one.
std::string Text(const c_VMArgs& a, size_t i);
// A string as itself, a number as its decimal text, other kinds "".
std::string TextForm(const c_VMArgs& a, size_t i);
// The stored number: a number as itself, 0 for a string.
float StoredNumber(const c_VMArgs& a, size_t i);
// A number as itself, a string's leading decimal number (0 without one).
float Number(const c_VMArgs& a, size_t i);

// Logs that the command was refused and why.
void Refuse(c_LevelScriptInterface& host, const std::string& command, const std::string& why);
// True (logged) when a command without a count check got fewer arguments
// than it reads.
bool TooFew(c_LevelScriptInterface& host, const std::string& command, const c_VMArgs& a, size_t needed);
// False (logged) when one of the numbers is not finite.
bool Finite(c_LevelScriptInterface& host, const std::string& command, std::initializer_list<float> values);
}  // namespace bb_levelargs

class c_LevelScriptGeneration {
public:
    // A submap of a submap of ... at most this deep.
    static constexpr size_t m_MAX_SUBMAP_DEPTH = 8;
    // Entries kept in the unlock list and the room stamp list.
    static constexpr size_t m_MAX_LIST = 1024;
    // "add_room_stamp" appends a name at most this often per call.
    static constexpr int32_t m_MAX_STAMP_COUNT = 100;

    static inline c_LevelScriptInterface* m_script = nullptr;
    static bool m_VMCall(c_LevelScriptInterface* host, c_VMScope* scope, const std::string& name,
                         const c_VMArgs& arguments, Ref<c_VMValue>& result);
    // The levels whose submaps lead to the level of that path, outermost
    // first (empty for a level of the world layer).
    static std::vector<std::string> m_ChainOf(const std::string& levelPath);
    // Forgets every chain (tests).
    static void m_ForgetChains();
};

class c_LevelScriptModification {
public:
    static inline c_LevelScriptInterface* m_script = nullptr;
    static bool m_VMCall(c_LevelScriptInterface* host, c_VMScope* scope, const std::string& name,
                         const c_VMArgs& arguments, Ref<c_VMValue>& result);
};

// The commands of a running level. Beside the script's own, "leave_level"
// asks the player whether to return to the main menu.
class c_LevelScriptOperation {
public:
    static inline c_LevelScriptInterface* m_script = nullptr;
    static bool m_VMCall(c_LevelScriptInterface* host, c_VMScope* scope, const std::string& name,
                         const c_VMArgs& arguments, Ref<c_VMValue>& result);
};
