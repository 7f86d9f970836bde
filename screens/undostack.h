// The undo history of an editor: a bounded list of snapshots (JSON arrays),
// newest first, and a cursor at the snapshot the player sees now (0 is the
// newest). The creature workshop pushes a whole creature file for every
// edit, the map editor a room array. Undo moves the cursor to older
// snapshots, redo back to newer ones; adding a snapshot drops every snapshot
// newer than the cursor first.
//
// Applying an undone or redone snapshot rebuilds the creature (or room),
// and the rebuild reports its own snapshot through an unforced p_AddStep:
// that one report is skipped, so the history keeps its place.
//
// Snapshots are kept as their compact JSON text: an added array is printed
// once (the autosave writes that text) and undo and redo read a new array
// from it. So nothing outside shares a snapshot: the creature reader marks
// motor-unit joints ("muscle": true) in the array it is handed, and editors
// keep changing the arrays they pushed. The text is also a small part of
// the memory an array of the same creature takes.
//
// With autosave on, the current snapshot (the cursor's, the creature the
// player sees) is also written whole to the autosave file after every
// addition, undo and redo, so the workshop's creature survives a crash or a
// quit; the next level that starts with a creature offers it again, also
// while autosave is off (the setting stops the writes, not the reads). A
// level's end empties it, but only when this stack read it while
// autosaving or wrote it: a level that starts without the player's
// creature, or runs with autosave off, leaves the player's autosave as it
// found it. A snapshot of a large creature costs
// milliseconds and painting makes one every update, so the file is written
// at most once in m_AUTOSAVE_INTERVAL_MS of the frame clock: a change sooner
// waits, and the owner's per-update p_Update (or the next change) writes the
// current snapshot once the interval has passed; an owner going away or the
// game quitting writes it at once (p_FlushAutosave). The map editor's stack
// has no autosave. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/object.h"

class c_JsonArray;

class c_UndoStack : public c_Object {
public:
    // With the default limit at most 24 snapshots stay: an addition that
    // brings the count to the limit drops the oldest.
    static constexpr int32_t m_DEFAULT_LIMIT = 25;
    // The bounds of a limit a level sets: below 2 no snapshot would stay
    // after an addition, and a snapshot of a creature at the file limits
    // keeps over 300 KB of text.
    static constexpr int32_t m_MIN_LIMIT = 2;
    static constexpr int32_t m_MAX_LIMIT = 200;
    static inline const std::string m_AUTOSAVE_NAME = "autosaved_creature.json";
    // A refused autosave is kept beside it as "autosaved_creature.refused.<n>.json",
    // n counting up from 1; only the newest m_MAX_REFUSED_COPIES stay.
    static inline const std::string m_REFUSED_STEM = "autosaved_creature.refused.";
    static inline const std::string m_REFUSED_EXTENSION = ".json";
    static constexpr int32_t m_MAX_REFUSED_COPIES = 10;
    static constexpr int32_t m_AUTOSAVE_INTERVAL_MS = 250;

    // Set by p_Undo and p_Redo; the next unforced p_AddStep is ignored and
    // clears it.
    bool m_skipNextStep = false;
    int32_t m_cursor = 0;
    std::deque<std::string> m_snapshots;  // compact JSON texts, newest at the front
    bool m_autosave = false;
    std::string m_autosavePath;
    int32_t m_limit = m_DEFAULT_LIMIT;
    // A failed autosave write is logged once, until a write succeeds again.
    bool m_writeFailed = false;
    // The current snapshot waits for the interval since the last write.
    bool m_autosaveWaiting = false;
    bool m_autosavedOnce = false;
    int32_t m_lastAutosaveMs = 0;
    // This stack offered the autosave or has written into it.
    bool m_autosaveUsed = false;

    static Ref<c_UndoStack> m_new();
    // The workshop's stack: autosave as given, into the save folder's
    // "logs/autosaved_creature.json".
    static Ref<c_UndoStack> m_new2(bool autosave);
    static std::string m_DefaultAutosavePath();

    void p_AddStep(const Ref<c_JsonArray>& snapshot, bool force);
    // A copy of the snapshot at the cursor (what the player sees now), or
    // null when there is none.
    Ref<c_JsonArray> p_Current() const;
    // A copy of the next older snapshot, or null when there is none. The
    // snapshot becomes the autosave.
    Ref<c_JsonArray> p_Undo();
    // A copy of the next newer snapshot, or null when there is none. The
    // snapshot becomes the autosave.
    Ref<c_JsonArray> p_Redo();
    // Drops every snapshot newer than the current one; the skip mark stays.
    void p_ClearRedos();
    bool p_UndoAvailable() const;
    bool p_RedoAvailable() const;
    bool p_IsAutosaving() const;
    int32_t p_Count() const { return static_cast<int32_t>(m_snapshots.size()); }

    // The limit a level asks for ("set_max_undo", a script number): raised
    // to m_MIN_LIMIT, lowered to m_MAX_LIMIT, with a logged line when it is
    // either. The count follows at the next addition.
    void p_SetLimit(double limit);

    // Once per update, also while a dialog pauses the owner: writes a
    // waiting snapshot once the interval passed.
    void p_Update();
    // Writes a waiting snapshot now (the owner is going away, the game
    // quits).
    void p_FlushAutosave();
    // Writes the snapshot whole to the autosave file now, while autosaving.
    void p_SaveToDisc(const Ref<c_JsonArray>& snapshot);
    // Empties the autosave file whenever its path is set, autosave on or off.
    void p_ClearAutosave();
    // The level's end: empties the autosave file when this stack offered it
    // or wrote into it, else leaves it as it is.
    void p_ClearAutosaveIfUsed();
    // The autosave file's text, autosave on or off; "" when the file is
    // missing or empty.
    std::string p_GetAutosavedFile();
    // Keeps the text of an autosave the game refused, written whole beside
    // the autosave under the next free number (one above the highest kept),
    // and deletes the oldest copies past m_MAX_REFUSED_COPIES. The path
    // written, or "" when there is no save folder or the write failed (then
    // nothing is deleted).
    std::string p_KeepRefusedAutosave(const std::string& text);

private:
    // The current snapshot to the autosave file, now or when the interval
    // ends.
    void p_AutosaveCurrent();
    void p_WriteAutosave(const std::string& text);
    // Milliseconds since the last autosave write; no frame clock never waits.
    bool p_IntervalPassed() const;
};
