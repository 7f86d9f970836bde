// A creature's brain: its ganglia, biobits and cells.
//
// A ganglion is a hexagonal board of 127 tiles (radius 6) plus six corner
// slots at distance 7, where the loose ends of neurites that leave the
// ganglion stand. Tiles use cube coordinates (x, y, z) with x + y + z = 0 on
// flat-topped hexes of 19 px; pixel positions are relative to the ganglion
// centre with y growing downward, so north (0, 1, -1) is straight up. Every
// neighbour walk takes the six directions in the order N, NE, SE, S, SW, NW.
//
// Ownership: the brain owns its ganglia, biobits and cells; a ganglion owns
// its tiles. Back-references (tile to ganglion, ganglion to brain) are weak.
// A tile lists the biobits standing on it without owning them: a biobit
// leaves its tile when it is killed or destroyed.
//
// Ids: every biobit of a brain has a distinct id and a distinct three-letter
// name (the name of id mod 552). A brain therefore holds at most 552
// biobits; p_GetNewBiobitID refuses one more (id 0, with a logged line)
// instead of searching for ever.
//
// The per-frame upkeep (p_Update7) lives in brain.cpp; the simulation step
// (p_UpdateInTime3) lives beside the cell solver in brainstep.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_Biobit;
class c_Brain;
class c_Cell;
class c_Ganglion;
class c_HexTile;
class c_IonConcentration;
class c_Synapse;
class c_ZelColor;

using t_BiobitList = std::vector<Ref<c_Biobit>>;
using t_HexTileList = std::vector<Ref<c_HexTile>>;

// Hex size in pixels (19) and its inverse.
inline constexpr float bb_hexes_hexToPixel = 19.0f;
inline constexpr float bb_hexes_pixelToHex = 0.05263158f;

class c_HexTile : public c_Object {
public:
    // Direction indexes of the neighbour walk.
    static constexpr int32_t m_DIR_NORTH = 0;
    static constexpr int32_t m_DIR_NORTHEAST = 1;
    static constexpr int32_t m_DIR_SOUTHEAST = 2;
    static constexpr int32_t m_DIR_SOUTH = 3;
    static constexpr int32_t m_DIR_SOUTHWEST = 4;
    static constexpr int32_t m_DIR_NORTHWEST = 5;
    static constexpr int32_t m_DIR_COUNT = 6;

    static const c_Vector3 m_NORTH;
    static const c_Vector3 m_NORTHEAST;
    static const c_Vector3 m_SOUTHEAST;
    static const c_Vector3 m_SOUTH;
    static const c_Vector3 m_SOUTHWEST;
    static const c_Vector3 m_NORTHWEST;
    static const c_Vector3 m_DIRECTIONS[m_DIR_COUNT];

    // The sky blue of a cleared highlight, as 0..255 channels.
    static constexpr int32_t m_HIGHLIGHT_RGB[3] = {94, 191, 216};

    // Biobits standing here (not owned): a soma stands alone, neurite bits
    // may share a tile.
    std::vector<c_Biobit*> m_biobits;
    WeakRef<c_Ganglion> m_ganglion;
    Ref<c_Vector3> m_position = c_Vector3::m_new();  // whole-number cube coordinate
    bool m_highlighted = false;
    bool m_marked = false;
    Ref<c_ZelColor> m_highlightColor;

    static Ref<c_HexTile> m_new(int32_t x, int32_t y, int32_t z, const Ref<c_Ganglion>& g);
    void p_SetPosition5(int32_t x, int32_t y, int32_t z);
    // Appends (no duplicate check).
    void p_AddBiobit(c_Biobit* b);
    // Removes every occurrence.
    void p_RemoveBiobit(const c_Biobit* b);
    void p_ClearHighlighting();
    Ref<c_Ganglion> p_ganglion() const { return m_ganglion.lock(); }
    int32_t p_x() const;
    int32_t p_y() const;
    int32_t p_z() const;
    int32_t p_Key() const;

    // x + 1000 y + 1000000 z (wrapping in 32 bits, as the grid never needs).
    static int32_t m_TileKey(int32_t x, int32_t y, int32_t z);
    // A new copy of direction d mod 6 for remainders 0..4; NORTHWEST for 5
    // and for every negative remainder.
    static Ref<c_Vector3> m_ConvertDirectionToVector(int32_t d);
    // The largest of x, y, z equals d and at least one of them is 0.
    static bool m_CoordIsCorner(int32_t x, int32_t y, int32_t z, int32_t d);
};

class c_Ganglion : public c_Object {
public:
    static constexpr int32_t m_RADIUS = 6;
    static constexpr int32_t m_CORNER_DISTANCE = 7;
    static constexpr int32_t m_BOARD_TILES = 127;
    static constexpr int32_t m_TILE_COUNT = 133;  // board tiles and corner slots
    // The brain blue a ganglion's colour starts from (0xRRGGBB), before its
    // hue is shifted by its index.
    static constexpr int32_t m_BASE_COLOR = 0x5D7DA8;

    // 1.5 × 19 and 19 × sqrt(3): the pixel steps of the cube axes.
    static constexpr float m_hexToPixel_x = 1.5f * bb_hexes_hexToPixel;
    static constexpr float m_hexToPixel_y = bb_hexes_hexToPixel * 1.7320508f;

    WeakRef<c_Brain> m_brain;
    int32_t m_index = 0;
    t_HexTileList m_tiles;
    std::map<int32_t, Ref<c_HexTile>> m_tileMap;
    t_HexTileList m_cornerSlots;
    float m_pixelToCubeX = 0.0f;
    float m_pixelToCubeY = 0.57735026f;
    Ref<c_ZelColor> m_color;

    static Ref<c_Ganglion> m_new(const Ref<c_Brain>& brain, int32_t index);
    Ref<c_Brain> p_brain() const { return m_brain.lock(); }

    void p_MakeTiles();
    bool p_TileValid(int32_t x, int32_t y, int32_t z) const;
    Ref<c_HexTile> p_TileAtCoord(const c_Vector3& v) const;
    Ref<c_HexTile> p_TileAtCoord2(int32_t x, int32_t y, int32_t z) const;
    bool p_IsTileClear(const c_HexTile* t) const;
    // Whether the tile is one of this ganglion's.
    bool p_OwnsTile(const c_HexTile* t) const;

    static int32_t m_TileDistance(const c_Vector3& a, const c_Vector3& b);
    static Ref<c_Vector2> m_TilePixelPosition(const c_Vector3& v, Ref<c_Vector2> out = nullptr);
    Ref<c_Vector2> p_GetTilePixelPosition(const c_HexTile& t, Ref<c_Vector2> out = nullptr) const;
    static Ref<c_Vector3> m_cube_round(const c_Vector3& v);
    Ref<c_HexTile> p_GetTileAtPixel(float px, float py) const;
    Ref<c_HexTile> p_FindHexAtAngle(float n, float angleDegrees) const;
    t_HexTileList p_TileNeighbors(const c_HexTile& t) const;
    // The open tile nearest (breadth first) to the tile 171 px out at the
    // angle in which the biobit fits; null when none.
    Ref<c_HexTile> p_FindOpenTile(float angleDegrees, const c_Biobit* b) const;
    bool p_DoesBiobitFit(const c_HexTile* t, const c_Biobit* b) const;
    // The greedy path from start to goal for a neurite of cell cellId: from
    // the goal back to the tile next to the start (the start left out);
    // empty when there is none.
    t_HexTileList p_Pathfind_Greedy(const Ref<c_HexTile>& start, const Ref<c_HexTile>& goal, int32_t cellId) const;
    void p_ClearTileHighlights();
    Ref<c_ZelColor> p_GetColor2();
};

class c_Brain : public c_Object {
public:
    // The name table has 552 names and every biobit of a brain has its own.
    static constexpr int32_t m_MAX_BIOBITS = 552;
    // Biobit ids lie in 10000 .. 99998.
    static constexpr int32_t m_BIOBIT_ID_LOW = 10000;
    static constexpr int32_t m_BIOBIT_ID_SPAN = 89999;
    // Random draws tried before the id search walks the id range in order.
    static constexpr int32_t m_BIOBIT_ID_DRAWS = 2000;
    // Optogenetic light colours.
    static constexpr int32_t m_LIGHT_NONE = 0;
    static constexpr int32_t m_LIGHT_BLUE = 1;
    static constexpr int32_t m_LIGHT_YELLOW = 2;
    static constexpr float m_OUTSIDE_NA = 150.0f;
    static constexpr float m_OUTSIDE_K = 4.0f;

    bool m_dead = false;
    t_BiobitList m_biobits;
    std::vector<Ref<c_Cell>> m_cells;
    std::vector<Ref<c_Ganglion>> m_ganglia;
    Ref<c_Ganglion> m_currentGanglion;
    Ref<c_IonConcentration> m_outsideIons;
    int32_t m_optogeneticLight = m_LIGHT_NONE;
    t_BiobitList m_deadBiobits;
    bool m_frozen = false;
    // The synapses a pass of the step met, in order, for the transmitter
    // exchange that follows it (brainstep.cpp); the list keeps its capacity
    // from step to step.
    std::vector<c_Synapse*> m_passSynapses;

    static Ref<c_Brain> m_new();
    ~c_Brain() override;

    Ref<c_Ganglion> p_AddNewGanglion();
    void p_SetCurrentGanglion(const Ref<c_Ganglion>& g);
    bool p_DestroyGanglion(const Ref<c_Ganglion>& g, bool force);
    void p_RecalculateGangliaOrder();
    // The ganglion at that index, or null (with a logged line) outside the list.
    Ref<c_Ganglion> p_GetGanglion(int32_t index) const;
    void p_AddBiobit(const Ref<c_Biobit>& b);
    void p_DestroyBiobit(const Ref<c_Biobit>& b);
    int32_t p_GetNewCellID() const;
    Ref<c_Cell> p_GetCellByID(int32_t id);
    // A new id whose id and name no biobit of the brain has; 0 (logged)
    // when the brain already holds every name.
    int32_t p_GetNewBiobitID() const;
    // The first biobit of the list with that id, or null.
    Ref<c_Biobit> p_GetBiobitByID(int32_t id) const;
    t_BiobitList p_GetAllLooseEnds() const;
    void p_ResetExternalIons();
    void p_Clear();
    // Per-frame upkeep; the flag has no effect.
    void p_Update7(bool flag = false);
    // One simulation step of dt seconds (beside the solver, brainstep.cpp).
    void p_UpdateInTime3(float dt);
};
