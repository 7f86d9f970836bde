#include "screens/undostack.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/json.h"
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
    if (m_autosaveWaiting && p_PausePassed()) p_FlushAutosave();
}

void c_UndoStack::p_FlushAutosave() {
    if (!m_autosaveWaiting) return;
    m_autosaveWaiting = false;
    // The cursor's snapshot: after an undo the player sees an older one than
    // the newest. Dropping redos keeps the cursor on the same snapshot.
    if (p_IsAutosaving() && m_cursor >= 0 && m_cursor < p_Count())
        p_WriteAutosave(m_snapshots[static_cast<size_t>(m_cursor)]);
}

void c_UndoStack::p_SaveToDisc(const Ref<c_JsonArray>& snapshot) {
    if (!p_IsAutosaving() || !snapshot) return;
    m_autosaveWaiting = false;
    m_autosaveUsed = true;
    p_WriteAutosave(bb_json_Print(snapshot));
}

void c_UndoStack::p_ClearAutosave() {
    // A snapshot still waiting would fill the emptied file again.
    m_autosaveWaiting = false;
    if (m_autosavePath.empty()) return;
    p_WriteAutosave("");
}

void c_UndoStack::p_ClearAutosaveIfUsed() {
    if (m_autosaveUsed) p_ClearAutosave();
}

std::string c_UndoStack::p_GetAutosavedFile() {
    // The setting stops the writes only: a creature autosaved before it was
    // turned off is still the player's and is offered.
    if (m_autosavePath.empty()) return "";
    // Offered to a level while autosaving, the autosave is that level's to
    // keep or empty; with autosave off nothing of the level goes into it,
    // and it stays for the next.
    if (p_IsAutosaving()) m_autosaveUsed = true;
    // No file yet is the usual case at a first start, and an emptied one
    // the usual case after a level was left: neither is worth the text
    // cache's missing-file line.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_autosavePath, ec)) return "";
    if (std::filesystem::file_size(m_autosavePath, ec) == 0 || ec) return "";
    return c_Asset::m_txt(m_autosavePath);
}

// The copies are the whole-file writer's, under the autosave's own name.
static_assert(c_UndoStack::m_MAX_REFUSED_COPIES == bb_wholefile_MaxKeptAside);

std::string c_UndoStack::p_KeepRefusedAutosave(const std::string& text) {
    if (m_autosavePath.empty()) return "";
    return bb_wholefile_KeepAside(m_autosavePath, text, "autosave");
}

std::string c_UndoStack::p_PutRefusedAutosaveAside(const std::string& text) {
    const std::string aside = p_KeepRefusedAutosave(text);
    if (!aside.empty()) {
        p_ClearAutosave();
        return aside;
    }
    m_autosave = false;
    m_autosaveUsed = false;
    m_autosaveWaiting = false;
    return "";
}

void c_UndoStack::p_AutosaveCurrent() {
    if (!p_IsAutosaving()) return;
    m_autosaveUsed = true;
    m_autosaveWaiting = true;
    // Never written here: the check of a large creature takes longer than
    // an update, and the edit that made the step must not wait for it.
    if (c_TimeKeeper::m_main) m_lastChangeMs = c_TimeKeeper::m_main->m_time;
}

bool c_UndoStack::p_PausePassed() const {
    if (!c_TimeKeeper::m_main) return true;
    const uint32_t since = uint32_t(c_TimeKeeper::m_main->m_time) - uint32_t(m_lastChangeMs);
    return since >= uint32_t(m_AUTOSAVE_INTERVAL_MS);
}

std::string c_UndoStack::m_ReadBack(std::string_view bytes) {
    // An empty file is no autosave: nothing is offered.
    if (bytes.empty()) return "";
    const std::string text = bb_data_DecodeText(bytes);
    if (text.size() > c_PlayerSaveLoadHelper::m_MAX_TEXT_BYTES)
        return "it is larger than " + bb_text_FromInt(static_cast<int64_t>(c_PlayerSaveLoadHelper::m_MAX_TEXT_BYTES)) +
               " bytes";
    if (text[0] != '[') return "it does not begin with \"[\"";
    Ref<c_JsonArray> array = bb_json_ParseArray(text);
    if (!array) return "it is not a JSON array";
    return c_CreatureFile::m_ReadBack(array);
}

void c_UndoStack::p_WriteAutosave(const std::string& text) {
    // Whole or not at all, and only what the next level's start would take:
    // a cut write or a refused snapshot keeps the previous autosave, and the
    // checked write logs it and tells the player once.
    bb_wholefile_WriteChecked(m_autosavePath, text, {m_AUTOSAVE_WHAT, &m_ReadBack});
    c_Asset::m_ClearTXT(m_autosavePath);
}
