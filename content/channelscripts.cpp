/*
 * Builds ion channels by running scripts against a host object. A script arrives from the channels
 * folder or as raw text, is compiled into a host cached under the hash of its text, and p_Execute
 * then runs that host on one channel. The script gets the host from registerchannel(), so its
 * property reads and writes land in p_VMGet and p_VMSet and its calls go through p_VMCall to the
 * verb table. Call order matters: not() marks the next trigger, and an effect joins the latest
 * trigger. The caches are static, while m_channel and m_currentTrigger are set only during a run.
 */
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
// Put before the text of a channel file so that the script finds its host in the variable channel.
// It is part of the hashed text, so changing it changes the hash of every channel file script.
const char* const kPrefix = "var channel = registerchannel();";

// A missing argument, or one that is not a number, reads as 0.
float num(const c_VMArgs& a, size_t i) { return bb_contenthost_Number(a, i); }
}  // namespace

void c_IonChannelScriptInterface::m_InitGlobals() {
    if (!m_scriptMap) m_scriptMap = bb_New<std::map<int32_t, Ref<c_IonChannelScriptInterface>>>();
    if (!m_fileHashMap) m_fileHashMap = bb_New<std::map<std::string, int32_t>>();
}

// The extension goes before the lower-casing, and the result serves both as the key of
// m_fileHashMap and as the file name under channels.
std::string c_IonChannelScriptInterface::m_ProcessFileName(const std::string& name) {
    return bb_text_ToLower(bb_functions_StripExt(name));
}

// Without dots and slashes a key can only be a plain name inside the folder: "fast_1" passes,
// "../fast" does not. Capitals fail too, so a name has to go through m_ProcessFileName first.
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

// Goes from file name to key to hash to host, and reads the file only when that chain does not end
// at a host marked trusted. The run happens on every call, since the cache saves the compiled
// script and not the channel it made.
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
        // The hash entry can outlive its host, because a failed run drops the host from
        // m_scriptMap alone. An untrusted host under the hash is passed over as well, and in both
        // cases the file is read again below.
        if (it != m_scriptMap->end() && it->second && !it->second->m_untrusted) host = it->second;
    }
    if (!host) {
        const std::string path = bb_data_JoinChecked("channels", key + ".mc");
        // An empty path, a missing text and an empty file all end in the same "not found" line.
        const std::string source = path.empty() ? "" : c_Asset::m_txt(path);
        if (source.empty()) {
            bb_printlog_PrintLog("ERROR: ion channel script '" + key + "' not found!");
            return false;
        }
        // The prefix is added before the cleaning, so the hash, the compiled text and m_source all
        // describe the same string. Hashing the bare file text would give a key that
        // m_AddScriptFromRaw refuses for this source.
        const std::string cleaned = bb_contenthost_Clean(std::string(kPrefix) + source);
        const int32_t hash = bb_maths_StringHash(cleaned);
        // Two files with identical cleaned text share one host, while an untrusted host under this
        // hash is replaced.
        host =
            bb_contenthost_CacheOwn(*m_scriptMap, cleaned, hash, "ERROR: ion channel script '" + key + "' skipped: ");
        // Returning before the key is recorded means a refused script is read and compiled again
        // on the next request.
        if (!host) return false;
        (*m_fileHashMap)[key] = hash;
    }
    return host->p_Execute(channel, option);
}

// Runs whichever host holds the hash, with the trust that host was cached with. Nothing is loaded
// here, so the script must already have come in through m_CreateFromFile or m_AddScriptFromRaw.
bool c_IonChannelScriptInterface::m_CreateFromHash(c_IonChannel* channel, int32_t hash, const std::string& option) {
    m_InitGlobals();
    auto it = m_scriptMap->find(hash);
    if (it == m_scriptMap->end() || !it->second) {
        bb_printlog_PrintLog("ERROR: null script, could not find with hash '" + bb_text_FromInt(hash) +
                             "' and option '" + option + "'");
        return false;
    }
    // A counted reference rather than the iterator, because a failing p_Execute erases the map
    // entry.
    Ref<c_IonChannelScriptInterface> host = it->second;
    return host->p_Execute(channel, option);
}

// Takes the text exactly as given, with neither prefix nor cleaning, so it has to be in the form
// m_GetSource returns. The script is compiled and cached here but not run.
Ref<c_IonChannelScriptInterface> c_IonChannelScriptInterface::m_AddScriptFromRaw(const std::string& source,
                                                                                 int32_t hash) {
    m_InitGlobals();
    // The key of a channel script is the hash of its text, so a file cannot
    // put its text under the key of another script: a key that does not
    // match the text is refused, and so is a text that differs from the one
    // already cached under its key (the cached one stays).
    const int32_t computed = bb_maths_StringHash(source);
    // A key of 0 stands for "not given" and takes the computed hash.
    if (hash == 0) hash = computed;
    if (hash != computed) {
        bb_printlog_PrintLog("ERROR: ion channel script " + bb_text_FromInt(hash) +
                             " from file refused: its key does not match its text");
        return nullptr;
    }
    auto it = m_scriptMap->find(hash);
    if (it != m_scriptMap->end() && it->second) {
        // The same text gets the host already cached, which may be one made from a channel file
        // and then stays marked as trusted.
        if (it->second->m_source == source) return it->second;
        bb_printlog_PrintLog("ERROR: ion channel script " + bb_text_FromInt(hash) +
                             " from file refused: another script is known under its key");
        return nullptr;
    }
    return bb_contenthost_CacheNew(*m_scriptMap, source, hash, true,
                                   "ERROR: ion channel script " + bb_text_FromInt(hash) + " from file refused: ");
}

// Fills the given channel by running the compiled script on it. The hash and option are written
// first, so the script can read its option, and both stay on the channel even when the run fails.
bool c_IonChannelScriptInterface::p_Execute(c_IonChannel* channel, const std::string& option) {
    if (!channel || !m_scope) return false;
    channel->m_scriptHash = m_hash;
    channel->m_option = option;
    // The channel and its rule are this run's only, however the run ends.
    struct Current {
        c_IonChannelScriptInterface& host;
        // Also runs when an exception leaves p_Execute. The host stays cached after the run, so a
        // pointer left here could outlast the channel; with null, later property access and calls
        // do nothing.
        ~Current() {
            host.m_channel = nullptr;
            host.m_currentTrigger = nullptr;
        }
    } current{*this};
    m_channel = channel;
    m_currentTrigger = nullptr;
    // A not() with no trigger after it leaves the flag set at the end of a run, and it would
    // invert the first trigger of the next one.
    m_negateNext = false;
    // The delegate holds a counted reference to this host and returns it as the object the script
    // works on.
    m_scope->p_Register("registerchannel", bb_New<c_RegistrarDelegate>(bb_Self(this)));
    c_Ion::m_Register(m_scope.get());
    c_Transmitter::m_Register(m_scope.get());
    std::string error;
    // Keep this host alive for the run even if the cache drops it meanwhile.
    Ref<c_IonChannelScriptInterface> self = bb_Self(this);
    // A trusted script that returns at all counts as a success, and m_scope was checked above, so
    // only an untrusted run can come back false.
    const bool ok = bb_contenthost_Run(m_scope, m_untrusted, &error);
    if (!ok) {
        bb_printlog_PrintLog("ERROR: ion channel script " + bb_text_FromInt(m_hash) + " failed: " + error);
        // A script that fails once fails again: it is dropped.
        bb_contenthost_CacheDrop(m_scriptMap.get(), m_hash, this);
        return false;
    }
    return true;
}

// Answers only during a run. An unknown name is logged and reads as null, and the script goes on.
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

// The sensory property works the other way round from the text ones: only a number other than 0
// turns it on, so the string "1" turns it off.
void c_IonChannelScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    if (!m_channel || !value) return;
    // A text property takes the text part of the value: a number gives "".
    const std::string text = value->m_kind == c_VMValue::m_String ? value->m_text : std::string();
    // Counted before the assignment, so a run that goes over its budget ends with the property
    // unchanged.
    bb_contenthost_CountMade(0, text.size());
    if (name == "name") m_channel->m_name = text;
    else if (name == "longname") m_channel->m_longName = text;
    else if (name == "desc") m_channel->m_description = text;
    else if (name == "sensory") m_channel->m_sensory = value->m_kind == c_VMValue::m_Float && value->m_number != 0.0f;
    else if (name == "option") m_channel->m_option = text;
    else
        bb_printlog_PrintLog("===== ERROR: No context for setting '" + name + "' found in internal ion channel object");
}

// Hands the trigger to the channel and makes it the target of the effect verbs that follow. It
// needs m_channel, which p_VMCall has checked before any handler runs.
void c_IonChannelScriptInterface::p_AddTrigger(Ref<c_IonTrigger> trigger) {
    // Counted before the channel takes it: a run out of budget leaves the
    // channel without it.
    bb_contenthost_CountMade(sizeof(c_IonTrigger));
    // Uses up a waiting not(), so only one trigger is inverted. The flag is set rather than
    // toggled: not() called twice before a trigger inverts it just as once does.
    if (m_negateNext) {
        trigger->m_expected = false;
        m_negateNext = false;
    }
    // The raw pointer has to be taken before the move, which empties trigger.
    m_currentTrigger = trigger.get();
    m_channel->p_AddTrigger(std::move(trigger));
}

// Adds to the latest trigger, so several effects in a row all belong to the same condition. With
// no trigger yet it logs and adds nothing; prefixed only decides whether that line starts with
// "ERROR: ".
void c_IonChannelScriptInterface::p_AddEffect(int32_t code, int32_t arg, bool prefixed) {
    if (!m_currentTrigger) {
        bb_printlog_PrintLog(std::string(prefixed ? "ERROR: " : "") +
                             "Must make a trigger before you can add ion channel effects!");
        return;
    }
    bb_contenthost_CountMade(2 * sizeof(int32_t));
    m_currentTrigger->p_AddEffect(code, arg);
}

// The handlers are stored as plain function pointers, so their lambdas cannot capture; startIn and
// ifTimer are static for that reason. The returned pointer refers to the static table and stays
// valid.
const c_IonChannelScriptInterface::c_Verb* c_IonChannelScriptInterface::m_FindVerb(const std::string& name) {
    using Host = c_IonChannelScriptInterface;
    // The state a channel starts in, at once rather than by opening or
    // closing over its first ticks; a channel without rules is never
    // updated, so one declared closed stays closed for good.
    static constexpr auto startIn = [](c_IonChannel& ch, bool open) {
        ch.m_targetOpen = open;
        ch.m_openness = open ? 1.0f : 0.0f;
    };
    // With the name alone a timer keeps the duration it has (0 when new).
    static constexpr auto ifTimer = [](Host& h, c_IonChannel& ch, const c_VMArgs& a, bool justDinged) {
        const std::string timer = bb_text_ToLower(bb_contenthost_Text(a, 0));
        bb_contenthost_CountMade(0, timer.size());
        int32_t duration = 0;
        if (a.size() >= 2) {
            // The duration is cut to a whole number, 30.7 to 30, and a second argument that is not
            // a number gives 0.
            duration = bb_maths_Trunc(num(a, 1));
        } else {
            // The name was lower-cased above and is compared as it stands. The loop does not stop
            // at a match, so the last timer of that name decides.
            for (const Ref<c_Timer>& t : ch.m_timers)
                if (t && t->m_name == timer) duration = t->m_duration;
        }
        h.p_AddTrigger(c_TriggerTimer::m_Create(&ch, timer, duration, justDinged));
    };
    // Each row holds the name, the least and most arguments, the label for a wrong count and the
    // handler. With 1 and 2 a verb takes one or two arguments; m_ANY as the minimum turns the
    // check off.
    static const c_Verb verbs[] = {
        {"start_open", c_Verb::m_ANY, c_Verb::m_ANY, "",
         [](Host&, c_IonChannel& ch, const c_VMArgs&) { startIn(ch, true); }},
        {"start_closed", c_Verb::m_ANY, c_Verb::m_ANY, "",
         [](Host&, c_IonChannel& ch, const c_VMArgs&) { startIn(ch, false); }},
        {"set_conductance", 2, 2, "channel.set_conductance",
         [](Host&, c_IonChannel& ch, const c_VMArgs& a) {
             ch.p_SetConductance2(bb_maths_Trunc(num(a, 0)), num(a, 1));
         }},
        {"set_conductance_opened", 2, 2, "channel.set_conductance",
         [](Host&, c_IonChannel& ch, const c_VMArgs& a) {
             ch.p_SetConductance2(bb_maths_Trunc(num(a, 0)), num(a, 1));
         }},
        // Closed channels conduct nothing; kept for older scripts.
        {"set_conductance_closed", c_Verb::m_ANY, c_Verb::m_ANY, "", [](Host&, c_IonChannel&, const c_VMArgs&) {}},
        {"set_modulation", 1, 1, "channel.set_modulation",
         [](Host&, c_IonChannel& ch, const c_VMArgs& a) { ch.m_modulation = num(a, 0); }},
        {"set_opening_speed", 1, 1, "channel.set_open_speed",
         [](Host&, c_IonChannel& ch, const c_VMArgs& a) { ch.p_SetOpenSpeed2(num(a, 0), true); }},
        {"set_closing_speed", 1, 1, "channel.set_open_speed",
         [](Host&, c_IonChannel& ch, const c_VMArgs& a) { ch.p_SetOpenSpeed2(num(a, 0), false); }},
        {"not", c_Verb::m_ANY, c_Verb::m_ANY, "",
         [](Host& h, c_IonChannel&, const c_VMArgs&) { h.m_negateNext = true; }},
        {"if_voltage_above", 1, 1, "channel.trigger_voltage",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) {
             h.p_AddTrigger(c_TriggerVoltage::m_Create(&ch, num(a, 0), true));
         }},
        {"if_voltage_below", 1, 1, "channel.trigger_voltage",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) {
             h.p_AddTrigger(c_TriggerVoltage::m_Create(&ch, num(a, 0), false));
         }},
        {"if_transmitter", 1, 1, "channel.trigger_transmitter",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) {
             h.p_AddTrigger(c_TriggerTransmitter::m_Create(&ch, bb_maths_Trunc(num(a, 0))));
         }},
        {"if_timer_justdinged", 1, 2, "channel.trigger_timer",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) { ifTimer(h, ch, a, true); }},
        {"if_timer", 1, 2, "channel.trigger_timer",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) { ifTimer(h, ch, a, false); }},
        {"if_random", 1, 2, "channel.trigger_random",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) {
             // Two arguments fill the closing pair and one fills the leading value: if_random(5,
             // 10) passes 0, true, 5, 10, while if_random(5) passes 5, false, 0, 0.
             if (a.size() >= 2) h.p_AddTrigger(c_TriggerRandom::m_Create(&ch, 0.0f, true, num(a, 0), num(a, 1)));
             else h.p_AddTrigger(c_TriggerRandom::m_Create(&ch, num(a, 0), false, 0.0f, 0.0f));
         }},
        {"if_open", 0, 0, "channel.trigger_open",
         [](Host& h, c_IonChannel& ch, const c_VMArgs&) { h.p_AddTrigger(c_TriggerChannelOpen::m_Create(&ch, true)); }},
        {"if_closed", 0, 0, "channel.trigger_open",
         [](Host& h, c_IonChannel& ch, const c_VMArgs&) {
             h.p_AddTrigger(c_TriggerChannelOpen::m_Create(&ch, false));
         }},
        {"if_locked", 0, 0, "channel.trigger_locked",
         [](Host& h, c_IonChannel& ch, const c_VMArgs&) {
             h.p_AddTrigger(c_TriggerChannelLocked::m_Create(&ch, true));
         }},
        {"if_unlocked", 0, 0, "channel.trigger_locked",
         [](Host& h, c_IonChannel& ch, const c_VMArgs&) {
             h.p_AddTrigger(c_TriggerChannelLocked::m_Create(&ch, false));
         }},
        {"if_keyboard", 1, 1, "channel.trigger_keyboard",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) {
             const std::string key = bb_contenthost_Text(a, 0);
             // Covers the copied text only; p_AddTrigger counts the trigger object itself.
             bb_contenthost_CountMade(0, key.size());
             h.p_AddTrigger(c_TriggerKeyboard::m_Create(&ch, key));
         }},
        {"open", 0, 0, "channel.effect_open/close",
         [](Host& h, c_IonChannel&, const c_VMArgs&) { h.p_AddEffect(c_IonTrigger::m_OPEN, 0, false); }},
        {"close", 0, 0, "channel.effect_open/close",
         [](Host& h, c_IonChannel&, const c_VMArgs&) { h.p_AddEffect(c_IonTrigger::m_CLOSE, 0, false); }},
        {"lock", 0, 0, "channel.effect_lock/unlock",
         [](Host& h, c_IonChannel&, const c_VMArgs&) { h.p_AddEffect(c_IonTrigger::m_LOCK, 0, false); }},
        {"unlock", 0, 0, "channel.effect_lock/unlock",
         [](Host& h, c_IonChannel&, const c_VMArgs&) { h.p_AddEffect(c_IonTrigger::m_UNLOCK, 0, false); }},
        {"reset_timer", 1, 1, "channel.effect_resettimer",
         [](Host& h, c_IonChannel& ch, const c_VMArgs& a) {
             // Tested before the timer is looked up, so without a trigger the channel is not asked
             // for an index and p_AddEffect only logs its message.
             if (!h.m_currentTrigger) {
                 h.p_AddEffect(c_IonTrigger::m_RESET_TIMER, 0, true);
                 return;
             }
             const std::string timer = bb_text_ToLower(bb_contenthost_Text(a, 0));
             bb_contenthost_CountMade(0, timer.size());
             // The effect keeps the index of the timer and not its name, which is lower-cased as
             // in ifTimer so both verbs mean the same timer.
             h.p_AddEffect(c_IonTrigger::m_RESET_TIMER, ch.p_TimerIndex(timer), true);
         }},
        {"release_transmitter", 1, 1, "channel.effect_transmitter",
         [](Host& h, c_IonChannel&, const c_VMArgs& a) {
             h.p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, bb_maths_Trunc(num(a, 0)), true);
         }},
    };
    return bb_contenthost_FindVerb<c_Verb>(verbs, name);
}

// Looks the verb up, checks the count and runs the handler on the current channel. The result is
// null for every verb, so they work only through what they change.
Ref<c_VMValue> c_IonChannelScriptInterface::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& a) {
    c_IonChannel* ch = m_channel;
    if (!ch) return nullptr;
    const c_Verb* verb = m_FindVerb(name);
    if (!verb) {
        bb_printlog_PrintLog("===== ERROR: No context for calling '" + name + "' found in internal object");
        return nullptr;
    }
    // Has to come before the handler, which reads missing arguments as 0: set_conductance(1) ends
    // the script here instead of passing 0 as its second value.
    verb->p_CheckCount(a);
    verb->m_run(*this, *ch, a);
    return nullptr;
}
