// The brain elements of the creature file: any JSON array is read as a
// creature file whose elements [4], [5] and [6] are the biobits, the cell
// scripts and the ion channel scripts (the scripts run untrusted). A brain
// that loads saves as elements that load, with nothing but their own
// scripts, into a brain that saves to the same text.
#include "content/brainfile.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/neurohosts.h"
#include "core/json.h"
#include "fuzz_support.h"
#include "neuro/brain.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "synapse_fixture.h"

namespace {

struct Saved {
    std::string e4, e5, e6;
};

// Scripts come only from the file being read: nothing cached by the input
// before is left for the next one.
void forgetScripts() {
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    c_BiobitScriptInterface::m_fileHashMap.reset();
}

Ref<c_JsonArray> element(const Ref<c_JsonArray>& file, int32_t i) {
    return i < file->p_Length() ? file->p_GetArray(i) : nullptr;
}

Ref<c_Brain> load(const Ref<c_JsonArray>& e4, const Ref<c_JsonArray>& e5, const Ref<c_JsonArray>& e6) {
    forgetScripts();
    Ref<c_Brain> brain = c_Brain::m_new();
    c_BrainFile::m_CacheScripts(e5, e6);
    c_BrainFile::m_JsonToBiobitList(e4, brain);
    return brain;
}

Saved save(const Ref<c_Brain>& brain) {
    Saved s;
    s.e4 = bb_json_Print(c_BrainFile::m_StackToJsonArray(brain->m_biobits));
    s.e5 = bb_json_Print(c_BrainFile::m_BioListToScriptArray(brain->m_biobits));
    s.e6 = bb_json_Print(c_BrainFile::m_ChannelScriptArray(brain->m_biobits));
    return s;
}

std::string show(const Saved& s) { return "[4] " + s.e4 + "\n[5] " + s.e5 + "\n[6] " + s.e6; }

// Lets the brain go whole, so no biobit keeps another alive past the input.
void release(const Ref<c_Brain>& brain) { c_BrainFile::m_JsonToBiobitList(c_JsonArray::m_new(), brain); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        bb_neurohosts_Install();
        installSynapseTypes();
        return true;
    }();
    (void)once;
    Ref<c_JsonArray> file = bb_json_ParseArray(vt_fuzz::Text(data, size));
    if (!file) return 0;
    Ref<c_JsonArray> e4 = element(file, 4);
    if (!e4) return 0;
    Ref<c_Brain> brain = load(e4, element(file, 5), element(file, 6));
    const Saved first = save(brain);
    release(brain);

    Ref<c_JsonArray> b4 = bb_json_ParseArray(first.e4);
    Ref<c_JsonArray> b5 = bb_json_ParseArray(first.e5);
    Ref<c_JsonArray> b6 = bb_json_ParseArray(first.e6);
    FUZZ_CHECK(b4 && b5 && b6, "saved elements do not read as arrays\n" + show(first));
    Ref<c_Brain> back = load(b4, b5, b6);
    const Saved second = save(back);
    release(back);
    FUZZ_CHECK(first.e4 == second.e4 && first.e5 == second.e5 && first.e6 == second.e6,
               show(first) + "\n--- saved again as ---\n" + show(second));
    forgetScripts();
    return 0;
}
