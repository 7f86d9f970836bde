// Tiles: one picture (".png") or one vector drawing (".svg") of a tileset,
// with the placement properties its tileset script gave it. Placing a tile
// puts one instance of it into a dish: a physics item with a body and
// sprites that follow the body's fixtures, or sprites (and a light) of the
// live room. Every placement draws a group id, which every sprite, the light
// and the item of that placement carry; it is the only link by which the
// room finds them again.
//
// Tile properties are lower-case keys with lower-case text values; numbers
// are read from the text when they are used:
//   "body"            "static" or "dynamic": a vector tile with a body
//   "collisiongroup"  group index of every fixture
//   "drawlayer"       layer of every top sprite ("main" when absent; the
//                     empty text keeps each sprite's own layer, "game"
//                     becoming "main")
//   "spritebehavior"  sprite behaviour attached to every sprite
//   "scale", "shiftscale", "shiftposition", "rotation" ("scramble")
//   "light", "lightlayer"
//   "class", "material", "calories", "bouyancy", "drag", "behavior", "bump"
//                     (physics tiles: the item and its body)
//   "shiftcolor", "shiftbrightness" (random colour shifts per placement)
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_DishEngine;
class c_JsonArray;
class c_SVG;
class c_ZelCanvas;
class c_ZelSprite;

using t_TileProperties = std::map<std::string, std::string>;

// One fixture of a physics tile, kept unscaled: every placement builds its
// polygon at the placement's scale before the fixture is made, so mass and
// bounds always match the shape.
struct c_TileFixture {
    std::vector<b2Vec2> m_vertices;
    float m_friction = 0.2f;
    float m_restitution = 0.6f;
    float m_density = 0.1f;
    bool m_isSensor = false;
    b2Filter m_filter;
};

class c_Tile : public c_Object {
public:
    // Shared with the items placed from the tile, never changed after the
    // tile is made.
    std::shared_ptr<const t_TileProperties> m_properties = std::make_shared<const t_TileProperties>();
    // Only a physics tile has one.
    std::unique_ptr<b2BodyDef> m_bodyDef;
    std::string m_batchName;
    Ref<c_JsonArray> m_crystalizedSprites;
    std::string m_filePath;
    b2Filter m_filter;
    std::vector<c_TileFixture> m_fixtureDefs;

    // Random group ids lie in [m_GROUP_LOW, m_GROUP_HIGH].
    static constexpr int32_t m_GROUP_LOW = 10000;
    static constexpr int32_t m_GROUP_HIGH = 99998;

    bool p_Has(const std::string& key) const;
    // The property's text, "" when absent.
    std::string p_Get(const std::string& key) const;
    // The property read as a number, fallback when absent.
    float p_Number(const std::string& key, float fallback) const;

    // Places one instance into the dish at a copy of the position; returns
    // its group id (0 when the dish has no physics world for a physics tile).
    int32_t p_Place(c_DishEngine* dish, const c_Vector2& position);
    // New sprites of the tile at p, rotation in degrees, scale, all carrying
    // the group id; with a body, sprites numbered with a fixture follow it.
    std::vector<Ref<c_ZelSprite>> p_PlaceSprites(c_ZelCanvas* canvas, const c_Vector2& p, float rotation, float scale,
                                                 int32_t groupId, b2Body* body);
    void p_CrystalizeJson(const std::vector<Ref<c_ZelSprite>>& sprites);
    // A body made in the world at p and angle (radians), its fixtures built
    // at the scale; null for a tile that cannot have a body.
    virtual b2Body* p_PlaceBody(b2World* world, const c_Vector2& p, float angle, float scale) = 0;

protected:
    void p_TakeProperties(const std::string& path, const t_TileProperties& properties);
};

class c_TilePNG : public c_Tile {
public:
    static Ref<c_TilePNG> m_Create(const std::string& path, const t_TileProperties& properties);
    b2Body* p_PlaceBody(b2World* world, const c_Vector2& p, float angle, float scale) override;
};

class c_TileSVG : public c_Tile {
public:
    Ref<c_SVG> m_svg;

    static Ref<c_TileSVG> m_Create(const std::string& path, const t_TileProperties& properties);
    void p_CreateSpriteAndFixtureDefsFromSVG(const Ref<c_SVG>& svg);
    b2Body* p_PlaceBody(b2World* world, const c_Vector2& p, float angle, float scale) override;
};

// A group id not used by any placement the dish still holds (its items,
// room sprites and lights): drawn from the program-wide generator, and
// drawn again while it is taken.
int32_t bb_tile_NewGroupId(c_DishEngine* dish);
