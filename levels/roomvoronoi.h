// Making a room's terrain: the sites of a new room, the Voronoi cells built
// from any model's sites, the terrain automaton, erosion, and the floor,
// ceiling and gap marks with the floor islands that stamp rules place things
// by.
//
// Every random number comes from the program-wide generator, one draw at a
// time in a fixed order, so a seed repeats a room.
#pragma once

#include <cstdint>

class c_RoomGenerator;

class c_RoomGeneratorVoronoi {
public:
    // A new room's inner sites lie at least this many tiles inside its
    // sides, well inside the ring of border sites one tile in.
    static constexpr float m_INNER_MARGIN = 1.75f;

    // The sites of a new room of the model's size: a ring one tile inside the
    // walls, four sites 2.75 tiles in from the corners, and
    // int(sqrt(W × H) × 2.5) blue-noise sites inside, all at whole pixels.
    // Logs "DELAUNAY : " + the blue-noise count + " delaunayList".
    static void m_GenerateDelaunay(c_RoomGenerator& model);
    // Builds cells from the model's sites and appends them, their vertices
    // and edges to the model's lists (a rebuild empties them first:
    // c_RoomGenerator::p_ClearCells). Border cells become solid when the
    // model is enclosed.
    static void m_GeneratePolygons(c_RoomGenerator& model);

    // Passes of the cellular automaton over the cells, weighing each
    // neighbour by the length of the shared edge.
    static void m_RunAutomata(c_RoomGenerator& model, int32_t passes);
    // Passes of random erosion: open cells open their inner neighbours one
    // time in ten.
    static void m_Erode(c_RoomGenerator& model, int32_t passes);
    // Floor, ceiling and gap marks of every cell, and the model's floor islands.
    static void m_OritentateMap(c_RoomGenerator& model);
};
