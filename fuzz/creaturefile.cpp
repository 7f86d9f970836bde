// The creature file: any text is read as a creature file into a dish of its
// own (carried scripts run untrusted). A file that is refused leaves the
// dish's world empty; a creature that loads saves as text that loads again
// and saves to the same text.
#include "creature/creaturefile.h"
#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/lightscripts.h"
#include "content/neurohosts.h"
#include "core/json.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "fuzz_support.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "synapse_fixture.h"

namespace {

// Scripts come only from the file being read: nothing cached by the input
// before is left for the next one.
void forgetScripts() {
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    c_BiobitScriptInterface::m_fileHashMap.reset();
    c_LightScriptInterface::m_scriptMap.reset();
    c_LightScriptInterface::m_fileHashMap.reset();
    // Cell types keep their script host: organs that make a new neuron take
    // it from there.
    c_BiobitGenerator::m_Clear();
}

// The text the creature saves as, or "" when the file is refused.
std::string loadAndSave(const std::string& text) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, dish.get());
    if (!creature) {
        FUZZ_CHECK(dish->m_physics->m_world->GetBodyCount() == 0 && dish->m_physics->m_world->GetJointCount() == 0,
                   "a refused creature left bodies or joints in the dish");
        return "";
    }
    dish->p_AddCreature(creature);
    return c_CreatureFile::m_SaveToJson(*creature);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        bb_neurohosts_Install();
        installSynapseTypes();
        return true;
    }();
    (void)once;
    forgetScripts();
    const std::string first = loadAndSave(vt_fuzz::Text(data, size));
    if (!first.empty()) {
        FUZZ_CHECK(first[0] == '[', "a saved creature does not begin with [\n" + first);
        forgetScripts();
        const std::string second = loadAndSave(first);
        FUZZ_CHECK(first == second, first + "\n--- saved again as ---\n" + second);
    }
    forgetScripts();
    return 0;
}
