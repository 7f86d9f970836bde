// The running level's commands (c_LevelScriptOperation): timers, the player
// creature and its brain, the dish, the workshop, the HUD and voice lines.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/limb.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "levels/level.h"
#include "levels/levelcommands.h"
#include "levels/levelhooks.h"
#include "levels/levelscript.h"
#include "levels/liveroom.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/synapse.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "script/mathlib.h"
#include "shell/lineset.h"

namespace {

using bb_levelargs::Number;
using bb_levelargs::StoredNumber;
using bb_levelargs::Text;
using bb_levelargs::TextForm;

const std::string kLinesFolder = "lines";
// The canvas layer whose coordinates a brain tile's pixel position is in. The "circuit" pointer
// converts from this layer to the screen.
const std::string kBrainLayer = "brainhud";
// Title of the popout when set_gif_popout is called with a path alone.
const std::string kGifTitle = "Gif";
// The undo stack cannot step back below two steps; far more than a
// thousand is only memory.
constexpr int32_t kMinUndo = 2;
constexpr int32_t kMaxUndo = 1000;
// Delay before the next line when a line names its set.
constexpr int32_t kSetLineDelayMs = 1000;
// What get_creature_name answers when no creature in the dish has the id asked for.
const std::string kNoCreatureName = "creature";
// Distances are told to scripts in units of 25 pixels.
constexpr float kPixelsPerDistance = 25.0f;

// Script answers leave this file as floats or strings, so a yes or no goes out as 1 or 0 and a
// count as a float.
Ref<c_VMValue> number(float x) { return c_VMValue::m_CreateFloat(x); }
Ref<c_VMValue> text(const std::string& s) { return c_VMValue::m_CreateString(s); }

// What the operation commands work on, found once per call.
struct Ops {
    // These are references, not owners, so an Ops must not outlive the m_VMCall that builds it.
    // That call holds the level's Ref for as long as the Ops is in use.
    c_LevelScriptInterface& host;
    c_Level& level;
    const c_VMArgs& a;

    // Null while the level has no screen. Queries use this and fall back to a default answer;
    // commands that cannot work without a screen go through needScreen, which logs.
    c_LevelScreen* screen() const { return level.p_screen(); }
    Ref<c_DishEngine> dish() const { return level.p_dish(); }
    // The player is reached through the screen, so without a screen there is no player either, and
    // the queries below then answer zero.
    Ref<c_Creature> player() const {
        c_LevelScreen* s = screen();
        return s ? s->p_LevelPlayerCreature() : nullptr;
    }
    // Null both when there is no player and when the player has no brain, so callers need a single
    // test.
    Ref<c_Brain> playerBrain() const {
        Ref<c_Creature> p = player();
        return p ? p->m_brain : nullptr;
    }
    // The screen, or null after logging that the command needs it.
    c_LevelScreen* needScreen(const std::string& command) const {
        c_LevelScreen* s = screen();
        if (!s) bb_levelargs::Refuse(host, command, "needs the game screen");
        return s;
    }
    // Locking yields an owning Ref, which keeps the voice lines alive until the caller is done
    // with them.
    Ref<c_LevelLines> needLines(const std::string& command) const {
        Ref<c_LevelLines> lines = c_LevelHooks::m_lines.lock();
        if (!lines) bb_levelargs::Refuse(host, command, "needs the voice lines");
        return lines;
    }
    // True means the caller must stop. It guards commands that would otherwise read an argument
    // that was not given.
    bool tooFew(const std::string& command, size_t needed) const {
        return bb_levelargs::TooFew(host, command, a, needed);
    }
    bool finite(const std::string& command, std::initializer_list<float> values) const {
        return bb_levelargs::Finite(host, command, values);
    }
};

// Lower-cases both sides on each call. Loops that compare many names against one key lower the key
// once beforehand instead.
bool equalsIgnoringCase(const std::string& a, const std::string& b) { return bb_text_ToLower(a) == bb_text_ToLower(b); }

// A count of milliseconds of a finite, non-negative amount, held at the
// longest a timer counts.
int32_t saturatedMs(double ms) {
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0 along
    // with zero and negative amounts.
    if (!(ms > 0.0)) return 0;
    // The range is tested before the cast, because converting a double that does not fit an
    // int32_t is undefined. Fractions are cut off, so 4.8 ms counts as 4.
    return ms >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(ms);
}

// ------------------------------------------------------------ timers

void timerCreate(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 2, 2, "level.timer_create");
    const std::string name = Text(o.a, 0);
    // The seconds are read as a number, so the text "5" gives five seconds.
    const float seconds = Number(o.a, 1);
    // Must come before the sign test: NaN is not below zero and would pass it.
    if (!o.finite("timer_create", {seconds})) return;
    // Zero is allowed and makes a timer of no length.
    if (seconds < 0.0f) {
        bb_levelargs::Refuse(o.host, "timer_create", "a timer cannot run for a negative time");
        return;
    }
    // Tested before the timer is made, so a script that keeps creating timers cannot grow the list
    // past the limit.
    if (o.level.m_timers.size() >= c_Level::m_MAX_TIMERS) {
        o.host.p_LogOnce("timer_create", "the level keeps " +
                                             bb_text_FromInt(static_cast<int64_t>(c_Level::m_MAX_TIMERS)) +
                                             " timers already; no more are made");
        return;
    }
    // The product is taken in double and then held to the int32_t range: 2.5 seconds give 2500 ms,
    // while 3,000,000 seconds would be 3,000,000,000 ms and are held at 2,147,483,647.
    Ref<c_Timer> timer = c_Timer::m_Create(name, saturatedMs(static_cast<double>(seconds) * 1000.0), &o.level.m_timers);
    // A new timer runs once; a script that wants it to repeat calls timer_loop afterwards.
    if (timer) timer->m_loop = false;
}

// Null when no timer in the level's list has the name, so callers test the result before use.
Ref<c_Timer> timerNamed(const Ops& o, size_t i) { return c_Timer::m_Get(o.level.m_timers, Text(o.a, i)); }

// Answers three commands that share the lookup. A missing timer reads as 0, which a script cannot
// tell from a timer that has run out. The first two only read; timer_tick also advances the timer,
// so calling it twice in one update moves it two steps.
Ref<c_VMValue> timerQuery(const Ops& o, const std::string& name) {
    if (o.tooFew(name, 1)) return number(0.0f);
    Ref<c_Timer> timer = timerNamed(o, 0);
    if (!timer) return number(0.0f);
    // In seconds: 2500 ms remaining is told as 2.5.
    if (name == "timer_current") return number(static_cast<float>(timer->m_remaining) * 0.001f);
    // In milliseconds, unlike timer_current: a 5000 ms timer with 2000 ms remaining answers 3000.
    // The subtraction is done in 64 bits so that it cannot overflow.
    if (name == "timer_elapsed")
        return number(static_cast<float>(static_cast<int64_t>(timer->m_duration) - timer->m_remaining));
    // timer_tick: simulated time, so a paused dish holds the level's timers.
    Ref<c_DishEngine> dish = o.dish();
    // Without a dish, time runs at the plain frame rate.
    const float modifier = dish ? dish->p_TimeModifier() : 1.0f;
    // A modifier that is not finite counts as 0 and holds the timer. A 16 ms frame at modifier 0.5
    // steps the timer by 8 ms.
    const double step = static_cast<double>(c_TimeKeeper::m_FrameMs()) * (std::isfinite(modifier) ? modifier : 0.0f);
    return number(timer->p_Tick(saturatedMs(step)) ? 1.0f : 0.0f);
}

// ------------------------------------------------------------ the player

Ref<c_VMValue> creatureHasPart(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 1, 1, "level.creature_has_part");
    Ref<c_Creature> p = o.player();
    // No player is an ordinary state for a script to ask in, so it is answered with 0 and not
    // logged.
    if (!p) return number(0.0f);
    // Lower-cased like every other name query, so "Eye" finds the eyes.
    const std::string wanted = bb_text_ToLower(Text(o.a, 0));
    // The answer is a count, not a flag: two limbs of the wanted name give 2. Branches that are
    // not marked as a limb's base are passed over, so the other branches of a limb do not add to
    // it.
    int32_t n = 0;
    for (const Ref<c_Branch>& b : p->m_branches)
        if (b && b->m_isLimbBase && b->m_limb && bb_text_ToLower(b->m_limb->m_name) == wanted) ++n;
    return number(static_cast<float>(n));
}

Ref<c_VMValue> creatureHasNeuron(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 1, 1, "level.creature_has_neuron");
    Ref<c_Brain> brain = o.playerBrain();
    if (!brain) return number(0.0f);
    const std::string wanted = Text(o.a, 0);
    int32_t n = 0;
    // Biobits without a soma are left out even when their name matches.
    for (const Ref<c_Biobit>& b : brain->m_biobits)
        if (b && b->p_soma() && equalsIgnoringCase(b->m_name, wanted)) ++n;
    return number(static_cast<float>(n));
}

Ref<c_VMValue> creatureHasSynapse(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 1, 2, "level.creature_has_synapse");
    Ref<c_Brain> brain = o.playerBrain();
    if (!brain) return number(0.0f);
    const std::string type = Text(o.a, 0);
    // Optional target name. Left out or empty, synapses count whatever they connect to.
    const std::string post = o.a.size() > 1 ? Text(o.a, 1) : "";
    int32_t n = 0;
    for (const Ref<c_Biobit>& b : brain->m_biobits) {
        if (!b) continue;
        for (const Ref<c_Synapse>& s : b->m_synapses) {
            if (!s || !equalsIgnoringCase(s->m_name, type)) continue;
            if (!post.empty()) {
                // The target is held weakly and may be gone. Such a synapse is skipped when a
                // target name was asked for, but still counts when none was. With three synapses
                // of the type, one of them onto the named target, the answer is 1 with the second
                // argument and 3 without it.
                Ref<c_Biobit> target = s->m_postRef.lock();
                if (!target || !equalsIgnoringCase(target->m_name, post)) continue;
            }
            ++n;
        }
    }
    return number(static_cast<float>(n));
}

// Width and height of the player between its parts' centres.
c_Vector2 creatureSize(const Ops& o) {
    Ref<c_Creature> p = o.player();
    if (!p) return c_Vector2(0.0f, 0.0f);
    // Each bound starts at the far opposite end, so the first body found replaces all four. Bodies
    // at x 10, 25 and 40 give a width of 30.
    float minX = 999999.0f, minY = 999999.0f, maxX = -999999.0f, maxY = -999999.0f;
    bool any = false;
    for (const Ref<c_Branch>& b : p->m_branches) {
        // Branches without a physics body have no position to measure.
        if (!b || !b->m_body) continue;
        const b2Vec2 at = b->m_body->GetPosition();
        minX = std::min(minX, at.x);
        minY = std::min(minY, at.y);
        maxX = std::max(maxX, at.x);
        maxY = std::max(maxY, at.y);
        any = true;
    }
    // Without this test a player with no bodies would answer with the difference of the starting
    // bounds, a large negative size. A single body gives 0 by 0.
    return any ? c_Vector2(maxX - minX, maxY - minY) : c_Vector2(0.0f, 0.0f);
}

// ------------------------------------------------------------ the brain

bool cellMatches(const c_Biobit& b, const std::string& key) {
    // The key must already be lower-case, since only the cell's own texts are lowered here. Either
    // the name or the description may match it, so one key can select several cells.
    return bb_text_ToLower(b.m_name) == key || bb_text_ToLower(b.m_description) == key;
}

void hideNeurons(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 0, 1, "level.creature_hide_neurons");
    // The key is required here: there is no form of this command that hides every neuron.
    if (o.tooFew("creature_hide_neurons", 1)) return;
    Ref<c_Brain> brain = o.playerBrain();
    if (!brain) return;
    const std::string key = bb_text_ToLower(Text(o.a, 0));
    for (const Ref<c_Biobit>& b : brain->m_biobits)
        if (b && cellMatches(*b, key)) b->m_hidden = true;
}

void resetIons(const Ops& o) {
    Ref<c_Brain> brain = o.playerBrain();
    if (!brain) return;
    // Missing concentrations are made first, so that a brain that has none yet can be reset too.
    if (!brain->m_outsideIons) brain->m_outsideIons = c_IonConcentration::m_new();
    brain->m_outsideIons->p_Set38(c_Ion::m_NA, c_Brain::m_OUTSIDE_NA);
    brain->m_outsideIons->p_Set38(c_Ion::m_K, c_Brain::m_OUTSIDE_K);
    for (const Ref<c_Cell>& cell : brain->m_cells) {
        if (!cell) continue;
        if (!cell->m_insideIons) cell->m_insideIons = c_IonConcentration::m_new();
        cell->m_insideIons->p_Set38(c_Ion::m_NA, c_Cell::m_INSIDE_NA);
        cell->m_insideIons->p_Set38(c_Ion::m_K, c_Cell::m_INSIDE_K);
        // Recalculated after both inside values are written and after the outside was set above
        // the loop; otherwise the cell would go on with voltages worked out from the old
        // concentrations.
        cell->p_CalculateIonVoltages();
    }
}

// Disabling leaves a neuron its leak and the channels of its synapses.
void setNeuronsActive(const Ops& o, bool active) {
    bb_mcbfunc_EnsureParamLength(o.a, 0, 1, "level.creature_disable_neurons");
    // The refusal names the command the script called, as both commands end up here.
    if (o.tooFew(active ? "creature_enable_neurons" : "creature_disable_neurons", 1)) return;
    Ref<c_Brain> brain = o.playerBrain();
    if (!brain) return;
    const std::string key = bb_text_ToLower(Text(o.a, 0));
    for (const Ref<c_Biobit>& b : brain->m_biobits) {
        if (!b || !cellMatches(*b, key)) continue;
        for (const Ref<c_IonChannel>& c : b->m_channels) {
            if (!c) continue;
            // This assigns the flag and does not combine it with the old one. Disabling therefore
            // also switches on a leak or transmitter channel that was off, and enabling switches
            // on every channel of the matching cells, including those creature_disable_channels
            // had turned off.
            c->m_active = active || bb_text_ToLower(c->m_name).starts_with("leak") ||
                          c->p_GetReleasesTransmitters() > 0 || c->p_GetRespondsTransmitters() > 0;
        }
    }
}

void setChannelsActive(const Ops& o, bool active) {
    bb_mcbfunc_EnsureParamLength(o.a, 0, 1, "level.creature_[en/dis]able_channels");
    Ref<c_Brain> brain = o.playerBrain();
    if (!brain) return;
    // No argument leaves the key empty, which the loop below takes as every channel. Unlike
    // setNeuronsActive, this reaches the channels of all biobits and makes no exception for leak
    // or synapse channels.
    const std::string key = o.a.size() == 1 ? bb_text_ToLower(Text(o.a, 0)) : "";
    for (const Ref<c_Biobit>& b : brain->m_biobits) {
        if (!b) continue;
        for (const Ref<c_IonChannel>& c : b->m_channels)
            if (c && (key.empty() || bb_text_ToLower(c->m_name) == key || bb_text_ToLower(c->m_longName) == key))
                c->m_active = active;
    }
}

// ------------------------------------------------------------ the dish

c_Creature* creatureById(const c_DishEngine* dish, int32_t id) {
    // Accepts a null dish so that callers can pass dish.get() untested. The pointer returned is
    // not an owner; it is good only while the dish keeps the creature.
    if (!dish) return nullptr;
    for (const Ref<c_Creature>& c : dish->m_creatures)
        if (c && c->m_id == id) return c.get();
    return nullptr;
}

// The place a check_distance argument names, by the first rule that applies.
c_Vector2 placeOf(const Ops& o, const std::string& name) {
    // The rules run in order: the player, a beacon, a marker, a creature's id, an item's id. A
    // name that fits none ends at (0, 0) without a message, so a misspelt name yields a distance
    // measured from there.
    if (name.empty()) return c_Vector2(0.0f, 0.0f);
    // With no player the name falls through to the later rules, where a beacon or marker called
    // "player" could still answer.
    if (name == "player")
        if (Ref<c_Creature> p = o.player()) {
            // The player is measured at its centre of mass, while a creature found by id below is
            // measured at p_GetPosition.
            const Ref<c_Vector2> at = p->p_GetCenterOfMass();
            return c_Vector2(at->p_x(), at->p_y());
        }
    // Beacons come before markers, so a beacon hides a marker of the same name.
    if (Ref<c_LevelBeacon> beacon = c_LevelBeacon::m_GetFromList(name, o.level.m_beacons)) return beacon->m_position;
    // Markers are found ignoring case, as every other level command finds
    // them.
    if (c_Vector2 marker; o.level.p_FindMarker(name, &marker)) return marker;
    Ref<c_DishEngine> dish = o.dish();
    // From here on the name is read as an id number.
    const int32_t id = bb_text_ToInt(name);
    if (c_Creature* c = creatureById(dish.get(), id)) {
        const Ref<c_Vector2> at = c->p_GetPosition();
        return c_Vector2(at->p_x(), at->p_y());
    }
    // The lookup needs a dish and a positive id, and the item found must have a body, since its
    // position is read from there.
    if (c_Item* item = dish && id > 0 ? dish->p_GetItemByID(id) : nullptr; item && item->m_body) {
        const b2Vec2 at = item->m_body->GetPosition();
        return c_Vector2(at.x, at.y);
    }
    return c_Vector2(0.0f, 0.0f);
}

Ref<c_VMValue> checkDistance(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 2, 2, "level.check_distance");
    const c_Vector2 from = placeOf(o, Text(o.a, 0)), to = placeOf(o, Text(o.a, 1));
    const float dx = to.p_x() - from.p_x(), dy = to.p_y() - from.p_y();
    // Places 300 apart in x and 400 in y are 500 apart, which the script hears as 20.
    return number(std::sqrt(dx * dx + dy * dy) / kPixelsPerDistance);
}

void beaconCapture(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 2, 2, "level.beacon_capture");
    Ref<c_LevelBeacon> beacon = c_LevelBeacon::m_GetFromList(Text(o.a, 0), o.level.m_beacons);
    const std::string who = bb_text_ToLower(Text(o.a, 1));
    Ref<c_Creature> creature;
    // The word "player" is taken before the dish is searched, so a dish creature with that name is
    // not reached by it.
    if (who == "player") {
        creature = o.player();
    } else if (Ref<c_DishEngine> dish = o.dish()) {
        const int32_t id = bb_text_ToInt(who);
        // The loop does not stop at a match, so when several creatures share the name, the last in
        // the dish's list is the one caught.
        for (const Ref<c_Creature>& c : dish->m_creatures)
            if (c && (bb_text_ToLower(c->m_name) == who || c->m_id == id)) creature = c;
    }
    // Beacon and creature are checked separately, so a call with both names wrong logs both, and
    // the capture needs both to be found.
    if (!beacon) bb_printlog_PrintLog("ERROR: could not find beacon '" + Text(o.a, 0) + "'");
    if (!creature) bb_printlog_PrintLog("ERROR: could not find creature '" + who + "'");
    if (beacon && creature) beacon->p_CatchCreature(creature);
}

Ref<c_VMValue> countCreatures(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 0, 1, "level.count_creatures");
    Ref<c_DishEngine> dish = o.dish();
    if (!dish) return number(0.0f);
    const std::string name = o.a.size() == 1 ? Text(o.a, 0) : "";
    int32_t n = 0;
    for (const Ref<c_Creature>& c : dish->m_creatures) {
        // A creature can still be in the dish's list when it is dead or its core is gone or no
        // longer alive; such creatures do not count.
        if (!c || c->m_dead || !c->m_core || !c->m_core->p_IsAlive()) continue;
        if (name.empty() || equalsIgnoringCase(c->m_name, name)) ++n;
    }
    return number(static_cast<float>(n));
}

Ref<c_VMValue> countItems(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 0, 1, "level.count_items");
    Ref<c_DishEngine> dish = o.dish();
    if (!dish) return number(0.0f);
    // No argument leaves the name empty, which counts every item in the dish.
    const std::string name = o.a.size() == 1 ? Text(o.a, 0) : "";
    int32_t n = 0;
    for (const Ref<c_Item>& item : dish->m_items)
        if (item && (name.empty() || equalsIgnoringCase(item->m_name, name))) ++n;
    return number(static_cast<float>(n));
}

Ref<c_VMValue> countItemTags(const Ops& o) {
    if (o.tooFew("count_item_tags", 1)) return number(0.0f);
    Ref<c_DishEngine> dish = o.dish();
    if (!dish) return number(0.0f);
    // The wanted tag is lowered but the items' tags are compared as stored, so a match relies on
    // tags being kept in lower case. An item counts once, however often it carries the tag.
    const std::string tag = bb_text_ToLower(Text(o.a, 0));
    int32_t n = 0;
    for (const Ref<c_Item>& item : dish->m_items)
        if (item && std::find(item->m_tags.begin(), item->m_tags.end(), tag) != item->m_tags.end()) ++n;
    return number(static_cast<float>(n));
}

void clearItemTags(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 0, 1, "level.clear_item_tags");
    Ref<c_DishEngine> dish = o.dish();
    if (!dish) return;
    // An empty tag, whether passed or from a missing argument, strips all tags from every item.
    const std::string tag = o.a.size() == 1 ? bb_text_ToLower(Text(o.a, 0)) : "";
    for (const Ref<c_Item>& item : dish->m_items) {
        if (!item) continue;
        if (tag.empty()) {
            item->m_tags.clear();
        } else if (auto it = std::find(item->m_tags.begin(), item->m_tags.end(), tag); it != item->m_tags.end()) {
            // Removes the first occurrence of the tag. Erasing here does not disturb the outer
            // loop, which walks the items and not this list.
            item->m_tags.erase(it);
        }
    }
}

void killAllCreatures(const Ops& o) {
    Ref<c_DishEngine> dish = o.dish();
    if (!dish) return;
    // Walks a copy of the list, because a dying creature may change the dish's own list and break
    // the iteration. The copied Refs also keep each creature alive through its call.
    for (const Ref<c_Creature>& c : std::vector<Ref<c_Creature>>(dish->m_creatures))
        if (c) c->p_Die();
    // Copied after the creatures have died, so an egg added to the dish meanwhile is included.
    // Items that are not eggs are left alone.
    for (const Ref<c_Item>& item : std::vector<Ref<c_Item>>(dish->m_items))
        if (dynamic_cast<c_ItemEgg*>(item.get())) item->p_Die();
}

void hatchAllEggs(const Ops& o) {
    Ref<c_DishEngine> dish = o.dish();
    if (!dish) return;
    // A copy for the same reason as in killAllCreatures: hatching may add to or remove from the
    // dish's items while the loop runs.
    for (const Ref<c_Item>& item : std::vector<Ref<c_Item>>(dish->m_items))
        if (auto* egg = dynamic_cast<c_ItemEgg*>(item.get())) egg->p_Hatch();
}

// ------------------------------------------------------------ workshop and HUD

// The neuron "circuit" points at: an unconnected soma of the cell name is
// preferred (the last such), else the first soma of that name or the first
// biobit holding a synapse of that type.
c_Biobit* circuitNeuron(const c_Brain& brain, const std::string& target) {
    // The target must be lower-case. With three live somas of the name, the first connected, the
    // second not and the third connected, the first is taken, the second replaces it, and the
    // third changes nothing.
    c_Biobit* found = nullptr;
    for (const Ref<c_Biobit>& b : brain.m_biobits) {
        if (!b) continue;
        if (b->p_soma() && !b->m_dead && bb_text_ToLower(b->m_name) == target && (!found || b->m_connections.empty()))
            found = b.get();
        // A synapse match only fills an empty result, but a later unconnected soma of the name can
        // still replace it.
        for (const Ref<c_Synapse>& s : b->m_synapses)
            if (s && bb_text_ToLower(s->m_name) == target && !found) found = b.get();
    }
    return found;
}

void setTutorialPointer(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 2, 2, "level.set_tutorialpointer");
    // Even clearing the pointer needs the screen here, so without one the pointer keeps its state;
    // hide_tutorialpointer works without a screen.
    c_LevelScreen* screen = o.needScreen("set_tutorialpointer");
    if (!screen) return;
    const std::string place = bb_text_ToLower(Text(o.a, 0));
    const std::string target = bb_text_ToLower(Text(o.a, 1));
    // Dereferenced untested: the level must have made its pointer before a script runs this
    // command.
    c_TutorialPointer& pointer = *o.level.m_tutorialPointer;
    if (place == "circuit") {
        Ref<c_Creature> p = o.player();
        // The ring marks a spot in the brain view, so it is hidden while another view has the
        // focus or there is no player.
        if (!p || screen->p_LevelFocus() != c_LevelScreen::m_FOCUS_BRAIN) {
            pointer.p_Deactivate2();
            return;
        }
        c_Biobit* neuron = p->m_brain ? circuitNeuron(*p->m_brain, target) : nullptr;
        Ref<c_ZelCanvas> canvas = o.level.p_canvas();
        Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(kBrainLayer) : nullptr;
        // When the neuron, its tile or the layer is not there, the pointer stays as it was and is
        // not hidden.
        if (!neuron || !neuron->m_tile || !layer) return;
        // Two conversions lead to the screen: the tile's grid position becomes pixels of the brain
        // layer, and the canvas turns these into a screen point.
        const Ref<c_Vector2> tile = c_Ganglion::m_TilePixelPosition(*neuron->m_tile->m_position, nullptr);
        if (Ref<c_Vector2> at = tile ? canvas->p_LayerToScreen(*tile, layer) : nullptr) pointer.p_SetTarget(at.get());
        return;
    }
    // Answered here without asking the screen, as there is nothing to point at without a player.
    if (place == "creature" && !o.player()) {
        pointer.p_Deactivate2();
        return;
    }
    // Other places are resolved by the screen. An answer that is neither hide nor a rectangle
    // leaves the pointer unchanged.
    const c_LevelPointerPlace answer = screen->p_LevelPointerPlace(place, target);
    if (answer.m_kind == c_LevelPointerPlace::m_HIDE) {
        pointer.p_Deactivate2();
    } else if (answer.m_kind == c_LevelPointerPlace::m_RECT) {
        // The ring surrounds a point, so the rectangle is reduced to its middle: one at (100, 50)
        // sized 40 by 20 gives (120, 60). Passing a local is fine because p_SetTarget copies the
        // point.
        const c_Vector2 centre(answer.m_x + answer.m_width * 0.5f, answer.m_y + answer.m_height * 0.5f);
        pointer.p_SetTarget(&centre);
    }
}

void setObjective(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 1, 2, "level.set_objective");
    std::string shown = TextForm(o.a, 0);
    if (o.a.size() > 1) {
        const std::string kind = bb_text_ToLower(Text(o.a, 1));
        // Rounded up, so a remainder is not shown as nothing left: 12.3 becomes 13 and 0.2 becomes
        // 1.
        const float value = static_cast<float>(std::ceil(bb_text_ToNumber(shown)));
        if (kind == "distance") shown = bb_zuzev_NumberText(value) + " m";
        else if (kind == "calories") shown = bb_zuzev_NumberText(value) + " calories remaining";
    }
    // A text that is the name of a timer is replaced by that timer's remaining time. The panel
    // receives a finished string, so the clock moves only as the script repeats the command.
    if (Ref<c_Timer> timer = c_Timer::m_Get(o.level.m_timers, shown))
        shown = bb_strings_MillisecsToTimeString(timer->m_remaining);
    // Comes after the other forms so that it overrides them: once the level is completed the panel
    // is emptied, and so hidden, even if the script keeps setting objectives.
    if (o.level.m_completed) shown = "";
    c_LevelScreen* screen = o.needScreen("set_objective");
    if (Ref<c_LevelObjective> panel = screen ? screen->p_LevelObjective() : nullptr) {
        panel->p_SetObjective(shown);
        // The screen is told the text as displayed, after formatting, and only when there was a
        // panel to show it.
        screen->p_LevelDid(c_LevelScreen::m_DID_OBJECTIVE, shown);
    }
}

// The screen hears that the pointer may have moved.
void pointerMoved(const Ops& o) {
    // Uses the silent lookup: a missing screen has already been logged by set_tutorialpointer, and
    // hiding the pointer does not need one.
    if (c_LevelScreen* screen = o.screen()) screen->p_LevelDid(c_LevelScreen::m_DID_POINTER, "");
}

void setGifPopout(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 1, 2, "level.set_gif_popout");
    const std::string path = TextForm(o.a, 0);
    const std::string title = o.a.size() > 1 ? TextForm(o.a, 1) : kGifTitle;
    // A path that fails the check ends the command before the screen sees it. An empty path skips
    // the check and is passed on.
    if (!path.empty() && bb_data_JoinChecked("", path).empty()) return;
    if (c_LevelScreen* screen = o.needScreen("set_gif_popout")) screen->p_LevelSetGifPopout(path, title);
}

void addContestantToEndscreen(const Ops& o) {
    if (o.tooFew("add_contestant_to_endscreen", 2)) return;
    const float ms = Number(o.a, 1);
    // As in timerCreate, the finite test comes first because NaN would pass the sign test.
    if (!o.finite("add_contestant_to_endscreen", {ms})) return;
    if (ms < 0.0f) {
        bb_levelargs::Refuse(o.host, "add_contestant_to_endscreen", "a time cannot be negative");
        return;
    }
    // A script can run before the end screen exists, so this is refused and logged instead of
    // dereferenced.
    if (!o.level.m_endScreen) {
        bb_levelargs::Refuse(o.host, "add_contestant_to_endscreen",
                             "needs the end screen, which the level makes once it loads");
        return;
    }
    o.level.m_endScreen->p_PlaceContestant(TextForm(o.a, 0), ms);
}

// ------------------------------------------------------------ voice lines

// A set name that names a file of the line folder; "" (logged) otherwise.
bool lineSetNameOk(const std::string& set) { return !bb_data_JoinChecked(kLinesFolder, set + ".csv").empty(); }

void loadLineset(const Ops& o) {
    bb_mcbfunc_EnsureParamLength(o.a, 1, 1, "level.load_lineset");
    const std::string set = Text(o.a, 0);
    // The name comes from the script and becomes part of a file path, so it is checked before
    // anything uses it.
    if (!lineSetNameOk(set)) return;
    // Setting the default and buffering are independent steps: without the voice lines the refusal
    // is logged, and the set is still loaded and buffered below.
    if (Ref<c_LevelLines> lines = o.needLines("load_lineset")) lines->p_LinesSetDefaultSet(set);
    // A set that does not load has nothing to buffer.
    if (Ref<c_LineSet> loaded = c_LineSet::m_Load(set)) loaded->p_Buffer();
    else bb_levelargs::Refuse(o.host, "load_lineset", "line set '" + set + "' is missing or empty");
}

// Serves the three play commands. The interrupt flag is handed on with the queued line, while
// softInterrupt empties the queue first. Refusals from any of them are logged as "play_line".
void playLine(const Ops& o, bool interrupt, bool softInterrupt) {
    bb_mcbfunc_EnsureParamLength(o.a, 1, 2, "level.play_line");
    const std::string id = Text(o.a, 0);
    std::string set;
    if (o.a.size() > 1) {
        set = Text(o.a, 1);
        // A set name that fails the check drops the line altogether; it does not fall back to the
        // default set.
        if (!lineSetNameOk(set)) return;
    }
    Ref<c_LevelLines> lines = o.needLines("play_line");
    if (!lines) return;
    // Depends on the argument being given, not on what it says. Without it the set stays empty and
    // no delay is added.
    if (o.a.size() > 1) lines->p_LinesDelay(kSetLineDelayMs);
    // Must come before the new line is queued, or that line would be thrown out with the waiting
    // ones.
    if (softInterrupt) lines->p_LinesEmpty();
    lines->p_LinesQueue(id, set, interrupt);
}

}  // namespace

// ---------------------------------------------------------------- dispatch

bool c_LevelScriptOperation::m_VMCall(c_LevelScriptInterface* h, c_VMScope*, const std::string& name, const c_VMArgs& a,
                                      Ref<c_VMValue>& result) {
    m_script = h;
    // Cleared first, so commands that have no answer, or that are refused, leave the result null.
    result = nullptr;
    // Held in a local Ref for the whole call, because the Ops below refers to the level without
    // owning it and a command may end up leaving the level.
    Ref<c_Level> level = h->p_level();
    if (!level) return false;
    const Ops o{*h, *level, a};
    if (name == "mouse_down") {
        // The cursor is tested first, so the button is not read before a main cursor exists.
        result = number(c_Cursor::m_main && c_Cursor::m_left().m_down ? 1.0f : 0.0f);
    } else if (name == "timer_create") {
        timerCreate(o);
    } else if (name == "timer_loop") {
        bb_mcbfunc_EnsureParamLength(a, 2, 2, "level.timer_loop");
        // A value above 0 turns looping on; 0 or less turns it off.
        if (Ref<c_Timer> timer = timerNamed(o, 0)) timer->m_loop = StoredNumber(a, 1) > 0.0f;
    } else if (name == "timer_reset") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "level.timer_reset");
        if (Ref<c_Timer> timer = timerNamed(o, 0)) {
            timer->m_remaining = timer->m_duration;
            // A timer of no length is left marked as fired, while others start again unfired.
            timer->m_fired = timer->m_duration <= 0;
        }
    } else if (name == "timer_current" || name == "timer_elapsed" || name == "timer_tick") {
        result = timerQuery(o, name);
    } else if (name == "creature_has_part") {
        result = creatureHasPart(o);
    } else if (name == "creature_has_muscle") {
        bb_mcbfunc_EnsureParamLength(a, 0, 0, "level.creature_has_muscle");
        Ref<c_Creature> p = o.player();
        result = number(p ? static_cast<float>(p->m_muscles.size()) : 0.0f);
    } else if (name == "creature_has_neuron") {
        result = creatureHasNeuron(o);
    } else if (name == "creature_has_synapse") {
        result = creatureHasSynapse(o);
    } else if (name == "creature_is_saved") {
        bb_mcbfunc_EnsureParamLength(a, 0, 0, "level.creature_is_saved");
        auto it = level->m_variables.find("opened_save_window");
        // The variable is text, and only exactly "true" counts; a missing variable means not
        // saved.
        result = number(it != level->m_variables.end() && it->second == "true" ? 1.0f : 0.0f);
    } else if (name == "creature_width") {
        result = number(creatureSize(o).p_x());
    } else if (name == "creature_height") {
        result = number(creatureSize(o).p_y());
    } else if (name == "creature_hide_neurons") {
        hideNeurons(o);
    } else if (name == "creature_unablate_neurons") {
        if (Ref<c_Brain> brain = o.playerBrain())
            for (const Ref<c_Cell>& cell : brain->m_cells)
                if (cell) cell->m_ablated = false;
    } else if (name == "creature_reset_ions") {
        resetIons(o);
    } else if (name == "creature_reset_optogenetics") {
        if (Ref<c_Brain> brain = o.playerBrain()) {
            brain->m_optogeneticLight = c_Brain::m_LIGHT_NONE;
            for (const Ref<c_Biobit>& b : brain->m_biobits)
                if (b) {
                    // The kind is cleared before p_MadeChange is called, so whatever reacts to the
                    // change finds the new value.
                    b->m_optogeneticKind = 0;
                    b->p_MadeChange();
                }
        }
    } else if (name == "creature_jolt_neurons") {
        if (Ref<c_Brain> brain = o.playerBrain())
            for (const Ref<c_Biobit>& b : brain->m_biobits)
                if (b) b->m_stimulation = static_cast<int32_t>(std::floor(bb_random_Rnd() * 3.0f));
    } else if (name == "creature_disable_neurons" || name == "creature_enable_neurons") {
        setNeuronsActive(o, name == "creature_enable_neurons");
    } else if (name == "creature_disable_channels" || name == "creature_enable_channels") {
        setChannelsActive(o, name == "creature_enable_channels");
    } else if (name == "window_focus") {
        c_LevelScreen* screen = o.screen();
        // Without a screen the body view is reported as focused.
        result = number(static_cast<float>(screen ? screen->p_LevelFocus() : c_LevelScreen::m_FOCUS_BODY));
    } else if (name == "window_set_focus") {
        // A refused command still returns true, because the name was recognised; false is kept for
        // names this function does not know.
        if (o.tooFew(name, 1)) return true;
        const float focus = Number(a, 0);
        if (!o.finite(name, {focus})) return true;
        // The focus was checked to be finite above, since NaN or infinity has no whole number to
        // be cut to.
        if (c_LevelScreen* screen = o.needScreen(name)) screen->p_LevelSetFocus(bb_maths_Trunc(focus));
    } else if (name == "brain_painting") {
        c_LevelScreen* screen = o.screen();
        result = text(screen ? screen->p_LevelPaintType() : "");
    } else if (name == "brain_stimulator") {
        result = number(1.0f);
    } else if (name == "editor_category") {
        c_LevelScreen* screen = o.screen();
        result = text(screen ? screen->p_LevelEditorCategory() : "n/a");
    } else if (name == "editor_symmetry") {
        c_LevelScreen* screen = o.screen();
        result = number(screen && screen->p_LevelEditorSymmetry() ? 1.0f : 0.0f);
    } else if (name == "set_max_undo") {
        if (o.tooFew(name, 1)) return true;
        const float limit = Number(a, 0);
        if (!o.finite(name, {limit})) return true;
        // Clamped as a float and cast afterwards, so a huge number cannot overflow the cast. 1
        // becomes 2, 50.7 becomes 50 and 5000 becomes 1000.
        const int32_t held =
            static_cast<int32_t>(std::clamp(limit, static_cast<float>(kMinUndo), static_cast<float>(kMaxUndo)));
        // Below two the stack could not step back; a held value is said, so
        // the level's author sees why undo reaches less far than asked.
        if (limit < static_cast<float>(kMinUndo) || limit > static_cast<float>(kMaxUndo))
            bb_printlog_PrintLog("level '" + o.host.m_levelPath + "' set_max_undo: " + bb_text_FromFloat(limit) +
                                 " is outside " + bb_text_FromInt(kMinUndo) + " to " + bb_text_FromInt(kMaxUndo) +
                                 "; the limit is " + bb_text_FromInt(held));
        if (c_LevelScreen* screen = o.needScreen(name)) screen->p_LevelSetUndoLimit(held);
    } else if (name == "set_tutorialpointer") {
        setTutorialPointer(o);
        // Sent even when setTutorialPointer returned early, because those paths may have hidden
        // the pointer.
        pointerMoved(o);
    } else if (name == "hide_tutorialpointer") {
        level->m_tutorialPointer->p_Deactivate2();
        pointerMoved(o);
    } else if (name == "run_countdown") {
        if (o.tooFew(name, 1)) return true;
        const float seconds = Number(a, 0);
        if (!o.finite(name, {seconds})) return true;
        if (seconds < 0.0f) {
            bb_levelargs::Refuse(*h, name, "a countdown cannot run for a negative time");
            return true;
        }
        // Zero passes the test above and asks for a run of no length; 3 seconds become 3000 ms.
        level->p_RunCountdown(saturatedMs(static_cast<double>(seconds) * 1000.0));
    } else if (name == "set_objective") {
        setObjective(o);
    } else if (name == "set_gif_popout") {
        setGifPopout(o);
    } else if (name == "show_text") {
        if (!o.tooFew(name, 1)) level->p_ShowDebugText(TextForm(a, 0));
    } else if (name == "check_distance") {
        result = checkDistance(o);
    } else if (name == "beacon_capture") {
        beaconCapture(o);
    } else if (name == "get_creature_name") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "level.get_creature_name");
        Ref<c_DishEngine> dish = o.dish();
        // The id may arrive as a number or as text; it is put into text form and then read as an
        // integer.
        const c_Creature* c = creatureById(dish.get(), bb_text_ToInt(TextForm(a, 0)));
        result = text(c ? c->m_name : kNoCreatureName);
    } else if (name == "count_creatures") {
        result = countCreatures(o);
    } else if (name == "count_items") {
        result = countItems(o);
    } else if (name == "count_item_tags") {
        result = countItemTags(o);
    } else if (name == "clear_item_tags") {
        clearItemTags(o);
    } else if (name == "order66") {
        killAllCreatures(o);
    } else if (name == "hatch_all_eggs") {
        hatchAllEggs(o);
    } else if (name == "get_player_json") {
        Ref<c_Creature> p = o.player();
        result = text(p ? p->p_SaveToJson() : "");
    } else if (name == "load_lineset") {
        loadLineset(o);
    } else if (name == "play_line") {
        playLine(o, false, false);
    } else if (name == "play_line_interrupt") {
        playLine(o, true, false);
    } else if (name == "play_line_softinterrupt") {
        playLine(o, false, true);
    } else if (name == "interrupt_line") {
        // Logs when there are no voice lines, whereas line_playing below, being a query, simply
        // answers 0.
        if (Ref<c_LevelLines> lines = o.needLines(name)) lines->p_LinesInterrupt();
    } else if (name == "line_playing") {
        // A line waiting for its start delay counts: scripts that wait for
        // silence would otherwise move on between two lines.
        Ref<c_LevelLines> lines = c_LevelHooks::m_lines.lock();
        result = number(lines && (lines->p_LinesPlaying() || lines->p_LinesWaiting()) ? 1.0f : 0.0f);
    } else if (name == "open_creature_file_modal") {
        if (c_LevelScreen* screen = o.needScreen(name)) screen->p_LevelOpenFileDialog();
    } else if (name == "open_contestant_modal") {
        if (c_LevelScreen* screen = o.needScreen(name)) screen->p_LevelOpenContestantDialog();
    } else if (name == "add_contestant_to_endscreen") {
        addContestantToEndscreen(o);
    } else if (name == "toggle_live") {
        // Reads the current state and sets its opposite, so calling it twice restores the first
        // state.
        if (c_LevelScreen* screen = o.needScreen(name)) screen->p_LevelSetLive(!screen->p_LevelLive());
    } else if (name == "complete") {
        // The text is optional; without an argument the level is completed with an empty one.
        level->p_CompleteLevel(a.empty() ? "" : TextForm(a, 0));
    } else if (name == "uncomplete") {
        level->p_UncompleteLevel();
    } else if (name == "leave_level") {
        // The screen itself is not used here, but leaving is refused and logged when there is
        // none.
        if (o.needScreen(name)) level->p_Leave();
    } else {
        // Tells the caller that the name is not one of these commands. A new command needs a
        // branch above, or its call ends here.
        return false;
    }
    return true;
}
