#include "content/generatormanager.h"

#include "core/text.h"
#include "engine/data.h"
#include "scene2d/functions.h"
#include "scene2d/asset.h"
#include "core/printlog.h"

Ref<c_GeneratorManager> c_GeneratorManager::m_new() { return bb_New<c_GeneratorManager>(); }

Ref<c_GeneratorManager2> c_GeneratorManager2::m_new() { return bb_New<c_GeneratorManager2>(); }

std::vector<std::string> c_GeneratorManager::m_ParseIndex(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        line = first == std::string::npos ? "" : line.substr(first);
        if (!line.empty() && line[0] != '#' && line.size() > 3 && line.compare(line.size() - 3, 3, ".mc") == 0) {
            names.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

void c_GeneratorManager::p_UpdateLoading2(const std::string& folder) {
    m_folder = folder;
    ++m_step;
    if (m_step == 1) {
        m_toLoad.clear();
        m_builtNames.clear();
        m_listEmptied = false;
        for (const std::string& name : m_ParseIndex(c_Asset::m_txt(folder + "/scripts.txt"))) m_toLoad.push_back(name);
        return;
    }
    if (!m_toLoad.empty()) {
        std::string name = m_toLoad.front();
        m_toLoad.pop_front();
        // Index entries are joined through the checked join: an entry can
        // never name a file outside the content folder.
        std::string path = bb_data_JoinChecked(folder, name);
        if (path.empty()) return;
        std::string key = bb_text_ToLower(bb_functions_StripAll(name));
        m_entries[key] = c_Asset::m_txt(path);
        m_builtNames.push_back(key);
        return;
    }
    if (!m_listEmptied) {
        m_listEmptied = true;
        return;
    }
    m_loaded = true;
}

void c_GeneratorManager::p_Reload() {
    m_entries.clear();
    m_step = 0;
    m_loaded = false;
    // Each call does one step and the steps are bounded by the index
    // length, so this ends.
    while (!m_loaded) p_UpdateLoading2(m_folder);
}
