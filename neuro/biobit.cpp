/*
 * Models the pieces of a neuron as a tree of linked biobits, with their placement on hex tiles,
 * synapses, growth, electrical values and grouping into bundles. Links run both ways, and
 * m_somaDistance gives them direction: a smaller value lies towards the soma, a larger one
 * downstream. Parent lookup, branching tests, killing, growth and spike flashes all read it, so
 * p_CalculateSomaDistances has to run after links change and before they are used. Connections,
 * bundle members and the cell's list hold plain pointers, so a biobit must be taken out of them
 * before it goes away. p_Update advances one biobit by one frame.
 */
#include "neuro/biobit.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/neurotypes.h"
#include "neuro/synapse.h"
#include "script/scope.h"
#include "script/value.h"

// ---- c_BiobitType ----

const char* const c_BiobitType::m_NAME[3] = {"Soma", "Axon", "Dendrite"};

std::string c_BiobitType::m_GetName(int32_t t) { return m_Valid(t) ? m_NAME[t] : ""; }

const char* const c_BiobitType::m_DESCRIPTIONS[3] = {
    "The main body of a neuron.", "Active. Can send action potentials to communicate with distant cells.",
    "Passive. Activity only spreads a few tiles, making this good for receiving signals."};

std::string c_BiobitType::m_GetDesc(int32_t t) { return m_Valid(t) ? m_DESCRIPTIONS[t] : ""; }

std::string c_BiobitType::m_GetNeuriteIconPath(int32_t t) {
    if (!m_Valid(t)) return "";
    // Soma and axon share one icon.
    const int32_t shown = t == m_SOMA ? m_AXON : t;
    return "gfx/brain/icon_" + bb_text_ToLower(m_NAME[shown]) + ".png";
}

// Just soma and axon have a simulated variant, and they share it; a dendrite uses the same script
// either way. An unknown type gives an empty name.
std::string c_BiobitType::m_GetNeuriteScriptFile(int32_t t, bool simulated) {
    if (t == m_DENDRITE) return "neurite_dendrite.mc";
    if (t == m_SOMA || t == m_AXON) return simulated ? "neurite_axon_simulated.mc" : "neurite_axon.mc";
    return "";
}

int32_t c_BiobitType::m_GetNextNeuriteType(int32_t t, int32_t step) {
    // t + step wrapped into axon..dendrite; by remainder, so no step size
    // can make the wrap give up.
    const int64_t span = m_DENDRITE - m_AXON + 1;
    // With axon 1 and dendrite 2 the span is 2. From dendrite, step 1 gives (2 + 1 - 1) % 2 = 0,
    // which is axon. From axon, step -1 gives -1, which the next line lifts to 1, dendrite. The
    // 64-bit sum keeps large steps from overflowing.
    int64_t r = (static_cast<int64_t>(t) + step - m_AXON) % span;
    if (r < 0) r += span;
    return static_cast<int32_t>(r + m_AXON);
}

// Scripts can name the types in lower case; each name stands for its type number as a float.
void c_BiobitType::m_Register(c_VMScope* scope) {
    if (!scope) return;
    for (int32_t t = m_SOMA; t <= m_DENDRITE; ++t)
        scope->p_Register2(bb_text_ToLower(m_NAME[t]), c_VMValue::m_CreateFloat(static_cast<float>(t)));
}

// ---- c_Biobit: life and properties ----

Ref<c_Biobit> c_Biobit::m_new() {
    auto b = bb_New<c_Biobit>();
    b->p_InitGrowTimer();
    return b;
}

c_Biobit::~c_Biobit() {
    // Nothing that outlives this biobit may keep a pointer to it.
    if (m_tile) m_tile->p_RemoveBiobit(this);
    for (c_Biobit* c : m_connections)
        if (c && c != this) std::erase(c->m_connections, this);
    if (m_cell) std::erase(m_cell->m_biobits, this);
    if (m_bundle) m_bundle->p_Forget(this);
    for (const Ref<c_IonChannel>& ch : m_channels)
        if (ch && ch->m_biobit == this) ch->m_biobit = nullptr;
    for (const Ref<c_Synapse>& s : m_synapses)
        if (s && s->m_preBiobit == this) s->m_preBiobit = nullptr;
}

void c_Biobit::p_InitGrowTimer() {
    m_growTimer = c_Timer::m_Create("grow", m_GROW_SOMA_MS, nullptr);
    // Growth happens once, so the timer must not restart after firing.
    m_growTimer->m_loop = false;
}

// Setting a type also restarts growth with that type's duration. An unknown type is stored, but
// the timer stays as it was.
void c_Biobit::p_SetType(int32_t t) {
    m_type = t;
    int32_t ms = 0;
    if (t == c_BiobitType::m_AXON || t == c_BiobitType::m_DENDRITE) ms = m_GROW_NEURITE_MS;
    else if (t == c_BiobitType::m_SOMA) ms = m_GROW_SOMA_MS;
    else return;
    if (!m_growTimer) p_InitGrowTimer();
    m_growTimer->m_duration = ms;
    m_growTimer->m_remaining = ms;
    m_growTimer->m_fired = false;
}

void c_Biobit::p_InitProperties(const t_ChoiceList* options) {
    m_capacitance = 0.5f;
    m_resistance = 5.0f;
    m_channels.clear();
    // The start voltage is spread by up to 3 either side of rest, so biobits do not all begin
    // alike: a random 0.25 gives 1.5 below rest.
    m_voltage = m_REST_VOLTAGE + (bb_random_Rnd() * 6.0f - 3.0f);
    // The copy is finished before m_options is replaced, so the caller may pass this biobit's own
    // list.
    t_ChoiceList copy = c_Choice::m_CopyList(options);
    m_options = std::move(copy);
    if (!m_growTimer) p_InitGrowTimer();
    m_growTimer->m_remaining = m_growTimer->m_duration;
    // A duration of zero counts as grown at once; otherwise p_Update ticks the timer until it
    // fires.
    m_growTimer->m_fired = m_growTimer->m_duration <= 0;
    // While this countdown runs, p_VerifySynapses rechecks the channels of synapses touching this
    // biobit.
    m_changeCountdown = m_CHANGE_FRAMES;
}

void c_Biobit::p_InitProperties2(c_CellScript* host, const t_ChoiceList* options) {
    // Defaults come first, so that values the script sets are not overwritten. Without a host the
    // defaults stand.
    p_InitProperties(options);
    if (host) host->p_Execute(bb_Self(this));
}

void c_Biobit::p_InitProperties3(int32_t hash, const t_ChoiceList* options) {
    p_InitProperties(options);
    if (!c_NeuroTypes::m_Get().p_RunCachedCell(bb_Self(this), hash)) {
        // The biobit keeps the defaults it was just given.
        bb_printlog_PrintError(true, "no cell script cached under hash " + bb_text_FromInt(hash));
    }
}

void c_Biobit::p_InitProperties4(const std::string& file, const t_ChoiceList* options) {
    p_InitProperties(options);
    c_NeuroTypes::m_Get().p_RunCellFile(bb_Self(this), file);
}

void c_Biobit::p_AddOption(const Ref<c_Choice>& choice) {
    // The comparison is by object, so two separate choices with equal contents are both kept.
    if (!choice || std::find(m_options.begin(), m_options.end(), choice) != m_options.end()) return;
    m_options.push_back(choice);
}

void c_Biobit::p_MadeChange() { m_changeCountdown = m_CHANGE_FRAMES; }

Ref<c_Ganglion> c_Biobit::p_ganglion() const { return m_tile ? m_tile->p_ganglion() : nullptr; }

bool c_Biobit::p_IsBundleBase() const { return m_bundle && m_bundle->p_GetBaseBit() == this; }

std::string c_Biobit::p_GetNiceName(bool shortName) const {
    std::string type = c_BiobitType::m_GetName(m_type);
    // Four letters turn "Dendrite" into "Dend"; "Soma" and "Axon" are already that short.
    if (shortName && type.size() > 4) type = type.substr(0, 4);
    return bb_strings_Capitalize(m_name + " " + type, true);
}

// Just a deletable soma outside any bundle can be replaced, and not by its own kind: names are
// compared without case. An empty name skips that comparison.
bool c_Biobit::p_IsReplaceable(const std::string& name) const {
    if (!p_soma() || m_bundle || !m_canDelete) return false;
    return name.empty() || bb_text_ToLower(name) != bb_text_ToLower(m_name);
}

void c_Biobit::p_SetNeuriteTypeFromFile(int32_t t) {
    if (t == c_BiobitType::m_SOMA || p_soma()) return;
    const bool simulated = m_cell && m_cell->m_simulateAxons;
    const std::string file = c_BiobitType::m_GetNeuriteScriptFile(t, simulated);
    for (c_Biobit* bit : p_GetEntireNeurite(nullptr, true)) {
        // p_InitProperties4 resets the biobit, so its options are copied out first and handed
        // back. Each biobit of the neurite thus keeps its own choices under the new script.
        const t_ChoiceList own = bit->m_options;
        bit->p_InitProperties4(file, &own);
    }
}

// ---- placement ----

void c_Biobit::p_PlaceAtTile(const Ref<c_HexTile>& t, bool force) {
    if (!t) return;
    Ref<c_Ganglion> g = t->p_ganglion();
    // The fit is tested while the biobit is still on its old tile. force overrides a failed test
    // and also skips the error log below.
    const bool fits = g && g->p_DoesBiobitFit(t.get(), this);
    auto moveOnto = [&] {
        // The old tile is left first; once m_tile is overwritten, that tile could no longer be
        // told to drop this biobit.
        p_RemoveFromTile();
        m_tile = t;
        t->p_AddBiobit(this);
    };
    if (fits || force) {
        moveOnto();
        if (p_IsBundleBase() && m_bundle->m_members.size() > 1 && g) {
            // Snapshot: placing a member never changes the member list, but
            // the bundle is held so it outlives the walk in any case.
            Ref<c_Bundle> bundle = m_bundle;
            const t_BiobitPtrList members = bundle->m_members;
            // Entry 0 is the base itself, which has just been placed. Members and offsets share
            // their index.
            for (size_t i = 1; i < members.size() && i < bundle->m_offsets.size(); ++i) {
                // The offset is added to the base's new position: a base at (3, 1, 0) and an
                // offset of (1, 0, 0) put the member at (4, 1, 0). A member whose spot has no tile
                // stays where it was.
                Ref<c_Vector3> at = c_Vector3::m_Add(*t->m_position, *bundle->m_offsets[i]);
                Ref<c_HexTile> mt = g->p_TileAtCoord(*at);
                if (mt && members[i] && members[i] != this) members[i]->p_PlaceAtTile(mt, false);
            }
        }
        return;
    }
    bb_printlog_PrintLog(" ERROR: tried to place biobit at " + t->m_position->p_ToString2(false) +
                         " but it couldn't fit! xxxx");
    bb_printlog_PrintLog("   (we're placing it there anyway) ");
    bb_printlog_PrintLog("        biobit : " + c_BiobitType::m_GetName(m_type) + " name: '" + m_name + "'");
    // The biobit is placed despite the failed fit, because p_Update kills a biobit that has no
    // tile.
    moveOnto();
}

void c_Biobit::p_RemoveFromTile() {
    if (!m_tile) return;
    m_tile->p_RemoveBiobit(this);
    m_tile = nullptr;
}

// ---- tree ----

void c_Biobit::m_Connect(c_Biobit* a, c_Biobit* b) {
    // A biobit linked to itself would be its own parent and child.
    if (!a || !b || a == b) return;
    // Each direction is tested separately, so repeating a call adds no duplicate, and a pair
    // linked one way gets its missing half.
    if (std::find(a->m_connections.begin(), a->m_connections.end(), b) == a->m_connections.end())
        a->m_connections.push_back(b);
    if (std::find(b->m_connections.begin(), b->m_connections.end(), a) == b->m_connections.end())
        b->m_connections.push_back(a);
}

// The parent is the first neighbour nearer to the soma. A soma, or a biobit without such a
// neighbour, returns itself and not null, so callers detect the top by comparing.
c_Biobit* c_Biobit::p_GetParent() {
    if (p_soma()) return this;
    for (c_Biobit* c : m_connections)
        if (c->m_somaDistance < m_somaDistance) return c;
    return this;
}

void c_Biobit::p_CalculateSomaDistances(int32_t d, t_BiobitPtrList* visited) {
    t_BiobitPtrList own;
    // Depth 0 starts a fresh numbering and is accepted from a soma alone. With another depth, this
    // biobit must already be in the caller's visited list; otherwise a neighbour would lead back
    // to it and number it d + 2.
    if (d == 0) {
        if (!p_soma()) return;
        own.push_back(this);
        visited = &own;
    }
    if (!visited) visited = &own;
    std::unordered_set<const c_Biobit*> seen(visited->begin(), visited->end());
    // Depth first, each biobit numbered once, as the recursive walk would,
    // on an explicit stack so a long neurite cannot exhaust the call stack.
    struct Frame {
        c_Biobit* bit;
        int32_t depth;
        size_t next;
    };
    std::vector<Frame> stack;
    m_somaDistance = d;
    stack.push_back({this, d, 0});
    while (!stack.empty()) {
        // The reference is valid until the next push, which may move the frames. It is therefore
        // fetched again on each turn, and its depth is read before pushing.
        Frame& f = stack.back();
        if (f.next >= f.bit->m_connections.size()) {
            stack.pop_back();
            continue;
        }
        c_Biobit* c = f.bit->m_connections[f.next++];
        if (seen.count(c)) continue;
        seen.insert(c);
        visited->push_back(c);
        const int32_t depth = f.depth + 1;
        // The number is the length of the path walked, which in a ring need not be the shortest.
        // If a soma links to A and then B, and A also links to B, A gets 1 and B gets 2.
        c->m_somaDistance = depth;
        stack.push_back({c, depth, 0});
    }
}

t_BiobitPtrList c_Biobit::p_GetEntireNeurite(t_BiobitPtrList* visited, bool includeSoma) {
    t_BiobitPtrList own;
    if (!visited) visited = &own;
    t_BiobitPtrList result;
    // includeSoma concerns the starting biobit alone. Starting at a soma gathers all its neurites,
    // while starting on a neurite gathers that neurite in both directions, towards the soma and
    // away from it.
    if (!includeSoma && p_soma()) return result;
    std::unordered_set<const c_Biobit*> seen(visited->begin(), visited->end());
    visited->push_back(this);
    seen.insert(this);
    result.push_back(this);
    // Preorder depth first; a soma reached on the way contributes nothing
    // and is not marked visited, as the recursive form has it.
    std::vector<std::pair<c_Biobit*, size_t>> stack;
    stack.push_back({this, 0});
    while (!stack.empty()) {
        auto& [bit, next] = stack.back();
        if (next >= bit->m_connections.size()) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before the push below, which may invalidate the references to this
        // entry.
        c_Biobit* c = bit->m_connections[next++];
        if (seen.count(c) || c->p_soma()) continue;
        seen.insert(c);
        visited->push_back(c);
        result.push_back(c);
        stack.push_back({c, 0});
    }
    return result;
}

bool c_Biobit::p_DoesNeuriteBranch() {
    std::unordered_set<const c_Biobit*> seen;
    c_Biobit* cur = this;
    while (cur && seen.insert(cur).second) {
        const size_t n = cur->m_connections.size();
        // A single connection is a tip, so the walk ended without a branch. In the chain soma, a,
        // b, c, starting at a passes b and stops at c with false; a further biobit on b would give
        // it three connections and true.
        if (n < 2) return false;
        if (n > 2) return true;
        c_Biobit* next = nullptr;
        for (c_Biobit* c : cur->m_connections)
            if (c->m_somaDistance > cur->m_somaDistance) {
                next = c;
                break;
            }
        // Two connections of which neither leads deeper also count as branching.
        if (!next) return true;
        cur = next;
    }
    // A walk that comes back to a biobit it passed: a damaged tree.
    return false;
}

// Climbs towards the soma and returns the topmost biobit of the unbranched stretch this one lies
// on. The parent that ends the stretch is not part of it.
c_Biobit* c_Biobit::p_GetBranchingParent() {
    std::unordered_set<const c_Biobit*> seen;
    c_Biobit* b = this;
    seen.insert(b);
    for (;;) {
        c_Biobit* p = b->p_GetParent();
        // A bit without a shallower connection is its own parent: the climb
        // ends there, as it does on any biobit met twice.
        if (!p || p == b || seen.count(p)) return b;
        // The biobit climbed from is counted too, so 1 means a straight line. A parent at distance
        // 3 with neighbours at 2 and 4 gives 1; another neighbour at 4 gives 2 and ends the climb.
        int32_t deeper = 0;
        for (const c_Biobit* c : p->m_connections)
            if (c->m_somaDistance >= p->m_somaDistance) ++deeper;
        if (deeper > 1 || !p->m_synapses.empty() || p->p_ganglion() != b->p_ganglion() || p->p_soma()) return b;
        seen.insert(p);
        b = p;
    }
}

// Adds this biobit's synapses and those of everything deeper to the given total. Following
// strictly larger distances keeps the walk from turning back to the soma.
int32_t c_Biobit::p_CountDownstreamSynapses(int32_t total) {
    std::unordered_set<const c_Biobit*> seen;
    std::vector<c_Biobit*> todo{this};
    seen.insert(this);
    while (!todo.empty()) {
        c_Biobit* b = todo.back();
        todo.pop_back();
        total += static_cast<int32_t>(b->m_synapses.size());
        for (c_Biobit* c : b->m_connections)
            if (c->m_somaDistance > b->m_somaDistance && seen.insert(c).second) todo.push_back(c);
    }
    return total;
}

// ---- synapses ----

void c_Biobit::p_SynapseWith(const Ref<c_Biobit>& target, const std::string& typeName) {
    // One synapse per pair and direction: a second request for the same target does nothing.
    if (!target || c_Synapse::m_With(this, target.get())) return;
    Ref<c_Synapse> s = c_Synapse::m_new(bb_Self(this), target, typeName);
    if (s) m_synapses.push_back(s);
}

void c_Biobit::p_KillSynapse(const Ref<c_Synapse>& s) {
    if (!s) return;
    s->p_Kill();
    std::erase(m_synapses, s);
}

void c_Biobit::p_KillAllSynapses() {
    // Killing erases from m_synapses, which would break a loop over it. The copy also keeps the
    // reference passed on from pointing into the list being changed.
    const std::vector<Ref<c_Synapse>> snapshot = m_synapses;
    for (const Ref<c_Synapse>& s : snapshot) p_KillSynapse(s);
}

void c_Biobit::p_KillSynapseTo(const c_Biobit* target) {
    const std::vector<Ref<c_Synapse>> snapshot = m_synapses;
    for (const Ref<c_Synapse>& s : snapshot)
        if (s && s->m_postBiobit == target) p_KillSynapse(s);
}

void c_Biobit::p_SetSynapseStrength(float s) {
    bool changed = false;
    for (const Ref<c_Synapse>& syn : m_synapses)
        if (syn && syn->m_strength != s) {
            syn->m_strength = s;
            changed = true;
        }
    if (changed) m_changeCountdown = m_CHANGE_FRAMES;
}

void c_Biobit::p_VerifySynapses() {
    m_deadSynapses.clear();
    for (const Ref<c_Synapse>& s : m_synapses) {
        if (!s) continue;
        // The post biobit, unless it is gone; it is held only while the
        // synapse's channels are checked.
        const c_Biobit* post = s->m_postRef.expired() ? nullptr : s->m_postBiobit;
        // Dead synapses are collected here and killed after the loop, because killing one changes
        // the list being walked.
        if (!post || post->m_dead) m_deadSynapses.push_back(s);
        const bool preChanged = s->m_preBiobit && s->m_preBiobit->m_changeCountdown != 0;
        const bool postChanged = post && post->m_changeCountdown != 0;
        if (preChanged || postChanged) {
            const Ref<c_Biobit> hold = s->m_postRef.lock();
            s->p_VerifyChannels();
        }
    }
    if (m_deadSynapses.empty()) return;
    const std::vector<Ref<c_Synapse>> dead = m_deadSynapses;
    for (const Ref<c_Synapse>& s : dead) p_KillSynapse(s);
}

// ---- removal ----

void c_Biobit::p_Kill() {
    // A work list instead of recursion: the whole downstream part dies, and
    // a long neurite cannot exhaust the call stack.
    std::deque<c_Biobit*> todo{this};
    // Holds every biobit being killed, so none is freed half way (a bundle
    // member kept alive only by its bundle, for instance).
    std::vector<Ref<c_Biobit>> keep;
    while (!todo.empty()) {
        c_Biobit* b = todo.front();
        todo.pop_front();
        // A biobit can be queued more than once, for instance by a neighbour and by its bundle's
        // base.
        if (b->m_dead) continue;
        keep.push_back(bb_Self(b));
        b->m_dead = true;
        // The links are walked on a copy, since killing clears the original. Deeper neighbours are
        // queued to die; the others live on and just lose their link to this one.
        const t_BiobitPtrList connections = b->m_connections;
        for (c_Biobit* c : connections) {
            if (c->m_somaDistance > b->m_somaDistance) todo.push_back(c);
            else std::erase(c->m_connections, b);
        }
        b->m_connections.clear();
        b->p_KillAllSynapses();
        // Killing the base takes the whole bundle with it, while killing another member does not
        // reach the base this way.
        if (b->p_IsBundleBase()) {
            const t_BiobitPtrList members = b->m_bundle->m_members;
            for (c_Biobit* m : members)
                if (m && m != b) todo.push_back(m);
        }
        if (b->m_cell) std::erase(b->m_cell->m_biobits, b);
        b->p_RemoveFromTile();
    }
}

namespace {
// The tile's ganglion is asked first; a biobit without a tile can still find its brain through its
// cell.
Ref<c_Brain> brainOf(const c_Biobit& b) {
    if (Ref<c_Ganglion> g = b.p_ganglion())
        if (Ref<c_Brain> brain = g->p_brain()) return brain;
    if (b.m_cell && b.m_cell->m_brain)
        return std::static_pointer_cast<c_Brain>(b.m_cell->m_brain->weak_from_this().lock());
    return nullptr;
}
}  // namespace

// Removes the synapses from and to this biobit, then kills each neighbour with all that lies
// deeper. A soma survives this, as its neighbours are deeper. On a neurite the shallower neighbour
// dies too, and its downstream walk takes this biobit along.
void c_Biobit::p_Prune() {
    p_KillAllSynapses();
    if (Ref<c_Brain> brain = brainOf(*this)) {
        const t_BiobitList snapshot = brain->m_biobits;
        for (const Ref<c_Biobit>& b : snapshot)
            if (c_Synapse::m_With(b.get(), this)) b->p_KillSynapseTo(this);
    }
    const t_BiobitPtrList connections = m_connections;
    std::vector<Ref<c_Biobit>> keep;
    // All neighbours are held before the first kill, so that one kill cannot free another that is
    // still waiting.
    for (c_Biobit* c : connections) keep.push_back(bb_Self(c));
    for (const Ref<c_Biobit>& c : keep) c->p_Kill();
}

// Takes the biobit out of every structure without marking it dead. Unlike p_Kill, it leaves the
// downstream neighbours alive, merely without their link to it.
void c_Biobit::p_Unlink() {
    p_RemoveFromTile();
    for (c_Biobit* c : m_connections)
        if (c && c != this) std::erase(c->m_connections, this);
    m_connections.clear();
    if (m_cell) std::erase(m_cell->m_biobits, this);
    p_KillAllSynapses();
    if (m_bundle) {
        m_bundle->p_Forget(this);
        m_bundle = nullptr;
    }
}

// ---- per frame ----

void c_Biobit::p_Update() {
    m_hiddenThisFrame = false;
    if (m_growTimer && !m_growTimer->m_fired) {
        // Growth spreads outwards: a biobit's timer waits until each neighbour nearer to the soma
        // has finished its own.
        bool parentsGrown = true;
        for (const c_Biobit* c : m_connections)
            if (c->m_somaDistance < m_somaDistance && c->m_growTimer && !c->m_growTimer->m_fired) parentsGrown = false;
        if (parentsGrown) m_growTimer->p_Tick(-1);
    }
    // Most biobits have no synapse of their own to check.
    if (m_synapses.empty()) m_deadSynapses.clear();
    else p_VerifySynapses();
    // Stimulation fades by one per frame towards zero from either side: 3 goes to 2, -3 to -2. Its
    // sign selects the ion in p_GetTotalConductance.
    if (m_stimulation > 0) --m_stimulation;
    else if (m_stimulation < 0) ++m_stimulation;
    if (!m_tile) {
        bb_printlog_PrintLog("ERROR: biobit ended up without a tile somehow, removing itself");
        p_Kill();
    }
    if (m_spikeFlash > 0) {
        // The flash reaches a deeper neighbour in two steps. With 2 here and 0 there, the first
        // frame leaves 1 here and sets -1 there as a mark; the second leaves 0 here and turns the
        // mark into 2, which starts the neighbour's own flash.
        --m_spikeFlash;
        for (c_Biobit* c : m_connections)
            if (c->m_somaDistance > m_somaDistance) c->m_spikeFlash = c->m_spikeFlash != 0 ? 2 : -1;
    }
    m_voltageHistory.clear();
    // Old and new weigh the same: a smoothed -70 with a steady voltage of -50 becomes -60, then
    // -55.
    m_smoothedVoltage = (m_smoothedVoltage + m_voltage) * 0.5f;
    // Lowered after the synapse check above, so that check still sees the last nonzero count.
    if (m_changeCountdown > 0) --m_changeCountdown;
}

float c_Biobit::p_GetTotalConductance(int32_t ion) const {
    float total = 0.0f;
    if (c_Ion::m_IsValid(ion))
        for (const Ref<c_IonChannel>& ch : m_channels)
            if (ch) total += ch->p_GetCurrentIonConductance(ion);
    // Stimulation and matching light each add the same amount, so both together add it twice.
    // Positive stimulation and blue light act on m_NA, negative stimulation and yellow light on
    // m_K.
    if (m_stimulation > 0 && ion == c_Ion::m_NA) total += m_STIMULUS_CONDUCTANCE;
    if (m_stimulation < 0 && ion == c_Ion::m_K) total += m_STIMULUS_CONDUCTANCE;
    if (m_optogeneticKind != c_Brain::m_LIGHT_NONE) {
        Ref<c_Brain> brain = brainOf(*this);
        if (brain && brain->m_optogeneticLight == m_optogeneticKind) {
            if (m_optogeneticKind == c_Brain::m_LIGHT_BLUE && ion == c_Ion::m_NA) total += m_STIMULUS_CONDUCTANCE;
            if (m_optogeneticKind == c_Brain::m_LIGHT_YELLOW && ion == c_Ion::m_K) total += m_STIMULUS_CONDUCTANCE;
        }
    }
    // The floor is part of every result, even for an ion that is not valid.
    return total + m_FLOOR_CONDUCTANCE;
}

// ---- c_Bundle ----

Ref<c_Bundle> c_Bundle::m_new() { return bb_New<c_Bundle>(); }

Ref<c_Bundle> c_Bundle::m_Create(c_Biobit* base) {
    auto bundle = m_new();
    if (!base) return bundle;
    // A biobit belongs to one bundle at most (a bundle's members are listed
    // there without being owned): a base that already belongs to one gets
    // an empty bundle that is not its own, to which nothing can be added
    // without a given offset.
    if (base->m_bundle) {
        bb_printlog_PrintLog("ERROR: tried to add a biobit to a bundle when it already belonged to one!");
        return bundle;
    }
    bundle->m_members.push_back(base);
    // The base needs an offset entry too, so that both lists stay matched by index.
    bundle->m_offsets.push_back(c_Vector3::m_new());
    base->m_bundle = bundle;
    // The base alone stays movable; p_AddBiobit2 clears this for members, which follow through
    // p_PlaceAtTile.
    base->m_canMove = true;
    return bundle;
}

bool c_Bundle::p_AddBiobit2(c_Biobit* b, const c_Vector3* offset) {
    if (!b || b->m_bundle) {
        bb_printlog_PrintLog("ERROR: tried to add a biobit to a bundle when it already belonged to one!");
        return false;
    }
    const c_Biobit* base = p_GetBaseBit();
    // Without an offset both tiles are needed to take it from.
    if (!offset && (!b->m_tile || !base || !base->m_tile)) {
        bb_printlog_PrintLog("ERROR: tried to add a biobit to a bundle without a tile or a given offset!");
        return false;
    }
    Ref<c_Vector3> off = c_Vector3::m_new3(offset ? *offset : *b->m_tile->m_position);
    // The offset is the member's position minus the base's: (3, 1, 0) minus (2, 1, 0) gives (1, 0,
    // 0).
    if (!offset) off->p_Subtract4(*base->m_tile->m_position);
    for (const Ref<c_Vector3>& existing : m_offsets) {
        if (existing->p_Equals10(*off)) {
            bb_printlog_PrintLog("ERROR: tried to add a biobit to a bundle with an already-occupied offset! " +
                                 off->p_ToString2(false));
            return false;
        }
    }
    // All refusals come before this point, so a failed call leaves both lists and the biobit
    // unchanged.
    m_members.push_back(b);
    m_offsets.push_back(off);
    b->m_canMove = false;
    b->m_canDelete = false;
    b->m_bundle = bb_Self(this);
    return true;
}

int32_t c_Bundle::p_IndexOf(const c_Biobit* b) const {
    for (size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i] == b) return static_cast<int32_t>(i);
    return -1;
}

void c_Bundle::p_Forget(const c_Biobit* b) {
    // Walking backwards means an erase does not shift entries still to be looked at. The biobit's
    // own m_bundle is left alone here; p_Unlink clears it afterwards.
    for (size_t i = m_members.size(); i-- > 0;) {
        if (m_members[i] != b) continue;
        m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < m_offsets.size()) m_offsets.erase(m_offsets.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
