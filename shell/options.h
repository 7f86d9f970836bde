// The process-wide settings store: lower-case keys with text values, read as
// a boolean, a number or a text, and saved as "settings.csv" in the save
// folder (one "key<TAB>value" line per entry, in ascending key order).
//
// Every setter applies its key to the running game at once through the
// applier the application installs (m_applier, app/applysettings.cpp; none
// in tools and tests that only store settings) and saves only when asked.
// Values keep their case, except the words "true" and "false" read from the
// file, which are stored in lower case so a hand-edited "TRUE" still counts.
// A key or value holding a TAB or a line break is refused: it would turn
// into a second entry of the file.
//
// Nothing the player set is lost to a file the game will not take. A file
// of another major or minor version, or without a version line, is kept
// beside under a name that shows its version ("settings.0.6.3.csv",
// "settings.unversioned.csv") before the defaults are ever written over it;
// while that copy cannot be written, the file is not written over. A file
// that is there but cannot be read (a refused permission, a folder or a
// pipe in its place, a failing disc) leaves the game on its defaults and is not written
// over in this run. Either is told to the player on screen. The file is
// read by the reader of every file the game must never write over
// (core/guardedread.h): it never waits on a pipe in its place.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/object.h"

// What the settings file's reader makes of a file's text.
struct c_SettingsFileRead {
    // Every entry it would store, by lower-case key.
    std::map<std::string, std::string> m_values;
    // The file's "version", "unknown" when it names none.
    std::string m_version = "unknown";
    // Whether its version is one this game reads (the same major and minor
    // number); a file that is not accepted leaves the defaults in force.
    bool m_accepted = false;
};

class c_Options : public c_Object {
public:
    // The setting that lets the developer keys act (a level's debug
    // completion and drag key, the map's unlock keys); off by default.
    static inline const std::string m_DEVELOPER_KEYS = "developer_keys";

    // The online pool: which pool the game lists, loads from and saves to
    // ("" or the default both mean the public pool), and where and how it
    // reaches the store. An empty host, suffix, key or contact counts as its
    // default (m_CheckStringOr); an empty CA file means the system's trust
    // store. The key in the sources is a placeholder of the real key's form
    // (39 letters, digits and "_"); a build for players puts the real key in
    // its place outside the repository.
    static inline const std::string m_POOL = "pool";
    static inline const std::string m_POOL_HOST = "pool_host";
    static inline const std::string m_POOL_SUFFIX = "pool_suffix";
    static inline const std::string m_POOL_KEY = "pool_key";
    static inline const std::string m_POOL_CONTACT = "pool_contact";
    static inline const std::string m_POOL_CA_FILE = "pool_ca_file";
    static inline const std::string m_DEFAULT_POOL = "teskinals";
    static inline const std::string m_DEFAULT_POOL_HOST = "storage.googleapis.com";
    static inline const std::string m_DEFAULT_POOL_SUFFIX = ".pool.vellamartesk.net";
    static inline const std::string m_DEFAULT_POOL_KEY = "VT_POOL_KEY_PLACEHOLDER_NOT_A_REAL_KEY0";
    static inline const std::string m_DEFAULT_POOL_CONTACT = "pool@vellamartesk.net";

    std::map<std::string, std::string> m_values;
    // Why the settings file could not be read at the last load; "" when it
    // could (or was missing). While set, no save writes over the file.
    std::string m_unreadable;
    // The bytes of a file the last load did not take, while they are not yet
    // kept beside it, and its version line's value ("" when it has none).
    bool m_holdsRefused = false;
    std::string m_refusedBytes;
    std::string m_refusedVersion;

    static inline Ref<c_Options> m_main;

    // How many names a kept copy tries ("settings.0.6.3.csv", then
    // "settings.0.6.3 (2).csv" ...) before it gives up.
    static constexpr int32_t m_MAX_KEPT_COPIES = 100;
    // The longest version text a kept copy's name carries.
    static constexpr size_t m_MAX_LABEL_CHARS = 40;

    // The frame rates the loop can run; a stored rate outside them is
    // clamped, and one that is no positive number falls back to 60.
    static constexpr int32_t m_MIN_FRAMERATE = 10;
    static constexpr int32_t m_MAX_FRAMERATE = 240;

    static Ref<c_Options> m_new();
    // Replaces any earlier store by an empty one.
    static void m_Init();

    // True when the key exists and its value is exactly "true".
    static bool m_Check(const std::string& key);
    // The value's leading decimal number (at most its first 255 characters);
    // 0 when there is none or the key is missing.
    static float m_CheckFloat(const std::string& key);
    // The value; "" when the key is missing.
    static std::string m_CheckString(const std::string& key);
    // The value, or fallback when the key is missing or its value is "".
    static std::string m_CheckStringOr(const std::string& key, const std::string& fallback);

    static void m_Set(const std::string& key, bool value, bool save);
    // Stores the text unchanged. Refused (logged, nothing stored) when key
    // or value hold a TAB, CR or LF.
    static void m_Set2(const std::string& key, const std::string& value, bool save);
    // Stores the number as text with 17 significant digits ("60.0").
    static void m_Set3(const std::string& key, float value, bool save);
    static void m_Set4(const std::string& key, int32_t value, bool save);

    // Stores every default, each applied at once, none saved.
    static void m_ResetToDefault();
    // Reads the file under the version rule; false when it is missing,
    // empty or cannot be read. A file not taken is kept beside it at once
    // (m_KeepRefused).
    static bool m_LoadFromFile();
    // The name beside "settings.csv" that keeps a file not taken: its
    // version (its first m_MAX_LABEL_CHARS characters), or "unversioned"
    // for "", with anything but letters, digits, ".", "_" and "-" turned
    // into "_"; the n-th name (from 2 on) adds " (n)".
    static std::string m_KeptName(const std::string& version, int32_t n);
    // Keeps the file the last load did not take beside it, unless that is
    // done already: under the first of its names that is free, or that holds
    // the very same bytes. True when it is kept (or nothing waits); false,
    // logged and told once, when no copy could be written.
    static bool m_KeepRefused();
    // The reader of the file's text: its lines under the version rule.
    static c_SettingsFileRead m_ReadText(const std::string& text);
    // Writes the file whole or not at all, and only once the bytes on the
    // disc read back as exactly these settings (m_ReadBack); false when it
    // cannot be written or would not read back, and then the player is
    // told once (bb_wholefile_WriteChecked). False without writing while the
    // file could not be read at the load, or while a file the load did not
    // take could not be kept beside it.
    static bool m_SaveToFile();
    // The file's bytes read as the next start reads them: "" when they give
    // back every setting of values that is not empty and nothing else, else
    // why not.
    static std::string m_ReadBack(const std::map<std::string, std::string>& values, std::string_view bytes);
    static std::string m_GetFullPath();
    // Opens the settings file for reading as open(2) does, without waiting:
    // a descriptor, or -1 with errno set (bb_guardedread_Open). Tests put a
    // stand-in here to fail the read as a failing disc would.
    static int (*m_openForRead)(const char* path);

    // Applies one stored key to the running game. The application sits
    // above this layer, so it installs the function that knows the keys.
    using Applier = void (*)(const std::string& key);
    static inline Applier m_applier = nullptr;

    // Pushes one key's stored value into the running game through the
    // installed applier; nothing happens when none is installed.
    static void m_UpdateGameVMValue(const std::string& key);
    // Applies every stored key in ascending order, then "resolution".
    static void m_UpdateAllGameVMValues();

    // The frame rate a stored "framerate" value puts in force.
    static int32_t m_FramerateInForce(float stored);

private:
    static c_Options& main();
};
