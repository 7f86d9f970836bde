/*
 * Carries the player creature between the screen, the save folder and the online pool. A disc load
 * reaches the queue at once, while a pool load waits as a pending handle until p_CheckSaveLoad
 * finds it complete; both pass through p_QueueLoaded into a queue of one creature. p_CheckSaveLoad
 * then has the screen build that creature, so it must run regularly for pool answers and queued
 * creatures to take effect. Saves, uploads, deletes and built loads also update the kept texts,
 * against which p_IsKept compares a creature file.
 */
#include "pool/playersaveload.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "engine/app.h"
#include "engine/data.h"
#include "engine/savefolder.h"
#include "pool/creatureserver.h"
#include "scene2d/asset.h"
#include "shell/options.h"

namespace {

// A name as it may appear in the log: quoted, with control characters escaped.
std::string quoted(const std::string& name) { return bb_json_Print(c_JsonString::m_new(name)); }

// The "/" is missing on purpose: m_CheckName splits the name at it before the characters of each
// segment are tested. Capitals are refused too.
bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'; }

// Reads the option at each call, so the pool may differ between two requests. That is why a
// request's place is stored when it is sent and not worked out when the answer comes.
std::string poolName() { return c_Options::m_CheckString("pool"); }

// A delete's answers that say the object is gone: every success, and none
// to delete.
constexpr int32_t kFirstNotSuccess = 300;
constexpr int32_t kNotFound = 404;

// The comparable texts of a creature's files: the one it was built from
// and the one it writes now (a file of another writer, a shipped creature,
// is written anew in this game's form), each once.
std::vector<std::string> creatureTexts(c_Creature& creature) {
    std::vector<std::string> texts;
    // A null file adds nothing, and neither does one without a comparable text. When both files
    // give the same text the list holds it once.
    auto add = [&texts](const Ref<c_JsonArray>& file) {
        if (!file) return;
        std::string text = c_CreatureFile::m_ComparableText(*file);
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(std::move(text));
    };
    add(creature.m_savedJson);
    // A creature without branches is not written anew; only the file it was built from can then
    // count.
    if (!creature.m_branches.empty()) add(c_CreatureFile::m_SaveToJsonObject(creature));
    return texts;
}

}  // namespace

// The screen is held as a plain pointer and may be null: the methods test it before they use it.
Ref<c_PlayerSaveLoadHelper> c_PlayerSaveLoadHelper::m_new(c_SaveLoadScreen* screen) {
    auto helper = bb_New<c_PlayerSaveLoadHelper>();
    helper->m_screen = screen;
    return helper;
}

// Walks the name one segment at a time and stops at the first reason found. With subFolders "a/b"
// passes; without it the segment "a" is not the last one and the name is refused. Both "a//b" and
// "a/" fail on an empty segment.
bool c_PlayerSaveLoadHelper::m_CheckName(const std::string& name, bool subFolders) {
    std::string why;
    if (name.empty()) {
        why = "empty name";
    } else if (name.size() > static_cast<size_t>(m_MAX_NAME_CHARS)) {
        // The limit counts the whole name with its folders and slashes, not each segment, and
        // leaves out the extension, which is added later.
        why = "longer than " + bb_text_FromInt(m_MAX_NAME_CHARS) + " characters";
    } else {
        size_t start = 0;
        while (why.empty()) {
            size_t end = name.find('/', start);
            const bool last = end == std::string::npos;
            if (last) end = name.size();
            const std::string segment = name.substr(start, end - start);
            if (!last && !subFolders) why = "names a folder";
            else if (segment.empty()) why = "empty folder or file name";
            else if (segment == "." || segment == "..") why = "leaves its folder";
            else if (segment[0] == '.') why = "a hidden name";
            // An earlier reason is kept, so a name such as "..", whose characters are all allowed,
            // is still refused for leaving its folder.
            for (char c : segment)
                if (why.empty() && !isNameChar(c)) why = "only a-z, 0-9, '.', '_' and '-' may be used";
            if (last) break;
            // After a trailing "/" start equals the name's size. The next round then sees an empty
            // last segment, which is refused.
            start = end + 1;
        }
    }
    if (why.empty()) return true;
    bb_printlog_PrintError(true, "refused creature name " + quoted(name) + " (" + why + ")");
    return false;
}

std::string c_PlayerSaveLoadHelper::m_SavePath(const std::string& name) {
    // Before the save folder is chosen there is nowhere to save.
    if (bb_globals_PATH_SAVE.empty()) return "";
    // For "ant" this joins the save folder's "creatures/" with "ant.json".
    return bb_data_JoinChecked(bb_globals_PATH_SAVE + m_FOLDER, name + m_EXTENSION);
}

std::string c_PlayerSaveLoadHelper::m_LoadLocalCreatureJson(const std::string& name, std::string* from,
                                                            std::string* refused) {
    // Both results are cleared before the first return, so a caller never reads a value left from
    // an earlier load.
    if (from) from->clear();
    if (refused) refused->clear();
    if (!m_CheckName(name, true)) return "";
    // A creature the player saved hides a shipped one of the same name. A
    // name with no saved file goes straight to the data folder, without the
    // text loader's missing-file line.
    const std::string saved = m_SavePath(name);
    // The error code overloads keep the file system calls from throwing; a path that cannot be
    // examined counts as no saved file.
    std::error_code ec;
    if (!saved.empty() && std::filesystem::is_regular_file(saved, ec)) {
        const std::uintmax_t size = std::filesystem::file_size(saved, ec);
        // The size is asked before reading, so an oversized file is never brought into memory. It
        // ends the load here: the shipped creature of that name is not loaded in its place, and
        // the caller learns why through refused.
        if (!ec && size > m_MAX_TEXT_BYTES) {
            const std::string why = "creature file '" + saved + "' is larger than " +
                                    bb_text_FromInt(static_cast<int64_t>(m_MAX_TEXT_BYTES)) + " bytes";
            bb_printlog_PrintError(true, why);
            if (refused) *refused = why;
            return "";
        }
        // Never through the text cache: the player may have changed the file
        // outside the game since the last load.
        bb_printlog_PrintLog("reading creature file '" + saved + "'");
        std::string text = bb_app_LoadString(saved);
        // A saved file that gives no text does not hide the shipped one; the search goes on in the
        // data folder.
        if (!text.empty()) {
            if (from) *from = saved;
            return text;
        }
    }
    const std::string shipped = bb_data_JoinChecked(m_FOLDER, name + m_EXTENSION);
    std::string text = c_Asset::m_txt(shipped);
    if (from && !text.empty()) *from = shipped;
    return text;
}

std::string c_PlayerSaveLoadHelper::m_PoolPlace(const std::string& pool, const std::string& name) {
    return "pool '" + pool + "': " + name + m_EXTENSION;
}

void c_PlayerSaveLoadHelper::p_RequestLoad(const std::string& name, bool fromPool) {
    // Pool object names never address a folder.
    if (!m_CheckName(name, !fromPool)) return;
    bb_printlog_PrintLog("requesting a load of " + name + "     (from server? : " + (fromPool ? "1" : "0") + ")");
    // Set before anything is read or downloaded, so it names the last load asked for even when
    // that load fails. Arrays queued by undo and redo take this name.
    m_lastRequestedName = name;
    if (fromPool) {
        Ref<c_HttpRequest> request = c_CreatureServer::m_SendLoadCreatureRequest(name + m_EXTENSION, poolName(), false);
        // While a download of the name is pending, its first handle stays.
        if (m_pendingLoads.emplace(name, request).second) m_pendingLoadPlaces[name] = m_PoolPlace(poolName(), name);
        return;
    }
    std::string from, refused;
    const std::string text = m_LoadLocalCreatureJson(name, &from, &refused);
    // When neither folder holds the file both texts are empty, and nothing is queued or shown on
    // the level.
    if (!text.empty()) p_QueueLoaded(text, name, from, false);
    else if (!refused.empty() && m_screen) m_screen->p_ShowLevelText(m_NotLoadedText(name));
}

Ref<c_HttpRequest> c_PlayerSaveLoadHelper::p_RequestSave(const std::string& name, bool toPool) {
    // A save may not name a sub-folder, on the disc or in the pool, although a disc load may.
    if (!m_CheckName(name, false)) {
        if (!toPool && m_screen) m_screen->p_ShowLevelText("Failed to save.");
        return nullptr;
    }
    const std::string failed = "Failed to save " + name + ".";
    // A null screen gives a null creature, so once the next check has passed the screen can be
    // asked for the file.
    c_Creature* creature = m_screen ? m_screen->p_GetPlayerCreature() : nullptr;
    if (!creature || !creature->m_brain) {
        bb_printlog_PrintError(true, "no player creature to save as '" + name + "'");
        if (!toPool && m_screen) m_screen->p_ShowLevelText(failed);
        return nullptr;
    }
    // The writer logs why a creature cannot be saved and leaves its part
    // element empty.
    Ref<c_JsonArray> file = m_screen->p_PlayerCreatureFile(*creature);
    // An empty part element means the writer refused the creature. Stopping here keeps such a file
    // from being uploaded or written over a good one.
    Ref<c_JsonArray> parts = file ? file->p_GetArray(c_CreatureFile::m_PARTS) : nullptr;
    if (!parts || parts->p_Length() == 0) {
        if (!toPool && m_screen) m_screen->p_ShowLevelText(failed);
        return nullptr;
    }
    // Written as the creature reader reads it back (p_QueueCreatureJsonLoad).
    const std::string text = c_CreatureFile::m_ToJsonText(file);
    if (toPool) {
        // These three fields belong together: p_CheckSaveLoad keeps the file under this place only
        // when the upload ends with the OK status.
        m_pendingSave = c_CreatureServer::m_SendSaveCreatureRequest(name + m_EXTENSION, text, poolName());
        m_pendingSaveFile = file;
        m_pendingSaveWhere = m_PoolPlace(poolName(), name);
        return m_pendingSave;
    }
    const std::string path = m_SavePath(name);
    if (path.empty()) {
        bb_printlog_PrintError(true, "there is no save folder to save '" + name + "' into");
        if (m_screen) m_screen->p_ShowLevelText(failed);
        return nullptr;
    }
    // The checked write logs and tells the player what went wrong.
    const bool written = bb_wholefile_WriteChecked(path, text, {"your creature '" + name + "'", &m_ReadBack}) ==
                         c_WholeFileResult::m_WRITTEN;
    // One text is enough here, as the file was just written in the game's own form. After a failed
    // write the entry for this path stays as it was.
    if (written) p_KeepFile(path, {c_CreatureFile::m_ComparableText(*file)});
    if (m_screen) m_screen->p_ShowLevelText(written ? "Saved " + name + "." : failed);
    return nullptr;
}

Ref<c_HttpRequest> c_PlayerSaveLoadHelper::p_RequestDelete(const std::string& name, bool fromPool) {
    if (!m_CheckName(name, !fromPool)) return nullptr;
    if (fromPool) {
        m_pendingDelete = c_CreatureServer::m_SendDeleteCreatureRequest(name + m_EXTENSION, poolName());
        m_pendingDeleteWhere = m_PoolPlace(poolName(), name);
        return m_pendingDelete;
    }
    // Only the save folder: the shipped creatures of the data folder stay.
    const std::string path = m_SavePath(name);
    if (path.empty()) return nullptr;
    std::error_code ec;
    // symlink_status looks at the link itself, and remove deletes the link and not its target.
    const std::filesystem::file_type type = std::filesystem::symlink_status(path, ec).type();
    bool gone = type == std::filesystem::file_type::not_found;
    if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink) {
        // remove gives false without an error when the file vanished after the check above. That
        // counts as gone too; only a real error leaves the file in place.
        gone = std::filesystem::remove(path, ec) || !ec;
        if (!gone) bb_printlog_PrintError(true, "could not delete '" + path + "': " + ec.message());
    } else if (!gone && type != std::filesystem::file_type::none) {
        bb_printlog_PrintError(true, "'" + path + "' is not a creature file; nothing deleted");
    }
    // The creature it held is in this file no more.
    if (gone) p_ForgetFile(path);
    return nullptr;
}

void c_PlayerSaveLoadHelper::p_CheckSaveLoad() {
    // Each finished handle is dropped after its result is used, so one answer is handled once. An
    // upload that ended with another status is dropped without being kept.
    if (m_pendingSave && c_CreatureServer::m_IsRequestComplete(m_pendingSave)) {
        bb_printlog_PrintLog("SAVE STATUS:" + bb_text_FromInt(m_pendingSave->m_status));
        if (m_pendingSave->m_status == c_CreatureServer::m_STATUS_OK && m_pendingSaveFile)
            p_KeepFile(m_pendingSaveWhere, {c_CreatureFile::m_ComparableText(*m_pendingSaveFile)});
        m_pendingSave = nullptr;
        m_pendingSaveFile = nullptr;
    }
    if (m_pendingDelete && c_CreatureServer::m_IsRequestComplete(m_pendingDelete)) {
        // A 404 makes the place forgotten like a success does, while a 500, or the 0 of a failed
        // transfer, leaves its entry kept.
        const int32_t status = m_pendingDelete->m_status;
        bb_printlog_PrintLog("DELETE STATUS:" + bb_text_FromInt(status));
        // Deleted, or not there to delete: the pool holds no creature under
        // the name.
        if ((status >= c_CreatureServer::m_STATUS_OK && status < kFirstNotSuccess) || status == kNotFound)
            p_ForgetFile(m_pendingDeleteWhere);
        m_pendingDelete = nullptr;
    }
    m_finishedLoads.clear();
    // The queue holds one creature, so when "ant" and "bee" finish in the same update and both
    // parse, "bee" replaces "ant".
    for (const auto& [name, request] : m_pendingLoads) {
        if (!c_CreatureServer::m_IsRequestComplete(request)) continue;
        bb_printlog_PrintLog("LOAD CREATURE STATUS:" + bb_text_FromInt(request->m_status));
        // Whatever the status: only an array text is queued, so an error
        // page leaves the queue as it was.
        p_QueueLoaded(request->m_response, name, m_pendingLoadPlaces[name], true);
        m_finishedLoads.push_back(name);
    }
    // Erased after the loop above, because removing an entry while walking the map would
    // invalidate the loop's iterator.
    for (const std::string& name : m_finishedLoads) {
        m_pendingLoads.erase(name);
        m_pendingLoadPlaces.erase(name);
    }

    if (!m_queuedCreature || !m_screen || !m_screen->p_IsDishReady()) return;
    // The queue is emptied before the build, so a refused file is tried once and not again at
    // every update. The local reference keeps the array alive meanwhile.
    Ref<c_JsonArray> array = m_queuedCreature;
    const bool loaded = m_queuedByLoad;
    m_queuedCreature = nullptr;
    m_queuedByLoad = false;
    std::string reason;
    c_Creature* creature = m_screen->p_CreateNewPlayerCreatureFromJsonArray(array, &reason);
    if (!creature) {
        bb_printlog_PrintError(true, "the creature was not loaded: " + reason);
        if (loaded) m_screen->p_ShowLevelText(m_NotLoadedText(m_queuedName));
        return;
    }
    creature->m_name = m_queuedName;
    // Undo and redo snapshots are in no file and are not kept. A load keeps the text it came with
    // and the text the built creature writes, so a later comparison can match either form.
    if (loaded) p_KeepFile(m_queuedWhere, creatureTexts(*creature));
}

void c_PlayerSaveLoadHelper::p_KeepFile(const std::string& where, std::vector<std::string> texts) {
    // Removing the old entry first leaves one entry for each place and moves a file saved again to
    // the newest end.
    p_ForgetFile(where);
    m_keptFiles.push_back({where, std::move(texts)});
    size_t bytes = 0;
    for (const c_KeptFile& kept : m_keptFiles)
        for (const std::string& text : kept.m_texts) bytes += text.size();
    // With files of 20 and 10 MB kept, a new one of 8 MB makes 38 MB, over the limit of 32;
    // dropping the oldest leaves 18. A single file of 40 MB stays, as the last entry is never
    // dropped.
    while (bytes > m_MAX_KEPT_BYTES && m_keptFiles.size() > 1) {
        for (const std::string& text : m_keptFiles.front().m_texts) bytes -= text.size();
        m_keptFiles.pop_front();
    }
}

void c_PlayerSaveLoadHelper::p_ForgetFile(const std::string& where) {
    // Only kept files are removed. The texts the level gave are in a list of their own and outlast
    // any delete.
    std::erase_if(m_keptFiles, [&where](const c_KeptFile& kept) { return kept.m_where == where; });
}

// These texts do not count towards m_MAX_KEPT_BYTES and are never dropped here. Only exact repeats
// are skipped.
void c_PlayerSaveLoadHelper::p_NoteGiven(c_Creature& creature) {
    for (std::string& text : creatureTexts(creature))
        if (std::find(m_givenTexts.begin(), m_givenTexts.end(), text) == m_givenTexts.end())
            m_givenTexts.push_back(std::move(text));
}

bool c_PlayerSaveLoadHelper::p_IsKept(const c_JsonArray& file) const {
    const std::string text = c_CreatureFile::m_ComparableText(file);
    // Compares through m_SameCreature and not by equal text, so small differences in the writing
    // do not make a creature count as unsaved.
    const auto same = [&text](const std::string& kept) { return c_CreatureFile::m_SameCreature(text, kept); };
    if (std::any_of(m_givenTexts.begin(), m_givenTexts.end(), same)) return true;
    return std::any_of(m_keptFiles.begin(), m_keptFiles.end(), [&same](const c_KeptFile& kept) {
        return std::any_of(kept.m_texts.begin(), kept.m_texts.end(), same);
    });
}

// The cheap checks come first, so the text is unescaped and parsed only when its size and first
// character fit. A text of exactly m_MAX_TEXT_BYTES passes. On success *reason is set to an empty
// text, so callers must go by the returned array.
Ref<c_JsonArray> c_PlayerSaveLoadHelper::m_ParseCreatureText(const std::string& text, std::string* reason) {
    std::string why;
    Ref<c_JsonArray> array;
    if (text.empty()) {
        why = "an empty creature text";
    } else if (text.size() > m_MAX_TEXT_BYTES) {
        why = "a creature text of " + bb_text_FromInt(static_cast<int64_t>(text.size())) + " bytes is larger than " +
              bb_text_FromInt(static_cast<int64_t>(m_MAX_TEXT_BYTES));
    } else if (const std::string_view trimmed = c_CreatureFile::m_Trimmed(text);
               trimmed.empty() || trimmed.front() != '[') {
        why = "a creature text must begin with \"[\"";
    } else {
        // As the creature reader reads texts: "$q" and "$Q" stand for quotes.
        array = bb_json_ParseArray(c_CreatureFile::m_Unescape(std::string(trimmed)));
        if (!array) why = "the creature text is not well-formed JSON";
    }
    if (reason) *reason = why;
    return array;
}

// Handed to bb_wholefile_WriteChecked by p_RequestSave. It applies the same size limit as
// m_LoadLocalCreatureJson and the same parser as p_QueueLoaded; a change to how loads read a file
// must be made here too, or the check no longer matches them.
std::string c_PlayerSaveLoadHelper::m_ReadBack(std::string_view bytes) {
    if (bytes.size() > m_MAX_TEXT_BYTES)
        return "the file is larger than " + bb_text_FromInt(static_cast<int64_t>(m_MAX_TEXT_BYTES)) + " bytes";
    std::string reason;
    Ref<c_JsonArray> array = m_ParseCreatureText(bb_data_DecodeText(bytes), &reason);
    return array ? c_CreatureFile::m_ReadBack(array) : reason;
}

bool c_PlayerSaveLoadHelper::p_QueueCreatureJsonLoad(const std::string& text) {
    // This counts as a load: a refusal is shown on the level, and the creature is kept once it is
    // built.
    return p_QueueLoaded(text, m_lastRequestedName, "", false);
}

bool c_PlayerSaveLoadHelper::p_QueueLoaded(const std::string& text, const std::string& name, const std::string& where,
                                           bool fromPool) {
    // An empty text, such as the response of a failed download, is passed over without a message.
    if (text.empty()) return false;
    std::string reason;
    Ref<c_JsonArray> array = m_ParseCreatureText(text, &reason);
    if (array) {
        // The queue changes only after a successful parse, so a bad text leaves a creature already
        // waiting untouched.
        m_queuedCreature = array;
        m_queuedName = name;
        m_queuedWhere = where;
        m_queuedByLoad = true;
        return true;
    }
    // A pool's answer that is no creature text at all (an error page) is an
    // answer, not a fault.
    const std::string_view trimmed = c_CreatureFile::m_Trimmed(text);
    // The parser returns its reason only in words, so the case is tested again here. A pool answer
    // that begins with "[" but does not parse is treated as a damaged creature: it is logged as an
    // error and shown on the level.
    if (fromPool && text.size() <= m_MAX_TEXT_BYTES && (trimmed.empty() || trimmed.front() != '[')) {
        bb_printlog_PrintLog(reason + "; nothing loaded");
        return false;
    }
    bb_printlog_PrintError(true, reason + "; nothing loaded");
    if (m_screen) m_screen->p_ShowLevelText(m_NotLoadedText(name));
    return false;
}

void c_PlayerSaveLoadHelper::p_QueueCreatureJsonLoad2(const Ref<c_JsonArray>& array) {
    // Replaces a load still waiting to be built, and null empties the queue. m_queuedWhere may
    // keep its old value, because it is read only when m_queuedByLoad is set.
    m_queuedCreature = array;
    m_queuedName = m_lastRequestedName;
    m_queuedByLoad = false;
}
