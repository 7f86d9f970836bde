// The brain editor's tools (editors/circuitwindow.h holds them in list
// order): loose ends, paint, ganglia menu, modify, stimulate, delete,
// connect, move, select, ablate and label.
//
// - Paint places neurons of the palette's type on empty tiles (never on a
//   corner slot, and only where the level allows brain editing) and turns a
//   replaceable soma into that type; a press on a piece it cannot replace
//   is handed to the connect tool.
// - Connect, the default tool while editing, grows neurites along a greedy
//   path and ends them in a synapse on another cell.
// - Loose ends puts a button on each of the six corner slots: an occupied
//   one jumps to its neuron, an empty one lists the loose ends of the other
//   ganglia; a chosen one grows on into this ganglion (one undo step). Its
//   tooltip offers no right-click clearing: the delete tool removes pieces.
// - The ganglia menu rings the ganglion with one icon per ganglion and a
//   "+"; a left click shows a ganglion, a right click deletes it.
// - Stimulate writes ±2 into the hovered piece's stimulation while the left
//   button is held.
// - Select (without brain editing) picks pieces; move drags a soma to
//   another tile or ganglion and regrows its inputs.
// - Modify cycles synapse types, a soma's first option or a neurite's type
//   with Tab and steps synapse strength with the wheel, one entry per step
//   however many synapses the piece has; delete removes with the right
//   button or Delete. Ablate and label do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/braintool.h"
#include "neuro/brain.h"

class c_EmitterZaps;
class c_GraphicSprite;
class c_Image2;
class c_Synapse;
class c_ZelGuiLabel;
class c_ZelGuiMenubar;
class c_ZelGuiShape;
class c_ZelGuiTooltip;

class c_BrainToolPaint : public c_BrainTool {
public:
    std::string m_cellPaint;
    bool m_paletteOpen = false;

    void p_Init() override { m_toolName = "cellpaint"; }
    void p_Clear() override;
    void p_SetCellPaint(const std::string& name);
    void p_UpdateMenu4(const Ref<c_ZelCanvas>& canvas);
    void p_UpdatePainter();
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolConnect : public c_BrainTool {
public:
    Ref<c_Image2> m_cursorImage;
    Ref<c_Biobit> m_startBit;
    t_HexTileList m_path;
    bool m_hasPath = false;

    void p_Init() override;
    void p_Clear() override;
    void p_UpdatePathList();
    // Grows along the path (goal first) from start; the last piece grown,
    // start when nothing grew, null for an empty path.
    Ref<c_Biobit> p_GrowAlongPath(const t_HexTileList& path, const Ref<c_Biobit>& start);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolLooseEnds : public c_BrainTool {
public:
    static constexpr float m_MENU_TOP = 62.0f;
    static inline const std::string m_NONE_ROW = "< no loose ends available >";

    t_GuiList m_widgets;
    std::vector<Ref<c_ZelGuiShape>> m_slotButtons;
    std::vector<Ref<c_ZelGuiTooltip>> m_slotTooltips;
    std::vector<bool> m_suppressed;
    Ref<c_ZelGuiMenubar> m_menu;
    // The rows in menu order and the loose end of each (null for the empty row).
    std::vector<Ref<c_ZelGuiShape>> m_rows;
    std::vector<c_Biobit*> m_rowEnds;
    int32_t m_selectedCorner = -1;
    Ref<c_Ganglion> m_savedGanglion;
    Ref<c_Ganglion> m_hoverGanglion;

    void p_Init() override;
    void p_Clear() override;
    void p_DeselectCorner();
    void p_ClearHoverGanglion();
    void p_RecalculateLooseEndMenu();
    // Places the open menu beside a slot at (x, y) on screen.
    void p_PlaceMenu(float x, float y);
    // Grows a piece from the loose end on the current ganglion's corner slot.
    Ref<c_Biobit> p_PullLooseEnd(c_Biobit* looseEnd, int32_t corner);
    // A slot's tooltip: its loose end's name (or "Loose Ends") and what a click does.
    static std::string p_SlotTitle(c_Biobit* end);
    static void p_FillSlotTooltip(const Ref<c_ZelGuiTooltip>& tip, c_Biobit* end);
    // Jumps to the soma of the loose end on a slot.
    void p_JumpToSource(c_Biobit* looseEnd);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};

class c_GanglionIcon : public c_Object {
public:
    Ref<c_Ganglion> m_ganglion;
    Ref<c_ZelGuiShape> m_outline;
    Ref<c_ZelGuiShape> m_button;
    Ref<c_Vector2> m_position;

    static Ref<c_GanglionIcon> m_new(const Ref<c_Ganglion>& ganglion, const c_Vector2& position, t_GuiList* widgets);
};

class c_BrainGangliaMenu : public c_BrainTool {
public:
    static constexpr int32_t m_RING_DISTANCE = 8;
    static constexpr int32_t m_MAX_ICONS_FOR_ADD = 14;
    static constexpr float m_MINIATURE_SCALE = 0.13f;

    std::vector<Ref<c_GanglionIcon>> m_icons;
    t_GuiList m_widgets;

    // The cube positions of the first n ring places.
    static std::vector<Ref<c_Vector3>> m_RingPositions(int32_t n);
    void p_Init() override {}
    void p_Clear() override {}
    void p_ClearIcons();
    void p_MakeIcons();
    void p_UpdateHighlighting2(bool instant);
    // The ganglion icon (never the add icon) under the cursor, or null.
    Ref<c_GanglionIcon> p_HoveredGanglionIcon() const;
    // What a press on an icon does (right: delete its ganglion).
    void p_PressIcon(const Ref<c_GanglionIcon>& icon, bool right);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolStimulate : public c_BrainTool {
public:
    static constexpr int32_t m_KEY_Z = 90;
    static constexpr int32_t m_STRENGTH = 2;
    static constexpr int32_t m_BURST_MS = 200;

    Ref<c_GraphicSprite> m_sparkSprite;
    Ref<c_Image2> m_cursorImage;
    Ref<c_EmitterZaps> m_zapEmitter;
    // Stimulated a piece in the last update (the emitter emits).
    bool m_emitting = false;

    void p_Init() override;
    void p_Clear() override {}
    void p_InitializeZapEmitter(const Ref<c_ZelCanvas>& canvas);
    // The piece a press over the hovered tile stimulates, or null.
    c_Biobit* p_Target() const;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolSelect : public c_BrainTool {
public:
    Ref<c_Image2> m_cursorImage;

    void p_Init() override;
    void p_Clear() override {}
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolMove : public c_BrainTool {
public:
    Ref<c_Image2> m_cursorImage;
    bool m_hasMoved = false;
    Ref<c_Biobit> m_draggedBit;
    std::vector<Ref<c_Biobit>> m_regrowBits;
    bool m_ctrlMode = false;
    bool m_connectMode = false;

    static bool m_IsBitMovable(const c_Biobit* bit);
    void p_Init() override;
    void p_Clear() override { p_DropMovedCell(); }
    void p_DropMovedCell();
    // Places the dragged soma on a tile it fits and cuts back its inputs.
    bool p_PlaceDragged(const Ref<c_HexTile>& tile);
    // The drop: regrow the inputs, or delete a deletable soma dropped off the brain.
    void p_Drop(bool onBrain);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolModify : public c_BrainTool {
public:
    static constexpr int32_t m_KEY_TAB = 9;
    std::vector<float> m_strengthSteps;

    void p_Init() override;
    void p_Clear() override {}
    void p_FlipSynapse(const Ref<c_Synapse>& synapse, bool reverse);
    void p_FlipCellOption(c_Biobit* piece, bool reverse);
    void p_FlipNeuriteType(c_Biobit* piece, int32_t type);
    // The strength steps from the synapse's strength; true when it changed.
    bool p_ChangeSynapseStrength(const Ref<c_Synapse>& synapse, int32_t steps);
    // Tab over the hovered piece.
    void p_Tab(bool reverse);
    // The wheel over the hovered piece: the shared strength moves by steps.
    void p_Wheel(int32_t steps);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolDelete : public c_BrainTool {
public:
    static constexpr int32_t m_KEY_DELETE = 46;

    void p_Init() override { m_toolName = "delete"; }
    void p_Clear() override {}
    // Deletes the hovered piece as the rules say; shift: only the piece.
    void p_DeleteHovered(bool shift);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};

class c_BrainToolAblate : public c_BrainTool {
public:
    void p_Init() override;
    void p_Clear() override {}
    void p_Update2(const Ref<c_ZelCanvas>&) override {}
    void p_Draw5(const Ref<c_ZelCanvas>&) override {}
};

class c_BrainToolLabel : public c_BrainTool {
public:
    void p_Init() override { m_toolName = "label"; }
    void p_Clear() override {}
    void p_Update2(const Ref<c_ZelCanvas>&) override {}
    void p_Draw5(const Ref<c_ZelCanvas>&) override {}
};
