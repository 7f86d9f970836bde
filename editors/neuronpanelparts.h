// What the neuron detail panel embeds from the panels beside it: the
// piece's options section (its choice menus), the cell property panel that
// the edit button opens, the channel property panel that a shift-click on a
// channel dot opens, and the stimulation bands under the voltage trace.
//
// The detail panel and its graph and rows ask only this interface. The base
// class stands for none of them: no options (width 0), no property panels,
// no bands. bb_neuronpanelparts_Make is the one place that decides which
// parts the brain editor's panel gets; it is where the real sections are
// handed in (the options section, the property panels and the trace
// panel's stimulation graph).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/zelguielement.h"

class c_Biobit;
class c_GraphData;
class c_IonChannel;
class c_Synapse;
class c_ZelGuiGraph;
class c_ZelGuiShape;

// The bands of stimulation drawn over the voltage trace.
class c_StimulationOverlay : public c_Object {
public:
    // Follows the recorded trace's head and shown length (none: starts over).
    virtual void p_SyncToData(const Ref<c_GraphData>& recorded) = 0;
    // One sample: the band is blue while positive, yellow while negative.
    virtual void p_UpdateData(int32_t width, bool positive, bool negative) = 0;
    virtual void p_ResizeTo(int32_t length) = 0;
    virtual void p_SetHeight(float height) = 0;
};

class c_NeuronPanelParts : public c_Object {
public:
    // The options section.
    virtual void p_InitializeOptions(c_Biobit*, const Ref<c_ZelGuiShape>&, bool, t_GuiList&) {}
    virtual void p_ClearOptions(t_GuiList&) {}
    virtual int32_t p_OptionsWidth() { return 0; }
    // The keys of the menus shown, in their order (for the log).
    virtual std::vector<std::string> p_OptionKeys() { return {}; }
    // True when a choice changed in this update (the panel rebuilds).
    virtual bool p_UpdateOptions(c_Biobit*, c_Synapse*) { return false; }

    // The two property panels as elements the detail panel shows, hides,
    // updates and draws (none: there is no such panel).
    virtual Ref<c_ZelGuiElement> p_CellPanel() { return nullptr; }
    virtual Ref<c_ZelGuiElement> p_ChannelPanel() { return nullptr; }
    virtual void p_SelectCellBiobit(c_Biobit*) {}
    virtual void p_InitializeChannelPanel(c_Biobit*) {}
    virtual void p_SelectChannel(c_IonChannel*) {}
    virtual c_IonChannel* p_SelectedChannel() { return nullptr; }

    // The stimulation bands over the main graph, appended to list (none:
    // no bands).
    virtual Ref<c_StimulationOverlay> p_MakeStimulationOverlay(const Ref<c_ZelGuiGraph>&, t_GuiList&) {
        return nullptr;
    }
};

// The parts of the brain editor's detail panel.
Ref<c_NeuronPanelParts> bb_neuronpanelparts_Make();
