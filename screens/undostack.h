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
// writes the current snapshot once the edits have paused for
// m_AUTOSAVE_INTERVAL_MS of the frame clock (without a frame clock, at the
// next p_Update), also while live. No update waits for that write: the
// text's digest, the file work and the parse run on worker threads
// (c_WholeFileJob), and an update spends only the creature reader's
// judgement of the parsed text and the polls. A change while a write runs
// waits for it, then for its own pause. A write that fails or is refused
// stays waiting and is tried again a whole interval after it, so a full
// disc is not asked every update, and a text the reader refused is not read
// nor kept again once a copy of it is kept; a refused text whose copy could
// not be written is kept at the next try that can (each pause, the quit).
// An owner going away or the game quitting waits for a running write and
// writes what still waits at once (p_FlushAutosave); the level's end
// abandons a running write before it empties the file. The autosave's
// folder ("logs/") is made again before a write when the player removed it.
//
// An autosave the game cannot read (a refused permission, a failing disc,
// something not a file in its place) is told to the player once and left as
// it is: the stack that found it neither writes nor empties it. So is a
// refused autosave no copy of which could be kept (p_PutRefusedAutosaveAside).
// A level's start reads it through the reader of the files the game never
// writes over unread (core/guardedread.h).
// The map editor's stack has no autosave. Main thread only.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/digest.h"
#include "core/object.h"
#include "core/wholefile.h"
#include "core/worker.h"

class c_JsonArray;

// A text as the verdicts know it: its digest and its length.
struct c_TextKey {
    t_Sha256 m_digest{};
    size_t m_length = 0;
    auto operator<=>(const c_TextKey&) const = default;
};

// A reader of a player's file with its verdicts kept: the reader is asked
// once per text, and the same text again gets the verdict it gave then.
// Writing a file the reader checks through p_Verdict or p_Reader, a text
// checked once is never checked again, whether it was taken or refused: a
// kept verdict spares both halves of the reader. The reader must give the
// same verdict on the same bytes every time, as the game's readers do. The
// newest m_CAPACITY verdicts are kept. Main thread only (m_prepare aside,
// which runs on a write's worker).
class c_ReadBackVerdicts {
public:
    using t_Prepare = std::function<c_WholeFilePrepared(std::string_view bytes, const std::atomic<bool>& stop)>;
    using t_Judge = std::function<std::string(const c_WholeFilePrepared& prepared)>;
    // More than the longest history holds, so a step checked while it is
    // in the history keeps its verdict unless many more were checked since.
    static constexpr size_t m_CAPACITY = 256;

    // The reader asked, in its two halves (c_WholeFileReader): the pure
    // first, then the judgement ("" when it takes the bytes, else why it
    // refuses them).
    t_Prepare m_prepare;
    t_Judge m_judge;

    c_ReadBackVerdicts(t_Prepare prepare, t_Judge judge) : m_prepare(std::move(prepare)), m_judge(std::move(judge)) {}

    static c_TextKey m_KeyOf(std::string_view bytes);
    // The verdict kept on the text, or null when the reader never read it.
    const std::string* p_Known(const c_TextKey& key) const;
    // The reader's verdict on bytes, both halves on this thread: the one
    // kept, else the reader's, kept. key, when given, is the bytes' own
    // (m_KeyOf), so they are not digested again.
    std::string p_Verdict(std::string_view bytes, const c_TextKey* key = nullptr);
    // The reader for a write of the text of key on a worker thread
    // (c_WholeFileJob): with a verdict kept, nothing is prepared and the
    // judgement is that verdict; else the reader's halves, and the verdict
    // it gives is kept.
    c_WholeFileReader p_Reader(const std::string& what, const c_TextKey& key);
    // Keeps the reader's verdict on the text of key.
    void p_Keep(const c_TextKey& key, const std::string& verdict);

private:
    std::map<c_TextKey, std::string> m_verdicts;
    std::deque<c_TextKey> m_order;  // oldest first
};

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
    static constexpr int32_t m_AUTOSAVE_INTERVAL_MS = 250;
    // The autosave as the player is told it was not kept.
    static inline const std::string m_AUTOSAVE_WHAT = "the autosave of your creature";

    // Set by p_Undo and p_Redo; the next unforced p_AddStep is ignored and
    // clears it.
    bool m_skipNextStep = false;
    int32_t m_cursor = 0;
    std::deque<std::string> m_snapshots;  // compact JSON texts, newest at the front
    bool m_autosave = false;
    std::string m_autosavePath;
    int32_t m_limit = m_DEFAULT_LIMIT;
    // The current snapshot waits for the edits to pause, or for a write
    // that failed to be tried again; the frame clock's time of the last
    // change of the current snapshot, or of the last try.
    bool m_autosaveWaiting = false;
    int32_t m_lastChangeMs = 0;
    // This stack offered the autosave or has written into it.
    bool m_autosaveUsed = false;
    // The autosave is left as it is: it could not be read, or it is the only
    // copy of a refused creature. Nothing of this stack writes or empties it.
    bool m_leaveAutosave = false;
    // The autosave's check: its reader's halves with their verdicts kept.
    c_ReadBackVerdicts m_verdicts{&c_UndoStack::m_PrepareAutosave, &c_UndoStack::m_JudgeAutosave};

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
    // owner is going away, the game quits); one that fails stays waiting.
    void p_FlushAutosave();
    // Writes the snapshot whole to the autosave file now, while autosaving,
    // after a running write.
    void p_SaveToDisc(const Ref<c_JsonArray>& snapshot);
    // Empties the autosave file whenever its path is set, autosave on or
    // off, unless the autosave is left as it is. A running write is
    // abandoned first: nothing of it lands over the emptied file.
    void p_ClearAutosave();
    // Whether a write of the autosave is on its way (its digest or its job).
    bool p_AutosaveRunning() const { return m_digesting || m_job; }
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
    // What a write of the autosave came to.
    enum class c_Written {
        m_DONE,     // written, or nothing to write (the file holds it, or is left)
        m_FAILED,   // not written: the old file stays; worth another try
        m_REFUSED,  // the reader refuses this text: another try gives the same
    };
    // The digest of the text the autosave file holds, as far as this stack
    // wrote or read it.
    std::optional<c_TextKey> m_heldKey;
    // The current snapshot's digest, once a write of it needed it.
    std::optional<c_TextKey> m_waitingKey;
    // Counts the changes of the current snapshot, so a write that ends
    // knows whether the snapshot it wrote is still the one waiting.
    uint64_t m_changes = 0;
    // The newest text the write's check refused whose copy could not be
    // written (a full disc): kept as soon as a try goes well, at each pause
    // and at the quit, whatever the history holds by then. The keys of the
    // refused texts a copy holds.
    std::optional<std::pair<std::string, c_TextKey>> m_unkeptRefusal;
    std::set<c_TextKey> m_keptRefusals;
    // The running write: the change it started at, its text while the text
    // is digested on the worker (m_digested its key, the worker's alone
    // until it is done), then the write's job and the key of its text.
    uint64_t m_runChange = 0;
    bool m_digesting = false;
    std::string m_digestText;
    c_TextKey m_digested;
    std::unique_ptr<c_WholeFileJob> m_job;
    c_TextKey m_jobKey;
    // Last, so its work ends before what it works on goes.
    c_Worker m_digester;

    // Moves the cursor by one toward older (+1) or newer (-1) snapshots and
    // returns a copy of the snapshot there; with apply, only when apply took
    // it. Null when there is nothing there or apply refused it.
    Ref<c_JsonArray> p_Move(int32_t by, const t_Apply* apply);
    // The current snapshot to the autosave file, when the interval ends.
    void p_AutosaveCurrent();
    // What a write of the text of key comes to without writing, if it need
    // not be written (the file holds it, or is left, or the reader refused
    // the text before: one no copy holds waits to be kept); else nothing.
    std::optional<c_Written> p_WithoutWriting(std::string_view text, const c_TextKey& key);
    // What a checked write's result comes to for the autosave; keptAside is
    // where a refused text was kept.
    c_Written p_Outcome(c_WholeFileResult result, std::string_view text, const c_TextKey& key,
                        const std::string& keptAside);
    // Notes where a refused text is kept ("" for nowhere): one no copy
    // holds waits in m_unkeptRefusal.
    void p_NoteRefusal(std::string_view text, const c_TextKey& key, const std::string& keptAside);
    // Tries to keep the refused text no copy holds yet; a try that fails
    // counts as a try for the pause.
    void p_KeepUnkeptRefusal();
    // The autosave's folder, made again when it is gone (the player cleared
    // the logs while the game runs), before a write into it.
    void p_MakeFolder() const;
    // A write's end: done or still waiting (the pause counts from now).
    void p_Settle(c_Written written, bool current);
    c_Written p_WriteAutosave(std::string_view text, const c_TextKey& key);
    // Starts the write of the current snapshot: its digest on the worker,
    // unless it is known, then the job.
    void p_StartAutosave();
    void p_StartJob(std::string text, const c_TextKey& key);
    // Polls a running write; whether one was running.
    bool p_PollAutosave();
    // Waits for a running write and takes its end.
    void p_FinishAutosave();
    // Drops a running write: nothing of it lands afterwards.
    void p_AbandonAutosave();
    // Whether the autosave file holds the text: this stack last wrote or
    // read it there, and the file still has its length.
    bool p_Holds(const c_TextKey& key) const;
    // Whether m_AUTOSAVE_INTERVAL_MS of the frame clock passed since the
    // last change or try; without a frame clock nothing waits.
    bool p_PausePassed() const;
};
