// The two floating panels the neuron detail panel opens above itself.
//
// "Cell Properties" (c_CellPropertyPanel) edits the ion concentrations
// outside the cells (one pair per brain) and inside the shown piece's cell,
// shows the resulting Na and K reversal potentials, and edits the piece's
// membrane capacitance. A concentration change makes every cell of the brain
// recompute its reversal potentials; a capacitance change rebuilds the
// cell's voltage solver.
//
// "Channel Properties" (c_ChannelPropertyPanel) shows one ion channel: its
// name and description, the ion it conducts, its maximum conductance and its
// opening and closing speeds as fields, and every trigger rule as a two-line
// sentence (c_Rule): "If <condition> and <condition>," over "EFFECT 'arg'
// and EFFECT.".
//
// Both sync their fields with the model every update, except a field the
// player is typing into. The fields limit what can be committed, so an
// out-of-range value never reaches the brain. A committed edit marks nothing
// changed and makes no undo step: the creature file holds none of these
// values, so a step could not bring the edit back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/eggmodal.h"

class c_Biobit;
class c_Brain;
class c_IonChannel;
class c_IonTrigger;
class c_ZelGuiField;
class c_ZelGuiLabel;
class c_ZelGuiTable;

class c_CellPropertyPanel : public c_DraggablePanel {
public:
    static constexpr float m_WIDTH = 450;
    static constexpr float m_BAR_HEIGHT = 24;
    static constexpr float m_PAGE_HEIGHT = 180;
    // The detail panel below, whose top edge the page ends on.
    static constexpr float m_DETAIL_HEIGHT = 190;
    static constexpr int32_t m_COLUMN_OUTSIDE = 1;
    static constexpr int32_t m_COLUMN_INSIDE = 2;
    static constexpr int32_t m_COLUMN_REVERSAL = 3;
    static constexpr int32_t m_MAX_CONCENTRATION = 999;
    static constexpr int32_t m_MAX_CAPACITANCE = 50;
    static inline const std::string m_TITLE = "Cell Properties";
    static inline const std::string m_NO_VALUE = "-";
    static inline const std::string m_NO_REVERSAL = "- mV";
    static inline const std::string m_LOG_IONS = "recalculating voltages...";
    // After a concentration change: the shown cell's new reversal potentials.
    static inline const std::string m_LOG_REVERSALS = "reversal potentials :";
    static inline const std::string m_LOG_SOLVER = "re-setting up solver";

    Ref<c_ZelGuiTable> m_table;
    Ref<c_ZelGuiField> m_capacitanceField;
    Ref<c_Biobit> m_biobit;
    Ref<c_Brain> m_brain;

    static Ref<c_CellPropertyPanel> m_Create(t_GuiList* list);
    static Ref<c_CellPropertyPanel> m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list);

    // A null piece keeps the brain the panel had.
    void p_SelectBiobit2(const Ref<c_Biobit>& biobit);
    // The concentration field of the ion (0 Na, 1 K) in the column.
    Ref<c_ZelGuiField> p_ConcentrationField(int32_t column, int32_t ion) const;
    Ref<c_ZelGuiLabel> p_ReversalLabel(int32_t ion) const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;

private:
    void p_Build();
};

// One trigger rule as two labels: the condition line and, right-aligned
// below it, the effect line. The labels belong to the rule.
class c_Rule : public c_Object {
public:
    static constexpr float m_GAP_IF = 16;
    static constexpr float m_GAP_THEN = 4;
    static inline const Ref<c_ZelColor> m_ifColor = c_ZelColor::m_new(244.0f / 255, 131.0f / 255, 229.0f / 255, 1);
    static inline const Ref<c_ZelColor> m_thenColor = c_ZelColor::m_new(244.0f / 255, 229.0f / 255, 131.0f / 255, 1);
    // Shown for a timer reset whose index names no timer of the channel.
    static inline const std::string m_UNKNOWN_TIMER = "?";

    Ref<c_ZelGuiLabel> m_ifLabel;
    Ref<c_ZelGuiLabel> m_thenLabel;

    // above may be null: the labels then stand where they are made.
    static Ref<c_Rule> m_Create(c_IonTrigger& trigger, const Ref<c_ZelGuiElement>& above, int32_t width);
    static std::string m_IfText(c_IonTrigger& trigger);
    static std::string m_ThenText(c_IonTrigger& trigger);
};

class c_ChannelPropertyPanel : public c_DraggablePanel {
public:
    static constexpr float m_X = 280;
    static constexpr float m_Y = 110;
    static constexpr float m_WIDTH = 400;
    static constexpr float m_BAR_HEIGHT = 24;
    static constexpr float m_PAGE_HEIGHT = 490;
    static constexpr float m_DETAIL_HEIGHT = 190;
    static constexpr float m_INSET = 18;
    static constexpr float m_GAP = 16;
    // The first rule stands this far below the ion label, clear of the open
    // speed field.
    static constexpr float m_FIRST_RULE_GAP = 56;
    // Conductance fields count units of a thousandth of a siemens.
    static constexpr float m_UNIT = 0.001f;
    static constexpr float m_ROUNDING = 0.001f;
    static constexpr int32_t m_MAX_UNITS = 999;
    static constexpr int32_t m_MAX_SPEED = 100;
    static inline const std::string m_TITLE = "Channel Properties";

    Ref<c_ZelGuiLabel> m_nameLabel;
    Ref<c_ZelGuiLabel> m_descriptionLabel;
    Ref<c_ZelGuiField> m_conductanceField;
    Ref<c_ZelGuiLabel> m_ionLabel;
    Ref<c_ZelGuiField> m_openSpeedField;
    Ref<c_ZelGuiField> m_closeSpeedField;
    Ref<c_IonChannel> m_channel;
    int32_t m_ionIndex = 0;
    std::vector<Ref<c_Rule>> m_rules;

    static Ref<c_ChannelPropertyPanel> m_Create(t_GuiList* list);
    static Ref<c_ChannelPropertyPanel> m_new(float x, float y, float width, float height, int32_t kind,
                                             t_GuiList* list);

    void p_SelectChannel(const Ref<c_IonChannel>& channel);
    // While shown: the piece's last channel of the shown channel's kind, or
    // hidden when it has none. While hidden nothing changes.
    void p_InitializeForBiobit(const Ref<c_Biobit>& biobit);
    // The text width of the page's labels.
    int32_t p_TextWidth() const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;

private:
    void p_Build();
};
