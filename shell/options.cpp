#include "shell/options.h"

#include <cmath>
#include <vector>

#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "engine/app.h"
#include "engine/data.h"
#include "shell/globals.h"

namespace {

const char* const kVersion = "0.7.16";

bool holdsLineBreakOrTab(const std::string& text) { return text.find_first_of("\t\r\n") != std::string::npos; }

}  // namespace

Ref<c_Options> c_Options::m_new() { return bb_New<c_Options>(); }

void c_Options::m_Init() { m_main = m_new(); }

c_Options& c_Options::main() {
    // Reading before start-up made the store is framework misuse, but a
    // store appears rather than a crash.
    if (!m_main) m_main = m_new();
    return *m_main;
}

bool c_Options::m_Check(const std::string& key) {
    auto& values = main().m_values;
    auto it = values.find(bb_text_ToLower(key));
    return it != values.end() && it->second == "true";
}

float c_Options::m_CheckFloat(const std::string& key) {
    auto& values = main().m_values;
    auto it = values.find(bb_text_ToLower(key));
    if (it == values.end()) return 0;
    return static_cast<float>(bb_text_ToNumber(it->second.substr(0, 255)));
}

std::string c_Options::m_CheckString(const std::string& key) {
    auto& values = main().m_values;
    auto it = values.find(bb_text_ToLower(key));
    return it == values.end() ? std::string() : it->second;
}

std::string c_Options::m_CheckStringOr(const std::string& key, const std::string& fallback) {
    std::string value = m_CheckString(key);
    return value.empty() ? fallback : value;
}

void c_Options::m_Set(const std::string& key, bool value, bool save) { m_Set2(key, value ? "true" : "false", save); }

void c_Options::m_Set2(const std::string& key, const std::string& value, bool save) {
    std::string k = bb_text_ToLower(key);
    if (bb_printlog_PrintError(holdsLineBreakOrTab(k) || holdsLineBreakOrTab(value),
                               "setting '" + k + "' refused: keys and values may not hold tabs or line breaks")) {
        return;
    }
    main().m_values[k] = value;
    m_UpdateGameVMValue(k);
    if (save) m_SaveToFile();
}

void c_Options::m_Set3(const std::string& key, float value, bool save) {
    m_Set2(key, bb_text_FromFloat(static_cast<double>(value)), save);
}

void c_Options::m_Set4(const std::string& key, int32_t value, bool save) {
    m_Set3(key, static_cast<float>(value), false);
    if (save) m_SaveToFile();
}

void c_Options::m_ResetToDefault() {
    float deskW = 1024, deskH = 768;
    if (Ref<c_DisplayMode> desk = bb_app__desktopMode) {
        deskW = static_cast<float>(desk->p_Width());
        deskH = static_cast<float>(desk->p_Height());
    }
    m_Set2("version", kVersion, false);
    m_Set3("framerate", 60, false);
    m_Set3("volume_music", 0.5f, false);
    m_Set3("volume_sound", 0.5f, false);
    m_Set3("resolution_x", deskW, false);
    m_Set3("resolution_y", deskH, false);
    m_Set("fullscreen", false, false);
    m_Set("half_resolution", false, false);
    m_Set("show_keyboard_controls", true, false);
    m_Set("print_to_log", true, false);
    m_Set("enable_shaders", false, false);
    m_Set("autosave_creatures", true, false);
    m_Set2("creature", "", false);
    m_Set("open_patterns_on_start", true, false);
    m_Set("enable_recorder", false, false);
    m_Set("enable_map_editor", false, false);
    // The developer keys (the map's Home and End, a level's Shift+Page Down
    // and Home) unlock and skip; players never meet them by accident.
    m_Set(m_DEVELOPER_KEYS, false, false);
    m_Set2(m_POOL, m_DEFAULT_POOL, false);
    m_Set2(m_POOL_HOST, m_DEFAULT_POOL_HOST, false);
    m_Set2(m_POOL_SUFFIX, m_DEFAULT_POOL_SUFFIX, false);
    // Empty: the built-in key is read in its place, so a saved settings file
    // never pins a key that a later build has replaced.
    m_Set2(m_POOL_KEY, "", false);
    m_Set2(m_POOL_CONTACT, m_DEFAULT_POOL_CONTACT, false);
    m_Set2(m_POOL_CA_FILE, "", false);
    m_Set("trans_pride", false, false);
}

std::string c_Options::m_GetFullPath() { return bb_globals_PATH_SAVE + "settings.csv"; }

c_SettingsFileRead c_Options::m_ReadText(const std::string& text) {
    c_SettingsFileRead read;
    std::string noCr;
    noCr.reserve(text.size());
    for (char c : text) {
        if (c != '\r') noCr += c;
    }
    for (const std::string& line : bb_text_Split(noCr, '\n')) {
        std::vector<std::string> fields = bb_text_Split(line, '\t');
        if (fields.size() < 2) continue;
        std::string key = bb_text_ToLower(fields[0]);
        std::string value = fields[1];
        // Boolean words are normalised; every other value keeps its case
        // (a creature's file name, for one, is case-sensitive on disc).
        std::string lower = bb_text_ToLower(value);
        if (lower == "true" || lower == "false") value = lower;
        if (key.empty() || value.empty()) continue;
        read.m_values[key] = value;
    }
    if (auto it = read.m_values.find("version"); it != read.m_values.end()) {
        read.m_version = it->second;
        std::vector<int32_t> mine = bb_globals_GetVersionValues(kVersion);
        std::vector<int32_t> theirs = bb_globals_GetVersionValues(read.m_version);
        read.m_accepted = mine[0] == theirs[0] && mine[1] == theirs[1];
    }
    return read;
}

bool c_Options::m_LoadFromFile() {
    std::string text = bb_app_LoadString(m_GetFullPath());
    if (text.empty()) return false;
    const c_SettingsFileRead read = m_ReadText(text);
    if (read.m_accepted) {
        bb_printlog_PrintLog("Loading settings (created with version '" + read.m_version + "')");
        for (const auto& [key, value] : read.m_values) m_Set2(key, value, false);
    } else {
        bb_printlog_PrintLog("GAME UPDATE DETECTED: from '" + read.m_version + "' >>> to >>> '" + kVersion + "'");
        bb_printlog_PrintLog(
            "Resetting settings to default in case it's now expecting different setting types. Sorry for the "
            "inconvenience.");
    }
    return true;
}

std::string c_Options::m_ReadBack(const std::map<std::string, std::string>& values, std::string_view bytes) {
    const c_SettingsFileRead read = m_ReadText(bb_data_DecodeText(bytes));
    if (!read.m_accepted)
        return "the file's version '" + read.m_version + "' is not one this game reads, so none of it would be used";
    for (const auto& [key, value] : values) {
        // An empty value is left out when the file is read; the default,
        // which the setting then keeps, is empty or means the same.
        if (value.empty()) continue;
        auto it = read.m_values.find(key);
        if (it == read.m_values.end()) return "the setting '" + key + "' would be lost";
        if (it->second != value)
            return "the setting '" + key + "' would read back as '" + it->second + "', not '" + value + "'";
    }
    for (const auto& [key, value] : read.m_values)
        if (!values.count(key)) return "the file would hold a setting '" + key + "' the game does not hold";
    return "";
}

bool c_Options::m_SaveToFile() {
    const std::map<std::string, std::string>& values = main().m_values;
    std::string text;
    for (const auto& [key, value] : values) text += key + "\t" + value + "\n";
    if (bb_globals_PATH_SAVE.empty()) return false;
    bb_printlog_PrintLog("- saving options to file -");
    return bb_wholefile_WriteChecked(m_GetFullPath(), text, {"the settings file", [&values](std::string_view bytes) {
                                                                 return m_ReadBack(values, bytes);
                                                             }}) == c_WholeFileResult::m_WRITTEN;
}

int32_t c_Options::m_FramerateInForce(float stored) {
    if (!std::isfinite(stored) || stored < 1) return 60;
    float rate = std::trunc(stored);
    if (rate < static_cast<float>(m_MIN_FRAMERATE)) return m_MIN_FRAMERATE;
    if (rate > static_cast<float>(m_MAX_FRAMERATE)) return m_MAX_FRAMERATE;
    return static_cast<int32_t>(rate);
}

void c_Options::m_UpdateGameVMValue(const std::string& key) {
    if (m_applier) m_applier(key);
}

void c_Options::m_UpdateAllGameVMValues() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : main().m_values) keys.push_back(key);
    for (const std::string& key : keys) m_UpdateGameVMValue(key);
    m_UpdateGameVMValue("resolution");
}
