// The synapse script host: "synapses/<name>.mc" run against one synapse to
// set its name, description, icon and its two channels.
#pragma once

#include <string>

#include "core/object.h"
#include "script/value.h"

class c_Synapse;
class c_VMScope;

class c_SynapseScriptInterface : public c_Object, public virtual c_IVMObjectInterface {
public:
    c_Synapse* m_synapse = nullptr;
    bool m_dummy = false;

    // Runs the script against the synapse; false with a logged line when the
    // script is missing.
    static bool m_Run(c_Synapse* synapse, const std::string& scriptName, bool dummy);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;
};
