// Helpers of the tile tests: scripts and drawings put straight into the text
// cache under their data paths, so a test builds exactly the tileset it
// shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/tileset.h"
#include "scene2d/asset.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/seed_guard.h"

namespace vt_test {

// The data paths a test filled, emptied again when it ends, with every
// built tileset forgotten.
struct TileFixtures {
    std::vector<std::string> paths;
    TileFixtures() { c_Tileset::m_Clear(); }
    void Put(const std::string& path, const std::string& text) {
        c_Asset::m_txtMap[path] = text;
        c_Asset::m_svgMap.erase(path);
        paths.push_back(path);
    }
    // An index listing the names, one a line.
    void Index(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += n + "\n";
        Put("tilesets/scripts.txt", text);
    }
    ~TileFixtures() {
        for (const std::string& p : paths) {
            c_Asset::m_txtMap.erase(p);
            c_Asset::m_svgMap.erase(p);
        }
        c_Tileset::m_Clear();
    }
};

// A drawing with the named layers, each holding one path of the points.
struct SvgLayer {
    std::string name;
    std::string points;  // "x,y x,y ..."
    std::string fill = "#808080";
};

inline std::string Svg(float w, float h, const std::vector<SvgLayer>& layers) {
    std::string s =
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"" +
        std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " +
        std::to_string(h) + "\">\n";
    for (const SvgLayer& l : layers) {
        std::string d = "M ";
        bool first = true;
        size_t at = 0;
        while (at < l.points.size()) {
            size_t sp = l.points.find(' ', at);
            if (sp == std::string::npos) sp = l.points.size();
            if (sp > at) {
                d += (first ? "" : " L ") + l.points.substr(at, sp - at);
                first = false;
            }
            at = sp + 1;
        }
        d += " Z";
        s += "  <g inkscape:label=\"" + l.name + "\" inkscape:groupmode=\"layer\">\n    <path d=\"" + d +
             "\" style=\"fill:" + l.fill + ";fill-opacity:1\"/>\n  </g>\n";
    }
    return s + "</svg>\n";
}

// A 20 by 20 square on the "game" layer (centred on the origin once
// loaded) with a marking on a second layer.
inline std::string SquareSvg() {
    return Svg(20, 20, {{"game", "0,0 20,0 20,20 0,20", "#336699"}, {"mark", "5,5 15,5 10,15", "#ffffff"}});
}

}  // namespace vt_test
