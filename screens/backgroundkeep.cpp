#include "screens/backgroundkeep.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/guardedread.h"
#include "core/playernotice.h"
#include "core/printlog.h"
#include "core/wholefile.h"
#include "scene2d/asset.h"
#include "scene2d/timekeeper.h"

c_BackgroundKeep::c_BackgroundKeep(std::string what, c_ReadBackVerdicts::t_Prepare prepare,
                                   c_ReadBackVerdicts::t_Judge judge, t_Text text)
    : m_what(std::move(what)), m_verdicts(std::move(prepare), std::move(judge)), m_text(std::move(text)) {}

c_BackgroundKeep::~c_BackgroundKeep() { p_Abandon(); }

void c_BackgroundKeep::p_Changed() {
    m_waitingKey.reset();
    ++m_changes;
    m_waiting = true;
    // Never written here: the check of a large file takes longer than an
    // update, and the edit that made the change must not wait for it.
    if (c_TimeKeeper::m_main) m_lastChangeMs = c_TimeKeeper::m_main->m_time;
}

void c_BackgroundKeep::p_Update() {
    // A write on its way is seen through first: a change made meanwhile
    // waits for it, then for its own pause.
    if (p_Poll()) return;
    if (!(m_waiting || m_unkeptRefusal) || !p_PausePassed()) return;
    p_KeepUnkeptRefusal();
    if (m_waiting) p_Start();
}

bool c_BackgroundKeep::p_Flush() {
    p_Finish();
    p_KeepUnkeptRefusal();
    const std::string* text = m_text();
    if (!text) {
        m_waiting = false;
        return true;
    }
    // Nothing waits: the file holds the owner's text, unless someone changed
    // it since.
    if (!m_waiting && m_heldKey && p_DiscHolds(*m_heldKey)) return true;
    if (!m_waitingKey || m_waitingKey->m_length != text->size()) m_waitingKey = c_ReadBackVerdicts::m_KeyOf(*text);
    return p_KeepNow(*text, *m_waitingKey);
}

bool c_BackgroundKeep::p_KeepNow(std::string_view text, const c_TextKey& key) {
    p_Finish();
    // Whoever changed the file since this keep wrote or read it (a second
    // copy of the game emptied it, the player deleted it), the bytes on the
    // disc are what count.
    if (m_heldKey && !p_DiscHolds(*m_heldKey)) m_heldKey.reset();
    const c_Written written = p_Write(text, key);
    p_Settle(written, true);
    return written == c_Written::m_DONE;
}

c_BackgroundKeep::c_Written c_BackgroundKeep::p_Write(std::string_view text, const c_TextKey& key) {
    p_Finish();
    if (const std::optional<c_Written> written = p_WithoutWriting(text, key)) return *written;
    p_MakeFolder();
    // Whole or not at all, and only what the game reads back: a cut write
    // or a refused text keeps the previous file, and the checked write logs
    // it and tells the player once. The reader is given only bytes that
    // read back as written, so they have the text's key.
    std::string keptAs;
    const c_WholeFileResult result = bb_wholefile_WriteChecked(
        m_path, text, {m_what, [this, &key](std::string_view bytes) { return m_verdicts.p_Verdict(bytes, &key); }},
        &keptAs);
    return p_Outcome(result, text, key, keptAs);
}

void c_BackgroundKeep::p_Start() {
    const std::string* text = m_text();
    if (!text) {
        m_waiting = false;
        return;
    }
    m_runChange = m_changes;
    if (m_waitingKey && m_waitingKey->m_length == text->size()) {
        p_StartJob(*text, *m_waitingKey);
        return;
    }
    // The digest of a large text takes most of a frame: it is made on the
    // worker, of a copy the worker alone reads.
    m_digestText = *text;
    m_digesting = true;
    m_digester.p_Start([this] { m_digested = c_ReadBackVerdicts::m_KeyOf(m_digestText); });
}

void c_BackgroundKeep::p_StartJob(std::string text, const c_TextKey& key) {
    if (const std::optional<c_Written> written = p_WithoutWriting(text, key)) {
        p_Settle(*written, true);
        return;
    }
    p_MakeFolder();
    // Whole or not at all, and only what the game reads back; the parse of
    // the text read back runs beside the game, the judgement at a later
    // update.
    m_jobKey = key;
    m_job = c_WholeFileJob::m_Start(m_path, std::move(text), m_verdicts.p_Reader(m_what, key));
}

bool c_BackgroundKeep::p_Poll() {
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

void c_BackgroundKeep::p_WaitForWorker() {
    if (m_digesting) m_digester.p_Wait();
    else if (m_job) m_job->p_WaitForWorker();
}

void c_BackgroundKeep::p_Finish() {
    while (p_Running()) {
        p_WaitForWorker();
        p_Poll();
    }
}

void c_BackgroundKeep::p_Abandon() {
    if (m_digesting) {
        m_digester.p_Wait();
        m_digesting = false;
        m_digestText.clear();
    }
    if (!m_job) return;
    m_job->p_Abandon();
    m_job.reset();
    c_Asset::m_ClearTXT(m_path);
}

void c_BackgroundKeep::p_Settle(c_Written written, bool current) {
    if (written == c_Written::m_DONE) {
        if (current) m_waiting = false;
        return;
    }
    // Still waiting: a folder that comes back, or a disc with room again,
    // takes it at the next pause or at the quit. The pause counts from this
    // try, so a full disc is not asked every update.
    if (c_TimeKeeper::m_main) m_lastChangeMs = c_TimeKeeper::m_main->m_time;
}

bool c_BackgroundKeep::p_PausePassed() const {
    if (!c_TimeKeeper::m_main) return true;
    const uint32_t since = uint32_t(c_TimeKeeper::m_main->m_time) - uint32_t(m_lastChangeMs);
    return since >= uint32_t(m_PAUSE_MS);
}

void c_BackgroundKeep::p_MakeFolder() const {
    namespace fs = std::filesystem;
    if (!m_makeFolder || m_path.empty()) return;
    const fs::path folder = fs::path(m_path).parent_path();
    std::error_code ec;
    if (folder.empty() || fs::exists(folder, ec)) return;
    // The player may clear the logs while the game runs: the keep goes on.
    if (fs::create_directories(folder, ec))
        bb_printlog_PrintLog("the folder of " + m_what + ", '" + folder.string() + "', was gone; made it again");
}

bool c_BackgroundKeep::p_Holds(const c_TextKey& key) const {
    if (!m_heldKey || *m_heldKey != key) return false;
    // Another program may have emptied or removed it since.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(m_path, ec);
    return !ec && size == key.m_length;
}

bool c_BackgroundKeep::p_DiscHolds(const c_TextKey& key) const {
    std::error_code ec;
    if (std::filesystem::file_size(m_path, ec) != key.m_length || ec) return false;
    std::string bytes, why;
    return bb_guardedread_Read(m_path, bytes, why) == c_GuardedRead::m_READ &&
           c_ReadBackVerdicts::m_KeyOf(bytes) == key;
}

std::optional<c_BackgroundKeep::c_Written> c_BackgroundKeep::p_WithoutWriting(std::string_view text,
                                                                              const c_TextKey& key) {
    if (m_path.empty() || p_Holds(key)) return c_Written::m_DONE;
    // A text the reader refused once is not read again; one whose copy
    // could not be written is still to be kept.
    if (const std::string* known = m_verdicts.p_Known(key); known && !known->empty()) {
        if (!m_keptRefusals.count(key)) p_NoteRefusal(text, key, "");
        return c_Written::m_REFUSED;
    }
    return std::nullopt;
}

c_BackgroundKeep::c_Written c_BackgroundKeep::p_Outcome(c_WholeFileResult result, std::string_view text,
                                                        const c_TextKey& key, const std::string& keptAs) {
    c_Asset::m_ClearTXT(m_path);
    switch (result) {
    case c_WholeFileResult::m_WRITTEN: m_heldKey = key; return c_Written::m_DONE;
    case c_WholeFileResult::m_REFUSED: {
        // Refused before the reader saw it (the bytes did not read back as
        // written), it is worth another try.
        const std::string* known = m_verdicts.p_Known(key);
        if (!known || known->empty()) return c_Written::m_FAILED;
        p_NoteRefusal(text, key, keptAs);
        return c_Written::m_REFUSED;
    }
    case c_WholeFileResult::m_NOT_WRITTEN: break;
    }
    return c_Written::m_FAILED;
}

void c_BackgroundKeep::p_NoteRefusal(std::string_view text, const c_TextKey& key, const std::string& keptAs) {
    const bool waiting = m_unkeptRefusal && m_unkeptRefusal->second == key;
    if (!keptAs.empty()) {
        m_keptRefusals.insert(key);
        if (waiting) m_unkeptRefusal.reset();
    } else if (!waiting) {
        // The newest such text: the player's latest work the writer and the
        // reader disagree on.
        m_unkeptRefusal.emplace(std::string(text), key);
    }
}

void c_BackgroundKeep::p_KeepUnkeptRefusal() {
    if (!m_unkeptRefusal || m_path.empty()) return;
    const std::string& text = m_unkeptRefusal->first;
    std::string aside;
    {
        // A try that fails again says nothing more: the refusal told that
        // no copy could be kept, and a full disc is tried at every pause.
        c_PrintLogQuiet quiet;
        p_MakeFolder();
        aside = bb_wholefile_KeepAside(m_path, text);
        if (!aside.empty()) quiet.p_Release();
    }
    if (aside.empty()) {
        if (c_TimeKeeper::m_main) m_lastChangeMs = c_TimeKeeper::m_main->m_time;
        return;
    }
    bb_printlog_PrintLog("the refused text of " + m_what + " that could not be kept before is kept in '" + aside + "'");
    // Told once, with its place: the refusal said no copy could be kept.
    std::string what = m_what;
    if (!what.empty()) what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    bb_playernotice_Tell(aside, what + " that the game could not read back is kept now, as " +
                                    bb_wholefile_CopyPlace(m_path, aside) + ".");
    bb_playernotice_Kept(aside);
    m_keptRefusals.insert(m_unkeptRefusal->second);
    m_unkeptRefusal.reset();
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
