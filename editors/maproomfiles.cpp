// The room editor's level folders: saving and loading "map.json", the first
// save's "level.mc" from the template, the save dialog's answer and test
// play.
#include <filesystem>
#include <system_error>

#include "core/printlog.h"
#include "core/text.h"
#include "editors/mapeditwindow.h"
#include "engine/data.h"
#include "engine/savefolder.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "scene2d/asset.h"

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

bool c_MapEditWindow::m_SaveRoomJson(const std::string& json, const std::string& path) {
    const std::string name = bb_functions_StripExt(bb_functions_StripDir(path));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        bb_printlog_PrintLog("WARNING: room is somehow being saved outside of a directory");
        const std::string file = savedLevelsPath(name + ".json");
        if (file.empty()) return false;
        return c_Asset::m_SaveTxt(bb_globals_PATH_SAVE + m_LEVELS, name, ".json", json);
    }
    const std::string dir = path.substr(0, slash);
    const std::string checked = savedLevelsPath(dir);
    if (checked.empty()) return false;
    const std::string folder = checked + "/";
    std::error_code ec;
    // A folder without its level script gets one; an existing script is
    // never rewritten, so edits to it survive later saves.
    if (!std::filesystem::exists(folder + m_LEVEL_FILE, ec)) {
        const std::string templateText = c_Asset::m_txt(m_TEMPLATE);
        if (templateText.empty()) {
            bb_printlog_PrintLog("ERROR: the level template '" + m_TEMPLATE + "' is missing or empty");
            return false;
        }
        if (!c_Asset::m_SaveTxt(folder, bb_functions_StripExt(m_LEVEL_FILE), ".mc",
                                m_LevelScriptFor(templateText, dir)))
            return false;
    }
    return c_Asset::m_SaveTxt(folder, name, ".json", json);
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
    if (!m_SaveRoomJson(c_RoomGeneratorJson::m_ToString(*m_roomModel), path)) {
        p_ShowMessage("Could not save the room into '" + folder + "'.");
        return;
    }
    m_saved = true;
    m_levelFolder = folder;
}

void c_MapEditWindow::p_LoadFromFolder(const std::string& folder) {
    if (const std::string problem = m_FolderNameProblem(folder); !problem.empty()) {
        p_ShowMessage("Not loaded: " + problem + ".");
        return;
    }
    const std::string path = folder + "/" + m_MAP_FILE;
    bb_printlog_PrintLog("MAP EDIT COMMAND: load this: '" + path + "'");
    // The folder is proposed next time even when its room cannot be read.
    m_levelFolder = folder;
    const std::string text = m_LoadRoomJson(path);
    if (text.empty()) {
        m_saved = false;
        p_ShowMessage("No room in '" + folder + "': its " + m_MAP_FILE + " is missing or empty.");
        return;
    }
    Ref<c_RoomGenerator> model = c_RoomGeneratorJson::m_CreateFromString(text);
    if (!model) {
        m_saved = false;
        p_ShowMessage("The room of '" + folder + "' is refused; the log says why.");
        return;
    }
    p_SetupNewRoom(model);
    // The room now equals the folder's file.
    m_saved = true;
    m_changeKeepsSaved = true;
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
