// The packed data maps: a text pack (data text and "name,start,length"
// lines) and an image pack ("name,x,y,w,h" lines over a sheet). Any map
// stores only entries that lie inside the data or the sheet. The input is
// the map, a NUL byte, then the data text; the sheet's size comes from the
// data's first two bytes.
#include "core/text.h"
#include "engine/image2.h"
#include "fuzz_support.h"
#include "scene2d/asset.h"
#include "scene2d/asset_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string map, text;
    vt_fuzz::SplitAtNul(vt_fuzz::Text(data, size), map, text);

    c_Asset::m_txtMap.clear();
    c_Asset::m_gfxMap.clear();
    c_Asset::m_txtMap["fuzz/pack.txt"] = text;
    c_Asset::m_txtMap["fuzz/map.csv"] = map;
    c_Asset::m_LoadMungedText("fuzz/pack", "fuzz/map", 3);

    const std::vector<uint32_t> codes = bb_text_Decode(text);
    for (const auto& [name, entry] : c_Asset::m_txtMap) {
        if (name == "fuzz/pack.txt" || name == "fuzz/map.csv") continue;
        // The entry is a run of the data's characters.
        FUZZ_CHECK(int64_t(bb_text_Decode(entry).size()) <= int64_t(codes.size()), name);
    }
    // Both texts must be there for the pack to be read at all.
    if (!text.empty() && !map.empty() && bb_text_Length(text) == int32_t(text.size())) {
        for (const std::string& line : bb_asset_MapLines(map)) {
            std::vector<std::string> f = bb_asset_Fields(line);
            if (f.size() < 3) continue;
            auto it = c_Asset::m_txtMap.find(f[0]);
            const int64_t start = bb_text_ToInt(f[1]), length = bb_text_ToInt(f[2]);
            if (start < 0 || length < 0 || start + length > int64_t(text.size())) continue;
            FUZZ_CHECK(it != c_Asset::m_txtMap.end(), "entry '" + f[0] + "' inside the data was not stored");
        }
    }

    auto sheet = bb_New<c_Image2>();
    sheet->m__width = text.size() > 0 ? uint8_t(text[0]) : 0;
    sheet->m__height = text.size() > 1 ? uint8_t(text[1]) : 0;
    c_Asset::m_gfxMap["fuzz/sheet.png"] = sheet;
    c_Asset::m_LoadMungedGraphics("fuzz/sheet", "fuzz/map");
    for (const auto& [name, image] : c_Asset::m_gfxMap) {
        if (name == "fuzz/sheet.png") continue;
        auto cell = std::dynamic_pointer_cast<c_ImageSheeted>(image);
        FUZZ_CHECK(cell, "image pack entry '" + name + "' is not a cell");
        // A cell keeps half its corner as its image offset and the rest as
        // its sheet data.
        const double x = cell->m__x + double(cell->m_cellX), y = cell->m__y + double(cell->m_cellY);
        FUZZ_CHECK(x >= 0 && y >= 0 && cell->p_Width() >= 0 && cell->p_Height() >= 0 &&
                       x + cell->p_Width() <= sheet->m__width && y + cell->p_Height() <= sheet->m__height,
                   "cell '" + name + "' outside the sheet");
    }
    c_Asset::m_txtMap.clear();
    c_Asset::m_gfxMap.clear();
    return 0;
}
