// The one synapse type the brain and creature file readers' inputs may name,
// given through the text cache as the content folder would give it.
#pragma once

#include "neuro/synapse.h"
#include "scene2d/asset.h"

inline void installSynapseTypes() {
    c_Asset::m_txtMap["synapses/scripts.txt"] = "test_excite.mc\n";
    c_Asset::m_txtMap["synapses/test_excite.mc"] =
        "var initialize = func() { var s = registersynapse(); s.name = \"Excite\"; s.icon = \"syn.png\";"
        " s.set_channel_pre(\"test_pre\"); s.set_channel_post(\"test_post\"); };";
    c_Asset::m_txtMap["channels/test_pre.mc"] =
        "channel.if_voltage_above(-10); channel.open(); channel.release_transmitter(glutamate);"
        " channel.if_voltage_below(-10); channel.close();";
    c_Asset::m_txtMap["channels/test_post.mc"] =
        "channel.set_conductance(ion_na, 100); channel.start_closed();"
        " channel.if_transmitter(glutamate); channel.open(); channel.if_random(0.2); channel.close();";
    c_SynapseType::m_dummyList.reset();
}
