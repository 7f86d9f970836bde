/*
 * Builds tilesets on request by running their scripts, keeps them in a shared cache and hands out
 * tiles from their batches. A request goes through m_Get, which checks the cache, then the script
 * index, then runs the script; p_CollectTile passes tiles to p_AddTile, which fills the batches.
 * Batches hold file paths and a second map leads from path to tile, so a pick takes two lookups.
 * bb_tileset_PlaceFromBatch joins these steps for the layers below, which reach it through a
 * function pointer.
 */
#include "levels/tileset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/scripthandler.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "creature/tileplacer.h"
#include "engine/data.h"
#include "scene2d/functions.h"
#include "scene2d/svg.h"

namespace {
// Whatever links the tilesets in can place tiles from below the rooms' layer.
const bool kPlacerInstalled = (c_Tileset::m_InstallPlacer(), true);
}  // namespace

void c_Tileset::m_InstallPlacer() { bb_tileplacer_placer = &bb_tileset_PlaceFromBatch; }

Ref<c_Tileset> c_Tileset::m_Get(const std::string& requested) {
    // Lower case without extension is the key for both the cache and the index, so "Cave.mc" and
    // "cave" give the same tileset.
    const std::string name = bb_functions_StripExt(bb_text_ToLower(requested));
    if (!m_scriptListRead) {
        m_TilesetScriptList = bb_scripthandler_GetScriptFileList("tilesets/", ".mc");
        m_scriptListRead = true;
    }
    if (auto it = m_LoadedTilesets.find(name); it != m_LoadedTilesets.end()) return it->second;
    if (std::find(m_TilesetScriptList.begin(), m_TilesetScriptList.end(), name + ".mc") == m_TilesetScriptList.end()) {
        bb_printlog_PrintLog("TILESET NOT FOUND IN SCRIPTS.txt : " + name);
        return nullptr;
    }
    auto tileset = bb_New<c_Tileset>();
    // A failed script leaves no cache entry, so the next request for that name runs it again.
    if (!tileset->m_new(name)) return nullptr;
    m_LoadedTilesets[name] = tileset;
    return tileset;
}

bool c_Tileset::m_new(const std::string& name) {
    // The name must be set before the script runs, because p_AddTile builds its paths from it.
    m_name = name;
    return c_TilesetScriptInterface::m_new(this)->m_ok;
}

void c_Tileset::m_Clear() {
    m_LoadedTilesets.clear();
    m_TilesetScriptList.clear();
    m_scriptListRead = false;
}

Ref<c_Tile> c_Tileset::p_AddTile(const std::string& batch, const std::string& file,
                                 const t_TileProperties& properties) {
    // The file name comes from our own script, but it is joined through the
    // checked join all the same, so no tile reads outside the data folder.
    const bool png = file.ends_with(".png");
    // Anything that is not a .png is taken as a drawing: "rock" and "rock.svg" both become
    // "rock.svg".
    const std::string path =
        bb_data_JoinChecked("tilesets/" + m_name, png ? file : bb_functions_StripExt(file) + ".svg");
    if (path.empty()) {
        bb_printlog_PrintLog("ERROR: tile '" + file + "' of tileset '" + m_name + "' skipped");
        return nullptr;
    }
    // A tile whose picture or drawing is missing is left out of its batch,
    // so no pick ever places an empty tile.
    Ref<c_Tile> tile;
    if (png) {
        // The file is opened just to learn whether it exists and is closed again at once.
        if (std::FILE* f = bb_data_OpenFile(bb_data_FixDataPath(path), "rb")) {
            std::fclose(f);
            tile = c_TilePNG::m_Create(path, properties);
        }
    } else {
        Ref<c_TileSVG> svgTile = c_TileSVG::m_Create(path, properties);
        if (svgTile->m_svg && !svgTile->m_svg->m_layers.empty()) tile = svgTile;
    }
    if (!tile) {
        bb_printlog_PrintLog("ERROR: tile '" + path + "' of tileset '" + m_name + "' not found, skipped");
        return nullptr;
    }
    // A path added twice is listed twice and so is picked twice as often, while m_tiles keeps the
    // first tile made for it.
    m_batches[batch].push_back(path);
    tile->m_batchName = batch;
    m_tiles.emplace(path, tile);
    return tile;
}

Ref<c_Tile> c_Tileset::p_PickFromBatch(const std::string& batch, int32_t index) {
    auto it = m_batches.find(batch);
    if (it == m_batches.end() || it->second.empty()) return nullptr;
    const auto n = static_cast<int32_t>(it->second.size());
    // With three tiles, index 7 gives 7 % 3 = 1, and a random 0.5 gives floor(1.5) = 1. The clamp
    // below covers a random value that rounds up to n.
    int32_t k = index < 0 ? static_cast<int32_t>(std::floor(bb_random_Rnd() * static_cast<float>(n))) : index % n;
    k = std::clamp(k, 0, n - 1);
    auto tile = m_tiles.find(it->second[static_cast<size_t>(k)]);
    return tile == m_tiles.end() ? nullptr : tile->second;
}

std::vector<std::string> c_Tileset::p_GetBatchNames() const {
    std::vector<std::string> names;
    for (const auto& [name, paths] : m_batches) names.push_back(name);
    return names;
}

int32_t bb_tileset_PlaceFromBatch(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                                  const c_Vector2& position) {
    Ref<c_Tileset> set = c_Tileset::m_Get(tileset);
    if (!set) return 0;
    Ref<c_Tile> tile = set->p_PickFromBatch(batch, -1);
    if (!tile) {
        bb_printlog_PrintLog("ERROR: tileset '" + set->m_name + "' has no tile in batch '" + batch + "'");
        return 0;
    }
    return tile->p_Place(dish, position);
}
