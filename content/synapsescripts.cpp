#include "content/synapsescripts.h"

#include "content/channelscripts.h"
#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "neuro/channel.h"
#include "neuro/options.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "script/mathlib.h"

bool c_SynapseScriptInterface::m_Run(c_Synapse* synapse, const std::string& scriptName, bool dummy) {
    if (!synapse) return false;
    // The type name comes from creature files: it names a file only when it
    // is made of [a-z0-9_].
    const std::string key = bb_text_ToLower(bb_functions_StripExt(scriptName));
    if (!c_IonChannelScriptInterface::m_IsSafeKey(key)) {
        bb_printlog_PrintLog("ERROR: synapse type '" + scriptName + "' is not a synapse file name");
        return false;
    }
    const std::string path = bb_data_JoinChecked("synapses", key + ".mc");
    const std::string source = path.empty() ? "" : c_Asset::m_txt(path);
    if (source.empty()) {
        bb_printlog_PrintLog("ERROR: " + scriptName + " not found!");
        return false;
    }
    // Synapse scripts are the game's own (a file only names its type), and
    // each run compiles anew.
    // Compiled with the checks of file scripts, and the run of a type-list
    // dummy (the first run of each type, at start-up) is checked too: a
    // faulty script skips its type with a logged line instead of ending the
    // game. Runs for the synapses of a brain keep the game's own mode.
    std::string error;
    Ref<c_VMScope> scope = bb_contenthost_Compile(source + "initialize();", true, &error);
    if (!scope) {
        bb_printlog_PrintLog("ERROR: synapse script '" + scriptName + "' skipped: " + error);
        return false;
    }
    auto host = bb_New<c_SynapseScriptInterface>();
    host->m_synapse = synapse;
    host->m_dummy = dummy;
    scope->p_Register("registersynapse", bb_New<c_RegistrarDelegate>(host));
    const bool ok = bb_contenthost_Run(scope, dummy, &error);
    host->m_synapse = nullptr;
    if (!ok) {
        bb_printlog_PrintLog("ERROR: synapse script '" + scriptName + "' skipped: " + error);
        return false;
    }
    return true;
}

Ref<c_VMValue> c_SynapseScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    if (!m_synapse) return nullptr;
    if (name == "name") return c_VMValue::m_CreateString(m_synapse->m_name);
    if (name == "desc") return c_VMValue::m_CreateString(m_synapse->m_description);
    if (name == "icon") return c_VMValue::m_CreateString(m_synapse->m_icon);
    return nullptr;
}

void c_SynapseScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    if (!m_synapse || !value) return;
    const std::string text = value->m_kind == c_VMValue::m_String ? value->m_text : "";
    if (name == "name") m_synapse->m_name = text;
    else if (name == "desc") m_synapse->m_description = text;
    else if (name == "icon") m_synapse->m_icon = "gfx/brain/" + text;
    else bb_printlog_PrintLog("===== ERROR: No context for setting '" + name + "' found in internal synapse object");
}

Ref<c_VMValue> c_SynapseScriptInterface::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& a) {
    c_Synapse* s = m_synapse;
    if (!s) return nullptr;
    if (name == "set_channel_pre" || name == "add_channel_pre" || name == "set_channel_post") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "synapse." + name);
        const bool pre = name != "set_channel_post";
        const std::string file = bb_contenthost_Text(a, 0);
        Ref<c_IonChannel> ch = c_IonChannel::m_Create(
            pre ? s->m_preBiobit : (s->m_postRef.expired() ? nullptr : s->m_postBiobit), file, "");
        if (!ch) {
            bb_printlog_PrintLog("invalid ion channel script name! (" + file + ")");
            return nullptr;
        }
        (pre ? s->m_preChannel : s->m_postChannel) = ch;
    } else if (name == "add_variants" || name == "add_varients") {
        bb_mcbfunc_EnsureParamLength(a, 3, 5, "synapse.add_variants");
        s->p_AddOption(c_ChoiceVariant::m_new(bb_contenthost_Text(a, 0), bb_contenthost_Text(a, 1),
                                              bb_contenthost_Text(a, 2), bb_contenthost_Text(a, 3),
                                              bb_contenthost_Text(a, 4), 0));
    } else if (name == "set_default_option") {
        bb_mcbfunc_EnsureParamLength(a, 2, 2, "synapse.set_default_option");
        // Defaults belong to the type list; a brain synapse keeps the
        // options it was given.
        if (!m_dummy) return nullptr;
        Ref<c_Choice> c = c_Choice::m_GetByLabelFromList(bb_contenthost_Text(a, 0), s->m_options);
        if (auto* slider = dynamic_cast<c_ChoiceSlider*>(c.get())) slider->p_SetValue2(bb_contenthost_Number(a, 1));
        if (auto* variant = dynamic_cast<c_ChoiceVariant*>(c.get())) variant->p_SetByName(bb_contenthost_Text(a, 1));
    } else if (name == "get_selected_option") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "synapse.get_selected_option");
        Ref<c_Choice> c = c_Choice::m_GetByLabelFromList(bb_contenthost_Text(a, 0), s->m_options);
        if (auto* slider = dynamic_cast<c_ChoiceSlider*>(c.get())) return c_VMValue::m_CreateFloat(slider->m_value);
        if (auto* variant = dynamic_cast<c_ChoiceVariant*>(c.get()))
            return c_VMValue::m_CreateString(variant->p_GetSelectedName());
        return c_VMValue::m_CreateNull();
    } else {
        bb_printlog_PrintLog("===== ERROR: No context for calling '" + name + "' found in internal object");
    }
    return nullptr;
}
