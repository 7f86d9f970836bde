// The brain view's painter: one ganglion of a brain onto a draw layer, in
// full detail (the brain editor's enlarged view) or simplified (the small
// brain inside a creature's body and the ganglia menu's miniatures), and the
// cache of cell graphics that the cell palette shows too.
//
// Sprites are shared: one hexagon and one sprite per cell graphic serve every
// tile and neuron, and each draw overwrites their colour, position and scale
// just before drawing.
//
// A cell graphic that cannot be made is cached as null and logged once; a
// neuron whose graphic name has no sprite is drawn without it and logs the
// name once (not on every frame). A synapse onto a piece that stands in
// another ganglion, or on no tile, draws neither line nor symbol here;
// pieces without a tile, cell or ganglion are skipped.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_Biobit;
class c_DrawLayer;
class c_Ganglion;
class c_PolySprite;
class c_Timer;
class c_ZelLight;

class c_BrainRenderer {
public:
    // Names of the synapse symbols as the synapse scripts set them.
    static inline const std::string m_EXCITE = "Excite";
    static inline const std::string m_INHIBIT = "Inhibit";
    static inline const std::string m_MODULATE = "Modulate";
    // What neurite links pass as synapse name: no symbol.
    static inline const std::string m_NO_SYMBOL = "-1";
    static inline const std::string m_DEAD_GRAPHIC = "dead.svg";
    static inline const std::string m_CELL_FOLDER = "gfx/cells/";
    // A cell graphic's mean size in pixels (1.5 tiles of 19).
    static constexpr float m_CELL_SIZE = 28.5f;
    // The radius of the ganglion's on-screen test: 19 x 6 x 2 x 0.5.
    static constexpr float m_VISIBLE_RADIUS = 114.0f;
    static constexpr int32_t m_KEY_VOLTAGES = 86;  // V
    static constexpr float m_RAD2DEG = 57.29578f;

    static inline bool m_initialized = false;
    static inline std::vector<Ref<c_PolySprite>> m_exciteSprites, m_inhibitSprites, m_modulateSprites, m_frameSprites,
        m_looseEndSprites;
    static inline Ref<c_PolySprite> m_hexSprite;
    static inline Ref<c_Vector3> m_COLOR_ACTIVATION = c_Vector3::m_new2(1.0f, 0.9f, 0.3f);
    static inline Ref<c_ZelLight> m_optogeneticLight;
    // Bare file name to sprite; null when the graphic could not be made.
    static inline std::map<std::string, Ref<c_PolySprite>> m_cellSpriteMap;
    // Graphic names already reported as invalid.
    static inline std::set<std::string> m_reportedNames;

    static void m_InitRenderer();
    static Ref<c_PolySprite> m_LoadCellGraphic(const std::string& name);
    static void m_DrawBrain(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion, const c_Vector2& offset,
                            float scale, float angle, bool simplified);
    static void m_DrawBackgroundHex(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion, bool simplified);
    static void m_DrawDots(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion);
    static void m_DrawBiology(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion, bool simplified);
    static void m_DrawConnection(const Ref<c_DrawLayer>& layer, const c_Vector2& from, const c_Vector2& to,
                                 int32_t type, const std::string& synapseName, float growth, float width,
                                 float strength, bool simplified);
    static void m_DrawBiobit(const Ref<c_DrawLayer>& layer, c_Biobit* biobit, const c_Vector2& position, float r,
                             float g, float b, bool simplified, float growth);

    // The pieces of the drawing, as numbers.
    // Activation 0..1 of a piece (0 for an ablated cell; a lumped axon flashes 0.6).
    static float m_Activation(const c_Biobit& biobit);
    // 1 once the timer fired (or without one), else sqrt(1 - remaining / duration).
    static float m_Growth(const c_Timer* timer);
    // The line alpha of the piece with stack index d on its tile.
    static float m_LineAlpha(int32_t d);
    // The synapse symbol's scale for a strength at full growth.
    static float m_SymbolScale(float strength, float growth);
    // Thickness of a half connection.
    static float m_Thickness(float growth, float width, bool simplified);
    // Forgets the sprites and caches (tests and content reloads).
    static void m_Reset();
};
