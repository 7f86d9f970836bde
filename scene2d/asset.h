// The process-wide store of loaded assets. Game code asks it for a sound, an
// image, an SVG document or a text by path instead of loading the file, so
// each file is read and decoded once per run. It also reads the packed data
// files ("mungedText", "mungedSVG", "mungedPNG" with their CSV maps) into the
// text and image caches, and saves text files for the editors.
//
// Keys are the path text exactly as passed (case-sensitive, no scheme added).
// Inserting never replaces: the first value stored under a key stays until a
// clear drops it, and a failed load is stored too (null or ""), so while
// caching is on a missing file is not tried again.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/object.h"

class c_Sound;
class c_Image2;
class c_SVG;

class c_Asset {
public:
    static inline bool m_cachingEnabled = true;
    static inline std::map<std::string, Ref<c_Sound>> m_sfxMap;
    static inline std::map<std::string, Ref<c_Image2>> m_gfxMap;
    static inline std::map<std::string, Ref<c_SVG>> m_svgMap;
    static inline std::map<std::string, std::string> m_txtMap;
    // How m_gfx makes an image of a file: c_Image2::m_Load, which needs a GL
    // context, unless a program without one (the level runner, its fuzz
    // target) puts a maker of stand-ins here. Null, like a failed load, when
    // the file cannot be read.
    static inline Ref<c_Image2> (*m_imageLoader)(const std::string& path) = nullptr;

    static void m_Initialize();
    static Ref<c_Sound> m_sfx(const std::string& path);
    static Ref<c_Image2> m_gfx(const std::string& path);
    // The anchors are fractions of the drawing's size; they are not part of
    // the key, so a cached document keeps the anchors of its first request.
    static Ref<c_SVG> m_svg(const std::string& path, float anchorX, float anchorY);
    static std::string m_txt(const std::string& path);

    // Reads a text pack: data text plus a map of lines "name,start,length"
    // (counted in characters). Kinds 2 (SVG sources) and 3 (texts) store
    // their entries in the text cache.
    static void m_LoadMungedText(std::string dataPath, std::string mapPath, int32_t kind);
    // Reads an image pack: a sheet plus a map of lines "name,x,y,w,h".
    static void m_LoadMungedGraphics(std::string sheetPath, std::string mapPath);

    // "" drops every text; a cached key drops that entry only; any other key
    // drops every entry whose key begins with it.
    static void m_ClearTXT(const std::string& key);
    static void m_ClearSVG();
    static void m_ClearGFX();

    // Writes folder + name + extension whole (creating the folder), then drops
    // its cached copy. False, with a logged "ERROR: " line, when it fails.
    static bool m_SaveTxt(const std::string& folder, const std::string& name, const std::string& extension,
                          const std::string& text);
};
