// The image and SVG caches and the image pack reader.
#include "scene2d/asset.h"

#include <vector>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/image2.h"
#include "scene2d/asset_pack.h"
#include "scene2d/svg.h"

// Images that the pack reader stored are found here by name like loaded ones, so reading the pack
// first spares the single files.
Ref<c_Image2> c_Asset::m_gfx(const std::string& path) {
    if (m_cachingEnabled) {
        auto it = m_gfxMap.find(path);
        if (it != m_gfxMap.end()) return it->second;
    }
    bb_printlog_PrintLog("loading gfx : '" + path + "'");
    // Filtered and mipmapped, handle in the middle, the default shader.
    Ref<c_Image2> image = m_imageLoader ? m_imageLoader(path) : c_Image2::m_Load(path, 0.5f, 0.5f, 3, nullptr);
    m_gfxMap.emplace(path, image);
    if (!image) bb_printlog_PrintLog("  >>> FAILURE!");
    return image;
}

// Both the document and its source text end up cached, so after m_ClearSVG the next request builds
// the document again from the cached text while caching is on.
Ref<c_SVG> c_Asset::m_svg(const std::string& path, float anchorX, float anchorY) {
    if (m_cachingEnabled) {
        auto it = m_svgMap.find(path);
        if (it != m_svgMap.end()) return it->second;
    }
    // The source text may come from the SVG pack through the text cache.
    std::string text = m_txt(path);
    bb_printlog_PrintLog("processing svg : '" + path + "'");
    Ref<c_SVG> svg = c_SVG::m_new();
    // An empty text is passed on as well, and the document is cached all the same.
    svg->p_LoadSVG(text, anchorX, anchorY);
    m_svgMap.emplace(path, svg);
    return svg;
}

void c_Asset::m_LoadMungedGraphics(std::string sheetPath, std::string mapPath) {
    if (!sheetPath.ends_with(".png")) sheetPath += ".png";
    if (!mapPath.ends_with(".csv")) mapPath += ".csv";
    // The sheet goes through m_gfx, so it stays in the image cache under its own path beside the
    // cells cut from it.
    Ref<c_Image2> sheet = m_gfx(sheetPath);
    const std::string map = m_txt(mapPath);
    if (bb_printlog_PrintError(!sheet || map.empty(), "Failed to load munged gfx files.")) return;
    const int32_t sw = sheet->p_Width(), sh = sheet->p_Height();
    bb_printlog_PrintLog("== caching munged data gfx file : '" + sheetPath + "' (" + bb_text_FromInt(sw) + "x" +
                         bb_text_FromInt(sh) + ") ==");
    std::vector<std::string> lines = bb_asset_MapLines(map);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = bb_asset_Fields(lines[i]);
        if (f.size() < 5) {
            bb_printlog_PrintError(true, "invalid data on line " + bb_text_FromInt(int64_t(i)) + "!");
            continue;
        }
        const std::string& name = f[0];
        // On a sheet 64 wide, x 48 with w 16 passes because 64 < 64 is false, and w 17 is refused.
        // One bad cell is logged and skipped, and the rest are still read.
        int64_t x = bb_text_ToInt(f[1]), y = bb_text_ToInt(f[2]), w = bb_text_ToInt(f[3]), h = bb_text_ToInt(f[4]);
        // A cell must lie inside the sheet, negative corners and sizes included.
        if (sw < x + w || sh < y + h || x < 0 || y < 0 || w < 0 || h < 0) {
            bb_printlog_PrintError(true, name + " dimensions out-of-bounds!");
            continue;
        }
        // The handle is in the middle, as for the images that m_gfx loads.
        Ref<c_ImageSheeted> cell =
            c_ImageSheeted::m_new(sheet, int32_t(x), int32_t(y), int32_t(w), int32_t(h), 0.5f, 0.5f);
        // When a name occurs twice, the first cell is kept.
        m_gfxMap.emplace(name, cell);
    }
}
