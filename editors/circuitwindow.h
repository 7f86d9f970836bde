// The brain editor of the creature workshop. It shows the player creature's
// current ganglion enlarged on the layer "brainhud" while it has the focus,
// and shrinks it into the creature when it loses it. It hosts the eleven
// brain tools (editors/braintool*.h) in the order loose ends, paint, ganglia
// menu, modify, stimulate, delete, connect, move, select, ablate, label,
// which is the order they are cleared, updated and drawn; the "Brain" button
// at the bottom right with the cell palette that slides out beside it; the
// selection of up to six pieces; and one voltage trace per biobit.
//
// Loading takes 23 stages plus one per cell type (stage 11 repeats). Stage
// 20 makes the neuron detail panel (editors/neurondetailpanel.h), shown while
// exactly one piece is selected, the trace panel for two to six selected
// pieces and the activity recorder above it. Backtick or a panel's expand
// button makes the traces tall and moves the brain up.
//
// m_changed is raised by every edit and cleared at the start of every
// update; the workshop reads it before the next update and keeps one undo
// step for it. Keys (Z, Tab, Delete, Ctrl, V) are read with the empty focus
// owner, so nothing acts while a text box types. Pieces without a tile, a
// cell or a ganglion are never hovered.
//
// The hover, the selection, the traces, the tools and the panels hold
// pieces of the player's creature's brain, and the creature can be replaced
// between any two of the editor's calls (back to editing, undo, redo, a
// load, Clear, a new player creature). The editor remembers the creature
// they worked on, weakly, and when it sees another one first has all of
// them let go of the old one, before its update, drawing or clearing goes
// on.
//
// An editor made without a workshop (tools, tests) edits the brain in
// m_ownBrain.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editors/braintool.h"
#include "geom/vector.h"
#include "screens/workshopeditors.h"

class c_Brain;
class c_BrainToolAblate;
class c_BrainToolConnect;
class c_BrainToolDelete;
class c_BrainGangliaMenu;
class c_BrainToolLabel;
class c_BrainToolLooseEnds;
class c_BrainToolModify;
class c_BrainToolMove;
class c_BrainToolPaint;
class c_BrainToolSelect;
class c_BrainToolStimulate;
class c_Ganglion;
class c_NeuronDetailPanel;
class c_NeuronMultiTracePanel;
class c_NeuronRecordingPanel;
class c_Sound;
class c_ZelGuiMenubar;
class c_ZelGuiSVG;

class c_CircuitWindow : public c_Object, public c_WorkshopBrainEditor {
public:
    static constexpr int32_t m_MAX_SELECTED = 6;
    static constexpr int32_t m_TRACE_POINTS = 800;
    static constexpr int32_t m_LAST_STAGE = 22;
    static constexpr int32_t m_CELL_ICON_STAGE = 11;
    static constexpr int32_t m_KEY_SHIFT = 16;
    static constexpr int32_t m_KEY_CTRL = 17;
    static constexpr float m_FOCUSED_SCALE = 1.0f;
    static constexpr float m_EXPANDED_SCALE = 0.58f;
    static constexpr float m_CREATURE_SCALE = 0.03f;
    // Below this scale the brain is no longer drawn and jumps to the creature.
    static constexpr float m_SNAP_SCALE = 0.1f;
    static constexpr float m_PALETTE_EASE = 0.45f;
    static inline const std::string m_BRAIN_LAYER = "brainhud";
    static inline const std::string m_BRAIN_ICON = "gfx/menus/icon_brain.png";
    static inline const std::string m_CLICK_SOUND = "sfx/ui/clickimpact.wav";
    static inline const std::string m_CLICK_HIGH_SOUND = "sfx/ui/clickhighimpact.wav";
    static inline const std::string m_SOUND_GROUP = "gui";

    std::vector<Ref<c_BrainTool>> m_tools;
    bool m_focused = false;
    Ref<c_BrainToolPaint> m_paintTool;
    c_BrainTool* m_activeTool = nullptr;
    Ref<c_NeuronDetailPanel> m_detailPanel;
    Ref<c_ZelGuiMenubar> m_brainMenu;
    Ref<c_ZelGuiElement> m_brainIcon;
    std::map<std::string, Ref<c_ZelGuiSVG>> m_cellIcons;
    Ref<c_Sound> m_clickSound, m_clickHighSound;
    c_TeskWindow* m_workshop = nullptr;
    int32_t m_loadStage = 0;
    Ref<c_BrainToolLooseEnds> m_looseEndsTool;
    Ref<c_BrainGangliaMenu> m_gangliaMenu;
    Ref<c_BrainToolModify> m_modifyTool;
    Ref<c_BrainToolStimulate> m_stimulateTool;
    Ref<c_BrainToolDelete> m_deleteTool;
    Ref<c_BrainToolConnect> m_connectTool;
    Ref<c_BrainToolMove> m_moveTool;
    Ref<c_BrainToolSelect> m_selectTool;
    Ref<c_BrainToolAblate> m_ablateTool;
    Ref<c_BrainToolLabel> m_labelTool;
    Ref<c_ZelGuiMenubar> m_cellMenu;
    std::vector<std::string> m_pendingCellNames;
    t_GuiList m_guiList;
    std::vector<Ref<c_Biobit>> m_selectedBits;
    bool m_loaded = false;
    bool m_changed = false;
    c_BiobitMap m_traces;
    bool m_tracesExpanded = false;
    c_HexTile* m_hoverTile = nullptr;
    c_Biobit* m_hoverBit = nullptr;
    // Keep the hovered tile and piece alive until the next mouse-over, so a
    // creature replaced during the update leaves the frame's drawing nothing
    // dangling.
    Ref<c_HexTile> m_hoverTileHold;
    Ref<c_Biobit> m_hoverBitHold;
    float m_viewScale = 1.0f;
    Ref<c_Vector2> m_viewPosition = c_Vector2::m_new2(0, 0);
    Ref<c_Brain> m_ownBrain;
    // The palette icons by the order they were made (the last type first).
    std::vector<Ref<c_ZelGuiSVG>> m_paletteIcons;
    Ref<c_NeuronMultiTracePanel> m_multiTracePanel;
    Ref<c_NeuronRecordingPanel> m_recordingPanel;
    // The creature whose brain the editor's pieces were last taken from.
    WeakRef<c_Creature> m_editedCreature;

    static Ref<c_CircuitWindow> m_new(c_TeskWindow* workshop);

    // The workshop interface.
    bool p_Focused() override { return m_focused; }
    void p_SetFocused(bool focused) override { m_focused = focused; }
    bool p_Changed() override { return m_changed; }
    bool p_Loaded() override { return m_loaded; }
    void p_UpdateLoading() override;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    void p_ClearTools() override;
    void p_LoseFocus() override;
    c_LevelPointerPlace p_PointerPlace(const std::string& target) override;
    bool p_CanEditBrain() override { return m_CanEditBrain(); }
    void p_OpenPaintTool() override;
    bool p_PaletteOpen() override;
    // The paint tool is the active tool (it paints the cell type chosen).
    bool p_PaintToolActive();
    bool p_IsDetailPanelOpen() override;
    int32_t p_PaletteRightIcons() override;
    float p_PaletteDrawX() override;
    float p_PaletteWidth() override;
    float p_BrainButtonBarWidth() override;
    std::string p_PaintType() override;
    c_LevelPointerPlace p_BrainButtonPlace() override;

    // The level allows brain editing ("edit_brain").
    static bool m_CanEditBrain();
    c_Creature* p_creature() const;
    Ref<c_Brain> p_brain() const;
    Ref<c_Ganglion> p_ganglion() const;

    void p_SetActiveTool2(c_BrainTool* tool) { m_activeTool = tool; }
    void p_SelectBit(c_Biobit* bit);
    void p_ClearSelectedBits() { m_selectedBits.clear(); }
    bool p_IsSelected(const c_Biobit* bit) const;
    void p_ToggleTracesExpanded();
    int32_t p_GetCurrentDataGraphZoom();
    void p_ResizeDataGraphs(int32_t length);
    void p_UpdateMouseover(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateMVRecords();
    void p_UpdateBrainPosition(const Ref<c_ZelCanvas>& canvas);
    // One piece selected while focused shows the detail panel, two to six
    // the trace panel.
    bool p_DetailPanelShown() const;
    bool p_TracePanelShown() const;
    // Plays one of the editor's sounds on the group "gui".
    void p_PlayClick(bool high);
    // The brain position of the cursor on "brainhud".
    Ref<c_Vector2> p_CursorInBrain(const Ref<c_ZelCanvas>& canvas) const;
    // Loads the whole editor at once (tools and tests).
    void p_LoadAll();
    // When the player's creature is not the one the editor last worked on,
    // the hover, the selection, the traces, the tools and the panels let go
    // of the old one.
    void p_FollowCreature();

private:
    void p_BuildMenus();
    void p_MakeCellIcon(const std::string& name);
    void p_PruneSelection();
};
