// What every tool of the brain editor shares: the calling protocol (cleared,
// built once, updated while the editor has the focus, drawn while the brain
// view is drawn), the way to the editor's shared state (hovered tile and
// piece, active tool, the brain), and an optional tab in the strip beside
// the enlarged ganglion. Also the ordered map that keys the editor's voltage
// traces by biobit id, and the small reads and edits the tools share.
//
// A tool keeps its editor as a plain pointer: the editor owns its tools.
// Each tool has its own file pair (editors/braintool*.h); the editor holds
// them in list order: loose ends, paint, ganglia menu, modify, stimulate,
// delete, connect, move, select, ablate and label.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/object.h"
#include "gui/zelguielement.h"

class c_Biobit;
class c_Brain;
class c_CircuitWindow;
class c_DrawLayer;
class c_GraphData;
class c_Ganglion;
class c_HexTile;
class c_Image2;
class c_ZelCanvas;
class c_ZelGuiGraphic;
class c_ZelGuiTooltip;

// A tab of the tool strip: a base picture with a button, an icon over it and
// a tooltip to its left.
class c_BrainTab : public c_Object {
public:
    static inline const std::string m_FOLDER = "gfx/brain/";
    static inline const std::string m_BASE_IMAGE = "gfx/brain/ui_tab_base";
    static inline const std::string m_SELECTED_IMAGE = "gfx/brain/ui_tab_selected";
    static inline const std::string m_DISABLED_IMAGE = "gfx/brain/ui_tab_disabled";
    // Beside the right edge of the ganglion hexagon: 19 x 6 x 2 - 32.
    static constexpr float m_X = 196.0f;
    static constexpr int32_t m_TOOLTIP_WIDTH = 180;

    Ref<c_ZelGuiGraphic> m_base;
    bool m_enabled = true;
    bool m_selected = false;
    Ref<c_ZelGuiGraphic> m_icon;
    Ref<c_ZelGuiTooltip> m_tooltip;
    // What the tab draws (base, icon, tooltip), in update order.
    t_GuiList m_parts;
    // The image the base shows now (one of the three above).
    std::string m_baseImage;

    static Ref<c_BrainTab> m_new(const std::string& iconFile, float y);
    void p_AddTooltip(const std::string& title, const std::string& text, const std::string& extra);
    // hasBrain: the player creature has a brain (the tab then stands at m_X).
    void p_Update2(const Ref<c_ZelCanvas>& canvas, bool hasBrain);
    void p_Draw4(const Ref<c_DrawLayer>& layer);
    bool p_Pressed() const;
    bool p_Hovered() const;
};

class c_BrainTool : public c_Object {
public:
    Ref<c_BrainTab> m_tab;
    std::string m_toolName;
    c_CircuitWindow* m_editor = nullptr;

    virtual void p_Clear() = 0;
    // The player's creature was replaced: the tool lets go of everything it
    // holds of the old one's brain and raises no change mark for it.
    virtual void p_CreatureReplaced() { p_Clear(); }
    virtual void p_Init() = 0;
    virtual void p_Update2(const Ref<c_ZelCanvas>& canvas) = 0;
    // Draws the tab on "brainhud"; tools call it first.
    virtual void p_Draw5(const Ref<c_ZelCanvas>& canvas);

    c_CircuitWindow* p_editor() const { return m_editor; }
    bool p_IsActiveTool() const;
    void p_SetActiveTool2(c_BrainTool* tool);
    c_HexTile* p_mouseOverTile() const;
    c_Biobit* p_mouseOverBit() const;
    Ref<c_Brain> p_brain() const;
    // The tab was pressed this update.
    bool p_TabPressed() const { return m_tab && m_tab->p_Pressed(); }
    // Updates the tab, marked selected while this tool is active.
    void p_UpdateTab(const Ref<c_ZelCanvas>& canvas);
};

// Biobits ordered by id (ids are unique within a brain).
struct t_BiobitIdLess {
    bool operator()(const Ref<c_Biobit>& a, const Ref<c_Biobit>& b) const;
};
using c_BiobitMap = std::map<Ref<c_Biobit>, Ref<c_GraphData>, t_BiobitIdLess>;

namespace bb_braintool {

// The layer the tools' cursors and menus are drawn on.
inline const std::string kHud = "hud";

// Keys and buttons as the tools read them (keys with the empty focus owner).
// A hit or a release counts a tap's press and release too (both within one
// update); what acts while a button is held acts once for a tap.
bool shiftDown();
bool ctrlDown();
bool keyHit(int32_t key);
bool leftHit();
bool leftDown();
bool leftHeldOrTapped();
bool leftReleased();
bool leftTapped();
bool rightHit();
bool rightHeldOrTapped();

// A live piece on a tile of a ganglion, with a cell: one a tool may act on.
bool toolUsable(const c_Biobit* b);
Ref<c_HexTile> selfTile(c_HexTile* t);
bool isCornerSlot(const c_Ganglion& g, const c_HexTile* t);
// Kills the piece and has its cell's solver set up anew.
void killWithRebuild(c_Biobit* b);
// Draws a tool's cursor picture at the mouse, offset by (dx, dy), on kHud.
void drawCursor(const Ref<c_ZelCanvas>& canvas, const Ref<c_Image2>& image, float dx, float dy, float angle,
                float scale);

}  // namespace bb_braintool
