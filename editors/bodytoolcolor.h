// The colour and light tool (see editors/bodytool.h). Its two icons appear
// beside the category bar in "Decoration": "Paintbrush" paints body parts in
// one of eleven colours (the last, white, is the rainbow) with a brush of
// 10/9, 40/9 or 10 units, and "Bioluminescence" places a small, medium or
// large light on the part under the mouse (and on the part at the mirror
// point in symmetry mode), the lights of one click in one photophore.
//
// A paint stroke raises the change mark once, when the button is released,
// and only when it changed a colour: one stroke is one undo step. The
// selected photophore (the one new lights join) is kept under any tool: a
// click on a light selects its photophore, a click off the body clears it.
// A click whose lights would take the creature past what its file may hold
// (lights on one part, photophores) places none and says why.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editors/bodytool.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"
#include "gui/zelguielement.h"

class c_Photophore;
class c_ZelGuiMenubar;
class c_ZelLight;

class c_BodyToolColor : public c_BodyTool {
public:
    static constexpr int32_t m_COLORS = 11;
    static constexpr int32_t m_RAINBOW = 10;
    static constexpr int32_t m_BRUSHES = 3;
    static constexpr int32_t m_MODE_PAINT = 0;
    static constexpr int32_t m_MODE_LIGHTS = 1;
    static inline const char* const m_LIGHT_SCRIPTS[m_BRUSHES] = {"smallblue", "medblue", "bigblue"};

    Ref<c_ZelGuiMenubar> m_toolMenu;
    std::array<Ref<c_ZelColor>, m_COLORS> m_colors;
    t_GuiList m_guiList;
    std::map<std::string, Ref<c_ZelGuiElement>> m_icons;
    Ref<c_ZelGuiMenubar> m_colorMenu;
    Ref<c_ZelGuiMenubar> m_brushMenu;
    bool m_open = false;
    int32_t m_mode = m_MODE_PAINT;
    int32_t m_colorIndex = 0;
    int32_t m_paintBrushIndex = 1;
    int32_t m_lightSizeIndex = 1;
    float m_brushSize = 10;
    Ref<c_Photophore> m_selectedPhotophore;
    // A colour changed in the stroke that is under way.
    bool m_strokeChanged = false;

    static Ref<c_BodyToolColor> m_new(c_BodyWindow* editor);

    void p_Init() override;
    void p_Clear() override;
    // The photophore selection and a stroke under way belonged to the old
    // creature: both go, with no change mark; the bars stay as they were.
    void p_CreatureReplaced() override;
    void p_MakeColors();
    void p_MakeGui();
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawCursor(const Ref<c_ZelCanvas>& canvas, int32_t x, int32_t y, bool mirrored) override;
    void p_UpdateMenu4(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateLightSelection();
    void p_SelectLight(const c_ZelLight* light);
    void p_UpdateToolColors(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateToolLights(const Ref<c_ZelCanvas>& canvas);
    // Chooses a mode as its icon does: the tool becomes active and opens.
    void p_ChooseMode(int32_t mode);
    // The paint brush radius of a brush index: 10 (i + 1)^2 / 9.
    static float m_BrushSize(int32_t index);

private:
    // "" when a light at each place (a point on its part) keeps the
    // creature within what its file may hold and, for a new group, its
    // neuron finds room in the brain; else the message.
    std::string p_PastLimits(c_Creature& creature, const std::vector<std::pair<c_Vector2, c_Branch*>>& places) const;
};
