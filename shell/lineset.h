// Voice-line sets: "lines/<set>.csv" in the data folder, one line per row
// with the TAB-separated columns id, name, seconds and subtitle; the
// recording of a line is "lines/<set>/<id>.ogg". Sets are registered by
// their lower-cased name and kept for the whole run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_Sound;
class c_LineSet;

class c_Line : public c_Object {
public:
    std::string m_id;
    std::string m_name;
    int32_t m_seconds = 0;
    std::string m_subtitle;
    // The set it was read from; sets live for the whole run.
    WeakRef<c_LineSet> m_set;
    Ref<c_Sound> m_sound;

    static Ref<c_Line> m_new();
    // The data path of the recording; "" without a set or when the id cannot
    // name a file inside the set's folder.
    std::string p_RecordingPath() const;
    // Loads the recording when the line has a set and a positive length.
    void p_Buffer();
};

class c_LineSet : public c_Object {
public:
    std::string m_name;
    std::vector<Ref<c_Line>> m_lines;

    static inline Ref<std::map<std::string, Ref<c_LineSet>>> m_loadedSetMap;

    static Ref<c_LineSet> m_new();
    // Loads and registers a set ("passage", "lines/passage" or
    // "lines/passage.csv"); a set loaded before is returned as it is. Null
    // when the file is missing or empty.
    static Ref<c_LineSet> m_Load(const std::string& set);
    // The first line of the registered set whose id matches, ignoring case;
    // null (logged) when the set or the line is missing.
    static Ref<c_Line> m_GetLine(const std::string& id, const std::string& set);
    void p_Buffer();
};
