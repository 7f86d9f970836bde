// The editable room model: a rectangle of W by H tiles of 50 pixels cut into
// Voronoi cells (open water, solid wall, backdrop wall, foreground wall),
// plus named markers, stamp scripts to run, placed tiles, creatures and eggs,
// and water current paths.
//
// A model comes from generation (c_RoomGenerator::m_Create: sites, cells,
// the terrain automaton and erosion, roomvoronoi.h), from a room file
// (roomfile.h) or from the map editor, which edits a model and rebuilds the
// cells from its sites after every change.
//
// Ownership: the model owns its cells, vertices, edges and floor islands
// (Ref lists). The links between them (a cell's neighbours, edges and
// vertices, an edge's two cells, a vertex's edges, a cell's island) are plain
// pointers into those lists: they form cycles, so they cannot own. The model
// unlinks every cell before it drops its lists (p_ClearCells and the
// destructor), so a cell somebody still holds has empty links, never
// dangling ones.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "levels/roomrecords.h"

class c_VoronoiEdge;
class c_VoronoiPolygon;
class c_FloorIsland;
class c_JsonObject;
class c_DishEngine;
class c_PhysicsEngine;
class c_Room;
class c_ZelCanvas;

// One site from which a cell is made, in pixels.
class c_DelaunayPoint : public c_Object {
public:
    float m_x = 0.0f;
    float m_y = 0.0f;

    static Ref<c_DelaunayPoint> m_new(float x, float y);
};

// A corner of one or more cells.
class c_VoronoiVertex : public c_Object {
public:
    c_Vector2 m_position;
    std::vector<c_VoronoiEdge*> m_edges;  // edges that end in this vertex

    static Ref<c_VoronoiVertex> m_new(float x, float y);
};

// The boundary between two cells.
class c_VoronoiEdge : public c_Object {
public:
    c_VoronoiVertex* m_a = nullptr;
    c_VoronoiVertex* m_b = nullptr;
    c_VoronoiPolygon* m_l = nullptr;
    c_VoronoiPolygon* m_r = nullptr;
    float m_length = 0.0f;

    // The edge from a to b between the cells l and r. When a already has an
    // edge ending in a and b (either order) that edge is returned unchanged
    // and nothing else happens; otherwise the new edge joins both vertices
    // and both cells and its length is added to both cells' perimeters. The
    // caller keeps the returned edge alive (the model's edge list).
    static Ref<c_VoronoiEdge> m_SetBetween(c_VoronoiVertex* a, c_VoronoiVertex* b, c_VoronoiPolygon* l,
                                           c_VoronoiPolygon* r);
    // The cell on the other side from cell, or null when cell is neither.
    c_VoronoiPolygon* p_Other(const c_VoronoiPolygon* cell) const;
};

// One cell of a room.
class c_VoronoiPolygon : public c_Object {
public:
    c_Vector2 m_site;
    std::vector<c_VoronoiPolygon*> m_neighbours;  // never holds a cell twice
    std::vector<c_VoronoiEdge*> m_edges;          // never holds an edge twice
    std::vector<c_VoronoiVertex*> m_vertices;     // clockwise on the screen from straight below the site
    float m_perimeter = 0.0f;
    bool m_border = false;
    std::vector<c_VoronoiPolygon*> m_below, m_above, m_right, m_left;
    bool m_fill = false;      // solid wall
    bool m_back = false;      // backdrop wall: drawn behind, no physics
    bool m_fore = false;      // foreground wall: drawn in front of creatures (room files only)
    bool m_nextFill = false;  // automaton working values, kept between passes
    bool m_nextBack = false;
    bool m_floor = false;
    bool m_ceiling = false;
    bool m_gap = false;
    c_FloorIsland* m_island = nullptr;

    static Ref<c_VoronoiPolygon> m_new(float x, float y);

    // Appends the cell unless it is there already.
    void p_AddNeighbor(c_VoronoiPolygon* cell);
    // Takes an edge (nothing for null or an edge it has) and its two ends
    // unless it has them.
    void p_AddPointsByEdge(c_VoronoiEdge* edge);
    // Orders the vertices by their angle around the site, dropping a vertex
    // whose angle equals an earlier one's.
    void p_SortPoints();
    // Sorts the neighbours into below, left, above and right.
    void p_OrientateNeighbors();
    // Floor, ceiling and gap marks from the cells above and below.
    void p_OrientateEdges();
    // Copies of the vertex positions in vertex order.
    std::vector<Ref<c_Vector2>> p_ProduceVertices() const;
    // Inside the cell (edges included); false for a cell without vertices.
    bool p_PointIsWithin(const c_Vector2& point) const;
    // Drops every link to other cells, edges, vertices and the island.
    void p_Unlink();
    // {"x", "y"} of the site to the nearest pixel (halves up), and the flags
    // fill, back, fore and bord, each only when set.
    Ref<c_JsonObject> p_ToJson() const;
    // Site and flags from a cell entry the room file reader has checked.
    void p_FromJson(const c_JsonObject& object);
};

// A maximal chain of floor cells of equal fill joined through their left and
// right neighbours.
class c_FloorIsland : public c_Object {
public:
    bool m_fill = false;
    std::vector<c_VoronoiPolygon*> m_cells;

    // The island that starts at the cell, or null when the cell is no floor
    // or the island would hold that cell alone.
    static Ref<c_FloorIsland> m_Create(c_VoronoiPolygon* cell);
    void p_Add57(c_VoronoiPolygon* cell);
    // Every cell loses its link to this island.
    void p_Destroy();
};

// A named point of a room.
class c_RoomMarker : public c_Object {
public:
    std::string m_name;
    c_Vector2 m_position;

    static Ref<c_RoomMarker> m_new(const std::string& name, const c_Vector2& position);
};

class c_RoomGenerator : public c_Object {
public:
    Ref<c_Box> m_box;                       // (0, 0, W, H) in tiles; null in an empty model
    std::vector<Ref<c_Vector2>> m_corners;  // top-left, top-right, bottom-right, bottom-left in pixels
    bool m_enclosed = true;
    std::vector<Ref<c_DelaunayPoint>> m_points;
    std::vector<Ref<c_VoronoiPolygon>> m_cells;
    std::vector<Ref<c_VoronoiVertex>> m_vertices;
    std::vector<Ref<c_VoronoiEdge>> m_edges;
    // Markers by lower-cased name: names are matched without regard to case,
    // and each record keeps the name as it was last set.
    std::map<std::string, Ref<c_RoomMarker>> m_markers;
    std::vector<std::string> m_stamps;
    std::vector<Ref<c_RoomTile>> m_tiles;
    std::vector<Ref<c_RoomCreature>> m_creatures;
    std::vector<Ref<c_RoomWaterCurrent>> m_currents;
    std::vector<Ref<c_FloorIsland>> m_floorIslands;

    ~c_RoomGenerator() override;

    static Ref<c_RoomGenerator> m_new();
    // A generated room: sites and cells, a random start, the automaton,
    // erosion, the automaton again, then floors, ceilings and islands.
    static Ref<c_RoomGenerator> m_Create(const c_Vector2& size, int32_t automataPasses, int32_t erodePasses);

    void p_SetSize3(const c_Vector2& size);
    // Border cells take fill = enclosed.
    void p_FillBorders();
    // Unlinks every cell and empties the cell, vertex, edge and island lists.
    void p_ClearCells();
    // Builds the cells again from the sites, keeping each cell's fill, back
    // and fore flags by its site (sites that come back within 1e-6); then
    // re-orients the terrain. What the editor does after it changed sites.
    void p_RebuildCells();

    // Sets (or replaces) the marker of that name, matched without regard to case.
    void p_SetMarker(const std::string& name, const c_Vector2& position);
    // The marker of that name, matched without regard to case, or null.
    Ref<c_RoomMarker> p_GetMarker(const std::string& name) const;

    // The cell whose polygon holds the point, or null.
    c_VoronoiPolygon* p_CellAt(const c_Vector2& point) const;

    // True when a placed tile of this model carries the group id.
    bool p_GroupIdInUse(int32_t id) const;
    // A random group id from 10000 to 99998 that no placed tile of this model
    // carries, drawn again while it is taken.
    int32_t p_DrawGroupId() const;

    // Building the live room in a dish (levels/wallbuilder.cpp).
    // Wall colours, r, g, b in 0..1: RGB 79, 63, 44 and 28, 25, 18.
    static constexpr float m_terraincolor[3] = {79.0f / 255.0f, 63.0f / 255.0f, 44.0f / 255.0f};
    static constexpr float m_backdropcolor[3] = {28.0f / 255.0f, 25.0f / 255.0f, 18.0f / 255.0f};
    // A new live room that becomes the dish's room: walls (static bodies only
    // with bodies), wall sprites on the layers of the dish's canvas (none
    // without a canvas), markers, tiles, stamps and creatures, then the
    // dynamic sprites sorted by height.
    Ref<c_Room> p_GenerateRoom(c_DishEngine* dish, bool withBodies);
    // One static body per convex piece of every solid cell that is not
    // buried (a cell off the border whose neighbours are all solid); the
    // room keeps them to destroy them when it is cleared.
    void p_AddWalls(const Ref<c_PhysicsEngine>& physics, c_Room* room);
    void p_AddWallSprites(c_Room& room, const Ref<c_ZelCanvas>& canvas);
    void p_AddMarkers(c_Room& room);
    void p_AddTiles(c_DishEngine* dish);
    void p_AddStamps(c_DishEngine* dish);
    void p_AddCreatures(c_DishEngine* dish);
};

// A random whole number from 10000 to 99998 for which inUse is false, drawn
// from the program-wide generator again while it is taken. After 1000 taken
// draws the free ids are searched in order from a random start; 0 (with a
// logged error) when every id is taken.
template <class F>
int32_t bb_roomgenerator_DrawGroupId(F inUse);
int32_t bb_roomgenerator_DrawGroupIdWith(bool (*inUse)(int32_t, const void*), const void* context);

template <class F>
int32_t bb_roomgenerator_DrawGroupId(F inUse) {
    return bb_roomgenerator_DrawGroupIdWith(
        [](int32_t id, const void* ctx) { return (*static_cast<const F*>(ctx))(id); }, &inUse);
}
