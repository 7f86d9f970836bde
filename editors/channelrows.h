// The two channel rows of the neuron detail panel, sodium (index 0) and
// potassium (index 1), at the right end of the voltage trace. Each row rides
// on its ion's reversal line and shows a summary dot sized by the ion's share
// of the piece's current conductance, one channel dot (editors/channeldot.h)
// per channel kind that conducts the ion (only where the level allows brain
// editing), and the ion's name, each with its tooltip.
//
// A click on a channel dot switches its channels: on a soma, or a piece that
// is part of a lumped compartment, each channel of the dot flips; on a
// neurite piece with its own compartment the kind is set on the whole
// neurite, soma included, to the opposite of the dot's last channel.
// Shift-click opens the channel property panel on the dot's first channel.
// A switch marks nothing changed and makes no undo step: the creature file
// does not hold which channels are on, so a step could not bring it back.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/zelguimenubar.h"

class c_Biobit;
class c_ChannelDot;
class c_NeuronPanelParts;
class c_ZelGuiGraph;

class c_ChannelRow : public c_ZelGuiMenubar {
public:
    static constexpr float m_HEIGHT = 25.0f;
    static constexpr int32_t m_TOOLTIP_WIDTH = 340;
    // The tooltips of dots and the ion label sit this far above the icon,
    // clear of the dot's name.
    static constexpr int32_t m_TOOLTIP_LIFT = 26;
    static constexpr float m_SUMMARY_SCALE = 0.45f;
    static constexpr float m_SUMMARY_EASE = 0.5f;
    static inline const std::string m_CONDUCTANCE_LINE = "Current conductance: ";

    int32_t m_ionIndex = 0;
    Ref<c_ZelGuiShape> m_backgroundBar;
    c_Biobit* m_biobit = nullptr;
    Ref<c_Biobit> m_biobitHold;
    Ref<c_ChannelDot> m_summaryDot;
    float m_share = 0.0f;

    static Ref<c_ChannelRow> m_new(float x, float y, float width, float height, t_GuiList* list);
    void p_Init21(int32_t ion);
    void p_InitializeForBiobit(c_Biobit* biobit);
    void p_Reset();
    // The channel dots (not the summary dot, not the ion label).
    std::vector<Ref<c_ChannelDot>> p_ChannelDots() const;
    // The piece whose channels the row reads: a piece of a lumped
    // compartment reads its representative (none when it has none).
    static c_Biobit* m_Source(c_Biobit* biobit);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
};

class c_ChannelRowSection : public c_Object {
public:
    std::vector<Ref<c_ChannelRow>> m_rows;

    static Ref<c_ChannelRowSection> m_new(const Ref<c_ZelGuiGraph>& mainGraph, t_GuiList& list);
    void p_InitializeForBiobit(c_Biobit* biobit);
    void p_Clear();
    int32_t p_GetWidth() const;
    // Dot highlights, clicks and shift-clicks.
    void p_Update18(c_Biobit* biobit, c_NeuronPanelParts& parts);
    void p_DrawTooltips(const Ref<c_DrawLayer>& layer);
    // What a plain click on the dot does to the piece's channels.
    static void m_ToggleDot(c_Biobit& biobit, const c_ChannelDot& dot);
};
