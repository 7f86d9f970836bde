/*
 * Fills and empties the sound and text caches: a lookup returns the stored value or else loads,
 * logs and stores it. The text pack reader fetches its data and its map through that same text
 * cache, cuts the data at the map's offsets and stores each piece under the map's name. A later
 * m_txt call for that name then needs no file while caching is on. The pack has to be read before
 * its entries are asked for, because an earlier load under the same name keeps its place.
 */
#include "scene2d/asset.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "scene2d/asset_pack.h"

void c_Asset::m_Initialize() {
    // The maps are static members and exist from program start.
}

Ref<c_Sound> c_Asset::m_sfx(const std::string& path) {
    if (m_cachingEnabled) {
        auto it = m_sfxMap.find(path);
        if (it != m_sfxMap.end()) return it->second;
    }
    bb_printlog_PrintLog("loading sfx : '" + path + "'");
    Ref<c_Sound> sound = bb_audio_LoadSound(path);
    // With caching off this still runs, but emplace leaves an existing key alone: the caller gets
    // the fresh sound while the map keeps the older one.
    m_sfxMap.emplace(path, sound);
    if (!sound) bb_printlog_PrintLog("  >>> FAILURE!");
    return sound;
}

std::string c_Asset::m_txt(const std::string& path) {
    if (m_cachingEnabled) {
        auto it = m_txtMap.find(path);
        if (it != m_txtMap.end()) return it->second;
    }
    bb_printlog_PrintLog("loading txt : '" + path + "'");
    std::string text = bb_app_LoadString(path);
    m_txtMap.emplace(path, text);
    if (text.empty()) bb_printlog_PrintLog("  >>> Empty string!");
    return text;
}

std::vector<std::string> bb_asset_MapLines(std::string map) {
    std::string clean;
    clean.reserve(map.size());
    for (char c : map)
        if (c != '\r') clean += c;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t lf = clean.find('\n', start);
        // Text after the last line feed is not a line.
        if (lf == std::string::npos) break;
        lines.push_back(clean.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

// There is no quoting: "a,,3" gives "a", "" and "3". An empty line gives one empty field, which
// the field count checks in the pack readers then reject.
std::vector<std::string> bb_asset_Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

void c_Asset::m_LoadMungedText(std::string dataPath, std::string mapPath, int32_t kind) {
    // The suffix is added before the lookup, so the cache key is the full file name.
    if (!dataPath.ends_with(".txt")) dataPath += ".txt";
    if (!mapPath.ends_with(".csv")) mapPath += ".csv";
    const std::string data = m_txt(dataPath);
    const std::string map = m_txt(mapPath);
    if (bb_printlog_PrintError(data.empty() || map.empty(), "Failed to load munged txt files.")) return;
    bb_printlog_PrintLog("== caching munged data text file : '" + dataPath + "' ==");

    // Offsets count characters. Plain ASCII data is indexed by byte; anything
    // else through its code points.
    std::vector<uint32_t> codes;
    const bool ascii = bb_text_Length(data) == int32_t(data.size());
    if (!ascii) codes = bb_text_Decode(data);
    const int64_t count = ascii ? int64_t(data.size()) : int64_t(codes.size());

    std::vector<std::string> lines = bb_asset_MapLines(map);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = bb_asset_Fields(lines[i]);
        if (f.size() < 3) {
            bb_printlog_PrintError(true, "invalid data on line " + bb_text_FromInt(int64_t(i)) + "!");
            continue;
        }
        const std::string& name = f[0];
        // With a count of 10, start 8 and length 2 pass because 10 < 10 is false, while length 3
        // is refused. A length of 0 passes and stores an empty text.
        int64_t start = bb_text_ToInt(f[1]), length = bb_text_ToInt(f[2]);
        // A negative start or length would reach before the data.
        if (count < start + length || start < 0 || length < 0) {
            bb_printlog_PrintError(true, name + " reached end-of-munged-data prematurely!");
            continue;
        }
        std::string entry;
        if (ascii) {
            entry = data.substr(size_t(start), size_t(length));
        } else {
            for (int64_t k = start; k < start + length; ++k) bb_text_AppendChar(entry, codes[size_t(k)]);
        }
        // Entries of another kind are checked and their errors logged, but nothing is stored.
        if (kind == 2 || kind == 3) m_txtMap.emplace(name, entry);
    }
}

void c_Asset::m_ClearTXT(const std::string& key) {
    if (key.empty()) {
        m_txtMap.clear();
        return;
    }
    if (m_txtMap.erase(key)) return;
    // The map is sorted, so the keys that begin with the prefix stand together from lower_bound
    // on. Taking the iterator that erase returns lets the loop go on after the removal.
    for (auto it = m_txtMap.lower_bound(key); it != m_txtMap.end() && it->first.compare(0, key.size(), key) == 0;)
        it = m_txtMap.erase(it);
}

void c_Asset::m_ClearSVG() { m_svgMap.clear(); }

void c_Asset::m_ClearGFX() { m_gfxMap.clear(); }

bool c_Asset::m_SaveTxt(const std::string& folder, const std::string& name, const std::string& extension,
                        const std::string& text) {
    const std::string path = folder + name + extension;
    std::error_code ec;
    // The error code keeps a failure here from throwing; the write below then decides the result.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (!bb_wholefile_Write(path, text)) {
        bb_printlog_PrintLog("ERROR: failed to create file '" + path + "'");
        return false;
    }
    // Without this m_txt would go on returning the text cached before the save.
    m_ClearTXT(path);
    bb_printlog_PrintLog("   Successfully saved '" + path + "'!");
    return true;
}
