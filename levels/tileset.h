// Tilesets: named sets of tiles that a tileset script ("tilesets/<name>.mc")
// defines, grouped in named batches. A tileset is built on its first request
// and kept for the rest of the run; only tilesets that the index
// "tilesets/scripts.txt" lists are built.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/tilesetscripts.h"
#include "core/object.h"
#include "levels/tile.h"

class c_Tileset : public c_Object, public c_TileCollector {
public:
    std::string m_name;
    // Batch name to tile file paths, in the order of adding.
    std::map<std::string, std::vector<std::string>> m_batches;
    // File path to its tile: the first tile made for a path.
    std::map<std::string, Ref<c_Tile>> m_tiles;

    static inline std::map<std::string, Ref<c_Tileset>> m_LoadedTilesets;
    static inline std::vector<std::string> m_TilesetScriptList;
    static inline bool m_scriptListRead = false;

    // The tileset of that name (case and extension ignored), built on first
    // use; null, with a logged line, when the index does not list it or its
    // script is missing or fails.
    static Ref<c_Tileset> m_Get(const std::string& name);
    // Sets the name and runs the script; false when the script was missing
    // or failed.
    bool m_new(const std::string& name);
    // Makes bb_tileset_PlaceFromBatch the placer of the layers below
    // (creature/tileplacer.h). Done at program start as well.
    static void m_InstallPlacer();
    // Forgets every built tileset and the index (tests; a changed data
    // folder).
    static void m_Clear();

    Ref<c_Tile> p_AddTile(const std::string& batch, const std::string& file, const t_TileProperties& properties);
    // A negative index picks at random; others wrap around the batch. Null
    // for a batch the tileset lacks or one without tiles.
    Ref<c_Tile> p_PickFromBatch(const std::string& batch, int32_t index);
    std::vector<std::string> p_GetBatchNames() const;

    std::string p_TilesetName() const override { return m_name; }
    void p_CollectTile(const std::string& batch, const std::string& file,
                       const std::map<std::string, std::string>& properties) override {
        p_AddTile(batch, file, properties);
    }
};

// Picks a tile of the batch (at random) from the tileset and places it in
// the dish at the position; the group id, or 0 with a logged line when the
// tileset, batch or tile is missing.
int32_t bb_tileset_PlaceFromBatch(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                                  const c_Vector2& position);
