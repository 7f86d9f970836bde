/*
 * Turns the tab-separated line files into sets held in one shared map, and finds and buffers their
 * lines. m_Load has to register a set before m_GetLine can find it, since the lookup never loads
 * anything. Recordings are a separate step: the set's p_Buffer asks its lines to load, and each
 * builds its path from the set it points back to.
 */
#include "shell/lineset.h"

#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap around for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

Ref<c_Line> c_Line::m_new() { return bb_New<c_Line>(); }

std::string c_Line::p_RecordingPath() const {
    Ref<c_LineSet> set = m_set.lock();
    if (!set) return "";
    // Ids come from a data file; the checked join keeps them inside the
    // set's folder.
    return bb_data_JoinChecked("lines/" + set->m_name, bb_functions_StripExt(m_id) + ".ogg");
}

void c_Line::p_Buffer() {
    // m_seconds stays 0 when the row has no third column, so such a line never gets a sound.
    if (m_set.expired() || m_seconds <= 0) return;
    std::string path = p_RecordingPath();
    if (path.empty()) return;
    m_sound = c_Asset::m_sfx(path);
}

Ref<c_LineSet> c_LineSet::m_new() { return bb_New<c_LineSet>(); }

Ref<c_LineSet> c_LineSet::m_Load(const std::string& set) {
    bb_printlog_PrintLog("LOADING LINESET " + set);
    std::string path = set;
    if (!endsWith(path, ".csv")) path += ".csv";
    if (path.rfind("lines/", 0) != 0) path = "lines/" + path;
    std::string name = bb_functions_StripAll(path);
    std::string key = bb_text_ToLower(name);
    if (!m_loadedSetMap) m_loadedSetMap = bb_New<std::map<std::string, Ref<c_LineSet>>>();
    if (auto it = m_loadedSetMap->find(key); it != m_loadedSetMap->end()) return it->second;
    std::string text = c_Asset::m_txt(path);
    // A failed load is not registered, so a later call tries the file again.
    if (text.empty()) return nullptr;
    auto lineSet = m_new();
    lineSet->m_name = name;
    std::string noCr;
    noCr.reserve(text.size());
    for (char c : text) {
        if (c != '\r') noCr += c;
    }
    for (const std::string& row : bb_text_Split(noCr, '\n')) {
        std::vector<std::string> cols = bb_text_Split(row, '\t');
        auto line = c_Line::m_new();
        line->m_set = lineSet;
        line->m_id = cols[0];
        if (cols.size() > 1) line->m_name = cols[1];
        if (cols.size() > 2) line->m_seconds = bb_text_ToInt(cols[2]);
        if (cols.size() > 3) line->m_subtitle = cols[3];
        // Rows without an id are dropped, such as the empty one after the final line break.
        if (!line->m_id.empty()) lineSet->m_lines.push_back(line);
    }
    (*m_loadedSetMap)[key] = lineSet;
    return lineSet;
}

Ref<c_Line> c_LineSet::m_GetLine(const std::string& id, const std::string& set) {
    // Only the case is evened out here; unlike m_Load, this takes the bare set name, without
    // "lines/" or ".csv".
    std::string setKey = bb_text_ToLower(set);
    Ref<c_LineSet> lineSet;
    if (m_loadedSetMap) {
        if (auto it = m_loadedSetMap->find(setKey); it != m_loadedSetMap->end()) lineSet = it->second;
    }
    if (!lineSet) {
        bb_printlog_PrintLog("ERROR: could not find lineset '" + setKey + "'");
        return nullptr;
    }
    std::string idKey = bb_text_ToLower(id);
    for (const auto& line : lineSet->m_lines) {
        if (bb_text_ToLower(line->m_id) == idKey) return line;
    }
    bb_printlog_PrintLog("Could not find line '" + idKey + "' in lineset '" + lineSet->m_name + "'");
    return nullptr;
}

void c_LineSet::p_Buffer() {
    for (const auto& line : m_lines) {
        if (!line->m_sound) line->p_Buffer();
    }
}
