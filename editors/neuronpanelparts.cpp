#include "editors/neuronpanelparts.h"

#include "core/printlog.h"
#include "editors/biobitoptions.h"
#include "editors/multitrace.h"
#include "editors/propertypanels.h"
#include "gui/graphdata.h"
#include "gui/zelguigraph.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "neuro/biobit.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"

namespace {

// Every piece, channel and synapse the panel hands over is owned by its
// brain, so a shared reference can be taken from the plain pointer.
template <class T>
Ref<T> panelRefOf(T* object) {
    return object ? bb_Self(object) : nullptr;
}

// The detail panel's bands are the trace panel's stimulation graph, laid
// over the main trace.
class c_StimulationBands : public c_StimulationOverlay {
public:
    explicit c_StimulationBands(Ref<c_StimulationGraph> graph) : m_graph(std::move(graph)) {}
    void p_SyncToData(const Ref<c_GraphData>& recorded) override { m_graph->p_SyncToData(recorded); }
    void p_UpdateData(int32_t width, bool positive, bool negative) override {
        m_graph->p_UpdateData(static_cast<float>(width), positive, negative);
    }
    void p_ResizeTo(int32_t length) override { m_graph->p_sweep().p_ResizeTo(length); }
    void p_SetHeight(float height) override { m_graph->m_size->p_y2(height); }

private:
    Ref<c_StimulationGraph> m_graph;
};

// The brain editor's parts: the piece's option menus, the two floating
// property panels, which start hidden, and the stimulation bands.
class c_BrainNeuronPanelParts : public c_NeuronPanelParts {
public:
    c_BrainNeuronPanelParts()
        : m_options(c_BiobitOptionSection::m_new()),
          m_cellPanel(c_CellPropertyPanel::m_Create(nullptr)),
          m_channelPanel(c_ChannelPropertyPanel::m_Create(nullptr)) {
        m_cellPanel->p_Hide();
        m_channelPanel->p_Hide();
    }

    void p_InitializeOptions(c_Biobit* piece, const Ref<c_ZelGuiShape>& anchor, bool expanded,
                             t_GuiList& list) override {
        m_options->p_InitializeForBiobit2(panelRefOf(piece), anchor, expanded, &list);
    }
    void p_ClearOptions(t_GuiList& list) override { m_options->p_Clear7(&list); }
    int32_t p_OptionsWidth() override { return m_options->p_GetWidth(); }
    std::vector<std::string> p_OptionKeys() override {
        std::vector<std::string> keys;
        for (const Ref<c_ChoiceMenu>& m : m_options->m_menus) keys.push_back(m->p_Key());
        return keys;
    }
    bool p_UpdateOptions(c_Biobit* piece, c_Synapse* synapse) override {
        return m_options->p_Update19(panelRefOf(piece), panelRefOf(synapse));
    }

    Ref<c_ZelGuiElement> p_CellPanel() override { return m_cellPanel; }
    Ref<c_ZelGuiElement> p_ChannelPanel() override { return m_channelPanel; }
    void p_SelectCellBiobit(c_Biobit* piece) override { m_cellPanel->p_SelectBiobit2(panelRefOf(piece)); }
    void p_InitializeChannelPanel(c_Biobit* piece) override {
        m_channelPanel->p_InitializeForBiobit(panelRefOf(piece));
    }
    // Opened on a channel: the log names it and reads its rules as shown.
    void p_SelectChannel(c_IonChannel* channel) override {
        m_channelPanel->p_SelectChannel(panelRefOf(channel));
        if (!channel) return;
        std::string line = c_ChannelPropertyPanel::m_TITLE + " : '" + channel->m_name + "'";
        for (const Ref<c_Rule>& r : m_channelPanel->m_rules)
            line += " | " + r->m_ifLabel->m_text + " " + r->m_thenLabel->m_text;
        bb_printlog_PrintLog(line);
    }
    c_IonChannel* p_SelectedChannel() override { return m_channelPanel->m_channel.get(); }
    Ref<c_StimulationOverlay> p_MakeStimulationOverlay(const Ref<c_ZelGuiGraph>& trace, t_GuiList& list) override {
        return bb_New<c_StimulationBands>(
            c_StimulationGraph::m_Create(0, 0, trace->m_size->p_x(), trace->m_size->p_y(), trace, &list));
    }

private:
    Ref<c_BiobitOptionSection> m_options;
    Ref<c_CellPropertyPanel> m_cellPanel;
    Ref<c_ChannelPropertyPanel> m_channelPanel;
};

}  // namespace

Ref<c_NeuronPanelParts> bb_neuronpanelparts_Make() { return bb_New<c_BrainNeuronPanelParts>(); }
