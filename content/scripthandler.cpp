/*
 * Reads script indexes and converts between hash-to-source maps and their JSON arrays. The
 * functions share no state, and bad array items are passed over without a log line.
 */
#include "content/scripthandler.h"

#include "core/json.h"
#include "core/printlog.h"
#include "scene2d/asset.h"

std::vector<std::string> bb_scripthandler_GetScriptFileList(const std::string& folderName,
                                                            const std::string& extension) {
    // "synapses" and "synapses/" both lead to "synapses/scripts.txt"; an empty folder stays empty,
    // giving plain "scripts.txt".
    std::string folder = folderName;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string text = c_Asset::m_txt(folder + "scripts.txt");
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r') clean += c;
    std::vector<std::string> names;
    size_t start = 0;
    // With "a.mc\nb.mc" the first pass finds the line feed at 4 and moves start to 5; the second
    // finds none, takes the rest and stops. Text ending in a line feed yields a last empty line,
    // kept only for an empty extension.
    for (;;) {
        const size_t end = clean.find('\n', start);
        std::string line = clean.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Lines are not trimmed: a line with trailing blanks is no entry.
        if (line.size() >= extension.size() &&
            line.compare(line.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    bb_printlog_PrintLog(" -- script files for: '" + folder + "'");
    return names;
}

Ref<c_JsonArray> bb_scripthandler_ScriptMapToScriptArray(const std::map<int32_t, std::string>& map) {
    auto array = c_JsonArray::m_new();
    for (const auto& [hash, source] : map) {
        auto item = c_JsonObject::m_new();
        item->p_SetInt("hash", hash);
        item->p_SetString("script", source);
        array->p_Push(item);
    }
    return array;
}

std::map<int32_t, std::string> bb_scripthandler_ScriptArrayToScriptMap(const Ref<c_JsonArray>& array) {
    std::map<int32_t, std::string> map;
    if (!array) return map;
    for (int32_t i = 0; i < array->p_Length(); ++i) {
        Ref<c_JsonObject> item = array->p_GetObject(i);
        if (!item) continue;
        Ref<c_JsonValue> script = item->p_Get("script");
        if (!script || !script->p_IsString()) continue;
        // The fallback key is 0, so of several items without a hash only the first is kept.
        map.emplace(item->p_GetInt("hash", 0), script->p_StringValue());
    }
    return map;
}
