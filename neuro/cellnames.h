// The three-letter cell names. Every biobit of a brain has a distinct id
// whose name (id mod 552) is distinct too, so the names of the cells of one
// brain never repeat; a cell is called by the name of its soma's id.
#pragma once

#include <cstdint>
#include <string>

class c_CellNameData {
public:
    static constexpr int32_t m_COUNT = 552;
    static const char* const m_data[m_COUNT];

    // The table index of an id: id mod 552, brought into 0..551 also for a
    // negative id (from a damaged file), so no id reads outside the table.
    static int32_t m_Index(int32_t id);
    static std::string m_Get(int32_t id);
};
