// Turning a room model into the live room of a dish: the walls as static
// bodies, the wall sprites with their colours and shaded inner copies, the
// markers, the placed tiles, the stamps and the placed creatures.
#include <box2d/box2d.h>

#include <array>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/dishengine.h"
#include "creature/physicsengine.h"
#include "geom/zelcolor.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "levels/stampscripts.h"
#include "scene2d/polygon.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"

namespace {

const std::string kLayerBack = "static_back";
const std::string kLayerWall = "static";
const std::string kLayerFore = "static_forefront";

using t_RGB = std::array<float, 3>;

t_RGB rgbOf(const float (&c)[3]) { return {c[0], c[1], c[2]}; }

// The cell's convex pieces, scaled about the mean of its vertices by each
// factor in turn.
std::vector<Ref<c_Polygon>> piecesOf(const c_VoronoiPolygon& cell, std::initializer_list<float> scales = {}) {
    std::vector<Ref<c_Polygon>> pieces = c_Polygon::m_CreateFromVertices(cell.p_ProduceVertices(), {1, 1, 1}, 1.0f);
    for (float f : scales)
        for (const auto& p : pieces) p->p_ScalePercent(f);
    return pieces;
}

// A colour shifted at random by up to x per channel, then its channels
// times k.
Ref<c_ZelColor> shifted(const t_RGB& rgb, float x, float k) {
    Ref<c_ZelColor> c = c_ZelColor::m_new(rgb[0], rgb[1], rgb[2], 1.0f);
    c->p_Shift(x);
    c->p_Set15(c->p_r() * k, c->p_g() * k, c->p_b() * k);
    return c;
}

// Sprites of the pieces on the named layer of the canvas, in the colour,
// carrying the group id, added at the back of the room.
void addSprites(c_Room& room, const Ref<c_ZelCanvas>& canvas, const std::vector<Ref<c_Polygon>>& pieces,
                const std::string& layerName, const c_ZelColor& color, int32_t groupId) {
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(layerName) : nullptr;
    for (const Ref<c_PolySprite>& s : bb_sprites_MakeSpriteStackFromPolygonStack(pieces)) {
        s->m_layerName = layerName;
        s->m_layer = layer;
        s->m_color->p_Set17(color);
        s->m_groupId = groupId;
        room.p_AddSprite(s, false);
    }
}

bool isBuried(const c_VoronoiPolygon& cell) {
    if (cell.m_border) return false;
    for (const c_VoronoiPolygon* n : cell.m_neighbours)
        if (!n->m_fill) return false;
    return true;
}

}  // namespace

Ref<c_Room> c_RoomGenerator::p_GenerateRoom(c_DishEngine* dish, bool withBodies) {
    Ref<c_Room> room = c_Room::m_new();
    if (m_box) room->m_size.p_Set11(m_box->m_size->p_x(), m_box->m_size->p_y());
    room->m_enclosed = m_enclosed;
    c_Room::m_SetDishRoom(dish, room);
    if (withBodies && dish) p_AddWalls(dish->m_physics, room.get());
    p_AddWallSprites(*room, dish ? dish->m_canvas : nullptr);
    p_AddMarkers(*room);
    p_AddTiles(dish);
    p_AddStamps(dish);
    p_AddCreatures(dish);
    room->p_AddWaterCurrents(dish, m_currents, withBodies);
    room->p_SortSpritesByPosition();
    return room;
}

void c_RoomGenerator::p_AddWalls(const Ref<c_PhysicsEngine>& physics, c_Room* room) {
    if (!physics || !physics->m_world) return;
    b2World& world = *physics->m_world;
    const b2BodyDef bodyDef;  // static, at the origin
    b2FixtureDef fixtureDef;
    fixtureDef.friction = 0.2f;
    fixtureDef.restitution = 0.0f;
    fixtureDef.isSensor = false;
    fixtureDef.filter.categoryBits = 1;
    c_PhysicsEngine::p_CollisionCategoryAdd(fixtureDef.filter, "terrain");
    fixtureDef.filter.maskBits = 0xFFFF;
    fixtureDef.filter.groupIndex = 0;
    for (const auto& cell : m_cells) {
        if (!cell->m_fill || cell->m_vertices.size() < 3) continue;
        if (isBuried(*cell)) continue;
        for (const Ref<c_Polygon>& piece : piecesOf(*cell)) {
            const size_t n = piece->m_vertices.size();
            if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices)) continue;
            std::vector<b2Vec2> points;
            for (const auto& v : piece->m_vertices) points.emplace_back(v->p_x(), v->p_y());
            b2PolygonShape shape;
            shape.Set(points.data(), static_cast<int32>(points.size()));
            fixtureDef.shape = &shape;
            b2Body* body = world.CreateBody(&bodyDef);
            body->CreateFixture(&fixtureDef);
            if (room) room->p_KeepWallBody(physics, body);
        }
    }
}

void c_RoomGenerator::p_AddWallSprites(c_Room& room, const Ref<c_ZelCanvas>& canvas) {
    // A dish without a canvas (a headless run) has no layers to draw on: its
    // walls get no sprites, rather than one refused sprite each.
    if (!canvas) return;
    const t_RGB terrain = rgbOf(m_terraincolor);
    const t_RGB backdrop = rgbOf(m_backdropcolor);
    int32_t groupId = 0;
    for (const auto& cellRef : m_cells) {
        ++groupId;
        const c_VoronoiPolygon& cell = *cellRef;
        if (cell.m_vertices.size() <= 2) continue;
        if (!cell.m_fill && !cell.m_back) {
            // Open water keeps an invisible sprite, so the editor finds
            // every cell by its group id.
            addSprites(room, canvas, piecesOf(cell), kLayerBack, *c_ZelColor::m_new(0.1f, 0.1f, 0.1f, 0.0f), groupId);
            continue;
        }
        Ref<c_ZelColor> color = c_ZelColor::m_new4();
        std::string layer = kLayerBack;
        if (cell.m_back) color->p_Set15(backdrop[0], backdrop[1], backdrop[2], 1.0f);
        if (cell.m_fill) {
            color->p_Set15(terrain[0], terrain[1], terrain[2], 1.0f);
            layer = kLayerWall;
        }
        if (cell.m_fore) {
            color->p_Set15(terrain[0] * 1.25f, terrain[1] * 1.25f, terrain[2] * 1.25f, 1.0f);
            layer = kLayerFore;
        }
        if (!cell.m_border) color->p_Shift(0.05f);
        addSprites(room, canvas, piecesOf(cell), layer, *color, groupId);
        if (cell.m_border) continue;

        // Two shaded inner copies drawn over the cell: 75 and 37.5 percent.
        const t_RGB own = {color->p_r(), color->p_g(), color->p_b()};
        Ref<c_ZelColor> first, second;
        std::string copyLayer;
        if (cell.m_fill) {
            first = shifted(own, 0.01f, 1.15f);
            second = shifted(own, 0.025f, 1.3f);
            copyLayer = kLayerWall;
        } else {
            first = shifted(backdrop, 0.1f, 0.8f);
            second = shifted(backdrop, 0.1f, 0.6f);
            copyLayer = kLayerBack;
        }
        addSprites(room, canvas, piecesOf(cell, {0.75f}), copyLayer, *first, groupId);
        addSprites(room, canvas, piecesOf(cell, {0.75f, 0.5f}), copyLayer, *second, groupId);
    }
}

void c_RoomGenerator::p_AddMarkers(c_Room& room) {
    room.m_markers.clear();
    for (const auto& [key, marker] : m_markers)
        if (marker) room.p_AddMarker(marker->m_name, marker->m_position);
}

void c_RoomGenerator::p_AddTiles(c_DishEngine* dish) {
    for (const Ref<c_RoomTile>& tile : m_tiles) {
        bb_roomrules_RemovePlacement(dish, tile->m_groupId);
        tile->m_groupId = 0;
        if (!bb_roomrules_TilesetExists(bb_text_ToLower(tile->m_tileset))) {
            bb_printlog_PrintError(true, "Could not find tileset '" + tile->m_tileset + "'");
            continue;
        }
        bool found = false;
        const int32_t id =
            bb_roomrules_PlaceTile(dish, bb_text_ToLower(tile->m_tileset), tile->m_batch, tile->m_position, &found);
        if (!found) {
            bb_printlog_PrintError(true, "Could not find tile '" + tile->m_batch + "'");
            continue;
        }
        tile->m_groupId = id;
    }
}

void c_RoomGenerator::p_AddStamps(c_DishEngine* dish) {
    const std::vector<std::string> stamps = m_stamps;
    for (const std::string& name : stamps) c_StampScriptInterface::m_Run(this, dish, name);
}

void c_RoomGenerator::p_AddCreatures(c_DishEngine* dish) {
    for (const Ref<c_RoomCreature>& record : m_creatures) {
        bb_roomrules_RemoveCreature(dish, record->m_id);
        record->m_id = 0;
        const std::string text = bb_roomrules_CreatureText(record->m_name);
        if (text.empty()) continue;
        record->m_id = bb_roomrules_PlaceCreature(dish, text, record->m_egg, record->m_position);
    }
}
