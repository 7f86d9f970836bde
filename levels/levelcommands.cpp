/*
 * Carries out the commands a level script gives. Two dispatchers match the command's name, one for
 * the map dot, flags and rooms, the other for layers, markers, beacons, creatures and the camera,
 * and hand the longer jobs to helper functions. Arguments pass through small readers that turn a
 * missing or wrongly typed value into empty text or 0, so the helpers check plain values. Order
 * matters to scripts: a submap comes before its levels, and a room before its layers and markers.
 * The parallax and scale settings stay on the script interface and shape layers made later.
 */
#include "levels/levelcommands.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "levels/level.h"
#include "levels/leveldot.h"
#include "levels/levelhooks.h"
#include "levels/levelscript.h"
#include "levels/liveroom.h"
#include "levels/maplayer.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "scene2d/functions.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"
#include "script/mathlib.h"

namespace {

const std::string kLevels = "levels";
const std::string kLevelsPrefix = "levels/";
const std::string kMapFolder = "gfx/unsheeted/map";
const float kTile = c_DishEngine::m_TILE;
// Submap chains are kept for this many level paths at most.
constexpr size_t kMaxChains = 4096;

// ------------------------------------------------------------ small helpers

void refuse(c_LevelScriptInterface& h, const std::string& command, const std::string& why) {
    bb_levelargs::Refuse(h, command, why);
}

bool tooFew(c_LevelScriptInterface& h, const std::string& command, const c_VMArgs& a, size_t needed) {
    return bb_levelargs::TooFew(h, command, a, needed);
}

bool finite(c_LevelScriptInterface& h, const std::string& command, std::initializer_list<float> values) {
    return bb_levelargs::Finite(h, command, values);
}

// The level's game screen, or null after logging that the command needs it.
c_LevelScreen* screenFor(c_LevelScriptInterface& h, const c_Level& level, const std::string& command) {
    c_LevelScreen* screen = level.p_screen();
    if (!screen) refuse(h, command, "needs the game screen");
    return screen;
}

Ref<c_DishEngine> dishFor(c_LevelScriptInterface& h, const c_Level& level, const std::string& command) {
    // Asking for the screen first makes the log name the missing screen; the message about the
    // dish is kept for a screen that has none.
    if (!screenFor(h, level, command)) return nullptr;
    Ref<c_DishEngine> dish = level.p_dish();
    if (!dish) refuse(h, command, "needs the game screen's dish");
    return dish;
}

// Returns false once the list is full, and callers that loop stop there, so one overlong request
// logs a single refusal instead of one for each leftover entry.
bool appendCapped(c_LevelScriptInterface& h, const std::string& command, std::vector<std::string>& list,
                  const std::string& entry, size_t cap) {
    if (list.size() >= cap) {
        refuse(h, command, "the list holds " + bb_text_FromInt(static_cast<int64_t>(cap)) + " names already");
        return false;
    }
    bb_contenthost_CountMade(sizeof(std::string), entry.size());
    list.push_back(entry);
    return true;
}

// Normalised for comparing level paths.
std::string pathKey(const std::string& path) {
    std::string key = bb_text_ToLower(path);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

// For each level path that was put in a submap, the paths above it from the topmost down, keyed by
// pathKey. The map is allocated once and never destroyed, so no destructor runs for it at program
// exit.
std::map<std::string, std::vector<std::string>>& chains() {
    static auto* map = new std::map<std::string, std::vector<std::string>>();
    return *map;
}

// Whether the checked loader takes the creature text (tried in a dish of its
// own, so nothing of a refused file reaches the level's dish).
bool creatureLoads(const std::string& text, std::string* reason) {
    // The reason pointer is written without a check, so callers must pass a real string.
    if (text.empty()) {
        *reason = "no creature text";
        return false;
    }
    // Declared before the creature, so the local references are released in the order creature,
    // then scratch dish.
    Ref<c_DishEngine> scratch = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, scratch.get(), reason);
    if (!creature) return false;
    creature->p_Die();
    return true;
}

// ------------------------------------------------------------ generation

void submapLevels(c_LevelScriptInterface& h, c_Level& level, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 0, -1, "level.submap_levels");
    c_LevelDot* dot = level.m_mapDot.get();
    if (!dot || !dot->m_submap) {
        bb_printlog_PrintLog("ERROR: need to add a submap before adding levels to that submap");
        return;
    }
    // m_ChainOf returns a copy, so adding this level below leaves its own stored chain unchanged.
    std::vector<std::string> chain = c_LevelScriptGeneration::m_ChainOf(h.m_levelPath);
    chain.push_back(h.m_levelPath);
    // Cleared before the depth check, so a level that sits too deep ends up with an empty submap
    // rather than a list from an earlier call.
    dot->m_submap->m_levelList.clear();
    if (chain.size() > c_LevelScriptGeneration::m_MAX_SUBMAP_DEPTH) {
        refuse(h, "submap_levels",
               "submaps would nest deeper than " + bb_text_FromInt(c_LevelScriptGeneration::m_MAX_SUBMAP_DEPTH));
        return;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string path = h.p_AddLocalLevelPath(bb_levelargs::Text(a, i), true);
        if (bb_data_JoinChecked(kLevels, path).empty()) continue;
        // The key is used for comparing and storing only; the list receives the path as written.
        // 'Maps\One' and 'maps/one' share a key and therefore count as the same level.
        const std::string key = pathKey(path);
        const bool loops =
            std::any_of(chain.begin(), chain.end(), [&](const std::string& above) { return pathKey(above) == key; });
        if (loops) {
            refuse(h, "submap_levels", "'" + path + "' leads back to a level above it");
            continue;
        }
        auto& known = chains();
        // A path already in the map may still be updated when the map is full, because that does
        // not make it grow.
        if (known.size() >= kMaxChains && !known.count(key)) {
            refuse(h, "submap_levels", "too many submap levels");
            continue;
        }
        if (!appendCapped(h, "submap_levels", dot->m_submap->m_levelList, path, c_LevelScriptGeneration::m_MAX_LIST))
            break;
        // Stored only after the list took the path, so refused levels leave no chain behind. A
        // level listed by two parents keeps the chain of the one that ran last.
        known[key] = chain;
    }
}

// Finds, reads and parses the room file before touching the dish, so each failure on the way can
// return with the old room still in place. Generation starts only once a complete model exists.
void loadRoom(c_LevelScriptInterface& h, c_Level& level, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 1, 1, "level.load_room");
    Ref<c_DishEngine> dish = dishFor(h, level, "load_room");
    if (!dish) return;
    // The extension is stripped and put back, so a script may name the room with or without it.
    const std::string name = h.p_AddLocalLevelPath(bb_functions_StripExt(bb_levelargs::Text(a, 0)) + ".json", false);
    const std::string path = h.p_AddSourceLevelPath(name);
    // A room that does not load leaves the dish's room as it was; the
    // screen hears which room and why.
    const auto refused = [&](const std::string& line, const std::string& room, const std::string& why) {
        refuse(h, "load_room", line + "; the dish keeps its room");
        if (c_LevelScreen* screen = level.p_screen()) screen->p_LevelDid(c_LevelScreen::m_DID_ROOM, room + " " + why);
    };
    if (path.empty()) {
        refused("the room name is refused", name, "refused: the name is refused");
        return;
    }
    const std::string text = c_Asset::m_txt(path);
    if (text.empty()) {
        refused("room file '" + path + "' is missing or empty", path, "refused: missing or empty");
        return;
    }
    Ref<c_RoomGenerator> model = c_RoomGeneratorJson::m_CreateFromString(text, dish.get());
    if (!model) {
        refused("room file '" + path + "' is refused", path, "refused: not a room the game reads");
        return;
    }
    model->p_GenerateRoom(dish.get(), true);
    // Set after generation, so a refused room never replaces the recorded path. The parallax
    // returns to 1, 1 with it, which means a script has to call set_parallax after load_room for
    // it to affect the new room's layers.
    h.m_roomPath = path;
    h.m_layerParallax = c_Vector2(1.0f, 1.0f);
}

void addRoomStamp(c_LevelScriptInterface& h, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 1, 2, "level.add_room_type");
    const std::string name = bb_levelargs::Text(a, 0);
    int32_t count = 1;
    if (a.size() > 1) {
        // A second argument that is not a number reads as 0, and the loop below then adds nothing;
        // the same holds for a negative count. Leaving the argument out means one stamp.
        const float n = bb_levelargs::StoredNumber(a, 1);
        if (!finite(h, "add_room_stamp", {n})) return;
        count = bb_maths_Trunc(n);
    }
    // An oversized count is logged and lowered instead of dropping the command, so the stamps up
    // to the limit are still added.
    if (count > c_LevelScriptGeneration::m_MAX_STAMP_COUNT) {
        refuse(h, "add_room_stamp",
               "a count above " + bb_text_FromInt(c_LevelScriptGeneration::m_MAX_STAMP_COUNT) + " is cut to it");
        count = c_LevelScriptGeneration::m_MAX_STAMP_COUNT;
    }
    bb_printlog_PrintLog(" adding room stamp " + name + " : " + bb_text_FromInt(count));
    for (int32_t i = 0; i < count; ++i)
        if (!appendCapped(h, "add_room_stamp", h.m_roomStamps, name, c_LevelScriptGeneration::m_MAX_LIST)) break;
}

// ------------------------------------------------------------ modification

void addLayer(c_LevelScriptInterface& h, c_Level& level, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 2, 5, "level.add_layer");
    std::string picture = bb_levelargs::Text(a, 0);
    const bool png = picture.ends_with(".png");
    // A PNG has no inner layer to name, so its numbers start one place earlier. For a PNG with the
    // arguments picture, -3, 100, 50, first is 1: the depth is -3, x is 100 and y is 50. An SVG
    // call carries the layer's name second and its depth third. The suffix test is case sensitive,
    // so '.PNG' is handled as an SVG.
    const size_t first = png ? 1 : 2;  // the depth's argument
    if (tooFew(h, "add_layer", a, first + 1)) return;
    const std::string svgLayer = png ? "" : bb_levelargs::Text(a, 1);
    const float depthNumber = bb_levelargs::StoredNumber(a, first);
    // The position counts only when x and y are both given; a lone x is ignored and the picture
    // stays at 0, 0.
    const bool placed = a.size() >= first + 3;
    const float x = placed ? bb_levelargs::StoredNumber(a, first + 1) : 0.0f;
    const float y = placed ? bb_levelargs::StoredNumber(a, first + 2) : 0.0f;
    const float scale = a.size() >= first + 4 ? bb_levelargs::StoredNumber(a, first + 3) : 1.0f;
    if (!finite(h, "add_layer", {depthNumber, x, y, scale})) return;
    const int32_t depth = bb_maths_Trunc(depthNumber);
    Ref<c_DishEngine> dish = dishFor(h, level, "add_layer");
    if (!dish) return;
    picture = h.p_AddLocalLevelPath(picture, false);
    // The folder is joined on again in the next step, so a path that already starts with it would
    // otherwise contain it twice.
    if (picture.starts_with(kLevelsPrefix)) picture.erase(0, kLevelsPrefix.size());
    picture = bb_data_JoinChecked(kLevels, picture);
    if (picture.empty()) return;

    std::vector<Ref<c_ZelSprite>> sprites;
    if (png) {
        sprites.push_back(c_GraphicSprite::m_new(picture, nullptr));
    } else if (Ref<c_SVG> svg = c_Asset::m_svg(picture, 0.5f, 0.5f)) {
        for (const Ref<c_PolySprite>& s : bb_sprites_MakeSpriteStackFromSVG(svg, svgLayer, scale)) sprites.push_back(s);
    }
    if (sprites.empty()) refuse(h, "add_layer", "'" + picture + "' gave no picture");
    // The sprites of one call share this name. The first creates the layer if the canvas lacks it,
    // and the rest are meant to find it again. An SVG layer's name is used as written, while a
    // picture path is lowercased.
    const std::string layerName = svgLayer.empty() ? bb_text_ToLower(picture) : svgLayer;
    Ref<c_ZelCanvas> canvas = dish->m_canvas;
    c_Room* room = c_Room::m_Of(dish.get());
    for (const Ref<c_ZelSprite>& sprite : sprites) {
        sprite->p_SetTranslate(x, y);
        Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(layerName) : nullptr;
        // Depth, distance, parallax and scale divisor are applied only to a layer made here.
        // Adding a picture to a layer that exists leaves those as they were, whatever depth the
        // call gives.
        if (!layer && canvas) {
            layer = canvas->p_AddDrawLayer(layerName, depth, true, 1.0f);
            // Distance is the negated depth, at least 0.1 so that it stays positive: depth -3
            // gives 3, while depth 0 or 2 gives 0.1.
            layer->p_SetDist(std::max(static_cast<float>(-depth), 0.1f), false);
            layer->m_parallax->p_Set11(h.m_layerParallax.p_x(), h.m_layerParallax.p_y());
            layer->m_scaleDivisor = h.m_layerScaleDivisor;
        }
        // The sprite grows with its layer's distance: at distance 3 a scale of 0.5 becomes 1.5.
        // Without a canvas there is no layer and the factor is 1.
        sprite->p_SetScale((layer ? layer->m_dist : 1.0f) * scale);
        sprite->m_layerName = "";
        sprite->m_layer = layer;
        if (!room) {
            bb_printlog_PrintLog("ERROR: must load a room before adding background layers.");
            continue;
        }
        room->p_AddSprite(sprite, false);
    }
}

void addMarker(c_LevelScriptInterface& h, c_Level& level, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 3, 3, "level.add_marker");
    const std::string name = bb_levelargs::Text(a, 0);
    const float x = bb_levelargs::StoredNumber(a, 1), y = bb_levelargs::StoredNumber(a, 2);
    if (name.empty() || !finite(h, "add_marker", {x, y})) return;
    if (!dishFor(h, level, "add_marker")) return;
    c_Room* room = level.p_room();
    if (!room) {
        bb_printlog_PrintError(true, "could not make marker; there are no rooms!");
        return;
    }
    bb_printlog_PrintLog("manually adding marker " + name + " at tiles " + bb_zuzev_NumberText(x) + ", " +
                         bb_zuzev_NumberText(y));
    // Marker coordinates arrive in tiles and are converted here. Beacons and the 'pos:' tag of
    // add_creature take theirs without this conversion.
    room->p_AddMarker(name, c_Vector2(x * kTile, y * kTile));
}

void addBeacon(c_LevelScriptInterface& h, c_Level& level, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 1, 3, "level.add_beacon");
    const std::string name = bb_levelargs::Text(a, 0);
    if (!dishFor(h, level, "add_beacon")) return;
    c_Vector2 at(0.0f, 0.0f);
    if (a.size() == 3) {
        const float x = bb_levelargs::StoredNumber(a, 1), y = bb_levelargs::StoredNumber(a, 2);
        if (!finite(h, "add_beacon", {x, y})) return;
        at = c_Vector2(x, y);
    } else if (a.size() == 1) {
        // With the name alone, the beacon goes where the marker of the same name is.
        at = level.p_MarkerPosition(name);
    }
    level.p_AddBeacon(name, at);
}

// Adds a creature or an egg and returns its ID as text, or empty text when nothing was added. The
// first argument is a creature name, or the creature text itself when the 'json' tag is present;
// the remaining arguments are tags read in order.
Ref<c_VMValue> addCreature(c_LevelScriptInterface& h, c_Level& level, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 2, -1, "level.add_creature");
    const Ref<c_VMValue> none = c_VMValue::m_CreateString("");
    const std::string name = bb_levelargs::Text(a, 0);
    if (name.empty()) {
        bb_printlog_PrintError(true, "Level script tried to add blank creature!");
        return none;
    }
    c_LevelScreen* screen = screenFor(h, level, "add_creature");
    Ref<c_DishEngine> dish = screen ? level.p_dish() : nullptr;
    if (!dish) return none;
    // The room's centre is the default; each tag that gives a place overwrites it, so the last one
    // wins.
    c_Vector2 position = level.p_RoomCentre();
    bb_printlog_PrintLog("adding creature '" + name + "' with tags:");
    bool egg = false, json = false, player = false;
    for (size_t i = 1; i < a.size(); ++i) {
        const std::string tag = bb_text_ToLower(bb_levelargs::Text(a, i));
        bb_printlog_PrintLog("            " + tag);
        if (tag == "egg") egg = true;
        else if (tag == "json") json = true;
        else if (tag == "player") player = true;
        else if (tag.starts_with("pos:")) {
            // For 'pos:120,80' the first four characters are dropped and the rest splits into 120
            // and 80. With any other number of parts the tag is skipped and the earlier position
            // stays.
            const std::vector<std::string> parts = bb_text_Split(std::string_view(tag).substr(4), ',');
            if (parts.size() != 2) continue;
            const float px = static_cast<float>(bb_text_ToNumber(parts[0]));
            const float py = static_cast<float>(bb_text_ToNumber(parts[1]));
            if (finite(h, "add_creature", {px, py})) position = c_Vector2(px, py);
        } else {
            // Whatever is not a known tag is taken as a marker name, already lowercased. A
            // misspelt tag therefore becomes a marker lookup and can move the creature.
            position = level.p_MarkerPosition(tag);
        }
    }
    const std::string text = json ? name : bb_roomrules_CreatureText(name);
    if (text.empty()) {
        bb_printlog_PrintError(true, "Could not retrieve json data for level-made creature.");
        return none;
    }
    std::string reason;
    // The trial load comes first because the egg branch hands over text, not a loaded creature; a
    // file the loader refuses is turned away here with its reason, before either branch touches
    // the level's dish.
    if (!creatureLoads(text, &reason)) {
        refuse(h, "add_creature", "the creature file is refused (" + reason + ")");
        return none;
    }
    int32_t id = 0;
    if (egg) {
        Ref<c_ItemEgg> item =
            c_ItemEgg::m_GenesisFromJson(position, c_CreatureFile::m_Unescape(text), dish.get(), player);
        if (!item) return none;
        // With the 'json' tag the name variable holds the whole creature text, so it must not be
        // used as a name.
        if (!json) item->m_eggName = name;
        id = item->m_id;
        // A player egg sets the start position but is not handed to the screen as the player
        // creature; the egg receives the player flag when it is made. A live creature is handed
        // over directly in the other branch.
        if (player) level.m_startPosition = position;
    } else {
        Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, dish.get());
        if (!creature) return none;
        if (!json) creature->m_name = name;
        creature->p_SetPositionAndAngle2(position, 0.0f);
        id = creature->m_id;
        dish->p_AddCreature(creature);
        if (player) {
            screen->p_LevelSetPlayerCreature(creature);
            level.m_startPosition = position;
        }
    }
    bb_printlog_PrintLog("Created creature with ID " + bb_text_FromInt(id));
    return c_VMValue::m_CreateString(bb_text_FromInt(id));
}

// Places the creature chosen for a contestant slot as an egg at a marker. Scripts can tell the
// outcomes apart: '0' means the slot has no name or no creature text, empty text means the command
// was refused or failed, and anything else is the egg's ID.
Ref<c_VMValue> addContestant(c_LevelScriptInterface& h, c_Level& level, const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 2, 2, "level.add_contestant_creature");
    // Numeric text is accepted too, so both 2 and '2' look up 'contestant2' and 'contestantjson2'.
    const float slotNumber = bb_levelargs::Number(a, 0);
    if (!finite(h, "add_contestant_creature", {slotNumber})) return c_VMValue::m_CreateString("");
    const std::string slot = bb_text_FromInt(bb_maths_Trunc(slotNumber));
    const std::string marker = bb_levelargs::TextForm(a, 1);
    c_LevelScreen* screen = level.p_screen();
    // Without a screen the results are empty, so the slot counts as unfilled and the command
    // answers '0' before it ever asks for the dish.
    const c_LevelScreen::t_Results results = screen ? screen->p_LevelContestantResults() : c_LevelScreen::t_Results{};
    const auto value = [&](const std::string& key) {
        auto it = results.find(key);
        return it == results.end() ? std::string() : it->second;
    };
    const std::string name = value("contestant" + slot);
    if (name.empty()) return c_VMValue::m_CreateString("0");
    Ref<c_DishEngine> dish = dishFor(h, level, "add_contestant_creature");
    if (!dish) return c_VMValue::m_CreateString("");
    const std::string json = value("contestantjson" + slot);
    const c_Vector2 position = level.p_MarkerPosition(marker);
    if (json.empty()) return c_VMValue::m_CreateString("0");
    std::string reason;
    if (!creatureLoads(json, &reason)) {
        refuse(h, "add_contestant_creature", "the creature file is refused (" + reason + ")");
        return c_VMValue::m_CreateString("");
    }
    Ref<c_ItemEgg> egg = c_ItemEgg::m_GenesisFromJson(position, c_CreatureFile::m_Unescape(json), dish.get(), false);
    if (!egg) return c_VMValue::m_CreateString("");
    egg->m_eggName = name;
    return c_VMValue::m_CreateString(bb_text_FromInt(egg->m_id));
}

// Rebuilds the camera's follow list from what is in the dish at the moment of the call: living
// creatures with a living core, then eggs. Things added to the dish later are not picked up by
// this function, so scripts should call it after adding their creatures.
void cameraFollowsEverything(c_LevelScriptInterface& h, c_Level& level) {
    Ref<c_DishEngine> dish = dishFor(h, level, "camera_follows_everything");
    if (!dish || !dish->m_camera) return;
    std::vector<b2Body*>& follow = dish->m_camera->m_follow;
    follow.clear();
    for (const Ref<c_Creature>& c : dish->m_creatures) {
        // The core is tested as well as the dead flag, since a creature may lack a core or have
        // one that is no longer alive; only then is its body requested.
        if (!c || c->m_dead || !c->m_core || !c->m_core->p_IsAlive()) continue;
        if (b2Body* body = c->p_GetBody()) follow.push_back(body);
    }
    for (const Ref<c_Item>& item : dish->m_items)
        if (dynamic_cast<c_ItemEgg*>(item.get()) && item->m_body) follow.push_back(item->m_body);
}

}  // namespace

// ---------------------------------------------------------------- arguments

namespace bb_levelargs {

// Strict reading: a number is not converted, it gives empty text just as a missing argument does.
// TextForm is the variant that accepts both kinds.
std::string Text(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i] || a[i]->m_kind != c_VMValue::m_String) return "";
    return a[i]->m_text;
}

std::string TextForm(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i]) return "";
    if (a[i]->m_kind == c_VMValue::m_String) return a[i]->m_text;
    if (a[i]->m_kind == c_VMValue::m_Float) return bb_zuzev_NumberText(a[i]->m_number);
    return "";
}

// Accepts stored numbers only, so the text '5' reads as 0 here but as 5 through Number. A bad
// argument cannot be told from a real 0, which is why callers check the argument count where the
// difference matters.
float StoredNumber(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i] || a[i]->m_kind != c_VMValue::m_Float) return 0.0f;
    return a[i]->m_number;
}

float Number(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i]) return 0.0f;
    if (a[i]->m_kind == c_VMValue::m_Float) return a[i]->m_number;
    if (a[i]->m_kind == c_VMValue::m_String) return static_cast<float>(bb_text_ToNumber(a[i]->m_text));
    return 0.0f;
}

// Only writes the log line; the caller has to return by itself.
void Refuse(c_LevelScriptInterface& h, const std::string& command, const std::string& why) {
    bb_printlog_PrintLog("ERROR: level '" + h.m_levelPath + "' " + command + ": " + why + "; nothing done");
}

// True means the command must stop, the opposite sense of Finite, where true means it may go on.
bool TooFew(c_LevelScriptInterface& h, const std::string& command, const c_VMArgs& a, size_t needed) {
    if (a.size() >= needed) return false;
    Refuse(h, command, "needs " + bb_text_FromInt(static_cast<int64_t>(needed)) + " argument(s)");
    return true;
}

// Stops at the first infinite or NaN value, so one call logs at most one refusal. Commands run
// this before converting to whole numbers or storing positions.
bool Finite(c_LevelScriptInterface& h, const std::string& command, std::initializer_list<float> values) {
    for (float x : values)
        if (!std::isfinite(x)) {
            Refuse(h, command, "the number " + bb_zuzev_NumberText(x) + " is not finite");
            return false;
        }
    return true;
}

}  // namespace bb_levelargs

// ---------------------------------------------------------------- dispatch

std::vector<std::string> c_LevelScriptGeneration::m_ChainOf(const std::string& levelPath) {
    auto it = chains().find(pathKey(levelPath));
    return it == chains().end() ? std::vector<std::string>{} : it->second;
}

// Afterwards every level counts as a top level until submap_levels records chains again, so loops
// and depth are measured afresh.
void c_LevelScriptGeneration::m_ForgetChains() { chains().clear(); }

// Returns true for each name it knows, even when the command was refused, so false means an
// unknown name or a missing level. None of these commands gives the script a result.
bool c_LevelScriptGeneration::m_VMCall(c_LevelScriptInterface* h, c_VMScope*, const std::string& name,
                                       const c_VMArgs& a, Ref<c_VMValue>&) {
    m_script = h;
    Ref<c_Level> level = h->p_level();
    if (!level) return false;
    c_LevelDot* dot = level->m_mapDot.get();
    // Looks up the dot only for commands that need it; the others work on a level without one. It
    // returns null after logging, so callers just test the result.
    const auto dotFor = [&](const std::string& command) {
        if (!dot) refuse(*h, command, "needs the level's map dot");
        return dot;
    };
    if (name == "submap") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "level.submap");
        const std::string image = bb_levelargs::Text(a, 0);
        // The joined path serves as a check only, and the map layer is given the image name as the
        // script wrote it. A fresh layer replaces any earlier submap along with its level list, so
        // submap_levels has to follow this command.
        if (!dotFor(name) || bb_data_JoinChecked(kMapFolder, image).empty()) return true;
        dot->m_submap = c_MapLayer::m_new(image);
    } else if (name == "submap_levels") {
        submapLevels(*h, *level, a);
    } else if (name == "start_locked") {
        if (dotFor(name)) dot->m_lockedAtStart = true;
    } else if (name == "start_highlight") {
        if (dotFor(name)) dot->m_highlightedAtStart = true;
    } else if (name == "unlock_on_win" || name == "next_level") {
        if (tooFew(*h, name, a, 1) || !dotFor(name)) return true;
        const std::string levelName = bb_levelargs::Text(a, 0);
        // "next_level" also names the next level, which nothing reads (the
        // dot keeps no such name).
        appendCapped(*h, name, dot->m_unlockList, levelName, m_MAX_LIST);
    } else if (name == "scenic") {
        if (dotFor(name)) dot->m_scenic = true;
    } else if (name == "zooms_out") {
        if (dotFor(name)) dot->m_zoomsOut = true;
    } else if (name == "hide_pattern_window") {
        if (c_LevelScreen* screen = screenFor(*h, *level, name)) screen->p_LevelHidePatternWindow();
    } else if (name == "set_complete_message") {
        if (tooFew(*h, name, a, 1)) return true;
        if (!level->m_endScreen) {
            refuse(*h, name, "needs the end screen, which the level makes once it loads");
            return true;
        }
        level->m_endScreen->p_SetMessage(bb_levelargs::Text(a, 0));
    } else if (name == "disable" || name == "enable") {
        if (tooFew(*h, name, a, 1)) return true;
        const std::string flag = bb_levelargs::Text(a, 0);
        // Both commands pass the flag's text on unchanged; an argument that is not text arrives as
        // an empty name.
        if (name == "disable") level->m_flags->p_Disable(flag);
        else level->m_flags->p_Enable(flag);
    } else if (name == "load_room") {
        loadRoom(*h, *level, a);
    } else if (name == "add_room_stamp") {
        addRoomStamp(*h, a);
    } else {
        return false;
    }
    return true;
}

// Follows the same convention as the generation commands: true once the name is known, even if the
// command was refused. Only the two creature commands set the result; the others leave it as the
// caller passed it.
bool c_LevelScriptModification::m_VMCall(c_LevelScriptInterface* h, c_VMScope*, const std::string& name,
                                         const c_VMArgs& a, Ref<c_VMValue>& result) {
    m_script = h;
    Ref<c_Level> level = h->p_level();
    if (!level) return false;
    if (name == "add_layer") {
        addLayer(*h, *level, a);
    } else if (name == "set_parallax") {
        bb_mcbfunc_EnsureParamLength(a, 2, 2, "level.set_parallax");
        const float x = bb_levelargs::StoredNumber(a, 0), y = bb_levelargs::StoredNumber(a, 1);
        // Changes no existing layer; add_layer copies the value into each layer it creates
        // afterwards. A number that is not finite leaves the earlier setting in force.
        if (finite(*h, name, {x, y})) h->m_layerParallax = c_Vector2(x, y);
    } else if (name == "set_parallax_zoom") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "level.set_parallax_zoom");
        const float z = bb_levelargs::StoredNumber(a, 0);
        if (!finite(*h, name, {z})) return true;
        // The layer's scale is divided by it.
        if (z <= 0.0f) refuse(*h, name, "the divisor must be above 0");
        else h->m_layerScaleDivisor = z;
    } else if (name == "set_start") {
        bb_mcbfunc_EnsureParamLength(a, 1, 2, "level.set_start");
        // One argument names a marker, which is stored as text and not looked up here. Two
        // arguments are a position in tiles, converted like a marker's.
        if (a.size() == 1) {
            level->m_startMarker = bb_levelargs::Text(a, 0);
        } else {
            const float x = bb_levelargs::StoredNumber(a, 0), y = bb_levelargs::StoredNumber(a, 1);
            if (finite(*h, name, {x, y})) level->m_startPosition = c_Vector2(x * kTile, y * kTile);
        }
    } else if (name == "add_marker") {
        addMarker(*h, *level, a);
    } else if (name == "add_beacon") {
        addBeacon(*h, *level, a);
    } else if (name == "add_creature") {
        result = addCreature(*h, *level, a);
    } else if (name == "add_contestant_creature") {
        result = addContestant(*h, *level, a);
    } else if (name == "camera_follows_everything") {
        cameraFollowsEverything(*h, *level);
    } else {
        return false;
    }
    return true;
}
