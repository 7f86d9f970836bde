/*
 * Forwards a tile placement to the function installed in bb_tileplacer_placer, and logs an error
 * and answers 0 as long as that pointer is null.
 */
#include "creature/tileplacer.h"

#include "core/printlog.h"

t_TilePlacer bb_tileplacer_placer = nullptr;

int32_t bb_tileplacer_PlaceFromBatch(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                                     const c_Vector2& position) {
    if (!bb_tileplacer_placer) {
        bb_printlog_PrintLog("ERROR: no tile placer; batch '" + batch + "' of tileset '" + tileset + "' not placed");
        return 0;
    }
    return bb_tileplacer_placer(dish, tileset, batch, position);
}
