/*
 * Keeps the settings in one map of texts and moves them to and from the settings file. The typed
 * setters all end in m_Set2, which checks, stores and applies a value; the getters convert the
 * stored text on each call. Loading lays the file's entries over what the store already holds, so
 * the defaults have to be set first. Loading also records whether the file was unreadable or of
 * another version, and m_SaveToFile consults that record before it writes over anything.
 */
#include "shell/options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/guardedread.h"
#include "core/playernotice.h"
#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "engine/app.h"
#include "engine/data.h"
#include "shell/globals.h"

namespace {

// The first two numbers decide which files are taken: with "0.7.16" here a file of "0.7.3" loads,
// while one of "0.6.16" is refused and kept aside. Raising either number therefore resets the
// settings of every existing player.
const char* const kVersion = "0.7.16";

bool holdsLineBreakOrTab(const std::string& text) { return text.find_first_of("\t\r\n") != std::string::npos; }

const char* const kFileStem = "settings";
const char* const kFileExtension = ".csv";
// The name a file without a version line is kept under.
const char* const kUnversioned = "unversioned";

// A load that could not read the file is told once, apart from what a save
// then fails to keep.
std::string readSubject(const std::string& path) { return path + " (read)"; }
std::string keepSubject(const std::string& path) { return path + " (kept copy)"; }

}  // namespace

int (*c_Options::m_openForRead)(const char* path) = &bb_guardedread_Open;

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
    // Other words such as "yes" or "1" count as false.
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
    // The check runs before anything is stored, so a refused call changes nothing, applies nothing
    // and does not save.
    if (bb_printlog_PrintError(holdsLineBreakOrTab(k) || holdsLineBreakOrTab(value),
                               "setting '" + k + "' refused: keys and values may not hold tabs or line breaks")) {
        return;
    }
    main().m_values[k] = value;
    // The value must be stored before this call, because the applier is handed only the key.
    m_UpdateGameVMValue(k);
    if (save) m_SaveToFile();
}

void c_Options::m_Set3(const std::string& key, float value, bool save) {
    m_Set2(key, bb_text_FromFloat(static_cast<double>(value)), save);
}

void c_Options::m_Set4(const std::string& key, int32_t value, bool save) {
    // Going through float keeps whole numbers exact up to 16,777,216; beyond that, neighbouring
    // values can become the same.
    m_Set3(key, static_cast<float>(value), false);
    if (save) m_SaveToFile();
}

void c_Options::m_ResetToDefault() {
    // This size is used when no desktop mode is known.
    float deskW = 1024, deskH = 768;
    if (Ref<c_DisplayMode> desk = bb_app__desktopMode) {
        deskW = static_cast<float>(desk->p_Width());
        deskH = static_cast<float>(desk->p_Height());
    }
    // Saving depends on this entry: m_ReadBack rejects a text whose version is missing or not
    // accepted, so without it no save would succeed.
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
        // A line needs a key and a value; fields after the second are ignored.
        if (fields.size() < 2) continue;
        std::string key = bb_text_ToLower(fields[0]);
        std::string value = fields[1];
        // Boolean words are normalised; every other value keeps its case
        // (a creature's file name, for one, is case-sensitive on disc).
        std::string lower = bb_text_ToLower(value);
        if (lower == "true" || lower == "false") value = lower;
        // Skipping empty values lets the default already in the store stand when the file is
        // loaded.
        if (key.empty() || value.empty()) continue;
        // When a key appears twice, the later line wins.
        read.m_values[key] = value;
    }
    if (auto it = read.m_values.find("version"); it != read.m_values.end()) {
        read.m_version = it->second;
        std::vector<int32_t> mine = bb_globals_GetVersionValues(kVersion);
        std::vector<int32_t> theirs = bb_globals_GetVersionValues(read.m_version);
        // The third number is left out of the comparison. Without a version line this is never
        // reached, and the file stays not accepted.
        read.m_accepted = mine[0] == theirs[0] && mine[1] == theirs[1];
    }
    return read;
}

bool c_Options::m_LoadFromFile() {
    c_Options& store = main();
    // What an earlier load recorded is cleared before any early return, so a stale result cannot
    // block later saves.
    store.m_unreadable.clear();
    store.m_holdsRefused = false;
    store.m_refusedBytes.clear();
    store.m_refusedVersion.clear();
    if (bb_globals_PATH_SAVE.empty()) return false;
    const std::string path = m_GetFullPath();
    std::string bytes, why;
    // Never waiting on what stands there, and reading only a file: a pipe
    // named settings.csv would hold the start.
    switch (bb_guardedread_Read(path, bytes, why, std::numeric_limits<size_t>::max(), m_openForRead)) {
    // Nothing is recorded for a missing file, which leaves m_SaveToFile free to create it.
    case c_GuardedRead::m_MISSING: return false;
    case c_GuardedRead::m_UNREADABLE:
        // This text doubles as the flag that stops m_SaveToFile until another load clears it.
        store.m_unreadable = why;
        bb_printlog_PrintError(true, "could not read '" + path + "': " + why);
        bb_playernotice_Tell(readSubject(path), "Your settings could not be read from '" + path + "' (" + why +
                                                    "); the game runs on its defaults and leaves the file as it is.");
        return false;
    case c_GuardedRead::m_READ: break;
    }
    const std::string text = bb_data_DecodeText(bytes);
    if (text.empty()) return false;
    const c_SettingsFileRead read = m_ReadText(text);
    if (read.m_accepted) {
        bb_printlog_PrintLog("Loading settings (created with version '" + read.m_version + "')");
        // Keys the file lacks keep their present value. The file's own version entry is stored
        // too, so after loading a "0.7.3" file the store says "0.7.3". Saving is off, as each step
        // would otherwise write a half-loaded store.
        for (const auto& [key, value] : read.m_values) m_Set2(key, value, false);
    } else {
        bb_printlog_PrintLog("GAME UPDATE DETECTED: from '" + read.m_version + "' >>> to >>> '" + kVersion + "'");
        bb_printlog_PrintLog(
            "Resetting settings to default in case it's now expecting different setting types. Sorry for the "
            "inconvenience.");
        // The player's settings stay on the disc beside the defaults, under
        // a name that says which version made them.
        store.m_holdsRefused = true;
        // The raw bytes are held, not the decoded text, so the copy is exact and can be compared
        // with copies made earlier.
        store.m_refusedBytes = bytes;
        auto version = read.m_values.find("version");
        // m_version cannot be used here, as it reads "unknown" for a file without a version line;
        // the empty text is what leads m_KeptName to "unversioned".
        store.m_refusedVersion = version == read.m_values.end() ? "" : version->second;
        // The result can be ignored: after a failure m_holdsRefused stays set, and the next save
        // tries again.
        m_KeepRefused();
    }
    // True means that a file with text was read, even when its settings were refused and the
    // defaults remain in force.
    return true;
}

std::string c_Options::m_KeptName(const std::string& version, int32_t n) {
    std::string label = version.empty() ? kUnversioned : version.substr(0, m_MAX_LABEL_CHARS);
    // The version text comes from the file, so a path separator in it must not reach the name.
    // "0.6/beta 2" becomes "0.6_beta_2", giving "settings.0.6_beta_2.csv".
    for (char& c : label) {
        const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        if (!fine) c = '_';
    }
    std::string name = std::string(kFileStem) + "." + label;
    if (n > 1) name += " (" + bb_text_FromInt(n) + ")";
    return name + kFileExtension;
}

// Walks the numbered names in order and stops at the first that already holds these bytes or can
// be written. Success clears the held bytes, so later calls return at once; failure leaves them
// for the next save.
bool c_Options::m_KeepRefused() {
    c_Options& store = main();
    if (!store.m_holdsRefused) return true;
    const std::string path = m_GetFullPath();
    const std::string first = bb_globals_PATH_SAVE + m_KeptName(store.m_refusedVersion, 1);
    std::string why = "every name for it up to " + bb_text_FromInt(m_MAX_KEPT_COPIES) + " is taken";
    for (int32_t n = 1; n <= m_MAX_KEPT_COPIES; ++n) {
        const std::string copy = bb_globals_PATH_SAVE + m_KeptName(store.m_refusedVersion, n);
        struct stat st {};
        // lstat does not follow links, so a symbolic link counts as a taken name, even a dangling
        // one, and nothing is written through it.
        if (::lstat(copy.c_str(), &st) == 0) {
            // A copy made before, by this run or an earlier one, keeps
            // these bytes already; anything else there is left alone.
            std::string there, unused;
            if (S_ISREG(st.st_mode) && bb_guardedread_Read(copy, there, unused) == c_GuardedRead::m_READ &&
                there == store.m_refusedBytes) {
                store.m_holdsRefused = false;
                store.m_refusedBytes.clear();
                bb_playernotice_Kept(keepSubject(path));
                return true;
            }
            continue;
        }
        // Only ENOENT shows that the name is free. After another error the name is passed over,
        // and the reason is kept for the log.
        if (errno != ENOENT) {
            why = "'" + copy + "' could not be looked at: " + std::strerror(errno);
            continue;
        }
        if (bb_wholefile_Write(copy, store.m_refusedBytes)) {
            bb_printlog_PrintLog("Kept the settings file of another version as '" + copy + "'");
            store.m_holdsRefused = false;
            store.m_refusedBytes.clear();
            bb_playernotice_Kept(keepSubject(path));
            return true;
        }
        why = "'" + copy + "' could not be written";
        // A failed write ends the search instead of trying the remaining names.
        break;
    }
    // The log line is written only when the notice call returns true, so that repeated saves do
    // not repeat it.
    if (bb_playernotice_Tell(keepSubject(path), "Your settings from another version could not be kept beside '" + path +
                                                    "' as '" + first +
                                                    "'; the game runs on its defaults and leaves the file as it is "
                                                    "(the log says why)."))
        bb_printlog_PrintLog("ERROR: could not keep the settings file '" + path + "' of another version: " + why);
    return false;
}

std::string c_Options::m_ReadBack(const std::map<std::string, std::string>& values, std::string_view bytes) {
    // Uses the same decoding and parsing as m_LoadFromFile, so the answer matches what the next
    // start would get.
    const c_SettingsFileRead read = m_ReadText(bb_data_DecodeText(bytes));
    if (!read.m_accepted)
        return "the file's version '" + read.m_version + "' is not one this game reads, so none of it would be used";
    for (const auto& [key, value] : values) {
        // An empty value is left out when the file is read; the default,
        // which the setting then keeps, is empty or means the same.
        if (value.empty()) continue;
        auto it = read.m_values.find(key);
        if (it == read.m_values.end()) return "the setting '" + key + "' would be lost";
        // A value stored as "TRUE" fails here, since the reader turns it into "true"; boolean
        // words have to be stored in lower case.
        if (it->second != value)
            return "the setting '" + key + "' would read back as '" + it->second + "', not '" + value + "'";
    }
    // The first loop finds lost or changed settings; this one finds entries that appear only in
    // the file.
    for (const auto& [key, value] : read.m_values)
        if (!values.count(key)) return "the file would hold a setting '" + key + "' the game does not hold";
    return "";
}

bool c_Options::m_SaveToFile() {
    const std::map<std::string, std::string>& values = main().m_values;
    std::string text;
    // The plain joining relies on m_Set2 having refused tabs and line breaks; the map's order
    // makes the keys ascend.
    for (const auto& [key, value] : values) text += key + "\t" + value + "\n";
    if (bb_globals_PATH_SAVE.empty()) return false;
    const c_Options& store = main();
    if (!store.m_unreadable.empty()) {
        bb_printlog_PrintLog("Settings not saved: '" + m_GetFullPath() +
                             "' could not be read, and the game does not write over it.");
        return false;
    }
    // The file of another version goes beside before the defaults go over it.
    if (!m_KeepRefused()) return false;
    bb_printlog_PrintLog("- saving options to file -");
    // The check holds a reference to the live map, so the settings must not change until this call
    // returns.
    return bb_wholefile_WriteChecked(m_GetFullPath(), text, {"the settings file", [&values](std::string_view bytes) {
                                                                 return m_ReadBack(values, bytes);
                                                             }}) == c_WholeFileResult::m_WRITTEN;
}

int32_t c_Options::m_FramerateInForce(float stored) {
    // The finite test also catches NaN, which would pass both range comparisons below and make the
    // final cast undefined. Examples: 0.5 gives 60, 5 gives 10, 59.9 gives 59 and 1000 gives 240.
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
    // The keys are copied first so that the walk does not depend on the map or the store staying
    // unchanged while the applier runs.
    std::vector<std::string> keys;
    for (const auto& [key, value] : main().m_values) keys.push_back(key);
    for (const std::string& key : keys) m_UpdateGameVMValue(key);
    // The defaults hold the size as "resolution_x" and "resolution_y"; this extra key is sent
    // last, when both have been applied.
    m_UpdateGameVMValue("resolution");
}
