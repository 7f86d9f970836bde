// The undo history of an editor: a bounded list of snapshots (JSON arrays),
// newest first, and a cursor at the snapshot the player sees now (0 is the
// newest). The creature workshop pushes a whole creature file for every
// edit, the map editor a room array. Undo moves the cursor to older
// snapshots, redo back to newer ones; adding a snapshot drops every snapshot
// newer than the cursor first.
//
// Applying an undone or redone snapshot rebuilds the creature (or room),
// and the rebuild reports its own snapshot through an unforced p_AddStep:
// that one report is skipped, so the history keeps its place. An owner that
// builds from the snapshot at once (the map editor) moves through
// p_UndoApplied and p_RedoApplied: a snapshot it cannot build from leaves
// the history where it was, skip mark included, so its next edit is a step.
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
// found it.
//
// One reader reads the autosave, m_ReadAutosave: a level's start builds its
// creature from the array it gives, and the write's check (m_ReadBack)
// judges the same array as that build would (c_CreatureFile::m_ReadBack).
// The file is written only once the next level's start would build the
// creature in it: the bytes written are read back through that check before
// they replace the old autosave (bb_wholefile_WriteChecked), and a snapshot
// it refuses, or a write that fails, keeps the old autosave and is told to
// the player once. The check is asked once per text: its verdicts are kept
// under each text's digest (c_ReadBackVerdicts), so an undo or redo onto a
// step already checked writes without a new check, and a text the autosave
// already holds is not written at all.
//
// Reading back a creature at the file's limits takes several frames' time,
// and painting makes a snapshot every update, so a change never writes: it
// is kept in the history at once, and the owner's per-update p_Update
// writes the current snapshot in the background once the edits have paused
// (screens/backgroundkeep.h, the keep the room editor's unsaved room goes
// through too), also while live. An owner going away or the game quitting
// waits for a running write and writes what still waits at once, or what
// the file no longer holds since another program changed it
// (p_FlushAutosave, which tells whether the autosave holds the creature the
// player sees); the level's end abandons a running write before it empties
// the file.
//
// An autosave the game cannot read (a refused permission, a failing disc,
// something not a file in its place) is told to the player once and left as
// it is: the stack that found it neither writes nor empties it. So is a
// refused autosave no copy of which could be kept (p_PutRefusedAutosaveAside).
// A level's start reads it through the reader of the files the game never
// writes over unread (core/guardedread.h).
// The map editor's stack has no autosave (its unsaved room has a keep of
// its own). Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "core/object.h"
#include "core/wholefile.h"
#include "screens/backgroundkeep.h"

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
    // A snapshot the write's check refuses is kept beside the autosave as
    // "autosaved_creature.refused.<n>.json", n counting up from 1; only the
    // newest m_MAX_REFUSED_COPIES stay.
    static inline const std::string m_REFUSED_STEM = "autosaved_creature.refused.";
    static inline const std::string m_REFUSED_EXTENSION = ".json";
    static constexpr int32_t m_MAX_REFUSED_COPIES = 10;
    // An autosave a level's start refused is the only copy of that
    // creature: it is kept under a name of its own,
    // "autosaved_creature.start.refused.<n>.json" (the copies of the name
    // m_START_COPIES_OF), which no later refusal's copies push out, and is
    // never deleted.
    static inline const std::string m_START_COPIES_OF = "autosaved_creature.start.json";
    static inline const std::string m_START_COPY_STEM = "autosaved_creature.start.refused.";
    static constexpr int32_t m_AUTOSAVE_INTERVAL_MS = c_BackgroundKeep::m_PAUSE_MS;
    // The autosave as the player is told it was not kept.
    static inline const std::string m_AUTOSAVE_WHAT = "the autosave of your creature";

    // Set by p_Undo and p_Redo; the next unforced p_AddStep is ignored and
    // clears it.
    bool m_skipNextStep = false;
    int32_t m_cursor = 0;
    std::deque<std::string> m_snapshots;  // compact JSON texts, newest at the front
    bool m_autosave = false;
    // The autosave's background keep: the file, its check and the write on
    // its way (below the names its parts go by here).
    c_BackgroundKeep m_keep{m_AUTOSAVE_WHAT, &c_UndoStack::m_PrepareAutosave, &c_UndoStack::m_JudgeAutosave,
                            [this] { return p_AutosaveText(); }};
    std::string& m_autosavePath = m_keep.m_path;
    int32_t m_limit = m_DEFAULT_LIMIT;
    // The current snapshot waits for the edits to pause, or for a write
    // that failed to be tried again.
    bool& m_autosaveWaiting = m_keep.m_waiting;
    // This stack offered the autosave or has written into it.
    bool m_autosaveUsed = false;
    // The autosave is left as it is: it could not be read, or it is the only
    // copy of a refused creature. Nothing of this stack writes or empties it.
    bool m_leaveAutosave = false;
    // The autosave's check: its reader's halves with their verdicts kept.
    c_ReadBackVerdicts& m_verdicts = m_keep.m_verdicts;

    static Ref<c_UndoStack> m_new();
    // The workshop's stack: autosave as given, into the save folder's
    // "logs/autosaved_creature.json".
    static Ref<c_UndoStack> m_new2(bool autosave);
    static std::string m_DefaultAutosavePath();

    void p_AddStep(const Ref<c_JsonArray>& snapshot, bool force);
    // A copy of the snapshot at the cursor (what the player sees now), or
    // null when there is none.
    Ref<c_JsonArray> p_Current() const;
    // The snapshot at the cursor as its compact JSON text, or null when
    // there is none.
    const std::string* p_CurrentText() const;
    // A copy of the next older snapshot, or null when there is none. The
    // snapshot becomes the autosave.
    Ref<c_JsonArray> p_Undo();
    // A copy of the next newer snapshot, or null when there is none. The
    // snapshot becomes the autosave.
    Ref<c_JsonArray> p_Redo();
    // Builds what the player sees from a snapshot; false when it cannot.
    using t_Apply = std::function<bool(const Ref<c_JsonArray>& snapshot)>;
    // Undo and redo that move only when apply took the snapshot (then as
    // p_Undo and p_Redo do); a snapshot it refuses changes nothing. Whether
    // the history moved.
    bool p_UndoApplied(const t_Apply& apply);
    bool p_RedoApplied(const t_Apply& apply);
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

    // Once per update, also while a dialog pauses the owner and while live:
    // polls a running write (its judgement and report happen here), else
    // starts the write of a waiting snapshot once no change (nor try) came
    // for the interval.
    void p_Update();
    // Waits for a running write, then writes a waiting snapshot now (the
    // owner is going away, the game quits), or the current one when the
    // file no longer holds what this stack wrote there (another copy of the
    // game emptied it, the player deleted it); one that fails stays
    // waiting. Whether the autosave holds the history's current step: true
    // also when autosaving is off or there is no step, false when it could
    // not be written or its reader refused it.
    bool p_FlushAutosave();
    // Writes the snapshot whole to the autosave file now, while autosaving,
    // after a running write.
    void p_SaveToDisc(const Ref<c_JsonArray>& snapshot);
    // Empties the autosave file whenever its path is set, autosave on or
    // off, unless the autosave is left as it is. A running write is
    // abandoned first: nothing of it lands over the emptied file.
    void p_ClearAutosave();
    // Whether a write of the autosave is on its way (its digest or its job).
    bool p_AutosaveRunning() const { return m_keep.p_Running(); }
    // Waits for the worker of a running write to end its present half,
    // without judging or reporting: the next p_Update goes on from there.
    // For those that wait on the write's progress (tests, benchmarks).
    void p_WaitForAutosaveWorker();
    // The level's end: empties the autosave file when this stack offered it
    // or wrote into it, else leaves it as it is.
    void p_ClearAutosaveIfUsed();
    // The autosave file's bytes, autosave on or off; "" when the file is
    // missing or empty. A file that is there but cannot be read gives ""
    // too: the player is told once (until a read of it goes well again), and
    // this stack leaves it as it is (m_leaveAutosave) and does not autosave.
    std::string p_GetAutosavedFile();
    // Keeps the text of an autosave a level's start refused, written whole
    // beside the autosave as "autosaved_creature.start.refused.<n>.json"
    // under the next free number (one above the highest kept); no copy is
    // ever deleted, and a text the newest copy already holds is not written
    // again (bb_wholefile_KeepAside). The path the text is kept in, or ""
    // when there is no save folder or the write failed.
    std::string p_KeepRefusedAutosave(const std::string& text);
    // Puts an autosave the game refused out of the way of the next start:
    // kept beside it (p_KeepRefusedAutosave), then emptied. When no copy
    // could be written the autosave is the only copy left, so it stays as it
    // is: this stack turns its autosave off, leaves the file (m_leaveAutosave)
    // and forgets it used it, so neither a snapshot, a flush nor the level's
    // end writes or empties it. The copy's path, or "" when it stayed.
    std::string p_PutRefusedAutosaveAside(const std::string& text);
    // The autosave's bytes read as a creature file, the one reading of them
    // both a level's start and the write's check make: decoded as text
    // files are (bb_data_DecodeText), at most the creature file's byte
    // limit, beginning with "[" and parsed as a JSON array. Null with no
    // reason when they are empty (no autosave), null with the reason when
    // refused (m_PrepareAutosave, with its line logged).
    static Ref<c_JsonArray> m_ReadAutosave(std::string_view bytes, std::string* reason);
    // m_ReadAutosave as a worker thread runs it: the array as the prepared
    // value, the reason as the refusal and the parser's words as the line
    // to log. Touches nothing shared; gives up once stop is set.
    static c_WholeFilePrepared m_PrepareAutosave(std::string_view bytes, const std::atomic<bool>& stop);
    // The judgement of a prepared autosave: its refusal, else "" for no
    // array (an empty autosave) or what the checked creature reader
    // (c_CreatureFile::m_ReadBack) says of the array.
    static std::string m_JudgeAutosave(const c_WholeFilePrepared& prepared);
    // The autosave's bytes as a level's start takes them, both halves on
    // this thread: "" when they are empty (no autosave) or m_ReadAutosave's
    // array builds a creature through the checked creature reader, else
    // why the start would refuse them.
    static std::string m_ReadBack(std::string_view bytes);

private:
    // Moves the cursor by one toward older (+1) or newer (-1) snapshots and
    // returns a copy of the snapshot there; with apply, only when apply took
    // it. Null when there is nothing there or apply refused it.
    Ref<c_JsonArray> p_Move(int32_t by, const t_Apply* apply);
    // The current snapshot waits for the pause before it goes to the
    // autosave file.
    void p_AutosaveCurrent();
    // The text the autosave keeps now: the current snapshot while
    // autosaving, else none.
    const std::string* p_AutosaveText() const;
};
