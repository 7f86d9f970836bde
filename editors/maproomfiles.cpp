// The room editor's level folders: saving and loading "map.json", the first
// save's "level.mc" from the template, the save dialog's answer and test
// play; and the room kept when the player leaves it unsaved.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "editors/mapeditwindow.h"
#include "engine/data.h"
#include "engine/savefolder.h"
#include "gui/modal.h"
#include "levels/levelscript.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "scene2d/asset.h"
#include "screens/undostack.h"

namespace {

const std::string kSave = "save";
const std::string kLoad = "load";

bool folderCharOk(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// The save folder's "levels/" joined with a relative path, through the
// checked join ("" when refused).
std::string savedLevelsPath(const std::string& relative) {
    return bb_data_JoinChecked(bb_globals_PATH_SAVE + "levels", relative);
}

// A room file is read back as the level and the editor will read it: by
// the room reader, which logs why it refuses one.
c_WholeFileCheck roomCheck(const std::string& what) { return {what, &c_RoomGeneratorJson::m_Check}; }

// A level script is read back as the level will read it: compiled by the
// level script host, entry by entry, and never run.
c_WholeFileCheck levelScriptCheck(const std::string& folder) {
    return {"the level script of '" + folder + "'",
            [](std::string_view bytes) { return c_LevelScriptInterface::m_CompileProblem(std::string(bytes)); }};
}

// A kept room larger than this is not read: no room the reader takes comes
// near it.
constexpr uintmax_t kKeptRoomMaxBytes = uintmax_t(32) << 20;

// The whole text of a regular file of a sane size; false when there is none.
bool readKeptRoom(const std::string& path, std::string& text) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kKeptRoomMaxBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Moves the kept room aside beside it, as every refused text of the game
// is kept ("unsaved_room.refused.<n>.json"); the name it has now, or ""
// when it could not be moved. A rename keeps it even when it cannot be
// read.
std::string setAside(const std::string& path) {
    const std::string aside = bb_wholefile_MoveAside(path, "unsaved room");
    return aside.empty() ? "" : std::filesystem::path(aside).filename().string();
}

}  // namespace

std::string c_MapEditWindow::m_FolderNameProblem(const std::string& name) {
    if (name.empty()) return "a level folder needs a name";
    if (static_cast<int32_t>(name.size()) > m_FOLDER_CHARS)
        return "a level folder name has at most " + bb_text_FromInt(m_FOLDER_CHARS) + " characters";
    for (char c : name)
        if (!folderCharOk(c)) return "a level folder name holds only a-z, 0-9, '.', '_' and '-'";
    if (name.front() == '.') return "a level folder name may not start with '.'";
    if (name.find("..") != std::string::npos) return "a level folder name may not hold '..'";
    return "";
}

bool c_MapEditWindow::m_IsShippedLevelName(const std::string& name) {
    const std::string root = bb_data_PathToFilePath(bb_data_FixDataPath(m_LEVELS));
    const std::string entry = root.empty() || name.empty() ? "" : bb_data_JoinChecked(root, name);
    std::error_code ec;
    return !entry.empty() && std::filesystem::exists(entry, ec);
}

std::string c_MapEditWindow::m_EscapeForScript(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string c_MapEditWindow::m_LevelScriptFor(const std::string& templateText, const std::string& folder) {
    const std::string name = m_EscapeForScript(bb_strings_Capitalize(folder, true));
    std::string out;
    size_t at = 0;
    for (size_t hit = templateText.find(m_TEMPLATE_NAME); hit != std::string::npos;
         hit = templateText.find(m_TEMPLATE_NAME, at)) {
        out.append(templateText, at, hit - at);
        out += name;
        at = hit + m_TEMPLATE_NAME.size();
    }
    out.append(templateText, at, std::string::npos);
    return out;
}

c_WholeFileResult c_MapEditWindow::m_SaveRoomJson(const std::string& json, const std::string& path,
                                                  std::string* failedFile, std::string* refusedCopy) {
    namespace fs = std::filesystem;
    std::string ignored, ignoredCopy;
    std::string& failed = failedFile ? *failedFile : ignored;
    std::string& copy = refusedCopy ? *refusedCopy : ignoredCopy;
    failed.clear();
    copy.clear();
    const std::string name = bb_functions_StripExt(bb_functions_StripDir(path));
    const size_t slash = path.rfind('/');
    std::string dir, folder;
    if (slash == std::string::npos) {
        bb_printlog_PrintLog("WARNING: room is somehow being saved outside of a directory");
        if (savedLevelsPath(name + ".json").empty()) {
            failed = name + ".json";
            return c_WholeFileResult::m_NOT_WRITTEN;
        }
        folder = bb_globals_PATH_SAVE + m_LEVELS;
    } else {
        dir = path.substr(0, slash);
        const std::string checked = savedLevelsPath(dir);
        if (checked.empty()) {
            failed = m_MAP_FILE;
            return c_WholeFileResult::m_NOT_WRITTEN;
        }
        folder = checked + "/";
    }
    std::error_code ec;
    // A folder without its level script gets one; an existing script is
    // never rewritten, so edits to it survive later saves. Anything else in
    // its place (a folder) is no script: the write then fails and says so.
    const std::string scriptFile = folder + m_LEVEL_FILE;
    const bool needsScript = !dir.empty() && !fs::is_regular_file(scriptFile, ec);
    std::string templateText;
    if (needsScript) {
        templateText = c_Asset::m_txt(m_TEMPLATE);
        if (templateText.empty()) {
            bb_printlog_PrintLog("ERROR: the level template '" + m_TEMPLATE + "' is missing or empty");
            failed = m_LEVEL_FILE;
            return c_WholeFileResult::m_NOT_WRITTEN;
        }
    }
    const fs::path folderPath = fs::path(folder).parent_path();
    const bool madeFolder = fs::create_directories(folderPath, ec);
    // A text refused in a folder made for this save is kept in the save
    // folder's "logs/" under the folder's name ("logs/<name>.map.refused.1.json"),
    // not in the folder, which must go again with the save: a folder left
    // holding only a refused copy would pass for a room.
    const auto asideOf = [&](const std::string& fileName) -> std::string {
        if (!madeFolder || dir.empty()) return "";
        const std::string logs = bb_globals_PATH_SAVE + "logs";
        std::error_code logsEc;
        fs::create_directories(logs, logsEc);
        std::string flat = dir;
        std::replace(flat.begin(), flat.end(), '/', '.');
        return logs + "/" + flat + "." + fileName;
    };
    // A level folder is there whole or not at all: what this save made goes
    // again when a later step fails (a folder made for it is only ever
    // empty then).
    const auto unmake = [&](bool scriptWritten) {
        std::error_code undoEc;
        if (scriptWritten && !fs::remove(scriptFile, undoEc))
            bb_printlog_PrintLog("ERROR: the level script '" + scriptFile + "' of a room that was not saved stays");
        if (madeFolder) fs::remove(folderPath, undoEc);
    };
    // The script first: a room in its folder is never reported unsaved
    // while its new "map.json" is already there.
    if (needsScript) {
        const c_WholeFileResult script = bb_wholefile_WriteChecked(scriptFile, m_LevelScriptFor(templateText, dir),
                                                                   levelScriptCheck(dir), &copy, asideOf(m_LEVEL_FILE));
        if (script != c_WholeFileResult::m_WRITTEN) {
            unmake(false);
            failed = m_LEVEL_FILE;
            return script;
        }
        c_Asset::m_ClearTXT(scriptFile);
    }
    const std::string file = folder + name + ".json";
    const c_WholeFileResult result = bb_wholefile_WriteChecked(
        file, json, roomCheck("the room of '" + (dir.empty() ? name : dir) + "'"), &copy, asideOf(name + ".json"));
    if (result != c_WholeFileResult::m_WRITTEN) {
        unmake(needsScript);
        failed = name + ".json";
        return result;
    }
    c_Asset::m_ClearTXT(file);
    bb_printlog_PrintLog("   Successfully saved '" + file + "'!");
    return c_WholeFileResult::m_WRITTEN;
}

std::string c_MapEditWindow::m_KeptRoomPath() {
    return bb_globals_PATH_SAVE.empty() ? "" : bb_globals_PATH_SAVE + "logs/" + m_KEPT_ROOM_NAME;
}

std::string c_MapEditWindow::m_LoadRoomJson(const std::string& path) {
    const std::string file = savedLevelsPath(path);
    if (file.empty()) return "";
    return c_Asset::m_txt(file);
}

void c_MapEditWindow::p_HandleFileResults(const std::map<std::string, std::string>& results) {
    if (auto it = results.find(kSave); it != results.end()) {
        p_SaveToFolder(it->second);
    } else if (auto load = results.find(kLoad); load != results.end()) {
        p_LoadFromFolder(load->second);
    }
}

void c_MapEditWindow::p_SaveToFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    if (const std::string problem = m_FolderNameProblem(folder); !problem.empty()) {
        p_ShowMessage("Not saved: " + problem + ".");
        return;
    }
    if (m_IsShippedLevelName(folder)) {
        p_ShowMessage("Not saved: '" + folder + "' is the name of a level of the game; choose another name.");
        return;
    }
    if (!m_roomModel) return;
    const std::string path = folder + "/" + m_MAP_FILE;
    bb_printlog_PrintLog("MAP EDIT COMMAND: save this: '" + path + "'");
    const std::string text = c_RoomGeneratorJson::m_ToString(*m_roomModel);
    std::string failed, copy;
    switch (m_SaveRoomJson(text, path, &failed, &copy)) {
    case c_WholeFileResult::m_WRITTEN: break;
    case c_WholeFileResult::m_REFUSED: {
        // Where the refused text waits for the player.
        const std::string kept = copy.empty()
                                     ? "no copy of it could be kept"
                                     : "its text is kept as '" + fs::path(copy).filename().string() + "' in the " +
                                           (fs::path(copy).parent_path() == fs::path(m_KeptRoomPath()).parent_path()
                                                ? std::string("logs folder")
                                                : "folder '" + folder + "'");
        if (failed == m_LEVEL_FILE) {
            // The room is sound; the script made for its folder is not.
            p_ShowMessage("Not saved: the game could not read back the level script made for '" + folder + "'; " +
                          kept + "; the log says why.");
            return;
        }
        // No file the game reads holds this room: test play would run
        // another.
        m_saved = false;
        p_ShowMessage("Not saved: the game could not read the room back; " + kept + "; the log says why.");
        return;
    }
    case c_WholeFileResult::m_NOT_WRITTEN:
        p_ShowMessage("Could not save the room into '" + folder + "'." +
                      (failed == m_LEVEL_FILE ? " Its " + m_LEVEL_FILE + " could not be written." : ""));
        return;
    }
    m_saved = true;
    m_levelFolder = folder;
    m_cleanRoom = text;
    // The room taken back from last time is saved, or was left for this
    // one: its file may go when the editor is left.
    m_keptRoomTaken = false;
}

void c_MapEditWindow::p_LoadFromFolder(const std::string& folder) {
    if (const std::string problem = m_FolderNameProblem(folder); !problem.empty()) {
        p_ShowMessage("Not loaded: " + problem + ".");
        return;
    }
    const std::string path = folder + "/" + m_MAP_FILE;
    bb_printlog_PrintLog("MAP EDIT COMMAND: load this: '" + path + "'");
    const std::string text = m_LoadRoomJson(path);
    Ref<c_RoomGenerator> model = text.empty() ? nullptr : c_RoomGeneratorJson::m_CreateFromString(text);
    if (!model) {
        // The room stays; the folder is proposed next time all the same.
        m_levelFolder = folder;
        m_saved = false;
        p_ShowMessage(text.empty() ? "No room in '" + folder + "': its " + m_MAP_FILE + " is missing or empty."
                                   : "The room of '" + folder + "' is refused; the log says why.");
        return;
    }
    if (p_HasUnsavedRoom()) {
        // Asked as leaving asks: the room in the editor would be lost.
        m_roomToLoad = model;
        m_folderToLoad = folder;
        p_ActivateModal(m_confirmModal->p_Ask(m_UnsavedLoadQuestion(folder), m_LOAD_KEY, false));
        return;
    }
    p_TakeLoadedRoom(folder, model);
}

void c_MapEditWindow::p_AnswerLoad() {
    const Ref<c_RoomGenerator> model = m_roomToLoad;
    const std::string folder = m_folderToLoad;
    m_roomToLoad = nullptr;
    m_folderToLoad.clear();
    if (m_confirmModal->p_GetAnswer(m_LOAD_KEY)) {
        p_TakeLoadedRoom(folder, model);
        return;
    }
    bb_printlog_PrintLog("ROOM EDITOR: '" + folder + "' is not loaded; the unsaved room stays");
}

void c_MapEditWindow::p_TakeLoadedRoom(const std::string& folder, const Ref<c_RoomGenerator>& model) {
    m_levelFolder = folder;
    p_SetupNewRoom(model);
    // The room now equals the folder's file.
    m_saved = true;
    m_changeKeepsSaved = true;
    m_cleanRoom = c_RoomGeneratorJson::m_ToString(*m_roomModel);
}

// ---------------------------------------------------------------- the room left unsaved

bool c_MapEditWindow::p_HasUnsavedRoom() const {
    return m_roomModel && c_RoomGeneratorJson::m_ToString(*m_roomModel) != m_cleanRoom;
}

std::string c_MapEditWindow::p_LeaveQuestion() const {
    if (p_HasUnsavedRoom()) return m_UNSAVED_EXIT_QUESTION;
    // The room taken back, undone or loaded over, is in its kept file alone,
    // which a yes lets go.
    if (m_keptRoomTaken) return m_TAKEN_BACK_EXIT_QUESTION;
    return m_EXIT_QUESTION;
}

bool c_MapEditWindow::p_KeepUnsavedRoom(bool left) {
    namespace fs = std::filesystem;
    // While loading nothing was edited, and while the kept room waits for
    // its answer the file is still that room.
    if (!m_loaded || m_offeredRoom || !m_roomModel) return true;
    const std::string path = m_KeptRoomPath();
    if (path.empty()) return true;
    const std::string room = c_RoomGeneratorJson::m_ToString(*m_roomModel);
    if (room == m_cleanRoom) {
        // A room taken back and neither saved nor left by an answer (a room
        // loaded over it) is still only in its file.
        if (m_keptRoomTaken && !left) return true;
        // A room kept earlier and taken back is saved now, or was left for
        // a saved one: it is not offered again, and no write on its way
        // puts it back.
        m_keptRoom.p_Forget();
        m_keptRoom.p_Abandon();
        std::error_code ec;
        if (fs::remove(path, ec)) bb_printlog_PrintLog("ROOM EDITOR: nothing is unsaved; the kept room is removed");
        m_keptRoomTaken = false;
        return true;
    }
    // The room itself, also a change no update has made a step of.
    if (!m_keptRoom.p_KeepNow(room, c_ReadBackVerdicts::m_KeyOf(room))) return false;
    bb_printlog_PrintLog("ROOM EDITOR: the unsaved room is kept in '" + path + "' for the next time");
    return true;
}

const std::string* c_MapEditWindow::p_UnsavedRoomText() const {
    // While loading nothing was edited, and while the kept room waits for
    // its answer the file is still that room.
    if (!m_loaded || m_offeredRoom || !m_undo) return nullptr;
    const std::string* room = m_undo->p_CurrentText();
    return room && *room != m_cleanRoom ? room : nullptr;
}

void c_MapEditWindow::p_OfferKeptRoom() {
    namespace fs = std::filesystem;
    const std::string path = m_KeptRoomPath();
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return;
    std::string text;
    const bool read = readKeptRoom(path, text);
    if (read && text.empty()) {
        fs::remove(path, ec);
        return;
    }
    Ref<c_RoomGenerator> model = read ? c_RoomGeneratorJson::m_CreateFromString(text) : nullptr;
    if (!model) {
        // Out of the way of the next room kept, and there for the player.
        const std::string aside = setAside(path);
        p_ShowMessage("The room kept from last time could not be read; " +
                      (aside.empty() ? std::string("it could not be set aside either.")
                                     : "it is set aside as '" + aside + "' in the logs folder."));
        return;
    }
    m_offeredRoom = model;
    m_keptRoom.p_Read(text);
    bb_printlog_PrintLog("ROOM EDITOR: offering the unsaved room kept in '" + path + "'");
    // Escape takes it: a key that only meant to close loses nothing.
    p_ActivateModal(m_confirmModal->p_Ask(m_KEPT_QUESTION, m_KEPT_KEY, true));
}

void c_MapEditWindow::p_AnswerKeptRoom() {
    Ref<c_RoomGenerator> kept = m_offeredRoom;
    m_offeredRoom = nullptr;
    if (m_confirmModal->p_GetAnswer(m_KEPT_KEY)) {
        // The file stays until the room is saved or left again: a crash
        // before then offers it once more.
        p_SetupNewRoom(kept);
        m_keptRoomTaken = true;
        bb_printlog_PrintLog("ROOM EDITOR: took back the unsaved room");
        return;
    }
    std::error_code ec;
    std::filesystem::remove(m_KeptRoomPath(), ec);
    bb_printlog_PrintLog("ROOM EDITOR: the unsaved room kept from last time is left");
}

bool c_MapEditWindow::p_CanTestPlay() const {
    return m_saved && !m_levelFolder.empty() && m_roomModel && m_roomModel->m_markers.count(m_START_MARKER) > 0;
}

void c_MapEditWindow::p_StartTestPlay() {
    const std::string level = m_levelFolder + "/" + m_LEVEL_FILE;
    bb_printlog_PrintLog("Testing map : " + level);
    c_GameModeHost* host = m_Host();
    if (!host) {
        p_ShowMessage("Test play needs the game around the editor.");
        return;
    }
    p_ReleaseKeyboard();
    host->p_HostPushMode(bb_Self<c_GameMode>(static_cast<c_GameMode*>(this)));
    host->p_HostNewGame(level);
}
