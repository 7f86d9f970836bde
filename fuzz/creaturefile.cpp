// The creature file: any text is read as a creature file into a dish of its
// own (carried scripts run untrusted). A file that is refused leaves the
// dish's world empty; a creature that loads saves as text that loads again
// and saves to the same text. The check a write makes of a creature file
// before it keeps it (c_CreatureFile::m_ReadBack) gives the load's verdict,
// the refusal's reason or none, also when it judges the file again with
// the runs of its cell scripts kept from the first time.
#include "creature/creaturefile.h"

#include <cctype>
#include <optional>
#include <string>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/lightscripts.h"
#include "content/neurohosts.h"
#include "core/json.h"
#include "core/random.h"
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

// The text the creature saves as, or "" when the file is refused (the
// reason in *reason).
std::string loadAndSave(const std::string& text, std::string* reason = nullptr) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, dish.get(), reason);
    if (!creature) {
        FUZZ_CHECK(dish->m_physics->m_world->GetBodyCount() == 0 && dish->m_physics->m_world->GetJointCount() == 0,
                   "a refused creature left bodies or joints in the dish");
        return "";
    }
    dish->p_AddCreature(creature);
    return c_CreatureFile::m_SaveToJson(*creature);
}

// Whether the text names the word as a whole (no letter, digit or "_"
// beside it).
bool namesWord(const std::string& text, const std::string& word) {
    auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !inWord(text[at - 1])) && (end == text.size() || !inWord(text[end]))) return true;
    }
    return false;
}

// Whether a script the file carries may roll the game's dice (it names
// "rnd", "rand" or "seed"): whether such a script fails, and so the load's
// verdict, is the dice's of the load's moment, which no check made before
// it can know.
bool rollsDice(const c_JsonArray& file) {
    for (int32_t element :
         {c_CreatureFile::m_CELL_SCRIPTS, c_CreatureFile::m_CHANNEL_SCRIPTS, c_CreatureFile::m_LIGHT_SCRIPTS}) {
        Ref<c_JsonArray> scripts = file.p_GetArray(element);
        for (int32_t i = 0; scripts && i < scripts->p_Length(); ++i) {
            Ref<c_JsonObject> item = scripts->p_GetObject(i);
            const std::string text = item ? item->p_GetString("script", "") : "";
            for (const char* roll : {"rnd", "rand", "seed"})
                if (namesWord(text, roll)) return true;
        }
    }
    return false;
}

// The check's verdict on the text as a write of it would ask, from the
// dice the load then starts from; none when the load refuses the text
// before it has an array, or when a script it carries rolls the dice.
std::optional<std::string> checked(const std::string& text, int32_t dice) {
    if (text.empty() || text[0] != '[') return std::nullopt;
    Ref<c_JsonArray> array = bb_json_ParseArray(c_CreatureFile::m_Unescape(text));
    if (!array || rollsDice(*array)) return std::nullopt;
    c_CreatureFile::m_ForgetCellScriptRuns();
    bb_random_Seed = dice;
    const std::string first = c_CreatureFile::m_ReadBack(array);
    bb_random_Seed = dice;
    const std::string again = c_CreatureFile::m_ReadBack(array);
    FUZZ_CHECK(again == first, "the check said \"" + first + "\", and with its runs kept \"" + again + "\"");
    bb_random_Seed = dice;
    return first;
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
    const std::string text = vt_fuzz::Text(data, size);
    const std::optional<std::string> check = checked(text, bb_random_Seed);
    std::string reason;
    const std::string first = loadAndSave(text, &reason);
    if (check) FUZZ_CHECK(*check == reason, "the check said \"" + *check + "\", the load \"" + reason + "\"");
    if (!first.empty()) {
        FUZZ_CHECK(first[0] == '[', "a saved creature does not begin with [\n" + first);
        forgetScripts();
        const std::string second = loadAndSave(first);
        FUZZ_CHECK(first == second, first + "\n--- saved again as ---\n" + second);
    }
    forgetScripts();
    return 0;
}
