// Files the game writes for the player (settings, creatures, levels, texts)
// are written whole or not at all: the bytes go to a temporary file beside the
// target, which is then renamed over it. A crash or a full disc in the middle
// leaves the old file as it was, never a truncated one.
//
// After the rename the folder is synced too, so the new name survives a
// power cut along with the bytes.
//
// A file the player keeps is also read back before it replaces the old one:
// the bytes as they landed in the temporary file go through the game's own
// reader of that kind of file, the one that will read it at the next start.
// A file the reader refuses never replaces the old one, so the game never
// writes over a good file one it cannot read back; its text is kept beside
// it instead (bb_wholefile_KeepAside), so nothing the player made is lost
// because writer and reader disagree.
//
// The temporary file is named after the target and the writing process:
// "<name>.part<pid>". A game that ends in the middle of a write leaves it
// behind; bb_wholefile_RemoveLeftTemporaries clears those at the next start.
//
// A file that is a symbolic link (a player who keeps the settings
// elsewhere) stays one: the write goes to the end of its chain of links,
// with the temporary file, the rename, the sync and any refused copy in
// that file's folder. A link that leads nowhere a file can be written
// fails as any file that cannot be written does.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/object.h"
#include "core/worker.h"

// How many refused copies stay beside one file: the newest.
constexpr int32_t bb_wholefile_MaxKeptAside = 10;

// Writes content to path through a temporary file in the same folder and a
// rename, then syncs the folder; a path that is a symbolic link is followed
// to the file it ends in (a relative link read from its own folder), which
// gets content while the link stays. The folder must exist. Returns false (and
// leaves any old file at path untouched) when the write or the rename
// fails; the temporary file is removed then. A folder standing at path
// fails at once, before a byte is written. A folder that cannot be synced
// after the rename still gives true: the new file has already replaced the
// old one, so the old one is not there to be kept, and saying "not written"
// would be untrue (the player would be told a file in place was not kept).
// The failure is logged, without "ERROR", the first time for each folder in
// a run.
bool bb_wholefile_Write(const std::string& path, std::string_view content);

// Which copies stay beside a file once one more is kept there.
enum class c_AsideKeep {
    // The newest bb_wholefile_MaxKeptAside: copies of texts refused while
    // the older file stayed in place.
    m_NEWEST,
    // Every one: each is the only copy of what the player made.
    m_EVERY,
};

// Keeps text beside path, written whole as "<stem>.refused.<n><extension>"
// in path's folder ("logs/autosaved_creature.json" gives
// "logs/autosaved_creature.refused.3.json", "logs/unsaved_room.json"
// "logs/unsaved_room.refused.3.json", "notes" "notes.refused.3"); beside
// the file a link at path ends in. n is one above the highest number of a
// regular file of that form there (1 for the first); a number with a
// leading zero or more than 18 digits is no copy's. With m_NEWEST, after
// the write the oldest copies go, so the newest bb_wholefile_MaxKeptAside
// stay; with m_EVERY none goes. When the newest copy there holds the same
// bytes, nothing is written and that copy is the answer: a text refused
// again and again is kept once. Returns the path the text is kept in, or ""
// when path is empty or the copy could not be written (then nothing is
// deleted). noun names the text in the log lines ("could not write the copy
// of the refused <noun> '<path>'", "deleted the refused <noun> '<path>'").
std::string bb_wholefile_KeepAside(const std::string& path, std::string_view text, const std::string& noun = "file",
                                   c_AsideKeep keep = c_AsideKeep::m_NEWEST);

// Moves the file at path aside under the name bb_wholefile_KeepAside would
// give its next copy, by a rename followed by a sync of the folder, so a
// file the game cannot even read is kept as it is; the oldest copies past
// bb_wholefile_MaxKeptAside go. The path it now has, or "" when it could not
// be moved (it stays then).
std::string bb_wholefile_MoveAside(const std::string& path, const std::string& noun = "file");

// Whether a file's name (no folder) is that of a copy the two functions
// above make: "<stem>.refused.<n><extension>", n as they number it, the
// extension empty or one dot and what follows it. Lists of the player's
// files (creatures, rooms, racers) leave such copies out: the reader
// refused their text.
bool bb_wholefile_IsAsideCopy(std::string_view name);

// Where a copy kept beside path is, as the player is told it: "'<name>' in
// the same folder", or the copy's whole path when it lies in another folder
// (beside the file a link points to).
std::string bb_wholefile_CopyPlace(const std::string& path, const std::string& copy);

// Removes, in folder and every folder below it (links are not followed),
// the temporary files of whole-file writes that a game ended before
// finishing: regular files named "<name>.part<pid>" whose process no longer
// runs. A file of a running process (this one's among them, or one of
// another user), a folder, a link and any other name (".partial",
// ".part12a", ".part012") stay. Each removal is logged. Returns how many
// went. Called once at start-up with the save folder.
int32_t bb_wholefile_RemoveLeftTemporaries(const std::string& folder);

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
// the reader refuses them, the old file stays, the temporary file goes and
// content is kept beside path (bb_wholefile_KeepAside). Every refusal is
// logged with the reader's reason and where the text is kept (or that no
// copy could be kept), a write that fails once per run of failures; each is
// told to the player on screen once (core/playernotice.h), naming
// check.m_what and the copy's file name (its whole path when it is kept in
// another folder). A write that goes well lets the next failure of that
// file be told and logged again. keptAs, when given, gets the path a
// refused text is kept in ("" when it was not refused or no copy could be
// kept). asideOf, when given, is where a refused text is kept: beside that
// path, under its name, rather than beside path; a file in a folder made
// for the write keeps its refused text elsewhere, so the folder can go
// again.
c_WholeFileResult bb_wholefile_WriteChecked(const std::string& path, std::string_view content,
                                            const c_WholeFileCheck& check, std::string* keptAs = nullptr,
                                            const std::string& asideOf = "");

// ------------------------------------------------------------ off the main thread
//
// Reading a large file back takes longer than a frame, so a write can be
// checked in two halves: the file work (the temporary file written and
// synced, read back, compared) and the pure part of the reader run on a
// worker thread; the reader's judgement, which may ask the game's caches
// and log, runs on the main thread once the worker is done, and the rename
// and the folder's sync go back to the worker, since both wait on the disc.
// The logging, the player's lines and the copy kept aside are those of
// bb_wholefile_WriteChecked, which runs the same steps on its own thread.

// What the reader's first half made of the bytes read back, for its
// judgement.
struct c_WholeFilePrepared {
    // What the judgement needs (the parsed text), or null.
    Ref<c_Object> m_value;
    // Why the reader already refuses the bytes, "" when it does not.
    std::string m_refusal;
    // A line the reader would have logged, logged on the main thread
    // before the judgement.
    std::string m_logged;
};

// The game's reader of a player's file in two halves.
struct c_WholeFileReader {
    // As c_WholeFileCheck::m_what.
    std::string m_what;
    // Runs on a worker thread with the bytes read back: must touch nothing
    // shared (no log, no cache, no game object, no script). A long one
    // looks at stop now and then and may give up once it is set (its
    // answer is not wanted any more). Null: nothing is prepared.
    std::function<c_WholeFilePrepared(std::string_view bytes, const std::atomic<bool>& stop)> m_prepare;
    // Runs on the main thread with what m_prepare made (its refusal
    // included) whenever the bytes read back as written: "" when the
    // reader takes them, else why not. Null: m_prepare's refusal is the
    // verdict.
    std::function<std::string(const c_WholeFilePrepared& prepared)> m_judge;
};

// The reader's verdict on bytes with both halves on this thread, as a
// synchronous check or a reading at a level's start asks it.
std::string bb_wholefile_Read(const c_WholeFileReader& reader, std::string_view bytes);

// A checked write of one file on a worker thread, started at once. The
// owner polls it once per update (p_Poll), which judges on the main thread
// and reports as bb_wholefile_WriteChecked does; it may wait for it (a quit)
// or abandon it (the file is about to be emptied). One write of a path at a
// time: the owner waits for or abandons its job before it writes the path
// again. Main thread only.
class c_WholeFileJob {
public:
    struct c_State;

    static std::unique_ptr<c_WholeFileJob> m_Start(std::string path, std::string content, c_WholeFileReader reader);
    c_WholeFileJob(const c_WholeFileJob&) = delete;
    c_WholeFileJob& operator=(const c_WholeFileJob&) = delete;
    // Abandons a job that has not finished.
    ~c_WholeFileJob();

    const std::string& p_Path() const;
    const std::string& p_Content() const { return m_content; }
    // Once the job reported a refusal: where its text was kept, "" when no
    // copy could be written.
    const std::string& p_KeptAside() const;
    // Nothing while the worker works. Once it is done, the next poll judges
    // the bytes (the main thread's share) and, when the reader takes them,
    // hands the rename back to the worker; the poll after that reports. The
    // result, at once and at every poll after.
    std::optional<c_WholeFileResult> p_Poll();
    // Waits for the job and finishes it as polls would.
    c_WholeFileResult p_Wait();
    // Waits for the worker's present half only, without judging or
    // reporting: the next p_Poll goes on from there.
    void p_WaitForWorker();
    // Ends the job without a report: the worker is told to stop and waited
    // for, and its temporary file goes, so nothing of the job is renamed
    // over the file afterwards. A rename already done stays.
    void p_Abandon();
    bool p_Finished() const;

private:
    enum class c_Stage { m_CHECKING, m_PLACING, m_DONE, m_ABANDONED };
    c_WholeFileJob();

    std::string m_content;
    std::unique_ptr<c_State> m_state;
    c_Stage m_stage = c_Stage::m_CHECKING;
    // Last, so it is waited for before the state it works on goes.
    c_Worker m_worker;
};
