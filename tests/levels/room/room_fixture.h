// Small hand-made rooms for the rule and stamp tests: a grid of cells, one
// site every 50 pixels, each cell joined to its four grid neighbours, filled
// where the picture has "#", backdrop where it has "b". The grid is drawn as
// rows separated by "/", top row first, so "#../.../###" is a room with a
// filled top-left cell and a filled bottom row. Cells are named by letters
// in reading order (a, b, c on the top row of a three-wide room).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "levels/roomgenerator.h"
#include "levels/stampscripts.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"

namespace vt_test {

struct GridRoom {
    Ref<c_RoomGenerator> model = c_RoomGenerator::m_new();
    std::vector<Ref<c_FloorIsland>> islands;
    int32_t w = 0, h = 0;

    explicit GridRoom(const std::string& picture) {
        const std::vector<std::string> rows = bb_text_Split(picture, '/');
        h = static_cast<int32_t>(rows.size());
        w = static_cast<int32_t>(rows[0].size());
        model->p_SetSize3(c_Vector2(static_cast<float>(w), static_cast<float>(h)));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                auto c = c_VoronoiPolygon::m_new(25.0f + 50.0f * x, 25.0f + 50.0f * y);
                c->m_fill = rows[y][x] == '#';
                c->m_back = rows[y][x] == 'b';
                c->m_border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                model->m_cells.push_back(c);
            }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                c_VoronoiPolygon* c = at(x, y);
                if (y > 0) c->p_AddNeighbor(at(x, y - 1));
                if (x < w - 1) c->p_AddNeighbor(at(x + 1, y));
                if (y < h - 1) c->p_AddNeighbor(at(x, y + 1));
                if (x > 0) c->p_AddNeighbor(at(x - 1, y));
            }
        for (const auto& c : model->m_cells) c->p_OrientateNeighbors();
        for (const auto& c : model->m_cells) c->p_OrientateEdges();
    }

    c_VoronoiPolygon* at(int32_t x, int32_t y) const { return model->m_cells[static_cast<size_t>(y * w + x)].get(); }
    c_VoronoiPolygon* cell(char name) const { return model->m_cells[static_cast<size_t>(name - 'a')].get(); }
    // The cells named by the letters, in order ("" for none).
    t_CellList cells(const std::string& names) const {
        t_CellList out;
        for (char n : names) out.push_back(cell(n));
        return out;
    }
    t_CellList all() const {
        t_CellList out;
        for (const auto& c : model->m_cells) out.push_back(c.get());
        return out;
    }
    std::string names(const t_CellList& list) const {
        std::string out;
        for (const c_VoronoiPolygon* c : list)
            for (size_t i = 0; i < model->m_cells.size(); ++i)
                if (model->m_cells[i].get() == c) out += static_cast<char>('a' + i);
        return out;
    }
    // Puts the named cells into one floor island.
    void island(const std::string& names) {
        auto isle = bb_New<c_FloorIsland>();
        for (char n : names) {
            isle->m_cells.push_back(cell(n));
            cell(n)->m_island = isle.get();
        }
        islands.push_back(isle);
    }
};

}  // namespace vt_test

#include "scene2d/zelcanvas.h"

namespace vt_test {

// A canvas without GL holding the game modes' world layers, static ones
// flagged as such.
inline Ref<c_ZelCanvas> RoomCanvas() {
    auto canvas = bb_New<c_ZelCanvas>();
    LogCapture quiet;
    canvas->p_InitZelCanvas();
    struct L {
        const char* name;
        int32_t priority;
        bool isStatic;
    };
    for (const L& l : {L{"bgcolor", -100, true}, L{"static_back", -3, true}, L{"main_back", -2, false},
                       L{"static", 1, true}, L{"static_front", 2, true}, L{"main_front", 3, false},
                       L{"static_forefront", 4, true}, L{"main_forefront", 5, false}})
        canvas->p_AddDrawLayer(l.name, l.priority, l.isStatic, 1);
    return canvas;
}

}  // namespace vt_test
