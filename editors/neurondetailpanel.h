// The neuron detail panel: the strip along the bottom of the brain editor
// that describes the one selected piece. It shows the piece's name, its
// voltage trace with the reversal lines (editors/biobitmvgraph.h), a row of
// channel dots per ion (editors/channelrows.h), the piece's options, an edit
// button for the cell property panel and, from a channel dot, the channel
// property panel (those three come through editors/neuronpanelparts.h).
//
// The panel is 190 px tall, or 400 px with the traces expanded; the trace is
// the panel's height less 50. It rebuilds its sections only for a new piece
// or when forced, and by itself after an edit of the piece: it remembers the
// piece's change mark from its last update, so the rebuild comes even when
// the mark ran down past 1 between two of its updates.
//
// The expand button in its top-left corner (also used by the multi-trace
// panel) reports a press of its icon or of the backtick key, unless a text
// field holds the keyboard focus.
#pragma once

#include <cstdint>
#include <string>

#include "gui/zelguimenubar.h"

class c_Biobit;
class c_BiobitMvGraph;
class c_ChannelRowSection;
class c_CircuitWindow;
class c_NeuronPanelParts;
class c_ZelGuiLabel;

class c_ExpandButton : public c_ZelGuiMenubar {
public:
    static constexpr int32_t m_KEY_BACKTICK = 192;
    static constexpr float m_SIZE = 26.0f;
    static inline const std::string m_EXPAND_IMAGE = "gfx/brain/graph_expand.png";
    static inline const std::string m_CONTRACT_IMAGE = "gfx/brain/graph_contract.png";
    static inline const std::string m_EXPAND_TITLE = "Expand trace";
    static inline const std::string m_SHRINK_TITLE = "Shrink trace";
    // The tooltip's lines under its title, also the trace panel's button's.
    static inline const std::string m_KEY_LINE = "( Backtick ` )";
    static inline const std::string m_ZOOM_LINE = "Scroll on the graph to zoom.";

    Ref<c_ZelGuiShape> m_icon;
    bool m_expanded = false;

    // A 26 x 26 bar at (6, 2) from the parent's top-left corner.
    static Ref<c_ExpandButton> m_Create(const Ref<c_ZelGuiElement>& parent, t_GuiList& list);
    static Ref<c_ExpandButton> m_new(float x, float y, float width, float height, t_GuiList& list);
    void p_SetExpanded(bool expanded);
    bool p_Pressed();
};

class c_NeuronDetailPanel : public c_Object {
public:
    static constexpr float m_HEIGHT = 190.0f;
    static constexpr float m_EXPANDED_HEIGHT = 400.0f;
    // The trace is the panel's height less this.
    static constexpr float m_TRACE_INSET = 50.0f;
    // The gap around the trace and between the trace, the rows and the options.
    static constexpr float m_GAP = 8.0f;
    static constexpr float m_ROW_HALF = 12.5f;
    static inline const std::string m_NO_NEURON = "( No neuron selected )";
    // Logged with " shown" or " hidden" when the edit button toggles it.
    static inline const std::string m_CELL_PANEL_LOG = "cell property panel";
    static inline const std::string m_EDIT_ICON = "gfx/menus/icon_edit.png";
    static inline const std::string m_PROPERTY_LAYER = "draggable_panel";
    static inline const std::string m_FONT = "devarorav_small";

    c_CircuitWindow* m_editor = nullptr;
    Ref<c_ZelGuiShape> m_panelShape;
    t_GuiList m_guiList;
    Ref<c_ExpandButton> m_expandButton;
    Ref<c_ZelGuiLabel> m_nameLabel;
    Ref<c_ZelGuiShape> m_editButton;
    Ref<c_NeuronPanelParts> m_parts;
    Ref<c_BiobitMvGraph> m_voltageGraph;
    Ref<c_ChannelRowSection> m_channelRows;
    Ref<c_Biobit> m_selectedBiobit;
    // The selected piece's change mark at the last update.
    int32_t m_lastChangeMark = 0;
    // An edit was made through the panel in its last update (a channel
    // switched, an option chosen, a property changed).
    bool m_madeChange = false;

    // The panel of the editor (none: no recorded traces) with the parts given
    // (none: those of bb_neuronpanelparts_Make).
    static Ref<c_NeuronDetailPanel> m_Create(c_CircuitWindow* editor, const Ref<c_NeuronPanelParts>& parts = nullptr);
    void p_Init();
    void p_SelectBiobit(c_Biobit* biobit, bool force);
    void p_Clear();
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    void p_Draw4(const Ref<c_DrawLayer>& layer);
    void p_ToggleExpanded(bool expanded);
    bool p_IsEnabled();
    void p_SetEnabled(bool enabled);
    float p_Height() const;
};
