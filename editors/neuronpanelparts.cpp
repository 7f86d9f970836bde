#include "editors/neuronpanelparts.h"

#include "editors/biobitoptions.h"
#include "editors/propertypanels.h"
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

// The brain editor's parts: the piece's option menus, and the two floating
// property panels, which start hidden and float on their own layer.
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
    bool p_UpdateOptions(c_Biobit* piece, c_Synapse* synapse) override {
        return m_options->p_Update19(panelRefOf(piece), panelRefOf(synapse));
    }

    Ref<c_ZelGuiElement> p_CellPanel() override { return m_cellPanel; }
    Ref<c_ZelGuiElement> p_ChannelPanel() override { return m_channelPanel; }
    void p_SelectCellBiobit(c_Biobit* piece) override { m_cellPanel->p_SelectBiobit2(panelRefOf(piece)); }
    void p_InitializeChannelPanel(c_Biobit* piece) override {
        m_channelPanel->p_InitializeForBiobit(panelRefOf(piece));
    }
    void p_SelectChannel(c_IonChannel* channel) override { m_channelPanel->p_SelectChannel(panelRefOf(channel)); }
    c_IonChannel* p_SelectedChannel() override { return m_channelPanel->m_channel.get(); }

private:
    Ref<c_BiobitOptionSection> m_options;
    Ref<c_CellPropertyPanel> m_cellPanel;
    Ref<c_ChannelPropertyPanel> m_channelPanel;
};

}  // namespace

Ref<c_NeuronPanelParts> bb_neuronpanelparts_Make() { return bb_New<c_BrainNeuronPanelParts>(); }
