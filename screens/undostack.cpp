#include "screens/undostack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/guardedread.h"
#include "core/json.h"
#include "core/playernotice.h"
#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "creature/creaturefile.h"
#include "engine/data.h"
#include "engine/savefolder.h"
#include "pool/playersaveload.h"
#include "scene2d/asset.h"
#include "scene2d/timekeeper.h"

Ref<c_UndoStack> c_UndoStack::m_new() { return bb_New<c_UndoStack>(); }

Ref<c_UndoStack> c_UndoStack::m_new2(bool autosave) {
    Ref<c_UndoStack> stack = m_new();
    stack->m_autosave = autosave;
    stack->m_autosavePath = m_DefaultAutosavePath();
    return stack;
}

// Before the save folder is chosen there is no autosave.
std::string c_UndoStack::m_DefaultAutosavePath() {
    return bb_globals_PATH_SAVE.empty() ? "" : bb_globals_PATH_SAVE + "logs/" + m_AUTOSAVE_NAME;
}

void c_UndoStack::p_AddStep(const Ref<c_JsonArray>& snapshot, bool force) {
    const bool skip = m_skipNextStep;
    m_skipNextStep = false;
    if (skip && !force) return;
    p_ClearRedos();
    m_snapshots.push_front(bb_json_Print(snapshot));
    m_cursor = 0;
    p_AutosaveCurrent();
    while (p_Count() >= m_limit && !m_snapshots.empty()) m_snapshots.pop_back();
    bb_printlog_PrintLog("adding step, new total : " + bb_text_FromInt(p_Count()));
}

Ref<c_JsonArray> c_UndoStack::p_Undo() { return p_Move(1, nullptr); }

Ref<c_JsonArray> c_UndoStack::p_Redo() { return p_Move(-1, nullptr); }

bool c_UndoStack::p_UndoApplied(const t_Apply& apply) { return p_Move(1, &apply) != nullptr; }

bool c_UndoStack::p_RedoApplied(const t_Apply& apply) { return p_Move(-1, &apply) != nullptr; }

Ref<c_JsonArray> c_UndoStack::p_Current() const {
    if (m_snapshots.empty()) return nullptr;
    return bb_json_ParseArray(m_snapshots[static_cast<size_t>(m_cursor)]);
}

Ref<c_JsonArray> c_UndoStack::p_Move(int32_t by, const t_Apply* apply) {
    const int32_t n = p_Count();
    const int32_t to = m_cursor + by;
    if (n == 0 || to < 0 || to > n - 1) return nullptr;
    Ref<c_JsonArray> snapshot = bb_json_ParseArray(m_snapshots[static_cast<size_t>(to)]);
    // Refused, the step is not taken: the cursor, the skip mark and the
    // autosave stay as they were.
    if (apply && !(*apply)(snapshot)) return nullptr;
    m_cursor = to;
    m_skipNextStep = true;
    if (by > 0)
        bb_printlog_PrintLog("getting undo step " + bb_text_FromInt(m_cursor) + " out of len " + bb_text_FromInt(n));
    p_AutosaveCurrent();
    return snapshot;
}

void c_UndoStack::p_ClearRedos() {
    while (m_cursor > 0 && !m_snapshots.empty()) {
        m_snapshots.pop_front();
        --m_cursor;
    }
    m_cursor = 0;
}

bool c_UndoStack::p_UndoAvailable() const { return !m_snapshots.empty() && m_cursor < p_Count() - 1; }

bool c_UndoStack::p_RedoAvailable() const { return !m_snapshots.empty() && m_cursor > 0; }

bool c_UndoStack::p_IsAutosaving() const { return m_autosave && !m_autosavePath.empty(); }

void c_UndoStack::p_SetLimit(double limit) {
    int32_t set;
    if (!(limit >= m_MIN_LIMIT)) {  // NaN too
        set = m_MIN_LIMIT;
        bb_printlog_PrintLog("undo limit " + bb_text_FromFloat(limit) + " is below " + bb_text_FromInt(m_MIN_LIMIT) +
                             "; the limit is " + bb_text_FromInt(set));
    } else if (limit > m_MAX_LIMIT) {
        set = m_MAX_LIMIT;
        bb_printlog_PrintLog("undo limit " + bb_text_FromFloat(limit) + " is above " + bb_text_FromInt(m_MAX_LIMIT) +
                             "; the limit is " + bb_text_FromInt(set));
    } else {
        set = static_cast<int32_t>(std::trunc(limit));
    }
    m_limit = set;
}

void c_UndoStack::p_Update() {
    // A write on its way is seen through first: a change made meanwhile
    // waits for it, then for its own pause.
    if (p_PollAutosave()) return;
    if (!(m_autosaveWaiting || m_unkeptRefusal) || !p_PausePassed()) return;
    p_KeepUnkeptRefusal();
    if (m_autosaveWaiting) p_StartAutosave();
}

void c_UndoStack::p_FlushAutosave() {
    p_FinishAutosave();
    p_KeepUnkeptRefusal();
    if (!m_autosaveWaiting) return;
    // The cursor's snapshot: after an undo the player sees an older one than
    // the newest. Dropping redos keeps the cursor on the same snapshot.
    if (!p_IsAutosaving() || m_cursor < 0 || m_cursor >= p_Count()) {
        m_autosaveWaiting = false;
        return;
    }
    const std::string& text = m_snapshots[static_cast<size_t>(m_cursor)];
    if (!m_waitingKey || m_waitingKey->m_length != text.size()) m_waitingKey = c_ReadBackVerdicts::m_KeyOf(text);
    p_Settle(p_WriteAutosave(text, *m_waitingKey), true);
}

void c_UndoStack::p_SaveToDisc(const Ref<c_JsonArray>& snapshot) {
    if (!p_IsAutosaving() || !snapshot) return;
    p_FinishAutosave();
    m_autosaveUsed = true;
    const std::string text = bb_json_Print(snapshot);
    if (p_WriteAutosave(text, c_ReadBackVerdicts::m_KeyOf(text)) == c_Written::m_DONE) m_autosaveWaiting = false;
}

void c_UndoStack::p_ClearAutosave() {
    // A snapshot still waiting would fill the emptied file again, and a
    // write on its way would land over it.
    m_autosaveWaiting = false;
    p_AbandonAutosave();
    if (m_autosavePath.empty()) return;
    p_WriteAutosave("", c_ReadBackVerdicts::m_KeyOf(""));
}

void c_UndoStack::p_ClearAutosaveIfUsed() {
    if (m_autosaveUsed) p_ClearAutosave();
}

namespace {

// An autosave that cannot be read is told once until it is read again.
std::string readSubject(const std::string& path) { return path + " (read)"; }

}  // namespace

std::string c_UndoStack::p_GetAutosavedFile() {
    // The setting stops the writes only: a creature autosaved before it was
    // turned off is still the player's and is offered.
    if (m_autosavePath.empty()) return "";
    // Offered to a level while autosaving, the autosave is that level's to
    // keep or empty; with autosave off nothing of the level goes into it,
    // and it stays for the next.
    if (p_IsAutosaving()) m_autosaveUsed = true;
    // Read here rather than through the text cache, which reads a file it
    // cannot open as an empty one: an autosave the game cannot read is not
    // "no autosave", and no write may go over it.
    std::string bytes, why;
    switch (bb_guardedread_Read(m_autosavePath, bytes, why)) {
    case c_GuardedRead::m_MISSING: return "";
    case c_GuardedRead::m_UNREADABLE:
        bb_printlog_PrintError(true, "could not read the autosave '" + m_autosavePath + "': " + why);
        bb_playernotice_Tell(readSubject(m_autosavePath),
                             "Your autosaved creature could not be read from '" + m_autosavePath + "' (" + why +
                                 "); the game leaves the file as it is and does not autosave until it can read it.");
        m_leaveAutosave = true;
        m_autosave = false;
        m_autosaveUsed = false;
        m_autosaveWaiting = false;
        return "";
    case c_GuardedRead::m_READ: break;
    }
    bb_playernotice_Kept(readSubject(m_autosavePath));
    m_heldKey = c_ReadBackVerdicts::m_KeyOf(bytes);
    return bytes;
}

// The copies are the whole-file writer's, under the autosave's own name.
static_assert(c_UndoStack::m_MAX_REFUSED_COPIES == bb_wholefile_MaxKeptAside);

std::string c_UndoStack::p_KeepRefusedAutosave(const std::string& text) {
    if (m_autosavePath.empty()) return "";
    // Not among the copies of refused writes, whose newest ten stay: this
    // one is the only copy of the creature.
    const std::string copiesOf = (std::filesystem::path(m_autosavePath).parent_path() / m_START_COPIES_OF).string();
    return bb_wholefile_KeepAside(copiesOf, text, "autosave", c_AsideKeep::m_EVERY);
}

std::string c_UndoStack::p_PutRefusedAutosaveAside(const std::string& text) {
    const std::string aside = p_KeepRefusedAutosave(text);
    if (!aside.empty()) {
        p_ClearAutosave();
        return aside;
    }
    m_leaveAutosave = true;
    m_autosave = false;
    m_autosaveUsed = false;
    m_autosaveWaiting = false;
    p_AbandonAutosave();
    return "";
}

void c_UndoStack::p_AutosaveCurrent() {
    m_waitingKey.reset();
    ++m_changes;
    if (!p_IsAutosaving()) return;
    m_autosaveUsed = true;
    m_autosaveWaiting = true;
    // Never written here: the check of a large creature takes longer than
    // an update, and the edit that made the step must not wait for it.
    if (c_TimeKeeper::m_main) m_lastChangeMs = c_TimeKeeper::m_main->m_time;
}

void c_UndoStack::p_StartAutosave() {
    if (!p_IsAutosaving() || m_cursor < 0 || m_cursor >= p_Count()) {
        m_autosaveWaiting = false;
        return;
    }
    const std::string& text = m_snapshots[static_cast<size_t>(m_cursor)];
    m_runChange = m_changes;
    if (m_waitingKey && m_waitingKey->m_length == text.size()) {
        p_StartJob(text, *m_waitingKey);
        return;
    }
    // The digest of a creature at the file's limits takes most of a frame:
    // it is made on the worker, of a copy the worker alone reads.
    m_digestText = text;
    m_digesting = true;
    m_digester.p_Start([this] { m_digested = c_ReadBackVerdicts::m_KeyOf(m_digestText); });
}

void c_UndoStack::p_StartJob(std::string text, const c_TextKey& key) {
    if (const std::optional<c_Written> written = p_WithoutWriting(text, key)) {
        p_Settle(*written, true);
        return;
    }
    // Whole or not at all, and only what the next level's start would take;
    // the parse of the text read back runs beside the game, the judgement
    // at a later update.
    p_MakeFolder();
    m_jobKey = key;
    m_job = c_WholeFileJob::m_Start(m_autosavePath, std::move(text), m_verdicts.p_Reader(m_AUTOSAVE_WHAT, key));
}

bool c_UndoStack::p_PollAutosave() {
    if (m_digesting) {
        if (!m_digester.p_Done()) return true;
        m_digesting = false;
        std::string text = std::move(m_digestText);
        m_digestText.clear();
        // A newer change waits for its own pause.
        if (m_runChange != m_changes) return true;
        m_waitingKey = m_digested;
        p_StartJob(std::move(text), m_digested);
        return true;
    }
    if (!m_job) return false;
    const std::optional<c_WholeFileResult> result = m_job->p_Poll();
    if (!result) return true;
    const std::unique_ptr<c_WholeFileJob> job = std::move(m_job);
    p_Settle(p_Outcome(*result, job->p_Content(), m_jobKey, job->p_KeptAside()), m_runChange == m_changes);
    return true;
}

void c_UndoStack::p_WaitForAutosaveWorker() {
    if (m_digesting) m_digester.p_Wait();
    else if (m_job) m_job->p_WaitForWorker();
}

void c_UndoStack::p_FinishAutosave() {
    while (p_AutosaveRunning()) {
        p_WaitForAutosaveWorker();
        p_PollAutosave();
    }
}

void c_UndoStack::p_AbandonAutosave() {
    if (m_digesting) {
        m_digester.p_Wait();
        m_digesting = false;
        m_digestText.clear();
    }
    if (!m_job) return;
    m_job->p_Abandon();
    m_job.reset();
    c_Asset::m_ClearTXT(m_autosavePath);
}

void c_UndoStack::p_Settle(c_Written written, bool current) {
    if (written == c_Written::m_DONE) {
        if (current) m_autosaveWaiting = false;
        return;
    }
    // Still waiting: a folder that comes back, or a disc with room again,
    // takes it at the next pause or at the quit. The pause counts from this
    // try, so a full disc is not asked every update.
    if (c_TimeKeeper::m_main) m_lastChangeMs = c_TimeKeeper::m_main->m_time;
}

bool c_UndoStack::p_PausePassed() const {
    if (!c_TimeKeeper::m_main) return true;
    const uint32_t since = uint32_t(c_TimeKeeper::m_main->m_time) - uint32_t(m_lastChangeMs);
    return since >= uint32_t(m_AUTOSAVE_INTERVAL_MS);
}

c_WholeFilePrepared c_UndoStack::m_PrepareAutosave(std::string_view bytes, const std::atomic<bool>& stop) {
    const std::string text = bb_data_DecodeText(bytes);
    c_WholeFilePrepared prepared;
    // An empty file is no autosave: nothing is offered, nothing refused.
    if (text.empty()) {
    } else if (text.size() > c_PlayerSaveLoadHelper::m_MAX_TEXT_BYTES) {
        prepared.m_refusal = "it is larger than " +
                             bb_text_FromInt(static_cast<int64_t>(c_PlayerSaveLoadHelper::m_MAX_TEXT_BYTES)) + " bytes";
    } else if (text[0] != '[') {
        prepared.m_refusal = "it does not begin with \"[\"";
    } else {
        std::string why;
        prepared.m_value = bb_json_ParseArrayQuiet(text, &why, &stop);
        if (!prepared.m_value) {
            prepared.m_refusal = "it is not a JSON array";
            prepared.m_logged = "JSON: cannot read the text (" + why + ")";
        }
    }
    return prepared;
}

std::string c_UndoStack::m_JudgeAutosave(const c_WholeFilePrepared& prepared) {
    if (!prepared.m_refusal.empty()) return prepared.m_refusal;
    Ref<c_JsonArray> array = std::dynamic_pointer_cast<c_JsonArray>(prepared.m_value);
    return array ? c_CreatureFile::m_ReadBack(array) : "";
}

Ref<c_JsonArray> c_UndoStack::m_ReadAutosave(std::string_view bytes, std::string* reason) {
    static const std::atomic<bool> kNeverStopped{false};
    const c_WholeFilePrepared prepared = m_PrepareAutosave(bytes, kNeverStopped);
    if (!prepared.m_logged.empty()) bb_printlog_PrintLog(prepared.m_logged);
    if (reason) *reason = prepared.m_refusal;
    return std::dynamic_pointer_cast<c_JsonArray>(prepared.m_value);
}

std::string c_UndoStack::m_ReadBack(std::string_view bytes) {
    return bb_wholefile_Read({m_AUTOSAVE_WHAT, &m_PrepareAutosave, &m_JudgeAutosave}, bytes);
}

bool c_UndoStack::p_Holds(const c_TextKey& key) const {
    if (!m_heldKey || *m_heldKey != key) return false;
    // Another program may have emptied or removed it since.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(m_autosavePath, ec);
    return !ec && size == key.m_length;
}

std::optional<c_UndoStack::c_Written> c_UndoStack::p_WithoutWriting(std::string_view text, const c_TextKey& key) {
    if (m_leaveAutosave || m_autosavePath.empty() || p_Holds(key)) return c_Written::m_DONE;
    // A text the reader refused once is not read again; one whose copy
    // could not be written is still to be kept.
    if (const std::string* known = m_verdicts.p_Known(key); known && !known->empty()) {
        if (!m_keptRefusals.count(key)) p_NoteRefusal(text, key, "");
        return c_Written::m_REFUSED;
    }
    return std::nullopt;
}

c_UndoStack::c_Written c_UndoStack::p_Outcome(c_WholeFileResult result, std::string_view text, const c_TextKey& key,
                                              const std::string& keptAside) {
    c_Asset::m_ClearTXT(m_autosavePath);
    switch (result) {
    case c_WholeFileResult::m_WRITTEN: m_heldKey = key; return c_Written::m_DONE;
    case c_WholeFileResult::m_REFUSED: {
        // Refused before the reader saw it (the bytes did not read back as
        // written), it is worth another try.
        const std::string* known = m_verdicts.p_Known(key);
        if (!known || known->empty()) return c_Written::m_FAILED;
        p_NoteRefusal(text, key, keptAside);
        return c_Written::m_REFUSED;
    }
    case c_WholeFileResult::m_NOT_WRITTEN: break;
    }
    return c_Written::m_FAILED;
}

void c_UndoStack::p_NoteRefusal(std::string_view text, const c_TextKey& key, const std::string& keptAside) {
    const bool waiting = m_unkeptRefusal && m_unkeptRefusal->second == key;
    if (!keptAside.empty()) {
        m_keptRefusals.insert(key);
        if (waiting) m_unkeptRefusal.reset();
    } else if (!waiting) {
        // The newest such text: the player's latest work the writer and the
        // reader disagree on.
        m_unkeptRefusal.emplace(std::string(text), key);
    }
}

void c_UndoStack::p_KeepUnkeptRefusal() {
    if (!m_unkeptRefusal || m_autosavePath.empty()) return;
    const std::string& text = m_unkeptRefusal->first;
    std::string aside;
    {
        // A try that fails again says nothing more: the refusal told that
        // no copy could be kept, and a full disc is tried at every pause.
        c_PrintLogQuiet quiet;
        p_MakeFolder();
        aside = bb_wholefile_KeepAside(m_autosavePath, text);
        if (!aside.empty()) quiet.p_Release();
    }
    if (aside.empty()) {
        if (c_TimeKeeper::m_main) m_lastChangeMs = c_TimeKeeper::m_main->m_time;
        return;
    }
    bb_printlog_PrintLog("the refused autosave that could not be kept before is kept in '" + aside + "'");
    // Told once, with its place: the refusal said no copy could be kept.
    std::string what = m_AUTOSAVE_WHAT;
    what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    bb_playernotice_Tell(aside, what + " that the game could not read back is kept now, as " +
                                    bb_wholefile_CopyPlace(m_autosavePath, aside) + ".");
    bb_playernotice_Kept(aside);
    m_keptRefusals.insert(m_unkeptRefusal->second);
    m_unkeptRefusal.reset();
}

void c_UndoStack::p_MakeFolder() const {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_autosavePath).parent_path();
    std::error_code ec;
    if (folder.empty() || fs::exists(folder, ec)) return;
    // The player may clear the logs while the game runs: the autosave goes
    // on, as the room editor's kept room does.
    if (fs::create_directories(folder, ec))
        bb_printlog_PrintLog("the autosave's folder '" + folder.string() + "' was gone; made it again");
}

c_UndoStack::c_Written c_UndoStack::p_WriteAutosave(std::string_view text, const c_TextKey& key) {
    if (const std::optional<c_Written> written = p_WithoutWriting(text, key)) return *written;
    // Whole or not at all, and only what the next level's start would take:
    // a cut write or a refused snapshot keeps the previous autosave, and the
    // checked write logs it and tells the player once. The reader is given
    // only bytes that read back as written, so they have the text's key.
    p_MakeFolder();
    std::string keptAside;
    const c_WholeFileResult result = bb_wholefile_WriteChecked(
        m_autosavePath, text,
        {m_AUTOSAVE_WHAT, [this, &key](std::string_view bytes) { return m_verdicts.p_Verdict(bytes, &key); }},
        &keptAside);
    return p_Outcome(result, text, key, keptAside);
}

// ---------------------------------------------------------------- verdicts

c_TextKey c_ReadBackVerdicts::m_KeyOf(std::string_view bytes) { return {bb_digest_Sha256(bytes), bytes.size()}; }

const std::string* c_ReadBackVerdicts::p_Known(const c_TextKey& key) const {
    const auto it = m_verdicts.find(key);
    return it == m_verdicts.end() ? nullptr : &it->second;
}

std::string c_ReadBackVerdicts::p_Verdict(std::string_view bytes, const c_TextKey* given) {
    const c_TextKey key = given ? *given : m_KeyOf(bytes);
    if (const std::string* known = p_Known(key)) return *known;
    std::string verdict = bb_wholefile_Read({"", m_prepare, m_judge}, bytes);
    p_Keep(key, verdict);
    return verdict;
}

c_WholeFileReader c_ReadBackVerdicts::p_Reader(const std::string& what, const c_TextKey& key) {
    c_WholeFileReader reader{what, nullptr, nullptr};
    if (const std::string* known = p_Known(key)) {
        reader.m_judge = [verdict = *known](const c_WholeFilePrepared&) { return verdict; };
        return reader;
    }
    reader.m_prepare = m_prepare;
    reader.m_judge = [this, key](const c_WholeFilePrepared& prepared) {
        std::string verdict = m_judge ? m_judge(prepared) : prepared.m_refusal;
        p_Keep(key, verdict);
        return verdict;
    };
    return reader;
}

void c_ReadBackVerdicts::p_Keep(const c_TextKey& key, const std::string& verdict) {
    if (p_Known(key)) return;
    if (m_order.size() >= m_CAPACITY) {
        m_verdicts.erase(m_order.front());
        m_order.pop_front();
    }
    m_verdicts.emplace(key, verdict);
    m_order.push_back(key);
}
