/*
 * Holds the table that ties an organ's name to its maker, relay role and saved members, and
 * answers lookups from it. A maker returns a fresh organ, with presets where two names share one
 * class. The table is built on the first call and never changed, so pointers to its rows stay
 * valid while the program runs.
 */
#include "creature/organkinds.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives kinds without presets a function of the t_Maker type; the name is not needed.
template <class Kind>
Ref<c_Organ> make(const std::string&) {
    return bb_New<Kind>();
}

Ref<c_Organ> makeTouchSensor(const std::string&) {
    auto t = bb_New<c_OrganTouch>();
    t->m_intangible = true;
    return t;
}

// The same class as "eat", but its bite does no damage.
Ref<c_Organ> makeVeggieMouth(const std::string&) {
    auto m = bb_New<c_OrganMouth>();
    m->m_biteDamage = 0.0f;
    return m;
}

// One row serves many names, so the maker takes the call out of the name it is given.
Ref<c_Organ> makeLarynx(const std::string& name) {
    auto l = bb_New<c_OrganLarynx>();
    l->m_call = c_OrganLarynx::m_CallName(name);
    return l;
}

constexpr c_OrganMember k_INTANGIBLE{"intangible", c_OrganMemberCheck::kFlag};
constexpr c_OrganMember k_DAMAGE{"damage", c_OrganMemberCheck::kNumber};
constexpr c_OrganMember k_CARNIVORE{"carni", c_OrganMemberCheck::kFlag};
constexpr c_OrganMember k_HERBIVORE{"herbi", c_OrganMemberCheck::kFlag};

}  // namespace

// The renaming of relay neurons calls every innervated kind but the jet
// sensory, also the kinds that act (balloon, sucker, harpoon, larynx).
const std::vector<c_OrganKind>& c_OrganKind::m_All() {
    static const std::vector<c_OrganKind> kinds = {
        {"aesthetic", make<c_OrganAesthetic>, nullptr, {}},
        {"touch", make<c_OrganTouch>, &k_RELAY_SENSORY, {k_INTANGIBLE}},
        {"touchsensor", makeTouchSensor, &k_RELAY_SENSORY, {k_INTANGIBLE}},
        {"sight", make<c_OrganSight>, &k_RELAY_SENSORY, {}},
        {"orientation", make<c_OrganOrientation>, &k_RELAY_SENSORY, {}},
        {"balloon", make<c_OrganBalloon>, &k_RELAY_SENSORY, {}},
        {"sucker", make<c_OrganSucker>, &k_RELAY_SENSORY, {}},
        {"harpoon", make<c_OrganHarpoon>, &k_RELAY_SENSORY, {}},
        {c_OrganJet::m_KIND, make<c_OrganJet>, &k_RELAY_MOTOR, {}},
        {"tooth", make<c_OrganTooth>, nullptr, {k_DAMAGE}},
        {"eat", make<c_OrganMouth>, nullptr, {k_CARNIVORE, k_HERBIVORE}},
        {"eatveggie", makeVeggieMouth, nullptr, {k_CARNIVORE, k_HERBIVORE}},
        // "larynx", a separator, then the call, whose sound must load.
        {"larynx", makeLarynx, &k_RELAY_SENSORY, {}, c_OrganLarynx::m_ValidLarynx},
    };
    return kinds;
}

const c_OrganKind* c_OrganKind::m_Find(const std::string& name) {
    const std::vector<c_OrganKind>& kinds = m_All();
    // Exact names go first because the family test loads a sound. A family row is skipped here, so
    // even plain "larynx" has to pass its test in the second pass.
    for (const c_OrganKind& k : kinds)
        if (!k.m_family && k.m_name == name) return &k;
    for (const c_OrganKind& k : kinds)
        if (k.m_family && k.m_family(name)) return &k;
    return nullptr;
}

const std::vector<c_OrganMember>& c_OrganKind::m_SavedMembers() {
    // Rows share members, so keys are compared by their text and the first one met is kept. The
    // result is intangible, damage, carni, herbi.
    static const std::vector<c_OrganMember> members = [] {
        std::vector<c_OrganMember> all;
        for (const c_OrganKind& k : m_All())
            for (const c_OrganMember& m : k.m_members)
                if (std::none_of(all.begin(), all.end(),
                                 [&m](const c_OrganMember& o) { return std::strcmp(o.m_key, m.m_key) == 0; }))
                    all.push_back(m);
        return all;
    }();
    return members;
}
