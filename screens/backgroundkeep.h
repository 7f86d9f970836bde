// A file the game keeps for the player while they edit, written in the
// background: the workshop's autosave of the creature (screens/undostack.h)
// and the room editor's unsaved room (editors/mapeditwindow.h). Its owner
// says when the text it keeps changed (p_Changed) and updates the keep once
// per update (p_Update); once the edits have paused for m_PAUSE_MS of the
// frame clock (without a frame clock, at the next update) the keep asks the
// owner for the text to keep now and writes it whole, read back by the
// game's reader of such a file before it replaces the old one.
//
// No update waits for that write: the text's digest, the file work and the
// first half of the reader (the parse) run on worker threads
// (c_WholeFileJob), and an update spends only the reader's judgement and
// the polls. A change while a write runs waits for it, then for its own
// pause. A write that fails or is refused stays waiting and is tried again
// a whole pause after it, so a full disc is not asked every update, and a
// text the reader refused is neither read nor kept again: the reader's
// verdicts are kept per text (c_ReadBackVerdicts). A refused text is kept
// beside the file by the checked write; one whose copy could not be written
// (a full disc) is kept at the next try that can, at each pause and at the
// flush. A text the file already holds is not written again. A keep that
// makes its folder (m_makeFolder) makes it again before a write when the
// player removed it.
//
// When the owner goes away or the game quits, p_Flush waits for a running
// write and writes what still waits at once; it also compares the file on
// the disc with what the keep last wrote or read there, so a file another
// copy of the game emptied, or the player deleted, is written again. Main
// thread only, the workers' halves aside.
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
#include "core/wholefile.h"
#include "core/worker.h"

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

class c_BackgroundKeep {
public:
    // The pause after the last edit before its text is written.
    static constexpr int32_t m_PAUSE_MS = 250;

    // What a write of the file came to.
    enum class c_Written {
        m_DONE,     // written, or nothing to write (the file holds it)
        m_FAILED,   // not written: the old file stays; worth another try
        m_REFUSED,  // the reader refuses this text: another try gives the same
    };
    // The owner's text to keep now, asked as a write starts; null when
    // there is nothing to keep (the keep then waits no more).
    using t_Text = std::function<const std::string*()>;

    // The file; "" keeps nothing.
    std::string m_path;
    // The file as the player is told it was not kept ("the autosave of your
    // creature", "the unsaved room").
    std::string m_what;
    // Its reader's halves with their verdicts kept.
    c_ReadBackVerdicts m_verdicts;
    // The file's folder is made again when it is gone before a write.
    bool m_makeFolder = false;
    // The owner's text waits for the edits to pause, or for a write that
    // failed to be tried again; the frame clock's time of the last change,
    // or of the last try.
    bool m_waiting = false;
    int32_t m_lastChangeMs = 0;

    c_BackgroundKeep(std::string what, c_ReadBackVerdicts::t_Prepare prepare, c_ReadBackVerdicts::t_Judge judge,
                     t_Text text);
    c_BackgroundKeep(const c_BackgroundKeep&) = delete;
    c_BackgroundKeep& operator=(const c_BackgroundKeep&) = delete;
    // Drops a running write: nothing of it lands afterwards.
    ~c_BackgroundKeep();

    // The owner's text changed: it waits for the pause. Nothing is written
    // here, so the edit that changed it never waits for a write.
    void p_Changed();
    // Nothing of the owner's waits any more (it has nothing to keep).
    void p_Forget() { m_waiting = false; }
    // Once per update, also while a dialog pauses the owner: polls a
    // running write (its judgement and report happen here), else starts
    // the write of a waiting text once no change (nor try) came for the
    // pause.
    void p_Update();
    // Waits for a running write, then writes the owner's text now when it
    // waits or when the file on the disc is no longer what this keep last
    // wrote or read there (another program emptied or removed it). Whether
    // the file holds the owner's text: true also when there is nothing to
    // keep; false when it could not be written or its reader refused it
    // (it stays waiting then).
    bool p_Flush();
    // The same for a text the owner hands over (its text as it is now, key
    // its c_ReadBackVerdicts::m_KeyOf): written at once unless the file on
    // the disc holds it. Whether the file holds it.
    bool p_KeepNow(std::string_view text, const c_TextKey& key);
    // Writes text whole now, after a running write, read back first;
    // nothing when the file holds it already or the reader refused it
    // before. key is the text's (c_ReadBackVerdicts::m_KeyOf).
    c_Written p_Write(std::string_view text, const c_TextKey& key);
    // Drops a running write: the worker is told to stop and waited for, and
    // nothing of it lands over the file afterwards.
    void p_Abandon();
    // Whether a write is on its way (its digest or its job).
    bool p_Running() const { return m_digesting || m_job != nullptr; }
    // Waits for the worker of a running write to end its present half,
    // without judging or reporting: the next p_Update goes on from there.
    void p_WaitForWorker();
    // The file was read and holds these bytes, as far as this keep knows.
    void p_Read(std::string_view bytes) { m_heldKey = c_ReadBackVerdicts::m_KeyOf(bytes); }

private:
    t_Text m_text;
    // The digest of the text the file holds, as far as this keep wrote or
    // read it.
    std::optional<c_TextKey> m_heldKey;
    // The owner's text's digest, once a write of it needed it.
    std::optional<c_TextKey> m_waitingKey;
    // Counts the changes of the owner's text, so a write that ends knows
    // whether the text it wrote is still the one waiting.
    uint64_t m_changes = 0;
    // The running write: the change it started at, its text while the text
    // is digested on the worker (m_digested its key, the worker's alone
    // until it is done), then the write's job and the key of its text.
    uint64_t m_runChange = 0;
    bool m_digesting = false;
    std::string m_digestText;
    c_TextKey m_digested;
    std::unique_ptr<c_WholeFileJob> m_job;
    c_TextKey m_jobKey;
    // The newest text the check refused whose copy could not be written (a
    // full disc): kept as soon as a try goes well, at each pause and at the
    // flush, whatever the owner keeps by then. The keys of the refused texts
    // a copy holds.
    std::optional<std::pair<std::string, c_TextKey>> m_unkeptRefusal;
    std::set<c_TextKey> m_keptRefusals;
    // Last, so its work ends before what it works on goes.
    c_Worker m_digester;

    // Starts the write of the owner's text: its digest on the worker,
    // unless it is known, then the job.
    void p_Start();
    void p_StartJob(std::string text, const c_TextKey& key);
    // Polls a running write; whether one was running.
    bool p_Poll();
    // Waits for a running write and takes its end.
    void p_Finish();
    // What a write of the text of key comes to without writing, if it need
    // not be written (the file holds it, or the reader refused the text
    // before: one no copy holds waits to be kept); else nothing.
    std::optional<c_Written> p_WithoutWriting(std::string_view text, const c_TextKey& key);
    // What a checked write's result comes to; keptAs is where a refused
    // text was kept ("" for nowhere).
    c_Written p_Outcome(c_WholeFileResult result, std::string_view text, const c_TextKey& key,
                        const std::string& keptAs);
    // Notes where a refused text is kept ("" for nowhere): one no copy
    // holds waits in m_unkeptRefusal.
    void p_NoteRefusal(std::string_view text, const c_TextKey& key, const std::string& keptAs);
    // Tries to keep the refused text no copy holds yet; a try that fails
    // counts as a try for the pause.
    void p_KeepUnkeptRefusal();
    // A write's end: done or still waiting (the pause counts from now).
    void p_Settle(c_Written written, bool current);
    // The file's folder, made again when it is gone.
    void p_MakeFolder() const;
    // Whether the file holds the text: this keep last wrote or read it
    // there, and the file still has its length.
    bool p_Holds(const c_TextKey& key) const;
    // Whether the file's bytes on the disc are the text of key.
    bool p_DiscHolds(const c_TextKey& key) const;
    // Whether m_PAUSE_MS of the frame clock passed since the last change or
    // try; without a frame clock nothing waits.
    bool p_PausePassed() const;
};
