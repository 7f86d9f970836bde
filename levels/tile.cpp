/*
 * Turns a picture or vector drawing with its text properties into a reusable template, then makes
 * dish instances from it. Creation stores the properties first, because layers, behaviours and the
 * choice of a body are read from them, and then writes the sprites to a JSON array; a vector tile
 * may also gain a body definition and unscaled fixtures. Placement draws a group id and the random
 * variations, then rebuilds fresh sprites from that array. With a body definition the order is
 * body, item, sprites, finish, since the item and the sprites are both made against the body.
 * Without one the sprites go straight to the live room.
 */
#include "levels/tile.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "creature/dishengine.h"
#include "geom/maths.h"
#include "levels/tileplacement.h"
#include "scene2d/asset.h"
#include "scene2d/polygon.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "scene2d/zelcanvas.h"

namespace {

// Placement rotations are drawn in degrees for the sprites, while Box2D takes radians: 180 degrees
// becomes about 3.14159.
constexpr float kDegToRad = 0.017453292f;
// The category bit static tiles add to their fixtures.
constexpr uint16_t kStaticCategory = 0x8000;

// Box2D would quietly swap a degenerate outline for a box: such outlines
// (too few or too many corners, no area to speak of, non-finite points) are
// refused instead.
bool setPolygon(b2PolygonShape& shape, const std::vector<b2Vec2>& pts) {
    const int32_t n = static_cast<int32_t>(pts.size());
    if (n < 3 || n > b2_maxPolygonVertices) return false;
    float twice = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return false;
        // Sums the cross products around the closed outline, which gives twice the signed area. A
        // unit square sums to 2 or -2 depending on winding, hence the absolute value and the half
        // below.
        twice += b2Cross(pts[i], pts[(i + 1) % n]);
    }
    // The area must exceed that of a square two slops wide. The test is written as a negated
    // "greater than" so that a NaN sum is refused too.
    if (!(std::fabs(twice) * 0.5f > 4.0f * b2_linearSlop * b2_linearSlop)) return false;
    shape.Set(pts.data(), n);
    // Set may weld corners that nearly coincide, so the count is read back from the shape instead
    // of trusting n.
    return shape.m_count >= 3;
}

// When no behaviour can be made for the name, the sprite keeps what it had.
void attachBehavior(const Ref<c_ZelSprite>& sprite, const std::string& name) {
    if (Ref<c_SpriteBehavior> b = c_CustomSpriteBehavior::m_Create(name)) sprite->p_SetBehavior(b);
}

}  // namespace

// ------------------------------------------------------------ properties

bool c_Tile::p_Has(const std::string& key) const { return m_properties && m_properties->count(key) != 0; }

// An absent key and an empty text look the same here; where the difference matters, as with
// "drawlayer", p_Has has to be asked first.
std::string c_Tile::p_Get(const std::string& key) const {
    if (!m_properties) return "";
    auto it = m_properties->find(key);
    return it == m_properties->end() ? "" : it->second;
}

// The fallback stands in for a missing key only. A key that is present goes through the text
// conversion, even when its text is empty.
float c_Tile::p_Number(const std::string& key, float fallback) const {
    if (!p_Has(key)) return fallback;
    return static_cast<float>(bb_text_ToNumber(p_Get(key)));
}

// Copies the map into a new shared constant one, so later changes to the caller's map do not reach
// the tile or the items that share it.
void c_Tile::p_TakeProperties(const std::string& path, const t_TileProperties& properties) {
    m_filePath = path;
    m_properties = std::make_shared<const t_TileProperties>(properties);
}

// ------------------------------------------------------------ crystallising

void c_Tile::p_CrystalizeJson(const std::vector<Ref<c_ZelSprite>>& sprites) {
    const std::string layer = p_Has("drawlayer") ? p_Get("drawlayer") : "main";
    const bool behave = p_Has("spritebehavior");
    const std::string behavior = p_Get("spritebehavior");
    for (const Ref<c_ZelSprite>& s : sprites) {
        if (!s) continue;
        if (!layer.empty()) s->m_layerName = layer;
        else if (s->m_layerName == "game") s->m_layerName = "main";
        // This loop visits the top sprites and their direct children; the layer above is set on
        // the top sprites alone.
        if (behave) {
            attachBehavior(s, behavior);
            for (const Ref<c_ZelSprite>& c : s->m_children)
                if (c) attachBehavior(c, behavior);
        }
    }
    // Written last, so the stored form has the layers chosen above. The sprites passed in are
    // changed as well, which the fixture numbering of vector tiles relies on.
    m_crystalizedSprites = c_ZelSprite::m_StackToJsonArray(sprites);
}

// ------------------------------------------------------------ placing

int32_t bb_tile_NewGroupId(c_DishEngine* dish) {
    // Redrawn while taken, so removing one placement by its id can never
    // remove another placement's pieces. The range holds 89999 ids; a dish
    // never comes near that, but the search ends anyway.
    int32_t id = 0;
    for (int32_t tries = 0; tries < 1000000; ++tries) {
        // A draw of 0.5 gives floor(54999.5) = 54999. A draw of exactly 1 would give 99999, which
        // the clamp brings back to 99998.
        id = static_cast<int32_t>(std::floor(10000.0f + bb_random_Rnd() * 89999.0f));
        id = std::clamp(id, c_Tile::m_GROUP_LOW, c_Tile::m_GROUP_HIGH);
        if (!bb_tileplacement_GroupIdTaken(dish, id)) return id;
    }
    return id;
}

// The id, shifts, rotation and scale take their draws from the generator in this order, and the
// optional ones draw only when their property asks for it. Adding or moving a draw therefore
// changes the later random results for the same seed.
int32_t c_Tile::p_Place(c_DishEngine* dish, const c_Vector2& position) {
    const int32_t groupId = bb_tile_NewGroupId(dish);
    c_Vector2 p = position;
    if (p_Has("shiftposition")) {
        const float l = p_Number("shiftposition", 0.0f);
        // Each axis moves on its own by -l up to l. With l = 8 a draw of 0.25 gives 0.25 * 16 - 8
        // = -4.
        p.m_v[0] += bb_random_Rnd() * 2.0f * l - l;
        p.m_v[1] += bb_random_Rnd() * 2.0f * l - l;
    }
    // Whole degrees, from 0 to 358 for draws below 1; any other text leaves the tile upright.
    const float rotation = p_Get("rotation") == "scramble" ? std::floor(bb_random_Rnd() * 359.0f) : 0.0f;
    float scale = p_Number("scale", 1.0f);
    if (p_Has("shiftscale")) {
        const float u = p_Number("shiftscale", 0.0f);
        // The floor of 0.01 keeps a large shift from shrinking the tile to nothing or mirroring
        // it. A shift of 0.25 gives factors from 0.75 to 1.25; a shift of 2 gives 0.01 to 3, not
        // -1 to 3.
        const float low = std::max(1.0f - u, 0.01f);
        scale *= low + bb_random_Rnd() * (1.0f + u - low);
    }
    Ref<c_ZelLight> light;
    if (p_Has("light"))
        light = bb_tileplacement_MakeLight(dish, p_Get("light"), groupId,
                                           p_Has("lightlayer") ? p_Get("lightlayer") : "main");
    c_ZelCanvas* canvas = bb_tileplacement_Canvas(dish);
    if (m_bodyDef) {
        b2World* world = bb_tileplacement_World(dish);
        if (!world) {
            bb_printlog_PrintLog("ERROR: tile '" + m_filePath + "' needs a physics world to be placed in");
            // 0 lies below m_GROUP_LOW, so a caller can tell it from a real id. No body, item or
            // sprite has been made at this point.
            return 0;
        }
        // The body comes first because the sprites are rebuilt against its fixtures. It gets the
        // same scale as the sprites, so outline and drawing agree.
        b2Body* body = p_PlaceBody(world, p, rotation * kDegToRad, scale);
        Ref<c_Item> item = bb_tileplacement_MakeItem(dish, body, *this, groupId, light);
        std::vector<Ref<c_ZelSprite>> sprites = p_PlaceSprites(canvas, p, rotation, scale, groupId, body);
        bb_tileplacement_FinishItem(dish, item, body, sprites);
    } else {
        std::vector<Ref<c_ZelSprite>> sprites = p_PlaceSprites(canvas, p, rotation, scale, groupId, nullptr);
        bb_tileplacement_AddToRoom(dish, sprites, m_filePath.ends_with(".png"), light, p);
    }
    return groupId;
}

std::vector<Ref<c_ZelSprite>> c_Tile::p_PlaceSprites(c_ZelCanvas* canvas, const c_Vector2& p, float rotation,
                                                     float scale, int32_t groupId, b2Body* body) {
    // Every call builds new sprites from the stored array, so the changes below touch this
    // placement and not the template.
    std::vector<Ref<c_ZelSprite>> sprites = c_ZelSprite::m_JsonArrayToSpriteStack(m_crystalizedSprites, body);
    const bool shiftColor = p_Has("shiftcolor");
    const float colorShift = p_Number("shiftcolor", 0.0f);
    const bool shiftBrightness = p_Has("shiftbrightness");
    const float brightnessShift = p_Number("shiftbrightness", 0.0f);
    for (const Ref<c_ZelSprite>& s : sprites) {
        if (!s) continue;
        s->m_groupId = groupId;
        // A sprite that follows a fixture takes its place from the body.
        if (!s->m_followsFixture) {
            s->p_SetTranslate(p.m_v[0], p.m_v[1]);
            s->p_SetRotate(rotation);
        }
        c_CustomSpriteBehavior::m_CreateFromLoadedList(s);
        // A following sprite must not be scaled again: at scale 2 its outline is already doubled,
        // and a second factor would make it four times as large. Its children come from the
        // drawing's other layers at their stored size, so they do need the factor.
        if (s->m_followsFixture) {
            // Its outline is the fixture's, already at the placement's scale.
            for (const Ref<c_ZelSprite>& c : s->m_children)
                if (c) c->p_SetScale(c->p_scale() * scale);
        } else {
            s->p_SetScale(s->p_scale() * scale);
        }
        // Children have colour objects of their own, so each is shifted by its own call; shifting
        // the parent's would leave theirs as stored.
        if (shiftColor) {
            s->m_color->p_Shift(colorShift);
            for (const Ref<c_ZelSprite>& c : s->m_children)
                if (c) c->m_color->p_Shift(colorShift);
        }
        if (shiftBrightness) {
            s->m_color->p_ShiftBrightness(brightnessShift, true);
            for (const Ref<c_ZelSprite>& c : s->m_children)
                if (c) c->m_color->p_ShiftBrightness(brightnessShift, true);
        }
        // The stored form has a layer name, which is resolved here against the canvas of this
        // dish. Without a canvas the sprite's layer is left as it is.
        if (canvas) s->m_layer = canvas->p_GetLayer(s->m_layerName.empty() ? "main" : s->m_layerName);
    }
    return sprites;
}

// ------------------------------------------------------------ picture tiles

Ref<c_TilePNG> c_TilePNG::m_Create(const std::string& path, const t_TileProperties& properties) {
    auto tile = bb_New<c_TilePNG>();
    tile->p_TakeProperties(path, properties);
    std::vector<Ref<c_ZelSprite>> sprites;
    sprites.push_back(c_GraphicSprite::m_new(path, nullptr));
    tile->p_CrystalizeJson(sprites);
    return tile;
}

// m_Create leaves m_bodyDef unset for a picture tile, so p_Place takes its sprite branch and does
// not come here.
b2Body* c_TilePNG::p_PlaceBody(b2World*, const c_Vector2&, float, float) {
    bb_printlog_PrintLog("PNG tiles can't generate b2Bodies");
    return nullptr;
}

// ------------------------------------------------------------ vector tiles

Ref<c_TileSVG> c_TileSVG::m_Create(const std::string& path, const t_TileProperties& properties) {
    auto tile = bb_New<c_TileSVG>();
    tile->p_TakeProperties(path, properties);
    tile->m_svg = c_Asset::m_svg(path, 0.5f, 0.5f);
    tile->p_CreateSpriteAndFixtureDefsFromSVG(tile->m_svg);
    return tile;
}

void c_TileSVG::p_CreateSpriteAndFixtureDefsFromSVG(const Ref<c_SVG>& svg) {
    std::vector<Ref<c_ZelSprite>> top;
    const std::string kind = p_Get("body");
    if (kind == "static" || kind == "dynamic") {
        // Returning before m_bodyDef is made leaves a tile without sprites or fixtures, which
        // p_Place then handles as a plain sprite tile.
        if (!svg || !svg->m_layers.count("game")) {
            bb_printlog_PrintLog("ERROR: to convert an svg into a physics object, it must have a layer named 'game'");
            p_CrystalizeJson(top);
            return;
        }
        m_bodyDef = std::make_unique<b2BodyDef>();
        m_bodyDef->type = kind == "static" ? b2_staticBody : b2_dynamicBody;
        m_filter = b2Filter();
        m_filter.categoryBits = 1;
        m_filter.maskBits = 0xFFFF;
        m_filter.groupIndex = 0;
        // A static tile ends up with category bits 0x8001 and a dynamic one with 1. The full mask
        // and group 0 leave the decision to the other fixture's filter.
        if (kind == "static") m_filter.categoryBits |= kStaticCategory;
        m_fixtureDefs.clear();
        for (const Ref<c_Polygon>& poly : c_Polygon::m_CreateFromSVGLayer(*svg, "game", 1.0f, true)) {
            if (!poly) continue;
            c_TileFixture f;
            f.m_filter = m_filter;
            // Our own choice: a tile may give its fixtures a density.
            const float density = p_Number("density", f.m_density);
            // A zero, negative or non-finite density is ignored and the fixture keeps its default
            // of 0.1.
            if (std::isfinite(density) && density > 0.0f) f.m_density = density;
            // Clamped before the narrowing cast: 40000 becomes 32767, where a bare cast would wrap
            // it to -25536, and a negative group means "never collide" in Box2D.
            if (p_Has("collisiongroup"))
                f.m_filter.groupIndex = static_cast<int16_t>(std::clamp(
                    bb_maths_Trunc(p_Number("collisiongroup", 0.0f)), int32_t{INT16_MIN}, int32_t{INT16_MAX}));
            for (const Ref<c_Vector2>& v : poly->m_vertices)
                if (v) f.m_vertices.emplace_back(v->p_x(), v->p_y());
            m_fixtureDefs.push_back(std::move(f));
        }
        // Drawings outside the "game" layer are set aside until the whole stack has been read, as
        // one may come before the first game sprite. They then become children of the last game
        // sprite and move with it.
        std::vector<Ref<c_ZelSprite>> aside;
        const std::string gameLayer = kind == "static" ? "static" : "main";
        for (const Ref<c_PolySprite>& s : bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f)) {
            if (s->m_layerName == "game") {
                s->m_layerName = gameLayer;
                top.push_back(s);
            } else {
                aside.push_back(s);
            }
        }
        // With nothing on the "game" layer to carry them, the other layers'
        // drawings are dropped (and said so): they could follow no body.
        if (top.empty() && !aside.empty())
            bb_printlog_PrintLog("ERROR: tile '" + m_filePath + "' draws nothing on its 'game' layer");
        else
            for (const Ref<c_ZelSprite>& s : aside) top.back()->p_AddChild4(s);
    } else {
        for (const Ref<c_PolySprite>& s : bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f)) top.push_back(s);
    }
    p_CrystalizeJson(top);
    // Top sprites left on "static" or "main" draw the fixtures, counted from
    // the head of the body's fixture list.
    if (!m_crystalizedSprites) return;
    int32_t counter = 0;
    // Index i pairs a sprite with its JSON entry, so the array has to keep the order of the stack.
    for (size_t i = 0; i < top.size() && static_cast<int32_t>(i) < m_crystalizedSprites->p_Length(); ++i) {
        // The layer names seen here are those p_CrystalizeJson left behind. A tile whose
        // "drawlayer" is "front" thus gets no "fixid" at all, and skipped sprites do not use up a
        // number.
        if (top[i]->m_layerName != "static" && top[i]->m_layerName != "main") continue;
        Ref<c_JsonValue> v = m_crystalizedSprites->p_Get(static_cast<int32_t>(i));
        if (v && v->p_IsObject()) v->p_AsObject()->p_SetInt("fixid", counter);
        ++counter;
    }
}

b2Body* c_TileSVG::p_PlaceBody(b2World* world, const c_Vector2& p, float angle, float scale) {
    if (!world || !m_bodyDef) return nullptr;
    // Works on a copy, so position and angle stay out of the definition shared by later
    // placements.
    b2BodyDef def = *m_bodyDef;
    def.angularDamping = 0.1f;
    def.position.Set(p.m_v[0], p.m_v[1]);
    def.angle = angle;
    b2Body* body = world->CreateBody(&def);
    for (const c_TileFixture& f : m_fixtureDefs) {
        // The library keeps mass and bounds of a shape as it was made, so
        // each polygon is built at its final scale first.
        std::vector<b2Vec2> pts = f.m_vertices;
        for (b2Vec2& v : pts) v *= scale;
        b2PolygonShape shape;
        if (!setPolygon(shape, pts)) {
            bb_printlog_PrintLog("ERROR: degenerate piece of tile '" + m_filePath + "' skipped");
            // The body is kept with its remaining pieces; if every piece is refused it has no
            // fixtures.
            continue;
        }
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = f.m_friction;
        fd.restitution = f.m_restitution;
        fd.density = f.m_density;
        fd.isSensor = f.m_isSensor;
        fd.filter = f.m_filter;
        // Box2D clones the shape here, so the local shape and its points may go out of scope after
        // each round.
        body->CreateFixture(&fd);
    }
    if (p_Has("bump")) {
        const float v = p_Number("bump", 0.0f);
        // Both bounds are cut to whole numbers and the upper one is not reached by draws below 1.
        // A bump of 2.7 gives bounds -2 and 2, and a draw of 0.9 gives floor(-2 + 3.6) = 1. A bump
        // under 1 gives no push.
        const float a = std::trunc(-v), b = std::trunc(v);
        const float i = std::floor(a + bb_random_Rnd() * (b - a));
        const float j = std::floor(a + bb_random_Rnd() * (b - a));
        // Read after the fixtures are made, since they supply the mass. Multiplying by it makes i
        // and j the change in velocity whatever the tile weighs, and pushing at the centre of mass
        // adds no spin. A static body has mass 0 and stays put.
        const float m = body->GetMass();
        const b2Vec2 impulse(i * m, j * m);
        if (std::isfinite(impulse.x) && std::isfinite(impulse.y))
            body->ApplyLinearImpulse(impulse, body->GetWorldCenter(), true);
    }
    return body;
}
