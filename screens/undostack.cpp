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
    // The player may clear the logs folder while the game runs: the autosave
    // goes on, as the room editor's kept room does.
    stack->m_keep.m_makeFolder = true;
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

void c_UndoStack::p_Update() { m_keep.p_Update(); }

bool c_UndoStack::p_FlushAutosave() { return m_keep.p_Flush(); }

void c_UndoStack::p_WaitForAutosaveWorker() { m_keep.p_WaitForWorker(); }

const std::string* c_UndoStack::p_CurrentText() const {
    if (m_cursor < 0 || m_cursor >= p_Count()) return nullptr;
    return &m_snapshots[static_cast<size_t>(m_cursor)];
}

const std::string* c_UndoStack::p_AutosaveText() const {
    // The cursor's snapshot: after an undo the player sees an older one than
    // the newest. Dropping redos keeps the cursor on the same snapshot.
    return p_IsAutosaving() ? p_CurrentText() : nullptr;
}

void c_UndoStack::p_SaveToDisc(const Ref<c_JsonArray>& snapshot) {
    if (!p_IsAutosaving() || !snapshot) return;
    m_autosaveUsed = true;
    const std::string text = bb_json_Print(snapshot);
    if (m_keep.p_Write(text, c_ReadBackVerdicts::m_KeyOf(text)) == c_BackgroundKeep::c_Written::m_DONE)
        m_keep.p_Forget();
}

void c_UndoStack::p_ClearAutosave() {
    // A snapshot still waiting would fill the emptied file again, and a
    // write on its way would land over it.
    m_keep.p_Forget();
    m_keep.p_Abandon();
    if (m_autosavePath.empty() || m_leaveAutosave) return;
    m_keep.p_Write("", c_ReadBackVerdicts::m_KeyOf(""));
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
    m_keep.p_Read(bytes);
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
    m_keep.p_Forget();
    m_keep.p_Abandon();
    return "";
}

void c_UndoStack::p_AutosaveCurrent() {
    if (!p_IsAutosaving()) return;
    m_autosaveUsed = true;
    m_keep.p_Changed();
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
