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
// Snapshots are copied in and copied out. The creature reader marks
// motor-unit joints ("muscle": true) in the array it is handed, and editors
// keep changing the arrays they pushed; a shared array would change the
// history behind its back.
//
// With autosave on, every added snapshot is also written whole to the
// autosave file, so the workshop's creature survives a crash or a quit; the
// next level that starts with a creature offers it again, and a level's end
// empties it. The map editor's stack has no autosave. Main thread only.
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
    // after an addition, and each kept snapshot of a creature at the file
    // limits holds megabytes.
    static constexpr int32_t m_MIN_LIMIT = 2;
    static constexpr int32_t m_MAX_LIMIT = 200;
    static inline const std::string m_AUTOSAVE_NAME = "autosaved_creature.json";

    // Set by p_Undo and p_Redo; the next unforced p_AddStep is ignored and
    // clears it.
    bool m_skipNextStep = false;
    int32_t m_cursor = 0;
    std::deque<Ref<c_JsonArray>> m_snapshots;  // newest at the front
    bool m_autosave = false;
    std::string m_autosavePath;
    int32_t m_limit = m_DEFAULT_LIMIT;
    // A failed autosave write is logged once, until a write succeeds again.
    bool m_writeFailed = false;

    static Ref<c_UndoStack> m_new();
    // The workshop's stack: autosave as given, into the save folder's
    // "logs/autosaved_creature.json".
    static Ref<c_UndoStack> m_new2(bool autosave);
    static std::string m_DefaultAutosavePath();

    void p_AddStep(const Ref<c_JsonArray>& snapshot, bool force);
    // A copy of the next older snapshot, or null when there is none.
    Ref<c_JsonArray> p_Undo();
    // A copy of the next newer snapshot, or null when there is none.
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

    // Writes the snapshot whole to the autosave file while autosaving.
    void p_SaveToDisc(const Ref<c_JsonArray>& snapshot);
    // Empties the autosave file whenever its path is set, autosave on or off.
    void p_ClearAutosave();
    // The autosave file's text; "" while autosave is off or the file is
    // missing or empty.
    std::string p_GetAutosavedFile();

private:
    void p_WriteAutosave(const std::string& text);
};
