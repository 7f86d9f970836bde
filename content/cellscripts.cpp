/*
 * Turns cell script text into cached hosts and runs a host on one biobit at a time, letting the
 * script read and set its properties and add channels, bundle members and options. Hosts made from
 * folder files and from texts carried by creature files share one map keyed by hash, with a second
 * map from file name to hash. p_Execute makes a biobit current and runs the scope; reads,
 * assignments and calls from the script then reach p_VMGet, p_VMSet and p_VMCall, which act on the
 * current biobit and do nothing without one. Calls go through a verb table to free functions that
 * obey the per-run flags p_Execute sets before each run.
 */
#include "content/cellscripts.h"

#include <cstring>

#include "content/biobitgenerator.h"
#include "content/channelscripts.h"
#include "content/hostutil.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/options.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "script/mathlib.h"

namespace {
// Appended to a folder script before cleaning and hashing, so the call is part of the hashed text.
// m_AddScriptFromRaw appends nothing, so a carried text has to bring its own call.
const char* const kEntry = "initialize();";

// There is no conversion between kinds: a number read as text gives "", and a text read as a
// number gives 0.
std::string textOf(const Ref<c_VMValue>& v) { return v && v->m_kind == c_VMValue::m_String ? v->m_text : ""; }
float numberOf(const Ref<c_VMValue>& v) { return v && v->m_kind == c_VMValue::m_Float ? v->m_number : 0.0f; }
// Gives null past the end, which textOf turns into "", so handlers can read optional arguments
// without checking the count.
Ref<c_VMValue> arg(const c_VMArgs& a, size_t i) { return i < a.size() ? a[i] : nullptr; }
}  // namespace

// The maps are made on first use. Each static method that reads them calls this first, and
// repeated calls keep what is cached.
void c_BiobitScriptInterface::m_InitGlobals() {
    if (!m_scriptMap) m_scriptMap = bb_New<std::map<int32_t, Ref<c_BiobitScriptInterface>>>();
    if (!m_fileHashMap) m_fileHashMap = bb_New<std::map<std::string, int32_t>>();
}

Ref<c_BiobitScriptInterface> c_BiobitScriptInterface::m_CreateFromFile(const std::string& name) {
    m_InitGlobals();
    // The key has no extension and is in lower case, so "Axon.mc" and "axon" share one entry and
    // one file.
    const std::string key = bb_text_ToLower(bb_functions_StripExt(name));
    if (!c_IonChannelScriptInterface::m_IsSafeKey(key)) {
        bb_printlog_PrintLog("ERROR: cell type name '" + name + "' is not a cell file name");
        return nullptr;
    }
    auto known = m_fileHashMap->find(key);
    // A name can outlive its host, since a failed run drops the host but leaves the name here. The
    // hash therefore has to lead to a live host that did not come from a creature file; otherwise
    // the file is read again.
    if (known != m_fileHashMap->end() && known->second != 0) {
        auto it = m_scriptMap->find(known->second);
        if (it != m_scriptMap->end() && it->second && !it->second->m_untrusted) return it->second;
    }
    const std::string path = bb_data_JoinChecked("cells", key + ".mc");
    const std::string source = path.empty() ? "" : c_Asset::m_txt(path);
    // An empty file is treated like a missing one. The test has to come before kEntry is added,
    // because after that the text is never empty.
    if (source.empty()) {
        bb_printlog_PrintLog("ERROR: " + key + " not found!");
        return nullptr;
    }
    const std::string cleaned = bb_contenthost_Clean(source + kEntry);
    const int32_t hash = bb_maths_StringHash(cleaned);
    // The game's own scripts are compiled with the checks of file scripts,
    // so a syntax error skips the type with a logged line.
    Ref<c_BiobitScriptInterface> host =
        bb_contenthost_CacheOwn(*m_scriptMap, cleaned, hash, "ERROR: cell script '" + key + "' skipped: ");
    // The name is recorded only once there is a host, so a script that did not compile is tried
    // again at the next call.
    if (!host) return nullptr;
    (*m_fileHashMap)[key] = hash;
    return host;
}

Ref<c_BiobitScriptInterface> c_BiobitScriptInterface::m_GetFromHash(int32_t hash) {
    m_InitGlobals();
    auto it = m_scriptMap->find(hash);
    return it == m_scriptMap->end() ? nullptr : it->second;
}

Ref<c_BiobitScriptInterface> c_BiobitScriptInterface::m_AddScriptFromRaw(const std::string& source, int32_t hash) {
    m_InitGlobals();
    // A hash of 0 means that no key was given, so the text supplies its own.
    if (hash == 0) hash = bb_maths_StringHash(source);
    // A file stores a cell script with its channel names rewritten under the
    // key of the text before the rewrite, so the key cannot be checked
    // against the text; the cached text is the check. The game's own script
    // under that key is kept (it is what the key was made from); another
    // file's different text under the same key is refused, so no creature
    // can change the cells of another.
    auto it = m_scriptMap->find(hash);
    if (it != m_scriptMap->end() && it->second) {
        if (!it->second->m_untrusted || it->second->m_source == source) return it->second;
        bb_printlog_PrintLog("ERROR: cell script " + bb_text_FromInt(hash) +
                             " from file refused: another script is known under its key");
        return nullptr;
    }
    return bb_contenthost_CacheNew(*m_scriptMap, source, hash, true,
                                   "ERROR: cell script " + bb_text_FromInt(hash) + " from file refused: ");
}

// Nothing is rolled back here when a run fails: the biobit keeps m_scriptHash and whatever the
// script had set by then, so the caller has to look at the result before using it.
bool c_BiobitScriptInterface::p_Execute(const Ref<c_Biobit>& biobit) {
    if (!biobit || !m_scope) return false;
    // Holds the host for the whole call, since dropping it from the cache after a failure may
    // release the last other reference. It is declared before the guard below, so it is destroyed
    // after the guard has written m_biobit back.
    Ref<c_BiobitScriptInterface> self = bb_Self(this);
    // A cell script may build another biobit; the one before is the current
    // one again however this run ends.
    struct Current {
        c_BiobitScriptInterface& host;
        Ref<c_Biobit> previous;
        ~Current() { host.m_biobit = std::move(previous); }
    } current{*this, m_biobit};
    m_biobit = biobit;
    biobit->m_scriptHash = m_hash;
    // Decided once before the script starts, so a biobit without options can receive several in
    // one run. Testing the list at each call instead would refuse every option after the first.
    m_optionsAllowed = biobit->m_options.empty();
    m_bundleCapLogged = false;
    m_channelCapLogged = false;
    m_scope->p_Register("registercell", bb_New<c_RegistrarDelegate>(self));
    c_BiobitType::m_Register(m_scope.get());
    std::string error;
    // The flag is read and then cleared before the run, so it covers a single run whatever the
    // outcome. A folder script is checked on the first run after the flag is set and unchecked
    // later; a carried script is checked every time.
    const bool checked = m_untrusted || m_checkNextRun;
    m_checkNextRun = false;
    if (m_untrusted) ++m_carriedRuns;
    const bool ok = bb_contenthost_Run(m_scope, checked, &error);
    m_lastRunFailed = !ok;
    if (!ok) {
        bb_printlog_PrintLog("ERROR: cell script " + bb_text_FromInt(m_hash) + " failed: " + error);
        // Once dropped, the script is no longer found under its hash, so later biobits do not run
        // into the same failure through the cache.
        bb_contenthost_CacheDrop(m_scriptMap.get(), m_hash, this);
        return false;
    }
    return true;
}

// Builds one string from the inputs in a fixed order. The texts "ab" and "c" give "2:ab1:c", while
// "a" and "bc" give "1:a2:bc", so neighbouring texts cannot be confused.
std::string c_BiobitScriptInterface::m_RunInputs(const c_Biobit& b) {
    std::string inputs;
    // Each text with its length, so no two sets of inputs give one string.
    auto text = [&inputs](const std::string& t) {
        inputs += bb_text_FromInt(static_cast<int64_t>(t.size()));
        inputs += ':';
        inputs += t;
    };
    // Writes the bit pattern instead of a decimal text, so two floats that differ only in the last
    // bit still give different inputs. For example, 1.0 becomes "1065353216;".
    auto number = [&inputs](float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        inputs += bb_text_FromInt(static_cast<int64_t>(bits));
        inputs += ';';
    };
    text(b.m_name);
    text(b.m_description);
    // Cast to float as in p_VMGet, so the key holds the value the script would see.
    number(static_cast<float>(b.m_type));
    text(b.m_graphic);
    text(b.m_text);
    number(b.m_capacitance);
    number(b.m_resistance);
    inputs += b.m_canMove ? '1' : '0';
    inputs += b.m_canConnect ? '1' : '0';
    inputs += b.m_acceptsConnections ? '1' : '0';
    inputs += b.m_canDelete ? '1' : '0';
    // A missing cell has its own mark although p_VMGet answers 1 for it as for a cell with the
    // flag on, because assigning simulate_axons has an effect only when there is a cell.
    inputs += !b.m_cell ? '-' : b.m_cell->m_simulateAxons ? '1' : '0';
    // The options matter in two ways: get_selected_option reads them, and having any at all stops
    // the run from defining new ones.
    for (const Ref<c_Choice>& c : b.m_options)
        if (c) text(bb_json_Print(c->p_ToJson()));
    return inputs;
}

Ref<c_VMValue> c_BiobitScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    c_Biobit* b = m_biobit.get();
    if (!b) return nullptr;
    if (name == "name") return c_VMValue::m_CreateString(b->m_name);
    if (name == "desc") return c_VMValue::m_CreateString(b->m_description);
    if (name == "type") return c_VMValue::m_CreateFloat(static_cast<float>(b->m_type));
    if (name == "graphic") return c_VMValue::m_CreateString(b->m_graphic);
    if (name == "text") return c_VMValue::m_CreateString(b->m_text);
    if (name == "capacitance") return c_VMValue::m_CreateFloat(b->m_capacitance);
    if (name == "resistance") return c_VMValue::m_CreateFloat(b->m_resistance);
    // Every name a script may assign can also be read: the interpreter looks
    // a member up before it assigns to it.
    if (name == "can_move") return c_VMValue::m_CreateFloat(b->m_canMove ? 1.0f : 0.0f);
    // These names hold no value of their own. "efferent" reads 0 even after it was set to 1; its
    // effect shows in can_move and can_connect.
    if (name == "efferent" || name == "optionlabel" || name == "option") return c_VMValue::m_CreateFloat(0.0f);
    if (name == "can_connect") return c_VMValue::m_CreateFloat(b->m_canConnect ? 1.0f : 0.0f);
    if (name == "can_accept_connections") return c_VMValue::m_CreateFloat(b->m_acceptsConnections ? 1.0f : 0.0f);
    if (name == "can_delete") return c_VMValue::m_CreateFloat(b->m_canDelete ? 1.0f : 0.0f);
    if (name == "simulate_axons")
        return c_VMValue::m_CreateFloat(!b->m_cell || b->m_cell->m_simulateAxons ? 1.0f : 0.0f);
    bb_printlog_PrintLog("===== ERROR: No context for getting '" + name + "' found in internal cell object");
    return nullptr;
}

void c_BiobitScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    c_Biobit* b = m_biobit.get();
    if (!b) return;
    // A value of the wrong kind is not refused: a text assigned to capacitance stores 0, and a
    // number assigned to name stores "".
    const float n = numberOf(value);
    // The text properties keep a copy of the text.
    if (value && value->m_kind == c_VMValue::m_String) bb_contenthost_CountMade(0, value->m_text.size());
    if (name == "name") b->m_name = textOf(value);
    else if (name == "desc") b->m_description = textOf(value);
    else if (name == "type") b->p_SetType(bb_maths_Trunc(n));
    else if (name == "graphic") b->m_graphic = textOf(value);
    else if (name == "text") b->m_text = textOf(value);
    else if (name == "can_move") b->m_canMove = n > 0.0f;
    else if (name == "can_connect") b->m_canConnect = n > 0.0f;
    else if (name == "can_accept_connections") b->m_acceptsConnections = n > 0.0f;
    else if (name == "can_delete") b->m_canDelete = n > 0.0f;
    else if (name == "efferent") {
        // Sets two flags in opposite directions: 1 gives a biobit that can move but not connect, 0
        // the reverse. A later can_move or can_connect in the same script overrides its half.
        b->m_canMove = n > 0.0f;
        b->m_canConnect = !(n > 0.0f);
    } else if (name == "capacitance") b->m_capacitance = n;
    else if (name == "resistance") b->m_resistance = n;
    else if (name == "simulate_axons") {
        // The flag belongs to the cell, not the biobit, so without a cell the assignment is
        // dropped silently.
        if (b->m_cell) b->m_cell->m_simulateAxons = n > 0.0f;
    } else if (name == "optionlabel" || name == "option") {
        // Accepted and ignored.
    } else bb_printlog_PrintLog("===== ERROR: No context for setting '" + name + "' found in internal cell object");
}

namespace {

using Host = c_BiobitScriptInterface;

// The verbs scripts call on the cell object; a handler gives the call's
// value (null for none).
using CellVerb = t_HostVerb<Ref<c_VMValue> (*)(Host& host, c_Biobit& b, const c_VMArgs& a)>;

// The first argument is either a channel file name, as in folder scripts, or a channel script
// hash, as left by the rewrite that c_BrainFile makes when saving.
Ref<c_VMValue> addChannel(Host& host, c_Biobit& b, const c_VMArgs& a) {
    const std::string option = bb_contenthost_Text(a, 1);
    Ref<c_IonChannel> ch;
    std::string fileName;
    int32_t hash = 0;
    // Indexing a[0] relies on the minimum of one argument in k_VERBS, which p_VMCall has checked
    // before the handler runs.
    if (a[0] && a[0]->m_kind == c_VMValue::m_String) fileName = a[0]->m_text;
    if (bb_contenthost_IsNumber(a, 0)) hash = bb_maths_Trunc(a[0]->m_number);
    // A script that adds channels in a loop cannot grow the list without
    // end: the channels past the limit are left out, with one line a run.
    if (static_cast<int32_t>(b.m_channels.size()) >= c_Biobit::m_MAX_CHANNELS) {
        if (!host.m_channelCapLogged)
            bb_printlog_PrintLog("ERROR: a cell takes at most " + bb_text_FromInt(c_Biobit::m_MAX_CHANNELS) +
                                 " channels; the rest are left out");
        host.m_channelCapLogged = true;
        return nullptr;
    }
    bb_contenthost_CountMade(sizeof(c_IonChannel), option.size());
    // A file name wins over a hash. A hash of 0, which the rewrite writes for a name the channel
    // cache does not know, creates nothing and ends in the logged line below.
    if (!fileName.empty()) ch = c_IonChannel::m_Create(&b, fileName, option);
    else if (hash > 0) ch = c_IonChannel::m_CreateFromHash(&b, hash, option);
    if (!ch) {
        bb_printlog_PrintLog("invalid ion channel!    name = '" + fileName + "'  ||  hash = '" + bb_text_FromInt(hash) +
                             "'");
        // A channel that cannot be made does not fail the run; the script goes on and the biobit
        // simply lacks it.
        return nullptr;
    }
    b.m_channels.push_back(ch);
    return nullptr;
}

// Only queues the member's type and direction; no member biobit is built here. The bundle itself
// is made at the first call.
Ref<c_VMValue> addToBundle(Host& host, c_Biobit& b, const c_VMArgs& a) {
    if (!b.m_bundle) b.m_bundle = c_Bundle::m_Create(&b);
    // A script that queues members in a loop cannot grow the list without
    // end.
    if (static_cast<int32_t>(b.m_bundle->m_pendingTypes.size()) >= c_BiobitGenerator::m_MAX_BUNDLE_MEMBERS) {
        if (!host.m_bundleCapLogged)
            bb_printlog_PrintLog("ERROR: a bundle takes at most " +
                                 bb_text_FromInt(c_BiobitGenerator::m_MAX_BUNDLE_MEMBERS) +
                                 " members; the rest are left out");
        host.m_bundleCapLogged = true;
        return nullptr;
    }
    const std::string type = bb_contenthost_Text(a, 0);
    bb_contenthost_CountMade(sizeof(std::string) + sizeof(int32_t), type.size());
    // The two lists run in parallel: entry i of one belongs to entry i of the other, so they have
    // to grow together.
    b.m_bundle->m_pendingTypes.push_back(type);
    b.m_bundle->m_pendingDirections.push_back(bb_maths_Trunc(bb_contenthost_Number(a, 1)));
    return nullptr;
}

Ref<c_VMValue> addVariants(Host& host, c_Biobit& b, const c_VMArgs& a) {
    // Skipped without a log line, since a biobit that already has options is a normal case and its
    // settings have to survive the run.
    if (!host.m_optionsAllowed) return nullptr;
    // Appended, also when an option of the label is there already.
    const std::string label = bb_contenthost_Text(a, 0);
    size_t texts = label.size();
    // Takes two to four variant texts after the label; those not given count as empty.
    for (size_t i = 1; i <= 4; ++i) texts += textOf(arg(a, i)).size();
    bb_contenthost_CountMade(sizeof(c_ChoiceVariant), texts);
    b.p_AddOption(
        c_ChoiceVariant::m_new(label, textOf(arg(a, 1)), textOf(arg(a, 2)), textOf(arg(a, 3)), textOf(arg(a, 4)), 0));
    return nullptr;
}

Ref<c_VMValue> addSlider(Host& host, c_Biobit& b, const c_VMArgs& a) {
    if (!host.m_optionsAllowed) return nullptr;
    // Appended, also when an option of the label is there already.
    const std::string label = bb_contenthost_Text(a, 0);
    bb_contenthost_CountMade(sizeof(c_ChoiceSlider), label.size());
    const float lo = bb_contenthost_Number(a, 1);
    // With four arguments the order is label, low, default, high; with three it is label, low,
    // high and the default is the middle. So ("gain", 0, 2, 10) starts at 2 and ("gain", 0, 10) at
    // 5.
    const float hi = bb_contenthost_Number(a, a.size() == 4 ? 3 : 2);
    const float def = a.size() == 4 ? bb_contenthost_Number(a, 2) : (lo + hi) * 0.5f;
    // A default of exactly "not given" leaves the value at 0.
    b.p_AddOption(c_ChoiceSlider::m_new(label, lo, def, hi, def == c_ChoiceSlider::m_NOT_GIVEN ? 0.0f : def));
    return nullptr;
}

Ref<c_VMValue> setDefaultOption(Host& host, c_Biobit& b, const c_VMArgs& a) {
    // Without this test, running the script on a loaded or copied biobit would put its chosen
    // settings back to the script's defaults.
    if (!host.m_optionsAllowed) return nullptr;
    const std::string label = bb_text_ToLower(bb_contenthost_Text(a, 0));
    // Every option with that label is set, not only the first.
    for (const Ref<c_Choice>& c : t_ChoiceList(b.m_options)) {
        if (!c || bb_text_ToLower(c->m_optionLabel) != label) continue;
        if (auto* slider = dynamic_cast<c_ChoiceSlider*>(c.get())) {
            slider->p_SetValue2(bb_contenthost_Number(a, 1));
        } else if (auto* variant = dynamic_cast<c_ChoiceVariant*>(c.get())) {
            const std::string value = textOf(arg(a, 1));
            if (value.empty()) break;
            variant->p_SetByName(value);
        }
    }
    return nullptr;
}

// Works whether or not this run may define options, so a script can act on settings that were
// loaded. The first option with the label answers, ignoring case, and the result is text even for
// a slider.
Ref<c_VMValue> getSelectedOption(Host&, c_Biobit& b, const c_VMArgs& a) {
    const std::string label = bb_text_ToLower(bb_contenthost_Text(a, 0));
    for (const Ref<c_Choice>& c : b.m_options) {
        if (!c || bb_text_ToLower(c->m_optionLabel) != label) continue;
        if (auto* slider = dynamic_cast<c_ChoiceSlider*>(c.get()))
            return c_VMValue::m_CreateString(bb_zuzev_NumberText(slider->m_value));
        if (auto* variant = dynamic_cast<c_ChoiceVariant*>(c.get()))
            return c_VMValue::m_CreateString(variant->p_GetSelectedName());
    }
    bb_printlog_PrintLog("ERROR: can't find option '" + bb_contenthost_Text(a, 0) + "'");
    // An unknown label gives an empty text instead of null, so the script still receives a string.
    return c_VMValue::m_CreateString("");
}

Ref<c_VMValue> printParams(Host&, c_Biobit&, const c_VMArgs&) {
    bb_printlog_PrintLog("Need to be in debug mode to print zuzev params!");
    return nullptr;
}

// Accepted and ignored.
Ref<c_VMValue> ignore(Host&, c_Biobit&, const c_VMArgs&) { return nullptr; }

// The cell verbs.
const CellVerb k_VERBS[] = {
    {"add_channel", 1, 2, "cell.add_channel", addChannel},
    {"add_to_bundle", 2, 2, "cell.add_to_bundle", addToBundle},
    {"add_variants", 3, 5, "cell.add_variants", addVariants},
    {"add_varients", 3, 5, "cell.add_variants", addVariants},
    {"add_slider", 3, 4, "cell.add_slider", addSlider},
    {"set_default_option", 2, 2, "cell.set_default_option", setDefaultOption},
    {"get_selected_option", 1, 1, "cell.get_selected_option", getSelectedOption},
    {"print", CellVerb::m_ANY, CellVerb::m_ANY, "", printParams},
    {"add_option", CellVerb::m_ANY, CellVerb::m_ANY, "", ignore},
};

}  // namespace

Ref<c_VMValue> c_BiobitScriptInterface::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& a) {
    // Handlers get a plain reference to the biobit, so this holds it for the length of the call
    // even if m_biobit changes meanwhile.
    Ref<c_Biobit> keep = m_biobit;
    c_Biobit* b = keep.get();
    if (!b) return nullptr;
    if (const CellVerb* v = bb_contenthost_FindVerb<CellVerb>(k_VERBS, name)) {
        // Has to come before the handler, which may index its first argument without looking at
        // the count.
        v->p_CheckCount(a);
        return v->m_run(*this, *b, a);
    }
    bb_printlog_PrintLog("===== ERROR: No context for calling '" + name + "' found in internal object");
    return nullptr;
}
