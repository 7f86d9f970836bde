#include "content/channelscripts.h"

#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/transmitter.h"
#include "neuro/trigger.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "script/mathlib.h"

namespace {
const char* const kPrefix = "var channel = registerchannel();";

// The label an argument-count error names for each call.
std::string countLabel(const std::string& call) {
    static const std::map<std::string, std::string> labels = {
        {"set_conductance", "channel.set_conductance"},  {"set_conductance_opened", "channel.set_conductance"},
        {"set_modulation", "channel.set_modulation"},    {"set_opening_speed", "channel.set_open_speed"},
        {"set_closing_speed", "channel.set_open_speed"}, {"if_voltage_above", "channel.trigger_voltage"},
        {"if_voltage_below", "channel.trigger_voltage"}, {"if_transmitter", "channel.trigger_transmitter"},
        {"if_timer", "channel.trigger_timer"},           {"if_timer_justdinged", "channel.trigger_timer"},
        {"if_random", "channel.trigger_random"},         {"if_open", "channel.trigger_open"},
        {"if_closed", "channel.trigger_open"},           {"if_locked", "channel.trigger_locked"},
        {"if_unlocked", "channel.trigger_locked"},       {"if_keyboard", "channel.trigger_keyboard"},
        {"open", "channel.effect_open/close"},           {"close", "channel.effect_open/close"},
        {"reset_timer", "channel.effect_resettimer"},    {"release_transmitter", "channel.effect_transmitter"},
        {"lock", "channel.effect_lock/unlock"},          {"unlock", "channel.effect_lock/unlock"}};
    auto it = labels.find(call);
    return it == labels.end() ? "channel." + call : it->second;
}
}  // namespace

void c_IonChannelScriptInterface::m_InitGlobals() {
    if (!m_scriptMap) m_scriptMap = bb_New<std::map<int32_t, Ref<c_IonChannelScriptInterface>>>();
    if (!m_fileHashMap) m_fileHashMap = bb_New<std::map<std::string, int32_t>>();
}

std::string c_IonChannelScriptInterface::m_ProcessFileName(const std::string& name) {
    return bb_text_ToLower(bb_functions_StripExt(name));
}

bool c_IonChannelScriptInterface::m_IsSafeKey(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string c_IonChannelScriptInterface::m_GetSource(int32_t hash) {
    m_InitGlobals();
    auto it = m_scriptMap->find(hash);
    return it == m_scriptMap->end() || !it->second ? "" : it->second->m_source;
}

bool c_IonChannelScriptInterface::m_CreateFromFile(c_IonChannel* channel, const std::string& fileName,
                                                   const std::string& option) {
    m_InitGlobals();
    const std::string key = m_ProcessFileName(fileName);
    if (!m_IsSafeKey(key)) {
        bb_printlog_PrintLog("ERROR: ion channel name '" + fileName + "' is not a channel file name");
        return false;
    }
    Ref<c_IonChannelScriptInterface> host;
    auto known = m_fileHashMap->find(key);
    if (known != m_fileHashMap->end()) {
        auto it = m_scriptMap->find(known->second);
        if (it != m_scriptMap->end() && it->second && !it->second->m_untrusted) host = it->second;
    }
    if (!host) {
        const std::string path = bb_data_JoinChecked("channels", key + ".mc");
        const std::string source = path.empty() ? "" : c_Asset::m_txt(path);
        if (source.empty()) {
            bb_printlog_PrintLog("ERROR: ion channel script '" + key + "' not found!");
            return false;
        }
        const std::string cleaned = bb_contenthost_Clean(std::string(kPrefix) + source);
        const int32_t hash = bb_maths_StringHash(cleaned);
        host =
            bb_contenthost_CacheOwn(*m_scriptMap, cleaned, hash, "ERROR: ion channel script '" + key + "' skipped: ");
        if (!host) return false;
        (*m_fileHashMap)[key] = hash;
    }
    return host->p_Execute(channel, option);
}

bool c_IonChannelScriptInterface::m_CreateFromHash(c_IonChannel* channel, int32_t hash, const std::string& option) {
    m_InitGlobals();
    auto it = m_scriptMap->find(hash);
    if (it == m_scriptMap->end() || !it->second) {
        bb_printlog_PrintLog("ERROR: null script, could not find with hash '" + bb_text_FromInt(hash) +
                             "' and option '" + option + "'");
        return false;
    }
    Ref<c_IonChannelScriptInterface> host = it->second;
    return host->p_Execute(channel, option);
}

Ref<c_IonChannelScriptInterface> c_IonChannelScriptInterface::m_AddScriptFromRaw(const std::string& source,
                                                                                 int32_t hash) {
    m_InitGlobals();
    // The key of a channel script is the hash of its text, so a file cannot
    // put its text under the key of another script: a key that does not
    // match the text is refused, and so is a text that differs from the one
    // already cached under its key (the cached one stays).
    const int32_t computed = bb_maths_StringHash(source);
    if (hash == 0) hash = computed;
    if (hash != computed) {
        bb_printlog_PrintLog("ERROR: ion channel script " + bb_text_FromInt(hash) +
                             " from file refused: its key does not match its text");
        return nullptr;
    }
    auto it = m_scriptMap->find(hash);
    if (it != m_scriptMap->end() && it->second) {
        if (it->second->m_source == source) return it->second;
        bb_printlog_PrintLog("ERROR: ion channel script " + bb_text_FromInt(hash) +
                             " from file refused: another script is known under its key");
        return nullptr;
    }
    return bb_contenthost_CacheNew(*m_scriptMap, source, hash, true,
                                   "ERROR: ion channel script " + bb_text_FromInt(hash) + " from file refused: ");
}

bool c_IonChannelScriptInterface::p_Execute(c_IonChannel* channel, const std::string& option) {
    if (!channel || !m_scope) return false;
    channel->m_scriptHash = m_hash;
    channel->m_option = option;
    // The channel and its rule are this run's only, however the run ends.
    struct Current {
        c_IonChannelScriptInterface& host;
        ~Current() {
            host.m_channel = nullptr;
            host.m_currentTrigger = nullptr;
        }
    } current{*this};
    m_channel = channel;
    m_currentTrigger = nullptr;
    m_negateNext = false;
    m_scope->p_Register("registerchannel", bb_New<c_RegistrarDelegate>(bb_Self(this)));
    c_Ion::m_Register(m_scope.get());
    c_Transmitter::m_Register(m_scope.get());
    std::string error;
    // Keep this host alive for the run even if the cache drops it meanwhile.
    Ref<c_IonChannelScriptInterface> self = bb_Self(this);
    const bool ok = bb_contenthost_Run(m_scope, m_untrusted, &error);
    if (!ok) {
        bb_printlog_PrintLog("ERROR: ion channel script " + bb_text_FromInt(m_hash) + " failed: " + error);
        // A script that fails once fails again: it is dropped.
        bb_contenthost_CacheDrop(m_scriptMap.get(), m_hash, this);
        return false;
    }
    return true;
}

Ref<c_VMValue> c_IonChannelScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    if (!m_channel) return nullptr;
    if (name == "name") return c_VMValue::m_CreateString(m_channel->m_name);
    if (name == "longname") return c_VMValue::m_CreateString(m_channel->m_longName);
    if (name == "desc") return c_VMValue::m_CreateString(m_channel->m_description);
    // Whether body parts may open the channel is not read back by scripts.
    if (name == "sensory") return c_VMValue::m_CreateFloat(0.0f);
    if (name == "option") return c_VMValue::m_CreateString(m_channel->m_option);
    bb_printlog_PrintLog("===== ERROR: No context for getting '" + name + "' found in internal ion channel object");
    return nullptr;
}

void c_IonChannelScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    if (!m_channel || !value) return;
    // A text property takes the text part of the value: a number gives "".
    const std::string text = value->m_kind == c_VMValue::m_String ? value->m_text : std::string();
    bb_contenthost_CountMade(0, text.size());
    if (name == "name") m_channel->m_name = text;
    else if (name == "longname") m_channel->m_longName = text;
    else if (name == "desc") m_channel->m_description = text;
    else if (name == "sensory") m_channel->m_sensory = value->m_kind == c_VMValue::m_Float && value->m_number != 0.0f;
    else if (name == "option") m_channel->m_option = text;
    else
        bb_printlog_PrintLog("===== ERROR: No context for setting '" + name + "' found in internal ion channel object");
}

void c_IonChannelScriptInterface::p_AddTrigger(Ref<c_IonTrigger> trigger) {
    // Counted before the channel takes it: a run out of budget leaves the
    // channel without it.
    bb_contenthost_CountMade(sizeof(c_IonTrigger));
    if (m_negateNext) {
        trigger->m_expected = false;
        m_negateNext = false;
    }
    m_currentTrigger = trigger.get();
    m_channel->p_AddTrigger(std::move(trigger));
}

void c_IonChannelScriptInterface::p_AddEffect(int32_t code, int32_t arg, bool prefixed) {
    if (!m_currentTrigger) {
        bb_printlog_PrintLog(std::string(prefixed ? "ERROR: " : "") +
                             "Must make a trigger before you can add ion channel effects!");
        return;
    }
    bb_contenthost_CountMade(2 * sizeof(int32_t));
    m_currentTrigger->p_AddEffect(code, arg);
}

Ref<c_VMValue> c_IonChannelScriptInterface::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& a) {
    c_IonChannel* ch = m_channel;
    if (!ch) return nullptr;
    auto num = [&a](size_t i) { return bb_contenthost_Number(a, i); };
    auto count = [&a, &name](int32_t lo, int32_t hi) { bb_mcbfunc_EnsureParamLength(a, lo, hi, countLabel(name)); };
    if (name == "start_open" || name == "start_closed") {
        // The channel starts in that state at once, not by opening or
        // closing over its first ticks; a channel without rules is never
        // updated, so one declared closed stays closed for good.
        ch->m_targetOpen = name == "start_open";
        ch->m_openness = ch->m_targetOpen ? 1.0f : 0.0f;
    } else if (name == "set_conductance" || name == "set_conductance_opened") {
        count(2, 2);
        ch->p_SetConductance2(bb_maths_Trunc(num(0)), num(1));
    } else if (name == "set_conductance_closed") {
        // Closed channels conduct nothing; kept for older scripts.
    } else if (name == "set_modulation") {
        count(1, 1);
        ch->m_modulation = num(0);
    } else if (name == "set_opening_speed" || name == "set_closing_speed") {
        count(1, 1);
        ch->p_SetOpenSpeed2(num(0), name == "set_opening_speed");
    } else if (name == "not") {
        m_negateNext = true;
    } else if (name == "if_voltage_above" || name == "if_voltage_below") {
        count(1, 1);
        p_AddTrigger(c_TriggerVoltage::m_Create(ch, num(0), name == "if_voltage_above"));
    } else if (name == "if_transmitter") {
        count(1, 1);
        p_AddTrigger(c_TriggerTransmitter::m_Create(ch, bb_maths_Trunc(num(0))));
    } else if (name == "if_timer_justdinged" || name == "if_timer") {
        count(1, 2);
        const std::string timer = bb_text_ToLower(bb_contenthost_Text(a, 0));
        bb_contenthost_CountMade(0, timer.size());
        // With the name alone a timer keeps the duration it has (0 when new).
        int32_t duration = 0;
        if (a.size() >= 2) {
            duration = bb_maths_Trunc(num(1));
        } else {
            for (const Ref<c_Timer>& t : ch->m_timers)
                if (t && t->m_name == timer) duration = t->m_duration;
        }
        p_AddTrigger(c_TriggerTimer::m_Create(ch, timer, duration, name == "if_timer_justdinged"));
    } else if (name == "if_random") {
        count(1, 2);
        if (a.size() >= 2) p_AddTrigger(c_TriggerRandom::m_Create(ch, 0.0f, true, num(0), num(1)));
        else p_AddTrigger(c_TriggerRandom::m_Create(ch, num(0), false, 0.0f, 0.0f));
    } else if (name == "if_open" || name == "if_closed") {
        count(0, 0);
        p_AddTrigger(c_TriggerChannelOpen::m_Create(ch, name == "if_open"));
    } else if (name == "if_locked" || name == "if_unlocked") {
        count(0, 0);
        p_AddTrigger(c_TriggerChannelLocked::m_Create(ch, name == "if_locked"));
    } else if (name == "if_keyboard") {
        count(1, 1);
        const std::string key = bb_contenthost_Text(a, 0);
        bb_contenthost_CountMade(0, key.size());
        p_AddTrigger(c_TriggerKeyboard::m_Create(ch, key));
    } else if (name == "open") {
        count(0, 0);
        p_AddEffect(c_IonTrigger::m_OPEN, 0, false);
    } else if (name == "close") {
        count(0, 0);
        p_AddEffect(c_IonTrigger::m_CLOSE, 0, false);
    } else if (name == "lock") {
        count(0, 0);
        p_AddEffect(c_IonTrigger::m_LOCK, 0, false);
    } else if (name == "unlock") {
        count(0, 0);
        p_AddEffect(c_IonTrigger::m_UNLOCK, 0, false);
    } else if (name == "reset_timer") {
        count(1, 1);
        if (!m_currentTrigger) {
            p_AddEffect(c_IonTrigger::m_RESET_TIMER, 0, true);
        } else {
            const std::string timer = bb_text_ToLower(bb_contenthost_Text(a, 0));
            bb_contenthost_CountMade(0, timer.size());
            const int32_t index = ch->p_TimerIndex(timer);
            p_AddEffect(c_IonTrigger::m_RESET_TIMER, index, true);
        }
    } else if (name == "release_transmitter") {
        count(1, 1);
        p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, bb_maths_Trunc(num(0)), true);
    } else {
        bb_printlog_PrintLog("===== ERROR: No context for calling '" + name + "' found in internal object");
    }
    return nullptr;
}
