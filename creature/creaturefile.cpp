/*
 * Turns a creature into a JSON array and back. Loading has two stages: Reader checks the whole
 * array and fills plain records, where each step tests its references against what earlier steps
 * collected, and only then does Builder make scripts, brain, parts, muscles and joints from those
 * records. Because building has side effects in the dish, the script caches and the caller's
 * array, a failed build must be followed by p_Discard and then by the rollback of a
 * ScriptCacheMark taken beforehand. Saving uses one joint list and one body list for all its
 * writers, since the elements refer to each other by position in those lists.
 */
#include "creature/creaturefile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "content/brainfile.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/hostutil.h"
#include "content/lightscripts.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/photophore.h"
#include "creature/physicsengine.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/asset.h"
#include "scene2d/polygon.h"
#include "scene2d/svg.h"
#include "scene2d/zellight.h"

namespace {

constexpr float k_PI = 3.14159265358979f;
// Box2D keeps hinge limits in radians while the file keeps a hinge's freedom in degrees, so the
// joint writer multiplies by this.
constexpr float k_RAD_TO_DEG = 180.0f / k_PI;

// Defaults of a part that the file leaves out.
constexpr float k_DEFAULT_DENSITY = 0.05f;
// The writer leaves out a density, friction or restitution equal to its default, and the reader
// fills the gap from the same constant. Changing one of these therefore changes each saved part
// that relied on it.
constexpr float k_DEFAULT_FRICTION = 0.2f;
constexpr float k_DEFAULT_RESTITUTION = 0.6f;
// The writer omits "col" when red, green and blue all equal these three exactly. On loading, a
// missing "col" reaches the part factory as a null colour.
constexpr float k_DEFAULT_RED = 0.79f;
constexpr float k_DEFAULT_GREEN = 0.75f;
constexpr float k_DEFAULT_BLUE = 0.66f;
// Degrees, used for a hinge that carries neither "f" nor "freedom".
constexpr float k_DEFAULT_FREEDOM = 180.0f;
// Old round parts are drawn as the core drawing, scaled from their radius.
constexpr float k_LEGACY_RADIUS_SCALE = 0.0625f;
const char* const k_CORE_DRAWING = "limbs/core.svg";

// Geometry and part properties pass through this rounding on their way to the file, so a reloaded
// creature matches the saved one only to that precision. Spring constants and motor unit settings
// are written without it.
float round4(float v) { return bb_maths_Roundf(v, 4); }

void setRounded(c_JsonObject& o, const std::string& key, float v) { o.p_SetFloat(key, round4(v)); }

// Writes one flat array; for points the caller supplies x, y, x, y and so on, which is the layout
// Check::p_Points reads back in pairs.
Ref<c_JsonArray> floatArray(const std::vector<float>& values) {
    auto a = c_JsonArray::m_new();
    for (float v : values) a->p_Push(c_JsonNumber::m_new2(static_cast<double>(round4(v))));
    return a;
}

// ------------------------------------------------------------------ checks
//
// The reader first turns every element into plain records, checking kinds,
// ranges and references; only a file that passes all of it is built.

// A range a number of the file must keep, and why it ends there; a number
// outside is refused with both.
struct Range {
    // Both ends belong to the range: p_Number refuses only what is below lo or above hi.
    double lo, hi;
    const char* why;
};

using CF = c_CreatureFile;
// The default range of p_Float and p_Number, so it also bounds the angles and other members read
// without a range of their own.
const Range k_COORD{-CF::m_MAX_COORD, CF::m_MAX_COORD, "farther is surely a damaged file"};
// Symmetric about 0 because it also serves corners, anchors and offsets, which may be negative. A
// radius read with it can be negative too, so round parts test for more than 0 separately.
const Range k_SIZE{-CF::m_MAX_SIZE, CF::m_MAX_SIZE, "larger parts and longer levers overflow the physics"};
const Range k_LENGTH{0.0, CF::m_MAX_SIZE, "a muscle is no longer than the largest part size"};
const Range k_DENSITY{CF::m_MIN_DENSITY, CF::m_MAX_DENSITY,
                      "a part's density sets its mass, and lighter or heavier parts overflow the physics"};
const Range k_FRICTION{0.0, CF::m_MAX_FRICTION, "a stronger friction holds no firmer"};
const Range k_RESTITUTION{0.0, CF::m_MAX_RESTITUTION, "a livelier bounce gains speed"};
const Range k_DRAG{0.0, CF::m_MAX_DRAG, "stronger drag overshoots in one step"};
const Range k_BUOYANCY{-CF::m_MAX_BUOYANCY, CF::m_MAX_BUOYANCY,
                       "a stronger lift flings light parts out of the physics"};
const Range k_SPRING{0.0, CF::m_MAX_SPRING, "a stronger hinge spring overflows the physics"};
const Range k_FREEDOM{0.0, CF::m_MAX_FREEDOM, "a hinge turns at most a whole turn either way"};
const Range k_MUSCLE_HZ{0.0, CF::m_MAX_MUSCLE_HZ, "the fixed step cannot follow a faster spring"};
const Range k_DAMPING_RATIO{0.0, CF::m_MAX_DAMPING_RATIO, "a muscle is at most this overdamped"};
const Range k_COLOUR{-1.0, 1.0, "a colour channel is at most 1"};
// The upper end is one past the largest 32-bit value, 2147483647, and fractions lie within the
// range too. Passing it does not prove a valid id, so both users also compare the integer reading
// with the number.
const Range k_ID{-2147483648.0, 2147483648.0, "an id is a 32-bit number"};

// Collects the first failure of a whole read. The typed getters return a default after failing
// instead of stopping, so a caller may read several members in a row and test p_Ok once, but it
// must do so before it relies on any of the values.
class Check {
public:
    // Empty means that nothing has failed, so each failure has to bring a text that is not empty.
    std::string m_reason;

    bool p_Ok() const { return m_reason.empty(); }
    // Keeps the first reason and ignores later ones, which are often only consequences of it. The
    // constant false lets a caller write "return p_Fail(...)" in one step.
    bool p_Fail(const std::string& why) {
        if (m_reason.empty()) m_reason = why;
        return false;
    }

    // A whole number in 32 bits, or def when the key is missing.
    int32_t p_Int(const c_JsonObject& o, const std::string& key, int32_t def, const std::string& where) {
        Ref<c_JsonValue> v = o.p_Get(key);
        if (!v) return def;
        // The comma runs p_Fail for its effect and then returns def.
        if (!v->p_IsNumber()) return p_Fail(where + ": \"" + key + "\" is not a number"), def;
        const double d = static_cast<const c_JsonNumber&>(*v).p_DoubleValue();
        // The limits are tested on the double because converting an out-of-range double to int32_t
        // is undefined. 3.0 passes as 3, while 3.5 and 2147483648 fail.
        if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
            return p_Fail(where + ": \"" + key + "\" is not a whole number"), def;
        return static_cast<int32_t>(d);
    }
    // A finite number within the range, or def when the key is missing.
    float p_Float(const c_JsonObject& o, const std::string& key, float def, const std::string& where,
                  const Range& range = k_COORD) {
        Ref<c_JsonValue> v = o.p_Get(key);
        // The default is returned without a range test, so it is the caller's task to pass one
        // that fits.
        if (!v) return def;
        return p_Number(v, where + ": \"" + key + "\"", range);
    }
    float p_Number(const Ref<c_JsonValue>& v, const std::string& what, const Range& range = k_COORD) {
        if (!v || !v->p_IsNumber()) return p_Fail(what + " is not a number"), 0.0f;
        const double d = static_cast<const c_JsonNumber&>(*v).p_DoubleValue();
        // The finite test is needed on its own, since a NaN compares false with both limits and
        // would otherwise pass. The comparison is made in double, before the value is narrowed to
        // float.
        if (!std::isfinite(d) || d < range.lo || d > range.hi)
            return p_Fail(what + " " + bb_text_FromFloat(d) + " is out of range (" + bb_text_FromFloat(range.lo) +
                          " to " + bb_text_FromFloat(range.hi) + ": " + range.why + ")"),
                   0.0f;
        return static_cast<float>(d);
    }
    bool p_Bool(const c_JsonObject& o, const std::string& key, bool def, const std::string& where) {
        Ref<c_JsonValue> v = o.p_Get(key);
        if (!v) return def;
        // Another kind of value is refused, not converted.
        if (!v->p_IsBool()) return p_Fail(where + ": \"" + key + "\" is not true or false"), def;
        return v->p_BoolValue();
    }
    std::string p_Text(const c_JsonObject& o, const std::string& key, const std::string& def,
                       const std::string& where) {
        Ref<c_JsonValue> v = o.p_Get(key);
        if (!v) return def;
        if (!v->p_IsString()) return p_Fail(where + ": \"" + key + "\" is not a text"), def;
        return v->p_StringValue();
    }
    // An array under the key (null when missing); another kind fails.
    Ref<c_JsonArray> p_Array(const c_JsonObject& o, const std::string& key, const std::string& where) {
        Ref<c_JsonValue> v = o.p_Get(key);
        // Null stands both for a missing key and, after a failure, for a wrong kind; only p_Ok
        // tells the two apart.
        if (!v) return nullptr;
        if (!v->p_IsArray()) return p_Fail(where + ": \"" + key + "\" is not an array"), nullptr;
        return v->p_AsArray();
    }
    // Pairs of numbers; an odd count or too many fails.
    std::vector<b2Vec2> p_Points(const Ref<c_JsonArray>& a, const std::string& what, size_t maxPoints) {
        // A null array gives no points and no failure, so a caller that needs points checks for
        // itself.
        std::vector<b2Vec2> out;
        if (!a) return out;
        // The numbers are taken two at a time: six make three points, while seven would leave an x
        // without its y.
        if (a->p_Length() % 2 != 0) return p_Fail(what + " has an odd count of numbers"), out;
        if (static_cast<size_t>(a->p_Length() / 2) > maxPoints) return p_Fail(what + " has too many points"), out;
        for (int32_t i = 0; i + 1 < a->p_Length(); i += 2) {
            // A number that fails comes back as 0 and still becomes part of a point, so the result
            // counts only while p_Ok holds.
            const float x = p_Number(a->p_Get(i), what, k_SIZE);
            const float y = p_Number(a->p_Get(i + 1), what, k_SIZE);
            out.emplace_back(x, y);
        }
        return out;
    }
};

std::string partWhere(int32_t i) { return "body part " + bb_text_FromInt(i); }
std::string jointWhere(int32_t i) { return "joint " + bb_text_FromInt(i); }

// One element of the joints array. Its position in Reader::m_joints equals its id, and springs and
// motor units use that position to name it.
struct JointRec {
    // The writer stores Box2D's own joint type number here; the reader accepts the hinge, weld and
    // distance types.
    int32_t t = 0;
    // Body indexes of the file, not part indexes; partOfBody turns them into parts.
    int32_t a = 0, b = 0;
    b2Vec2 anchorA{0.0f, 0.0f};
    b2Vec2 anchorB{0.0f, 0.0f};
    float freedom = k_DEFAULT_FREEDOM;
    bool muscle = false;  // taken by a motor unit
};

// Stiffness and damping of one hinge. A hinge without such a record is built with 0 for both.
struct SpringRec {
    int32_t id = 0;
    float k = 0.0f;
    float damp = 0.0f;
};

struct OrganRec {
    std::string type;
    // A kind the game does not know (a file from a newer game) is left out
    // when the creature is built; the part stays.
    bool known = true;
    // Id of the brain part the organ belongs to; 0 means none and is accepted without a search.
    int32_t cell = 0;
    Ref<c_JsonObject> json;  // the kind reads its own members from it
};

// Everything read about one body part, with each field preset to what a missing key means. Values
// the builder needs itself are copied out, while colour, limb, organ, sprites and lights stay as
// JSON for the classes that parse them.
struct PartRec {
    // Index of an earlier part, or -1 for the root.
    int32_t parent = -1;
    int32_t shape = k_SHAPE_POLYGON;
    float radius = 0.0f;
    std::vector<std::vector<b2Vec2>> pieces;
    // Empty when the file gives no hull, in which case the builder clears the hull of the new
    // part.
    std::optional<std::vector<b2Vec2>> hull;
    Ref<c_JsonObject> colour;
    bool invisible = false;
    float buoyancy = 0.0f, drag = 0.0f;
    float density = k_DEFAULT_DENSITY, friction = k_DEFAULT_FRICTION, restitution = k_DEFAULT_RESTITUTION;
    Ref<c_JsonObject> limb;
    // The builder stores lx, ly and la as the limb offset and angle, px and py as the offset to
    // the parent, pa as the baked angle and pa0 as the parent's angle at the bake.
    float lx = 0.0f, ly = 0.0f, la = 0.0f, px = 0.0f, py = 0.0f, pa = 0.0f, pa0 = 0.0f, angle = 0.0f;
    bool attachable = true, invulnerable = false;
    std::vector<b2Vec2> marks;
    std::optional<OrganRec> organ;
    // Index of an earlier part whose organ this one shares, or -1. A part has an organ of its own
    // or shares one, never both.
    int32_t orgid = -1;
    Ref<c_JsonArray> sprites, lights;
    // The part's place in the body list of the save, which may differ from its place in the parts
    // array.
    int32_t body = 0;
};

struct LightRec {
    int32_t id = 0;
};

struct UnitRec {
    // Left empty when the key is missing, so the unit then keeps the rest length it was created
    // with; a plain 0 could not be told from a written 0.
    std::optional<float> dist;
    // Each pair holds the file's values ending in 0 and 1, in that order, and is copied index by
    // index into the motor unit.
    float hz[2] = {0.0f, 0.0f}, len[2] = {0.0f, 0.0f}, damp[2] = {0.0f, 0.0f};
    int32_t id = 0;
};

// One muscle: the id of its neuron, 0 for none, and its motor units, each tied to one distance
// joint.
struct MuscleRec {
    int32_t cell = 0;
    std::vector<UnitRec> units;
};

struct ScriptRec {
    int32_t hash = 0;
    std::string source;
};

struct PhotophoreRec {
    int32_t cell = 0;
};

// Fills its records from one file and never clears them, so each file needs a new Reader. It makes
// no creature objects and leaves the dish alone; a refusal at this stage needs no cleaning up.
class Reader {
public:
    Check m_check;
    std::vector<JointRec> m_joints;
    std::map<int32_t, SpringRec> m_springs;  // by joint id; the last one wins
    std::vector<PartRec> m_parts;
    std::vector<MuscleRec> m_muscles;
    std::vector<ScriptRec> m_cellScripts, m_channelScripts, m_lightScripts;
    // Gathered while the parts are read, so that photophores, read later, can be checked against
    // them.
    std::set<int32_t> m_lightIds;  // ids above 0 of the parts' lights
    std::vector<PhotophoreRec> m_photophores;
    // Stays null for a file that ends before the photophores.
    Ref<c_JsonArray> m_photophoreArray;
    Ref<c_JsonArray> m_biobits;
    // This count and the next record what the file holds. The builder compares them with what was
    // really made, because the brain's own reader leaves out what it cannot build.
    int32_t m_biobitCount = 0;
    int32_t m_synapseCount = 0;

    bool p_Read(const c_JsonArray& file);

private:
    bool p_ReadJoints(const Ref<c_JsonArray>& a);
    bool p_ReadSprings(const Ref<c_JsonArray>& a);
    bool p_ReadParts(const Ref<c_JsonArray>& a);
    bool p_ReadPart(const c_JsonObject& o, int32_t index, PartRec& p);
    bool p_ReadOrgan(const c_JsonObject& o, const std::string& where, OrganRec& r);
    bool p_ReadMuscles(const Ref<c_JsonArray>& a);
    bool p_ReadScripts(const Ref<c_JsonArray>& a, const std::string& what, std::vector<ScriptRec>& out);
    bool p_ReadBiobits(const Ref<c_JsonArray>& a);
    bool p_ReadPhotophores(const Ref<c_JsonArray>& a);
    bool p_ReadLights(const Ref<c_JsonArray>& a, const std::string& where);
};

// Fetches all elements first, then runs the readers in order of dependence: cell scripts before
// the brain that names them, joints before the springs, parts and muscles that refer to them, and
// parts before photophores, which need the light ids. The && chain stops at the first failure, so
// a later reader can rely on the earlier records.
bool Reader::p_Read(const c_JsonArray& file) {
    Check& c = m_check;
    if (file.p_Length() < c_CreatureFile::m_MIN_ELEMENTS)
        return c.p_Fail("a creature file has at least nine elements, this one " + bb_text_FromInt(file.p_Length()));
    std::vector<Ref<c_JsonArray>> e(c_CreatureFile::m_ELEMENTS);
    for (int32_t i = 0; i < c_CreatureFile::m_ELEMENTS; ++i) {
        if (i == c_CreatureFile::m_METADATA) continue;  // not read
        // A nine-element file has no photophores; its slot stays null, which p_ReadPhotophores
        // takes as none.
        if (i == c_CreatureFile::m_PHOTOPHORES && file.p_Length() <= i) continue;
        e[i] = file.p_GetArray(i);
        if (!e[i]) return c.p_Fail("element " + bb_text_FromInt(i) + " is not an array");
    }
    return p_ReadScripts(e[c_CreatureFile::m_CHANNEL_SCRIPTS], "ion channel script", m_channelScripts) &&
           p_ReadScripts(e[c_CreatureFile::m_CELL_SCRIPTS], "cell script", m_cellScripts) &&
           p_ReadBiobits(e[c_CreatureFile::m_BIOBITS]) && p_ReadJoints(e[c_CreatureFile::m_JOINTS]) &&
           p_ReadSprings(e[c_CreatureFile::m_SPRINGS]) && p_ReadParts(e[c_CreatureFile::m_PARTS]) &&
           p_ReadMuscles(e[c_CreatureFile::m_MUSCLES]) && p_ReadPhotophores(e[c_CreatureFile::m_PHOTOPHORES]) &&
           p_ReadScripts(e[c_CreatureFile::m_LIGHT_SCRIPTS], "light script", m_lightScripts);
}

// Serves all three script kinds. It checks only the form of each item; the source itself is judged
// when the builder hands it to the script cache.
bool Reader::p_ReadScripts(const Ref<c_JsonArray>& a, const std::string& what, std::vector<ScriptRec>& out) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_SCRIPTS) return c.p_Fail("too many " + what + "s");
    std::set<int32_t> seen;
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = what + " item " + bb_text_FromInt(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        // Presence is tested by itself because the defaults, 0 and an empty text, would hide a
        // missing key.
        if (!o->p_Contains("hash") || !o->p_Contains("script")) return c.p_Fail(where + " lacks its hash or text");
        ScriptRec r;
        r.hash = c.p_Int(*o, "hash", 0, where);
        r.source = c.p_Text(*o, "script", "", where);
        if (!c.p_Ok()) return false;
        if (r.hash == 0) return c.p_Fail(where + " has the hash 0");
        // Of two items with one hash the first one counts.
        if (!seen.insert(r.hash).second) continue;
        out.push_back(std::move(r));
    }
    return true;
}

// Checks the brain in two passes, because a link may name a part that comes later in the array.
// The JSON is kept as it is, for the builder passes it on to the brain file's reader.
bool Reader::p_ReadBiobits(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    m_biobits = a;
    if (a->p_Length() > c_Brain::m_MAX_BIOBITS) return c.p_Fail("the brain has too many parts");
    std::set<int32_t> cellHashes;
    for (const ScriptRec& s : m_cellScripts) cellHashes.insert(s.hash);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail("brain part " + bb_text_FromInt(i) + " is not an object");
        const std::string where = "brain part " + bb_text_FromInt(i);
        // A missing id reads as 0 and is then refused by the id <= 0 test below.
        const int32_t id = c.p_Int(*o, "id", 0, where);
        const int32_t gang = c.p_Int(*o, "gang", 0, where);
        const int32_t script = c.p_Int(*o, "script", 0, where);
        // The results of this call and of the loops below are dropped on purpose: the brain file's
        // reader takes the values from the JSON itself, and here only their kinds matter.
        c.p_Int(*o, "cid", 0, where);
        for (const char* k : {"x", "y", "z"}) c.p_Int(*o, k, 0, where);
        for (const char* k : {"move", "cxn", "acceptcxn", "del"}) c.p_Bool(*o, k, false, where);
        c.p_Text(*o, "name", "", where);
        c.p_Text(*o, "gfx", "", where);
        if (!c.p_Ok()) return false;
        if (id <= 0) return c.p_Fail(where + " has the id " + bb_text_FromInt(id));
        if (!ids.insert(id).second) return c.p_Fail(where + " repeats the id " + bb_text_FromInt(id));
        if (gang < 0 || gang >= c_BrainFile::m_MAX_GANGLIA)
            return c.p_Fail(where + " names ganglion " + bb_text_FromInt(gang));
        // The script may come from this file or already be in the game's cache, so a file need not
        // carry a script the game knows.
        if (!cellHashes.count(script) && !c_BiobitScriptInterface::m_GetFromHash(script))
            return c.p_Fail(where + " needs cell script " + bb_text_FromInt(script) + ", which the file lacks");
    }
    // Every id is known by now, so links can be checked in both directions of the array.
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        Ref<c_JsonObject> o = a->p_GetObject(i);
        const std::string where = "brain part " + bb_text_FromInt(i);
        const int32_t id = o->p_GetInt("id", 0);
        for (const char* key : {"cxns", "bundle"}) {
            Ref<c_JsonArray> list = c.p_Array(*o, key, where);
            if (!list) continue;
            for (int32_t k = 0; k < list->p_Length(); ++k) {
                Ref<c_JsonValue> v = list->p_Get(k);
                const float n = c.p_Number(v, where + " \"" + key + "\"", k_ID);
                if (!c.p_Ok()) return false;
                const int32_t other = v->p_IntValue();
                // Refuses three things: a number whose integer reading differs from it, such as
                // 3.5, an id that no brain part has, and a part linked to itself.
                if (static_cast<float>(other) != n || !ids.count(other) || other == id)
                    return c.p_Fail(where + " links to a missing part " + bb_text_FromInt(other));
            }
        }
        // Added up over all brain parts; a part without "syns" adds nothing.
        if (Ref<c_JsonArray> syns = c.p_Array(*o, "syns", where)) m_synapseCount += syns->p_Length();
        if (!c.p_Ok()) return false;
    }
    m_biobitCount = a->p_Length();
    return true;
}

// Reads the joints before any part is known, so the bodies they name are left unchecked here and
// are tested at the end of p_ReadParts.
bool Reader::p_ReadJoints(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_JOINTS) return c.p_Fail("the creature has too many joints");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = jointWhere(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        JointRec r;
        // Others name joints by position, so id and position must agree. A missing id reads as 0,
        // which only the first joint can get away with.
        if (c.p_Int(*o, "id", 0, where) != i) return c.p_Fail(where + " does not carry its own index as id");
        r.t = c.p_Int(*o, "t", 0, where);
        r.a = c.p_Int(*o, "A", 0, where);
        r.b = c.p_Int(*o, "B", 0, where);
        r.anchorA = b2Vec2(c.p_Float(*o, "x1", 0.0f, where, k_SIZE), c.p_Float(*o, "y1", 0.0f, where, k_SIZE));
        r.anchorB = b2Vec2(c.p_Float(*o, "x2", 0.0f, where, k_SIZE), c.p_Float(*o, "y2", 0.0f, where, k_SIZE));
        // "f" is read first and serves as the default for "freedom". With f = 90 alone the result
        // is 90, with both keys "freedom" wins, and with neither it is 180.
        const float f = c.p_Float(*o, "f", k_DEFAULT_FREEDOM, where, k_FREEDOM);
        r.freedom = c.p_Float(*o, "freedom", f, where, k_FREEDOM);
        // Only the kind is checked. Whether the joint belongs to a muscle is decided by
        // p_ReadMuscles, from the units that name it.
        c.p_Bool(*o, "muscle", false, where);
        if (!c.p_Ok()) return false;
        if (r.t != c_CreatureFile::m_JOINT_REVOLUTE && r.t != c_CreatureFile::m_JOINT_WELD &&
            r.t != c_CreatureFile::m_JOINT_DISTANCE)
            return c.p_Fail(where + " has the unknown joint type " + bb_text_FromInt(r.t));
        // Box2D does not allow a joint between a body and itself. This also catches a joint that
        // lacks both "A" and "B", as each would read as 0.
        if (r.a == r.b) return c.p_Fail(where + " joins a body to itself");
        m_joints.push_back(r);
    }
    return true;
}

bool Reader::p_ReadSprings(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_JOINTS) return c.p_Fail("the creature has too many springs");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = "spring " + bb_text_FromInt(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        SpringRec r;
        r.id = c.p_Int(*o, "id", 0, where);
        c.p_Int(*o, "type", 0, where);
        r.k = c.p_Float(*o, "k", 0.0f, where, k_SPRING);
        r.damp = c.p_Float(*o, "damp", 0.0f, where, k_SPRING);
        if (!c.p_Ok()) return false;
        // The bounds come first so that the type lookup cannot leave the array. Welds and muscle
        // joints are refused because only hinges are built with a spring.
        if (r.id < 0 || r.id >= static_cast<int32_t>(m_joints.size()) ||
            m_joints[static_cast<size_t>(r.id)].t != c_CreatureFile::m_JOINT_REVOLUTE)
            return c.p_Fail(where + " names joint " + bb_text_FromInt(r.id) + ", which is no hinge");
        m_springs[r.id] = r;
    }
    return true;
}

// Judges an organ before the brain exists, so it can only refuse a negative cell; whether the cell
// is there is checked by the builder.
bool Reader::p_ReadOrgan(const c_JsonObject& o, const std::string& where, OrganRec& r) {
    Check& c = m_check;
    r.type = c.p_Text(o, "type", "", where + " organ");
    if (!c.p_Ok()) return false;
    if (r.type.empty()) return c.p_Fail(where + " organ has no type");
    // The members of a kind this game does not know are not its to judge.
    r.known = c_Organ::m_KnowsKind(r.type);
    if (!r.known) return true;
    r.cell = c.p_Int(o, "cell", 0, where + " organ");
    // The members the organ kinds read.
    c.p_Bool(o, "intangible", false, where + " organ");
    // These values are dropped after the check, since the organ kind reads them again from its
    // JSON.
    c.p_Float(o, "damage", 0.0f, where + " organ");
    c.p_Bool(o, "carni", true, where + " organ");
    c.p_Bool(o, "herbi", true, where + " organ");
    if (!c.p_Ok()) return false;
    if (r.cell < 0) return c.p_Fail(where + " organ names cell " + bb_text_FromInt(r.cell));
    return true;
}

// Fills one record and refuses whatever the builder could not handle. It looks up shared organs in
// m_parts, so parts must be read in order and each one appended before the next is read.
bool Reader::p_ReadPart(const c_JsonObject& o, int32_t index, PartRec& p) {
    Check& c = m_check;
    const std::string where = partWhere(index);
    // A missing "branch" reads as 0, so only the first part may leave it out.
    if (c.p_Int(o, "branch", 0, where) != index) return c.p_Fail(where + " does not carry its own index");
    p.parent = c.p_Int(o, "parent", 0, where);
    p.shape = c.p_Int(o, "shape", k_SHAPE_POLYGON, where);
    p.radius = c.p_Float(o, "radius", 0.0f, where, k_SIZE);
    if (!c.p_Ok()) return false;
    // Parents come first, so the builder finds each parent already made. A missing "parent" reads
    // as 0: part 3 would then hang from part 0, while part 0 would name itself and be refused.
    if (p.parent < -1 || p.parent >= index)
        return c.p_Fail(where + " names part " + bb_text_FromInt(p.parent) + " as parent, which does not come before it");
    if (p.shape == k_SHAPE_POLYGON) {
        Ref<c_JsonArray> verts = c.p_Array(o, "verts", where);
        if (!c.p_Ok()) return false;
        if (!verts || verts->p_Length() == 0) return c.p_Fail(where + " has no outline");
        if (verts->p_Length() > c_CreatureFile::m_MAX_PIECES) return c.p_Fail(where + " has too many pieces");
        for (int32_t k = 0; k < verts->p_Length(); ++k) {
            Ref<c_JsonArray> piece = verts->p_GetArray(k);
            if (!piece) return c.p_Fail(where + " outline " + bb_text_FromInt(k) + " is not an array");
            // Box2D polygon shapes hold at most b2_maxPolygonVertices corners, so a larger outline
            // has to be split into several pieces by whoever makes the file.
            std::vector<b2Vec2> pts =
                c.p_Points(piece, where + " outline", static_cast<size_t>(b2_maxPolygonVertices));
            if (!c.p_Ok()) return false;
            if (pts.size() < 3) return c.p_Fail(where + " outline " + bb_text_FromInt(k) + " has fewer than three corners");
            p.pieces.push_back(std::move(pts));
        }
    } else if (p.shape == k_SHAPE_CIRCLE) {
        // The range of the radius includes 0 and negative numbers, and the drawing is scaled by
        // the radius, so a positive value is required here.
        if (!(p.radius > 0.0f)) return c.p_Fail(where + " is round without a radius");
    } else {
        return c.p_Fail(where + " has the unknown shape " + bb_text_FromInt(p.shape));
    }
    if (Ref<c_JsonArray> hull = c.p_Array(o, "hull", where)) {
        p.hull = c.p_Points(hull, where + " hull", static_cast<size_t>(b2_maxPolygonVertices));
        if (c.p_Ok() && p.hull->size() < 3) return c.p_Fail(where + " hull has fewer than three corners");
    }
    if (Ref<c_JsonValue> col = o.p_Get("col")) {
        p.colour = col->p_AsObject();
        if (!p.colour) return c.p_Fail(where + " colour is not an object");
        // Checked and dropped; the colour object is parsed whole when the part is built.
        for (const char* k : {"r", "g", "b", "a"}) c.p_Float(*p.colour, k, 0.0f, where + " colour", k_COLOUR);
    }
    p.invisible = c.p_Bool(o, "invis", false, where);
    p.buoyancy = c.p_Float(o, "bouy", 0.0f, where, k_BUOYANCY);
    p.drag = c.p_Float(o, "drag", 0.0f, where, k_DRAG);
    p.density = c.p_Float(o, "dens", k_DEFAULT_DENSITY, where, k_DENSITY);
    p.friction = c.p_Float(o, "fric", k_DEFAULT_FRICTION, where, k_FRICTION);
    p.restitution = c.p_Float(o, "rest", k_DEFAULT_RESTITUTION, where, k_RESTITUTION);
    if (Ref<c_JsonValue> limb = o.p_Get("limb")) {
        p.limb = limb->p_AsObject();
        if (!p.limb) return c.p_Fail(where + " limb is not an object");
        c.p_Text(*p.limb, "n", "", where + " limb");
        c.p_Text(*p.limb, "i", "", where + " limb");
        // The category is tested only when it was readable, so that a wrong kind is reported as
        // such and not as an unknown category.
        const int32_t category = c.p_Int(*p.limb, "c", 0, where + " limb");
        if (c.p_Ok() && !c_LimbCategory::m_IsValid(category))
            return c.p_Fail(where + " limb names category " + bb_text_FromInt(category));
    }
    p.lx = c.p_Float(o, "lx", 0.0f, where);
    p.ly = c.p_Float(o, "ly", 0.0f, where);
    p.la = c.p_Float(o, "la", 0.0f, where);
    // Held to the part size range, tighter than the coordinates above, as the builder adds this
    // offset to the parent's position to place the body.
    p.px = c.p_Float(o, "px", 0.0f, where, k_SIZE);
    p.py = c.p_Float(o, "py", 0.0f, where, k_SIZE);
    p.pa = c.p_Float(o, "pa", 0.0f, where);
    p.pa0 = c.p_Float(o, "pa0", 0.0f, where);
    p.angle = c.p_Float(o, "angle", 0.0f, where);
    p.attachable = c.p_Bool(o, "attach", true, where);
    p.invulnerable = c.p_Bool(o, "invuln", false, where);
    if (Ref<c_JsonArray> marks = c.p_Array(o, "marks", where))
        p.marks = c.p_Points(marks, where + " muscle marks", static_cast<size_t>(c_CreatureFile::m_MAX_MARKS));
    if (Ref<c_JsonValue> organ = o.p_Get("organ")) {
        Ref<c_JsonObject> obj = organ->p_AsObject();
        if (!obj) return c.p_Fail(where + " organ is not an object");
        OrganRec r;
        r.json = obj;
        if (!p_ReadOrgan(*obj, where, r)) return false;
        p.organ = r;
    }
    p.orgid = c.p_Int(o, "orgid", -1, where);
    p.sprites = c.p_Array(o, "spr", where);
    p.lights = c.p_Array(o, "lights", where);
    p.body = c.p_Int(o, "body", 0, where);
    if (!c.p_Ok()) return false;
    // The sprites are handed to the part as JSON and not parsed by the builder, so this is the one
    // check they get during loading.
    if (p.sprites)
        for (int32_t k = 0; k < p.sprites->p_Length(); ++k)
            if (!p.sprites->p_GetObject(k)) return c.p_Fail(where + " has a sprite that is not an object");
    if (!p_ReadLights(p.lights, where)) return false;
    if (p.orgid != -1) {
        if (p.organ) return c.p_Fail(where + " has an organ and shares another");
        // At this point m_parts holds exactly the parts before this one, and the bounds are tested
        // before the lookup. The named part must carry the organ itself: if part 2 only shares the
        // organ of part 1, part 4 may name 1 but not 2.
        if (p.orgid < 0 || p.orgid >= index || !m_parts[static_cast<size_t>(p.orgid)].organ)
            return c.p_Fail(where + " shares the organ of part " + bb_text_FromInt(p.orgid) + ", which has none before it");
    }
    return true;
}

// A null array means no lights. Light ids are collected as they pass, for the later check of the
// photophores.
bool Reader::p_ReadLights(const Ref<c_JsonArray>& a, const std::string& where) {
    Check& c = m_check;
    if (!a) return true;
    if (a->p_Length() > c_CreatureFile::m_MAX_MARKS) return c.p_Fail(where + " has too many lights");
    for (int32_t k = 0; k < a->p_Length(); ++k) {
        const std::string lw = where + " light " + bb_text_FromInt(k);
        Ref<c_JsonObject> o = a->p_GetObject(k);
        if (!o) return c.p_Fail(lw + " is not an object");
        // The presence of "h" is tested because its default, 0, would hide a missing key.
        if (!o->p_Contains("h")) return c.p_Fail(lw + " names no light script");
        c.p_Int(*o, "h", 0, lw);
        const int32_t id = c.p_Int(*o, "id", 0, lw);
        c.p_Float(*o, "x", 0.0f, lw);
        c.p_Float(*o, "y", 0.0f, lw);
        c.p_Bool(*o, "bulb", true, lw);
        c.p_Int(*o, "rgb", 0, lw);
        c.p_Int(*o, "hex", 0, lw);
        if (!c.p_Ok()) return false;
        if (id < 0) return c.p_Fail(lw + " has the id " + bb_text_FromInt(id));
        // An id of 0 means the light has none, so no photophore can name it. Repeated ids are not
        // refused.
        if (id > 0) m_lightIds.insert(id);
    }
    return true;
}

// Reads the parts in order, then settles what needs all of them: the number of roots and the
// bodies the joints name.
bool Reader::p_ReadParts(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() == 0) return c.p_Fail("the creature has no body parts");
    if (a->p_Length() > c_CreatureFile::m_MAX_PARTS) return c.p_Fail("the creature has too many body parts");
    std::set<int32_t> bodies;
    int32_t roots = 0;
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(partWhere(i) + " is not an object");
        PartRec p;
        if (!p_ReadPart(*o, i, p)) return false;
        if (p.parent == -1) ++roots;
        // Each index must lie within the part count and be used once, so for n parts the indexes
        // are exactly 0 to n-1 in some order. A missing "body" reads as 0, which one part at most
        // can claim.
        if (p.body < 0 || p.body >= a->p_Length() || !bodies.insert(p.body).second)
            return c.p_Fail(partWhere(i) + " has the body index " + bb_text_FromInt(p.body) + ", missing or taken");
        m_parts.push_back(std::move(p));
    }
    // The first part has nothing before it and can only have the parent -1, so the single root is
    // the first part, and this test refuses a second one.
    if (roots != 1) return c.p_Fail("the creature has " + bb_text_FromInt(roots) + " root parts, not one");
    // The joints were read earlier, when no body was known; here their ends can be checked, so
    // partOfBody finds a part for each.
    for (size_t i = 0; i < m_joints.size(); ++i)
        if (!bodies.count(m_joints[i].a) || !bodies.count(m_joints[i].b))
            return c.p_Fail(jointWhere(static_cast<int32_t>(i)) + " names a missing body");
    return true;
}

// Ties units to distance joints one to one: each unit claims its joint, no joint is claimed twice,
// and no distance joint may be left over.
bool Reader::p_ReadMuscles(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_MUSCLES) return c.p_Fail("the creature has too many muscles");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = "muscle " + bb_text_FromInt(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        MuscleRec m;
        m.cell = c.p_Int(*o, "cell", 0, where);
        Ref<c_JsonArray> units = c.p_Array(*o, "units", where);
        if (!c.p_Ok()) return false;
        // An empty list of units is accepted, a missing one is not.
        if (!units) return c.p_Fail(where + " has no units");
        if (m.cell < 0) return c.p_Fail(where + " names cell " + bb_text_FromInt(m.cell));
        for (int32_t k = 0; k < units->p_Length(); ++k) {
            const std::string uw = where + " unit " + bb_text_FromInt(k);
            Ref<c_JsonObject> u = units->p_GetObject(k);
            if (!u) return c.p_Fail(uw + " is not an object");
            UnitRec r;
            if (u->p_Contains("dist")) r.dist = c.p_Float(*u, "dist", 0.0f, uw, k_LENGTH);
            // The three tables run in parallel: row s gives the two keys, the field pair they fill
            // and the range they must keep.
            const char* keys[3][2] = {{"hz0", "hz1"}, {"len0", "len1"}, {"damp0", "damp1"}};
            float* fields[3] = {r.hz, r.len, r.damp};
            const Range* ranges[3] = {&k_MUSCLE_HZ, &k_LENGTH, &k_DAMPING_RATIO};
            for (int s = 0; s < 3; ++s)
                for (int q = 0; q < 2; ++q) fields[s][q] = c.p_Float(*u, keys[s][q], 0.0f, uw, *ranges[s]);
            r.id = c.p_Int(*u, "id", 0, uw);
            if (!c.p_Ok()) return false;
            if (r.id < 0 || r.id >= static_cast<int32_t>(m_joints.size()))
                return c.p_Fail(uw + " names missing joint " + bb_text_FromInt(r.id));
            // Taken by reference, since the mark set below must stay in m_joints for the final
            // check and for the builder.
            JointRec& j = m_joints[static_cast<size_t>(r.id)];
            if (j.t != c_CreatureFile::m_JOINT_DISTANCE)
                return c.p_Fail(uw + " names joint " + bb_text_FromInt(r.id) + ", which is no muscle joint");
            if (j.muscle) return c.p_Fail(uw + " shares joint " + bb_text_FromInt(r.id) + " with another unit");
            j.muscle = true;
            m.units.push_back(r);
        }
        m_muscles.push_back(std::move(m));
    }
    // A leftover distance joint has to be refused here, because p_BuildJoints welds each joint
    // that is neither a hinge nor marked as a muscle's.
    for (size_t i = 0; i < m_joints.size(); ++i)
        if (m_joints[i].t == c_CreatureFile::m_JOINT_DISTANCE && !m_joints[i].muscle)
            return c.p_Fail(jointWhere(static_cast<int32_t>(i)) + " is a muscle joint of no muscle");
    return true;
}

// Checks the array and keeps just the cell ids; the array itself goes on to c_Photophore, which
// makes the lights' owners from it.
bool Reader::p_ReadPhotophores(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    m_photophoreArray = a;
    if (!a) return true;
    if (a->p_Length() > c_CreatureFile::m_MAX_PHOTOPHORES) return c.p_Fail("the creature has too many photophores");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = "photophore " + bb_text_FromInt(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        PhotophoreRec r;
        r.cell = c.p_Int(*o, "cell", 0, where);
        Ref<c_JsonArray> lids = c.p_Array(*o, "lids", where);
        if (!c.p_Ok()) return false;
        if (!lids) return c.p_Fail(where + " names no lights");
        if (r.cell < 0) return c.p_Fail(where + " names cell " + bb_text_FromInt(r.cell));
        for (int32_t k = 0; k < lids->p_Length(); ++k) {
            Ref<c_JsonValue> v = lids->p_Get(k);
            c.p_Number(v, where + " light id", k_ID);
            // Compared in double, since float cannot hold every id: 16777217 would turn into
            // 16777216 and seem to match another light.
            if (c.p_Ok() && static_cast<double>(v->p_IntValue()) != static_cast<const c_JsonNumber&>(*v).p_DoubleValue())
                c.p_Fail(where + " light id is not a whole number");
            if (!c.p_Ok()) return false;
            if (!m_lightIds.count(v->p_IntValue()))
                return c.p_Fail(where + " names light " + bb_text_FromInt(v->p_IntValue()) + ", which no part carries");
        }
        m_photophores.push_back(r);
    }
    return true;
}

// ------------------------------------------------------------------ building

c_Biobit* findCell(const c_Brain& brain, int32_t id) {
    // A linear search that passes over dead brain parts, so an id held only by a dead one counts
    // as missing.
    for (const Ref<c_Biobit>& b : brain.m_biobits)
        if (b && !b->m_dead && b->m_id == id) return b.get();
    return nullptr;
}

// The script cache entries a refused file added are taken out again, so a
// refused creature leaves none of its scripts behind.
class ScriptCacheMark {
public:
    // Must be made before the builder adds its first script, for it remembers which hashes each
    // cache holds at that moment. The caches are set up first because their maps are read right
    // away.
    ScriptCacheMark() {
        c_BiobitScriptInterface::m_InitGlobals();
        c_IonChannelScriptInterface::m_InitGlobals();
        c_LightScriptInterface::m_InitGlobals();
        for (const auto& [hash, host] : *c_LightScriptInterface::m_scriptMap) m_lights.insert(hash);
        for (const auto& [hash, host] : *c_BiobitScriptInterface::m_scriptMap) m_cells.insert(hash);
        for (const auto& [hash, host] : *c_IonChannelScriptInterface::m_scriptMap) m_channels.insert(hash);
    }
    // Erases entries whose hash was absent at the mark. Entries that were there before are left
    // alone, and one dropped since then is not put back.
    void p_Rollback() const {
        rollback(*c_BiobitScriptInterface::m_scriptMap, m_cells);
        rollback(*c_IonChannelScriptInterface::m_scriptMap, m_channels);
        rollback(*c_LightScriptInterface::m_scriptMap, m_lights);
    }

private:
    template <class Map>
    static void rollback(Map& map, const std::set<int32_t>& before) {
        // The erase call returns the next position; stepping on from an erased entry would use an
        // iterator that is no longer valid.
        for (auto it = map.begin(); it != map.end();)
            it = before.count(it->first) ? std::next(it) : map.erase(it);
    }
    std::set<int32_t> m_cells, m_channels, m_lights;
};

std::vector<Ref<c_Polygon>> legacyCorePolygons(float radius) {
    // The scale is radius times 0.0625, so a radius of 16 gives the drawing at scale 1 and a
    // radius of 8 at half of that. Without the drawing the list is empty, and the caller refuses
    // the creature.
    Ref<c_SVG> svg = c_Asset::m_svg(k_CORE_DRAWING, 0.5f, 0.5f);
    if (!svg) return {};
    return c_Polygon::m_CreateFromSVGLayer(*svg, "base", radius * k_LEGACY_RADIUS_SCALE, true);
}

Ref<c_Polygon> polygonOf(const std::vector<b2Vec2>& pts) {
    t_Vector2List v;
    for (const b2Vec2& p : pts) v.push_back(c_Vector2::m_new2(p.x, p.y));
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

// Box2D chains a body's fixtures in a list without a count of its own. A null body counts as 0.
int32_t fixtureCount(const b2Body* body) {
    int32_t n = 0;
    for (const b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext()) ++n;
    return n;
}

// Makes the creature from records that passed the Reader and therefore repeats few of its checks.
// When p_Build returns false the creature is half made, and p_Discard must run to take it out of
// the dish. The Reader is held by reference and has to outlive the Builder.
class Builder {
public:
    Reader& m_r;
    c_DishEngine* m_dish;
    Ref<c_Creature> m_creature;
    // In file order, so a part index of the file is an index here. The parts are held here from
    // the start, as the creature receives them only once all are made, and p_Discard needs to
    // reach them before that.
    std::vector<Ref<c_Branch>> m_made;
    // Joint objects given "muscle": true, each with the value it had before
    // (null when it had none).
    std::vector<std::pair<Ref<c_JsonObject>, Ref<c_JsonValue>>> m_marked;
    std::string m_reason;

    Builder(Reader& r, c_DishEngine* dish) : m_r(r), m_dish(dish) {}

    bool p_Fail(const std::string& why) {
        if (m_reason.empty()) m_reason = why;
        return false;
    }
    bool p_Build(const Ref<c_JsonArray>& array);
    // Takes apart everything built so far.
    void p_Discard();

private:
    bool p_BuildBrain();
    bool p_BuildParts();
    bool p_BuildMuscles(const Ref<c_JsonArray>& jointObjects);
    bool p_BuildJoints();
    bool p_CellExists(int32_t cell, const std::string& where);
};

// Works only after p_BuildBrain has filled the brain. The cell 0 stands for no neuron and always
// passes.
bool Builder::p_CellExists(int32_t cell, const std::string& where) {
    if (cell == 0 || findCell(*m_creature->m_brain, cell)) return true;
    return p_Fail(where + " names cell " + bb_text_FromInt(cell) + ", which the brain lacks");
}

// Adding a script may succeed and the script may still fail when the brain is made from it, so the
// scripts are checked twice: as they are added, and again for presence in the cache afterwards.
// The counts then catch anything left out for another reason.
bool Builder::p_BuildBrain() {
    // Channel scripts first: cell scripts name them by hash.
    for (const ScriptRec& s : m_r.m_channelScripts)
        if (!c_IonChannelScriptInterface::m_AddScriptFromRaw(s.source, s.hash))
            return p_Fail("ion channel script " + bb_text_FromInt(s.hash) + " is refused");
    for (const ScriptRec& s : m_r.m_cellScripts)
        if (!c_BiobitScriptInterface::m_AddScriptFromRaw(s.source, s.hash))
            return p_Fail("cell script " + bb_text_FromInt(s.hash) + " is refused");
    const t_BiobitList list = c_BrainFile::m_JsonToBiobitList(m_r.m_biobits, m_creature->m_brain);
    // A script that fails is dropped from its cache, and its biobit or
    // channel is left out: either refuses the creature.
    for (const ScriptRec& s : m_r.m_channelScripts)
        if (!c_IonChannelScriptInterface::m_scriptMap->count(s.hash))
            return p_Fail("ion channel script " + bb_text_FromInt(s.hash) + " failed");
    for (const ScriptRec& s : m_r.m_cellScripts)
        if (!c_BiobitScriptInterface::m_GetFromHash(s.hash))
            return p_Fail("cell script " + bb_text_FromInt(s.hash) + " failed");
    // If the file lists 12 brain parts and 11 come back, the creature is refused, for links and
    // organs could point at the missing one.
    if (static_cast<int32_t>(list.size()) != m_r.m_biobitCount) return p_Fail("a brain part could not be built");
    int32_t synapses = 0;
    // Totals over the whole brain, matched against the total the Reader took from the "syns"
    // arrays.
    for (const Ref<c_Biobit>& b : list) synapses += static_cast<int32_t>(b->m_synapses.size());
    if (synapses != m_r.m_synapseCount) return p_Fail("a synapse could not be built");
    return true;
}

// Makes bodies, shapes, limbs, organs and lights in file order, so that a parent and its limb
// exist before the children that need them. Organs shared between parts are connected in a second
// loop.
bool Builder::p_BuildParts() {
    b2World* world = m_creature->p_world();
    if (!world) return p_Fail("the dish has no physics world");
    std::vector<Ref<c_Branch>>& slots = m_made;
    for (size_t i = 0; i < m_r.m_parts.size(); ++i) {
        const PartRec& p = m_r.m_parts[i];
        const std::string where = partWhere(static_cast<int32_t>(i));
        c_Branch* parent = p.parent >= 0 ? slots[static_cast<size_t>(p.parent)].get() : nullptr;
        b2Filter filter;
        filter.categoryBits = 1;
        filter.maskBits = 0xFFFF;
        b2Vec2 point(p.px, p.py);
        // The offset is added without turning it by the parent's angle: a parent at (10, 5) and an
        // offset of (3, -1) put the body at (13, 4). The root stands at its own px and py.
        if (parent && parent->m_body) point += parent->m_body->GetPosition();
        Ref<c_ZelColor> colour = p.colour ? c_ZelColor::m_CreateFromJson(p.colour) : nullptr;
        std::vector<Ref<c_Polygon>> polygons;
        if (p.shape == k_SHAPE_CIRCLE) {
            polygons = legacyCorePolygons(p.radius);
            if (polygons.empty()) return p_Fail(where + " is round and the core drawing is missing");
        } else {
            for (const std::vector<b2Vec2>& piece : p.pieces) polygons.push_back(polygonOf(piece));
        }
        Ref<c_BranchPoly> b = c_BranchPoly::m_Create(world, point, p.angle, polygons, &filter, colour.get());
        // Stored before the checks below, so that a part refused by them is still found and
        // destroyed by p_Discard.
        slots.push_back(b);
        // Each piece has to give one fixture. Fewer means that a piece was unusable as a shape,
        // and the part would have a hole where its outline shows none.
        if (!b->m_body || fixtureCount(b->m_body) != static_cast<int32_t>(polygons.size()))
            return p_Fail(where + " has an outline that makes no body");
        if (p.hull) {
            // The outline goes through the polygon maker first, which may refuse it by returning
            // nothing; the first piece it returns becomes the hull.
            std::vector<Ref<c_Polygon>> pieces = c_Polygon::m_CreateFromVertices(polygonOf(*p.hull)->m_vertices,
                                                                                  {1.0f, 1.0f, 1.0f}, 1.0f);
            if (pieces.empty()) return p_Fail(where + " has a hull that is no outline");
            b->m_hull = pieces.front();
            b->p_SetConvexHullShape();
            if (!b->m_hullShape) return p_Fail(where + " has a hull that is no outline");
        } else {
            // A part saved without a hull comes back without one, whatever the factory set up.
            b->m_hull = nullptr;
            b->m_hullShape.reset();
        }
        b->p_SetParent2(parent, false);
        // The offset and the baked angles are assigned after the parent, so the file's values are
        // the ones that stand.
        b->m_offsetToParent = c_Vector2::m_new2(p.px, p.py);
        b->m_bakedAngle = p.pa;
        b->m_parentAngleAtBake = p.pa0;
        // A part with a "limb" starts a new limb even when its parent belongs to one. Any other
        // part joins its parent's limb: if part 3 is a base, its child 4 and grandchild 5 both end
        // up in the limb of 3. A part with neither stays outside any limb.
        if (p.limb) {
            b->m_isLimbBase = true;
            Ref<c_Limb> limb = c_Limb::m_CreateFromJson(p.limb.get());
            limb->m_dish = m_dish;
            limb->m_parts.push_back(b.get());
            b->m_limb = limb;
        } else if (parent && parent->m_limb) {
            parent->m_limb->m_parts.push_back(b.get());
            b->m_limb = parent->m_limb;
        }
        b->m_limbOffset = c_Vector2::m_new2(p.lx, p.ly);
        b->m_limbAngle = p.la;
        b->m_buoyancy = p.buoyancy;
        b->m_drag = p.drag;
        b->m_density = p.density;
        b->m_friction = p.friction;
        b->m_restitution = p.restitution;
        // Called once the physical fields hold the file's values, so that it works with those and
        // not with the factory's.
        b->p_ResetPhysicalProperties();
        b->m_attachable = p.attachable;
        b->m_invulnerable = p.invulnerable;
        b->m_invisible = p.invisible;
        if (p.organ) {
            const OrganRec& r = *p.organ;
            // The brain is complete by now, so the cell can be looked up, which the Reader could
            // not do. A kind the game does not know is not held to this.
            if (r.known && !p_CellExists(r.cell, where + " organ")) return false;
            // The factory refuses a kind it does not know with its line; the
            // part then loads without an organ, as do the parts sharing it.
            Ref<c_Organ> organ = c_Organ::m_CreateFromJson(r.json, m_dish, m_creature->m_brain, b.get());
            if (!organ && r.known) return p_Fail(where + " organ could not be made");
            b->m_organ = organ;
        }
        for (const b2Vec2& m : p.marks) b->p_AddMuscleMark(*c_Vector2::m_new2(m.x, m.y));
        if (p.sprites) b->m_spriteJson = p.sprites;
        if (p.lights) {
            b->m_lights = c_ZelLight::m_JsonToLightStack(p.lights);
            // A light that cannot be made is left out of the list, so a shorter list reveals it.
            if (static_cast<int32_t>(b->m_lights.size()) != p.lights->p_Length())
                return p_Fail(where + " has a light whose script is missing or fails");
        }
        // Kept on the part because joints and muscles name bodies by this number.
        b->m_fileBodyIndex = p.body;
    }
    // A sharing part is registered with the organ and holds the same object. The writer depends on
    // that identity to save the organ once and refer to it by "orgid" elsewhere.
    for (size_t i = 0; i < m_r.m_parts.size(); ++i) {
        const int32_t orgid = m_r.m_parts[i].orgid;
        if (orgid < 0) continue;
        const Ref<c_Organ>& organ = slots[static_cast<size_t>(orgid)]->m_organ;
        if (!organ) continue;  // one of a kind left out
        organ->p_AddBranch(slots[i].get());
        slots[i]->m_organ = organ;
    }
    for (const Ref<c_Branch>& b : slots)
        if (b->m_hullShape) b->p_UpdateHullEdgesToSkip();
    return true;
}

// The part whose file body index is the given one (checked to exist).
c_Branch* partOfBody(const std::vector<Ref<c_Branch>>& parts, int32_t body) {
    // A search is needed because the two numberings can differ: the writer numbers parts in sorted
    // order, but bodies in the order p_GetBodies gives them.
    for (const Ref<c_Branch>& b : parts)
        if (b->m_fileBodyIndex == body) return b.get();
    return nullptr;
}

// Makes each muscle and its units, and marks the joint objects in the caller's array as belonging
// to a muscle. It needs the brain and all bodies in place.
bool Builder::p_BuildMuscles(const Ref<c_JsonArray>& jointObjects) {
    c_PhysicsEngine* engine = m_creature->p_engine();
    for (size_t i = 0; i < m_r.m_muscles.size(); ++i) {
        const MuscleRec& rec = m_r.m_muscles[i];
        const std::string where = "muscle " + bb_text_FromInt(static_cast<int32_t>(i));
        if (!p_CellExists(rec.cell, where)) return false;
        Ref<c_Muscle> muscle = c_Muscle::m_new();
        muscle->p_Init15(m_creature->m_brain);
        // With the cell 0 no neuron is looked up.
        if (rec.cell > 0) muscle->p_FindNeuron(rec.cell);
        // Added before its units are made, so that p_Discard finds the muscle if one of them
        // fails.
        m_creature->p_AddMuscle(muscle);
        for (const UnitRec& u : rec.units) {
            const JointRec& j = m_r.m_joints[static_cast<size_t>(u.id)];
            if (Ref<c_JsonObject> o = jointObjects->p_GetObject(u.id)) {
                // The old value has to be noted before it is overwritten. The array is the
                // caller's own and also the creature's saved JSON, so a refused load must be able
                // to undo the mark.
                m_marked.emplace_back(o, o->p_Get("muscle"));
                o->p_SetBool("muscle", true);
            }
            c_Branch* a = partOfBody(m_made, j.a);
            c_Branch* b = partOfBody(m_made, j.b);
            // A missing anchor reads as (0, 0) and so counts as zero here as well. The joint stays
            // marked as a muscle's, so p_BuildJoints does not weld it in place of the skipped
            // unit.
            const bool zeroA = j.anchorA.x == 0.0f && j.anchorA.y == 0.0f;
            const bool zeroB = j.anchorB.x == 0.0f && j.anchorB.y == 0.0f;
            if (zeroA || zeroB) {
                // As the game has always done: a unit anchored at a body's
                // origin is left out, and its muscle keeps its other units.
                bb_printlog_PrintLog("ERROR: NULL VALUE for loading a muscle " + bb_text_FromFloat(j.anchorA.x) + "," +
                                     bb_text_FromFloat(j.anchorA.y) + "       " + bb_text_FromFloat(j.anchorB.x) +
                                     "," + bb_text_FromFloat(j.anchorB.y));
                continue;
            }
            Ref<c_MotorUnit> unit = c_MotorUnit::m_new(a->m_body, b->m_body, j.anchorA, j.anchorB, engine);
            if (!unit) return p_Fail(where + " has a unit that makes no joint");
            if (u.dist) unit->m_restLength = *u.dist;
            for (int s = 0; s < 2; ++s) {
                unit->m_frequency[s] = u.hz[s];
                unit->m_length[s] = u.len[s];
                unit->m_dampingRatio[s] = u.damp[s];
            }
            // A second length of 0 leaves the joint at the length it was created with. The cast
            // relies on a motor unit's joint being a distance joint.
            if (unit->m_length[1] > 0.0f) static_cast<b2DistanceJoint*>(unit->m_joint)->SetLength(unit->m_length[1]);
            unit->p_Update6(0.0f);
            muscle->m_units.push_back(unit);
        }
    }
    return true;
}

// Makes the hinges and welds; muscle joints were dealt with by p_BuildMuscles.
bool Builder::p_BuildJoints() {
    c_PhysicsEngine* engine = m_creature->p_engine();
    for (size_t i = 0; i < m_r.m_joints.size(); ++i) {
        const JointRec& j = m_r.m_joints[i];
        if (j.muscle) continue;
        c_Branch* a = partOfBody(m_made, j.a);
        c_Branch* b = partOfBody(m_made, j.b);
        b2Joint* joint = nullptr;
        if (j.t == c_CreatureFile::m_JOINT_REVOLUTE) {
            // The map is keyed by joint id, which equals the index. A hinge without an entry gets
            // stiffness 0 and damping 0.
            auto s = m_r.m_springs.find(static_cast<int32_t>(i));
            const float k = s == m_r.m_springs.end() ? 0.0f : s->second.k;
            const float damp = s == m_r.m_springs.end() ? 0.0f : s->second.damp;
            // Only the first anchor goes to the engine. The second one from the file is used for
            // motor units alone, and a weld uses neither.
            joint = engine->p_RevolveSpringBodies(a->m_body, b->m_body, &j.anchorA, k, j.freedom, damp);
        } else {
            // The Reader let through three joint types and saw to it that each distance joint has
            // a unit, so what is left here is a weld.
            joint = engine->p_WeldBodies(a->m_body, b->m_body);
        }
        if (!joint) return p_Fail(jointWhere(static_cast<int32_t>(i)) + " could not be made");
        m_creature->p_AddJoint(joint);
    }
    return true;
}

// The order matters: light scripts before the parts whose lights use them, the brain before the
// organs, muscles and photophores that look up cells, and parts before the joints between them.
// The creature is moved to its place only when everything is connected.
bool Builder::p_Build(const Ref<c_JsonArray>& array) {
    if (!m_dish || !m_dish->m_physics) return p_Fail("there is no dish to put the creature in");
    m_creature = c_Creature::m_new(m_dish);
    // The creature keeps the caller's array itself, not a copy, so the muscle marks set later show
    // in both.
    m_creature->m_savedJson = array;
    for (const ScriptRec& s : m_r.m_lightScripts)
        if (!c_LightScriptInterface::m_AddScriptFromRaw(s.source, s.hash))
            return p_Fail("light script " + bb_text_FromInt(s.hash) + " is refused");
    if (!p_BuildBrain() || !p_BuildParts()) return false;
    // A light script that fails is dropped from its cache.
    for (const ScriptRec& s : m_r.m_lightScripts)
        if (!c_LightScriptInterface::m_GetFromHash(s.hash))
            return p_Fail("light script " + bb_text_FromInt(s.hash) + " failed");
    for (const PhotophoreRec& ph : m_r.m_photophores)
        if (!p_CellExists(ph.cell, "a photophore")) return false;
    // Photophores name lights by id wherever they sit, so the lights of all parts are gathered in
    // one list first.
    t_LightList lights;
    for (const Ref<c_Branch>& b : m_made) lights.insert(lights.end(), b->m_lights.begin(), b->m_lights.end());
    m_creature->m_photophores = c_Photophore::m_JsonArrayToStack(m_r.m_photophoreArray, m_creature->m_brain, lights);
    // The creature takes over the parts before muscles and joints are made; the back pointer is a
    // plain one, as the creature holds the parts and not the other way round.
    m_creature->m_branches = m_made;
    for (const Ref<c_Branch>& b : m_made) b->m_creature = m_creature.get();
    if (!p_BuildMuscles(array->p_GetArray(c_CreatureFile::m_JOINTS)) || !p_BuildJoints()) return false;
    for (const Ref<c_Branch>& b : m_creature->m_branches) m_creature->p_GiveBranchScent(b.get());
    // Done after the joints, so they are made with the parts standing where the file's offsets put
    // them.
    m_creature->p_SetPositionAndAngle2(*c_Vector2::m_new2(0.0f, 0.0f), 0.0f);
    m_creature->p_UpdateMass();
    // The Reader allowed exactly one part without a parent, so this finds one core.
    for (const Ref<c_Branch>& b : m_creature->m_branches)
        if (!b->m_parent) m_creature->m_core = b.get();
    return true;
}

// Works on a creature in any state of completion, and does nothing before one exists. Muscles and
// joints go before the parts, because Box2D destroys a body's joints along with the body and the
// creature would be left with pointers to them.
void Builder::p_Discard() {
    if (!m_creature) return;
    // The motor-unit marks are undone (a joint object that had a "muscle" of
    // its own gets it back), so the caller's array is as it came.
    for (auto it = m_marked.rbegin(); it != m_marked.rend(); ++it) {
        // Undone from newest to oldest, so an object marked more than once would end with its
        // first value. A null old value means the key was absent, and it is removed again.
        if (it->second) it->first->p_Set("muscle", it->second);
        else it->first->p_Remove("muscle");
    }
    m_marked.clear();
    // The loops over muscles and joints run on copies, so the creature's own lists may shrink
    // while they run.
    for (const Ref<c_Muscle>& m : std::vector<Ref<c_Muscle>>(m_creature->m_muscles)) m_creature->p_DestroyMuscle(m);
    for (b2Joint* j : std::vector<b2Joint*>(m_creature->m_joints)) m_creature->p_DestroyJoint(j);
    for (const Ref<c_Branch>& b : m_made) {
        if (b->m_organ) b->m_organ->p_Destroy();
        // A part whose outline made no fixture still has its body, which
        // destroying the part leaves alone.
        if (b->m_body && !b->m_body->GetFixtureList() && b->m_world) {
            b->m_world->DestroyBody(b->m_body);
            // Cleared at once, since p_Destroy below must not meet a body that is already gone.
            b->m_body = nullptr;
        }
        b->p_Destroy();
    }
    for (const Ref<c_Photophore>& p : m_creature->m_photophores) p->p_Die();
    m_creature->m_photophores.clear();
    m_creature->m_branches.clear();
    m_creature->m_core = nullptr;
    m_made.clear();
    if (m_creature->m_brain) m_creature->m_brain->p_Clear();
    m_creature->m_savedJson = nullptr;
    m_creature->p_Detach();
    m_creature->m_dish = nullptr;
    m_creature = nullptr;
}

// The one exit for a refused load: it logs the reason, passes it on when the caller gave a place
// for it, and returns null for the caller to return.
Ref<c_Creature> refuse(const std::string& why, std::string* reason) {
    bb_printlog_PrintLog("ERROR: creature file refused: " + why);
    if (reason) *reason = why;
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ writing

Ref<c_JsonArray> c_CreatureFile::m_JointsToJsonArray(const std::vector<b2Joint*>& joints,
                                                     const std::vector<b2Body*>& bodies) {
    auto out = c_JsonArray::m_new();
    // Gives a body's position in the list, or -1 when it is absent. Such a joint is logged and
    // written with -1, an index the reader refuses.
    auto indexOf = [&bodies](const b2Body* body) -> int32_t {
        auto it = std::find(bodies.begin(), bodies.end(), body);
        return it == bodies.end() ? -1 : static_cast<int32_t>(it - bodies.begin());
    };
    int32_t id = 0;
    for (b2Joint* j : joints) {
        if (!j) continue;
        auto o = c_JsonObject::m_new();
        // Null joints are skipped without using up a number, so each id equals the position in the
        // written array, as p_ReadJoints demands: a list of joint, null, joint gets the ids 0 and
        // 1.
        o->p_SetInt("id", id++);
        o->p_SetInt("t", static_cast<int32_t>(j->GetType()));
        const int32_t a = indexOf(j->GetBodyA()), b = indexOf(j->GetBodyB());
        if (a < 0 || b < 0) bb_printlog_PrintLog("ERROR: could not find joint's bodies while saving");
        o->p_SetInt("A", a);
        o->p_SetInt("B", b);
        // A joint without this data is written without anchors, which read back as (0, 0).
        if (const c_JointData* data = c_PhysicsEngine::m_JointData(j)) {
            setRounded(*o, "x1", data->m_anchorA.x);
            setRounded(*o, "y1", data->m_anchorA.y);
            setRounded(*o, "x2", data->m_anchorB.x);
            setRounded(*o, "y2", data->m_anchorB.y);
        }
        // Written in degrees under the short key: an upper limit of half pi gives 90, which the
        // reader takes for "freedom" when that key is missing.
        if (j->GetType() == e_revoluteJoint)
            setRounded(*o, "f", std::fabs(static_cast<b2RevoluteJoint*>(j)->GetUpperLimit() * k_RAD_TO_DEG));
        out->p_Push(o);
    }
    return out;
}

Ref<c_JsonArray> c_CreatureFile::m_SpringsToJsonArray(const std::vector<b2Joint*>& joints) {
    auto out = c_JsonArray::m_new();
    int32_t id = 0;
    for (b2Joint* j : joints) {
        if (!j) continue;
        const c_JointData* data = c_PhysicsEngine::m_JointData(j);
        // Only hinges or other joints with a stiffness get an entry; the absence of one reads back
        // as no spring.
        if (data && data->m_stiffness > 0.0f) {
            auto o = c_JsonObject::m_new();
            o->p_SetInt("type", data->m_springType);
            o->p_SetFloat("k", data->m_stiffness);
            o->p_SetFloat("damp", data->m_damping);
            o->p_SetInt("id", id);
            out->p_Push(o);
        }
        // Counts each joint that is not null, sprung or not, just as the joints writer does. If
        // only the third of three joints is sprung, its entry carries the id 2.
        ++id;
    }
    return out;
}

Ref<c_JsonObject> c_CreatureFile::m_OrganToJson(c_Organ& organ) { return organ.p_ToJson(); }

Ref<c_JsonArray> c_CreatureFile::m_BranchesToJsonArray(const std::vector<Ref<c_Branch>>& branches,
                                                       const std::vector<b2Body*>& bodies) {
    auto out = c_JsonArray::m_new();
    if (branches.empty()) {
        bb_printlog_PrintLog("ERROR: a creature without body parts cannot be saved");
        return out;
    }
    std::vector<c_Branch*> pointers;
    for (const Ref<c_Branch>& b : branches) pointers.push_back(b.get());
    // The indexes follow this order, and a parent not yet written would be saved as -1, a second
    // root that the reader refuses. The sort therefore has to put parents before their children.
    const std::vector<c_Branch*> sorted = c_Branch::m_SortBranchList(pointers);
    std::map<const c_Branch*, int32_t> indexOf;
    std::map<const c_Organ*, int32_t> organAt;
    for (c_Branch* b : sorted) {
        // The map holds one entry for each part already written, so its size is the next index.
        const int32_t index = static_cast<int32_t>(indexOf.size());
        auto o = c_JsonObject::m_new();
        o->p_SetInt("branch", index);
        // A polygon is the reader's default, so only another shape is named.
        if (b->m_shape != k_SHAPE_POLYGON) {
            o->p_SetInt("shape", b->m_shape);
            if (auto* round = dynamic_cast<c_BranchRound*>(b)) {
                setRounded(*o, "radius", round->m_radius);
                bb_printlog_PrintLog("ERROR: how did you manage to save round branch? I'm phasing them out.");
            }
        } else if (auto* poly = dynamic_cast<c_BranchPoly*>(b)) {
            // One flat array of x and y for each convex piece, so that the part's fixtures can be
            // made again piece by piece.
            auto verts = c_JsonArray::m_new();
            for (const Ref<c_Polygon>& p : poly->m_polygons) {
                if (!p) continue;
                std::vector<float> values;
                for (const Ref<c_Vector2>& v : p->m_vertices) {
                    values.push_back(v ? v->p_x() : 0.0f);
                    values.push_back(v ? v->p_y() : 0.0f);
                }
                verts->p_Push(floatArray(values));
            }
            o->p_Set("verts", verts);
        }
        if (b->m_hull) {
            std::vector<float> values;
            for (const Ref<c_Vector2>& v : b->m_hull->m_vertices) {
                values.push_back(v ? v->p_x() : 0.0f);
                values.push_back(v ? v->p_y() : 0.0f);
            }
            o->p_Set("hull", floatArray(values));
        }
        if (b->m_colorR != k_DEFAULT_RED || b->m_colorG != k_DEFAULT_GREEN || b->m_colorB != k_DEFAULT_BLUE) {
            c_ZelColor colour;
            colour.m_rgb->p_Set20(b->m_colorR, b->m_colorG, b->m_colorB);
            colour.m_alpha = b->m_colorA;
            o->p_Set("col", colour.p_ToJson());
        }
        if (b->m_invisible) o->p_SetBool("invis", true);
        if (b->m_buoyancy > 0.0f) setRounded(*o, "bouy", b->m_buoyancy);
        setRounded(*o, "drag", b->m_drag);
        if (b->m_density != k_DEFAULT_DENSITY) setRounded(*o, "dens", b->m_density);
        if (b->m_friction != k_DEFAULT_FRICTION) setRounded(*o, "fric", b->m_friction);
        if (b->m_restitution != k_DEFAULT_RESTITUTION) setRounded(*o, "rest", b->m_restitution);
        // Written only by the base; the other parts of the limb find it again through their
        // parents on loading.
        if (b->m_isLimbBase && b->m_limb) o->p_Set("limb", b->m_limb->p_ToJson());
        setRounded(*o, "lx", b->m_limbOffset ? b->m_limbOffset->p_x() : 0.0f);
        setRounded(*o, "ly", b->m_limbOffset ? b->m_limbOffset->p_y() : 0.0f);
        setRounded(*o, "la", b->m_limbAngle);
        setRounded(*o, "px", b->m_offsetToParent ? b->m_offsetToParent->p_x() : 0.0f);
        setRounded(*o, "py", b->m_offsetToParent ? b->m_offsetToParent->p_y() : 0.0f);
        setRounded(*o, "pa", b->m_bakedAngle);
        setRounded(*o, "pa0", b->m_parentAngleAtBake);
        // An angle just below a whole turn rounds up to 360, which reads
        // back as 0: it is written as 0 at once.
        const float angle = round4(b->p_GetAngle());
        o->p_SetFloat("angle", angle >= 360.0f ? 0.0f : angle);
        // Flags are written only when they differ from what the reader assumes: attachable true,
        // invulnerable and invisible false.
        if (!b->m_attachable) o->p_SetBool("attach", false);
        if (b->m_invulnerable) o->p_SetBool("invuln", true);
        if (!b->m_muscleMarks.empty()) {
            std::vector<float> values;
            for (const Ref<c_MuscleMark>& m : b->m_muscleMarks) {
                values.push_back(m->m_localPoint ? m->m_localPoint->p_x() : 0.0f);
                values.push_back(m->m_localPoint ? m->m_localPoint->p_y() : 0.0f);
            }
            o->p_Set("marks", floatArray(values));
        }
        if (b->m_organ) {
            // The first part with an organ writes it in full and is remembered; later parts
            // sharing it write that part's index. A reference therefore points backwards, as the
            // reader requires.
            auto known = organAt.find(b->m_organ.get());
            if (known != organAt.end()) {
                o->p_SetInt("orgid", known->second);
            } else {
                o->p_Set("organ", m_OrganToJson(*b->m_organ));
                organAt[b->m_organ.get()] = index;
            }
        }
        if (b->m_spriteJson && b->m_spriteJson->p_Length() > 0) o->p_Set("spr", b->m_spriteJson);
        if (!b->m_lights.empty()) o->p_Set("lights", c_ZelLight::m_StackToJsonArray(b->m_lights));
        // A part without a parent and a parent not found in the map both end at the same iterator,
        // and so both give -1.
        auto parent = b->m_parent ? indexOf.find(b->m_parent) : indexOf.end();
        o->p_SetInt("parent", parent == indexOf.end() ? -1 : parent->second);
        auto body = std::find(bodies.begin(), bodies.end(), b->m_body);
        if (!b->m_body || body == bodies.end()) bb_printlog_PrintLog("ERROR: could not find branch body to save!");
        else o->p_SetInt("body", static_cast<int32_t>(body - bodies.begin()));
        // Entered at the end, so that the map holds only finished parts and its size is right for
        // the next one.
        indexOf[b] = index;
        out->p_Push(o);
    }
    return out;
}

Ref<c_JsonArray> c_CreatureFile::m_MusclesToJsonArray(const std::vector<Ref<c_Muscle>>& muscles,
                                                      const std::vector<b2Joint*>& joints) {
    auto out = c_JsonArray::m_new();
    for (const Ref<c_Muscle>& m : muscles) {
        auto o = c_JsonObject::m_new();
        // A muscle without a neuron gets no "cell", which reads back as 0, meaning none.
        if (m->m_neuron) o->p_SetInt("cell", m->m_neuron->m_id);
        auto units = c_JsonArray::m_new();
        for (const Ref<c_MotorUnit>& u : m->m_units) {
            auto uo = c_JsonObject::m_new();
            uo->p_SetFloat("dist", u->m_restLength);
            uo->p_SetFloat("hz0", u->m_frequency[0]);
            uo->p_SetFloat("hz1", u->m_frequency[1]);
            uo->p_SetFloat("len0", u->m_length[0]);
            uo->p_SetFloat("len1", u->m_length[1]);
            uo->p_SetFloat("damp0", u->m_dampingRatio[0]);
            uo->p_SetFloat("damp1", u->m_dampingRatio[1]);
            // The position in this list is the joint's id, so the caller must pass the same list
            // that the joints were written from.
            auto it = std::find(joints.begin(), joints.end(), u->m_joint);
            if (!u->m_joint || it == joints.end()) bb_printlog_PrintLog("ERROR: could not find muscle joint to save!");
            else uo->p_SetInt("id", static_cast<int32_t>(it - joints.begin()));
            units->p_Push(uo);
        }
        o->p_Set("units", units);
        out->p_Push(o);
    }
    return out;
}

// The loader skips this element, so a loaded creature does not get its name back from here.
Ref<c_JsonArray> c_CreatureFile::m_MetadataToJsonArray(const std::string& name) {
    auto out = c_JsonArray::m_new();
    auto version = c_JsonObject::m_new();
    version->p_SetString("version", m_VERSION);
    auto named = c_JsonObject::m_new();
    named->p_SetString("name", name);
    out->p_Push(version);
    out->p_Push(named);
    return out;
}

Ref<c_JsonArray> c_CreatureFile::m_SaveToJsonObject(c_Creature& creature) {
    // Taken once and passed to all the writers below, because joint and body numbers are positions
    // in these two lists. Calling for them again in between could give another order.
    const std::vector<b2Joint*> joints = creature.p_GetJointsAndMuscles();
    const std::vector<b2Body*> bodies = creature.p_GetBodies();
    auto out = c_JsonArray::m_new();
    // The order of these pushes is the file format: each element must land at the index that
    // c_CreatureFile's constants give it, since nothing in the array names its kind.
    out->p_Push(m_JointsToJsonArray(joints, bodies));
    out->p_Push(m_SpringsToJsonArray(joints));
    out->p_Push(m_BranchesToJsonArray(creature.m_branches, bodies));
    out->p_Push(m_MusclesToJsonArray(creature.m_muscles, joints));
    t_BiobitList& biobits = creature.m_brain->m_biobits;
    out->p_Push(c_BrainFile::m_StackToJsonArray(biobits));
    out->p_Push(c_BrainFile::m_BioListToScriptArray(biobits));
    out->p_Push(c_BrainFile::m_ChannelScriptArray(biobits));
    t_LightList lights;
    for (const Ref<c_Branch>& b : creature.m_branches) lights.insert(lights.end(), b->m_lights.begin(), b->m_lights.end());
    c_LightScriptInterface::m_InitGlobals();
    out->p_Push(c_ZelLight::m_StackToScriptArray(lights));
    out->p_Push(m_MetadataToJsonArray(creature.m_name));
    out->p_Push(c_Photophore::m_StackToJsonArray(creature.m_photophores));
    return out;
}

std::string c_CreatureFile::m_SaveToJson(c_Creature& creature) { return bb_json_Print(m_SaveToJsonObject(creature)); }

// Refreshes the saved array after a change to the brain alone. The brain and its cell and channel
// scripts are written anew, while the remaining elements are taken over as the same objects, so
// body, joints and muscles stay as last saved.
void c_CreatureFile::m_UpdateSavedBrain(c_Creature& creature) {
    Ref<c_JsonArray> saved = creature.m_savedJson;
    if (!saved || saved->p_Length() < m_MIN_ELEMENTS) {
        bb_printlog_PrintLog("ERROR: no saved creature to refresh the brain of");
        return;
    }
    auto out = c_JsonArray::m_new();
    // Always writes the full number of elements: a nine-element array from an older save gains an
    // empty photophore list.
    for (int32_t i = 0; i < m_ELEMENTS; ++i) {
        t_BiobitList& biobits = creature.m_brain->m_biobits;
        if (i == m_BIOBITS) out->p_Push(c_BrainFile::m_StackToJsonArray(biobits));
        else if (i == m_CELL_SCRIPTS) out->p_Push(c_BrainFile::m_BioListToScriptArray(biobits));
        else if (i == m_CHANNEL_SCRIPTS) out->p_Push(c_BrainFile::m_ChannelScriptArray(biobits));
        else if (i < saved->p_Length()) out->p_Push(saved->p_Get(i));
        else out->p_Push(c_JsonArray::m_new());
    }
    // A new outer array replaces the old one, which stays unchanged for anyone else who holds it.
    creature.m_savedJson = out;
}

// ------------------------------------------------------------------ reading

Ref<c_Creature> c_CreatureFile::m_LoadFromJsonArray(const Ref<c_JsonArray>& array, c_DishEngine* dish,
                                                    std::string* reason) {
    if (!array) return refuse("no creature array", reason);
    // Up to the end of this check nothing has been built, so a file refused here leaves the dish
    // as it was.
    Reader reader;
    if (!reader.p_Read(*array)) return refuse(reader.m_check.m_reason, reason);
    // Taken after reading and before building, so it covers every script the builder adds.
    const ScriptCacheMark mark;
    Builder builder(reader, dish);
    if (!builder.p_Build(array)) {
        // The half-made creature is taken apart first, and then the scripts it used leave the
        // caches. The builder keeps its reason through p_Discard, so it can still be reported.
        builder.p_Discard();
        mark.p_Rollback();
        return refuse(builder.m_reason, reason);
    }
    bb_printlog_PrintLog("+++++ finished creature load ++++");
    return builder.m_creature;
}

// Undoes an escape that lets the JSON be carried in places where quotes are awkward: $q stands for
// a double quote and $Q for a single one, so {$qid$q:0} becomes {"id":0}. Text without $q is
// returned as it is.
std::string c_CreatureFile::m_Unescape(const std::string& text) {
    if (text.find("$q") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test keeps the look ahead inside the text; a dollar sign at the end, or
        // before any other letter, is copied unchanged.
        if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == 'q' || text[i + 1] == 'Q')) {
            out += text[i + 1] == 'q' ? '"' : '\'';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

Ref<c_Creature> c_CreatureFile::m_LoadFromJson(const std::string& text, c_DishEngine* dish, std::string* reason) {
    // The very first character decides, so even a leading space is refused.
    if (text.empty() || text[0] != '[') {
        bb_printlog_PrintLog("ERROR: tried to load invalid creature json");
        if (reason) *reason = "not a creature file (it does not begin with \"[\")";
        return nullptr;
    }
    // The hash is taken from the text before unescaping and serves only the log line.
    const int32_t h = bb_maths_StringHash(text);
    bb_printlog_PrintLog("+++ LOADING creature json " + bb_maths_ReadableHash(h) + "   (" + bb_text_FromInt(h) +
                         ") +++");
    // Unescaping has to come first, because the parser needs real quotes around keys and texts.
    Ref<c_JsonArray> array = bb_json_ParseArray(m_Unescape(text));
    if (!array) return refuse("not well-formed JSON", reason);
    return m_LoadFromJsonArray(array, dish, reason);
}
