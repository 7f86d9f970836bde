/*
 * Turns the JSON array of a creature file into plain records and refuses it, with a reason in
 * words, when a kind, range or reference does not hold. The reader walks the elements in a fixed
 * order, because later ones are checked against records left by earlier ones, and its m_check
 * carries the failure out. Loading goes from text through trimming, unescaping and parsing to the
 * reader, and only a file that passes reaches the builder. The read-back path runs the same reader
 * but hands its records to a judge instead, undoes what that did and returns just the reason.
 */
#include "creature/creaturefileread.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/brainfile.h"
#include "content/cellscripts.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "creature/creaturefilebuild.h"
#include "creature/creaturefilereadback.h"
#include "creature/limbcategory.h"
#include "creature/organ.h"
#include "geom/maths.h"
#include "neuro/brain.h"

namespace {

using Check = c_CreatureFileCheck;
using Range = c_CreatureFileRange;

// Logs the refusal, copies the reason out if the caller gave a place for it, and returns null, so
// a loader can refuse in a single return statement.
Ref<c_Creature> refuse(const std::string& why, std::string* reason) {
    bb_printlog_PrintLog("ERROR: creature file refused: " + why);
    if (reason) *reason = why;
    return nullptr;
}

}  // namespace

// Gathers the elements first, so that one of the wrong kind is reported before any of them is read
// in detail. The records are complete only when this returns true; after false they hold whatever
// was read up to the failure.
bool c_CreatureFileReader::p_Read(const c_JsonArray& file) {
    Check& c = m_check;
    if (file.p_Length() < c_CreatureFile::m_MIN_ELEMENTS)
        return c.p_Fail("a creature file has at least nine elements, this one " + bb_text_FromInt(file.p_Length()));
    // Slots start as null. The metadata slot stays null, and so does the photophore slot when the
    // file ends before it; p_ReadPhotophores accepts that null, while the other readers use their
    // array without asking.
    std::vector<Ref<c_JsonArray>> e(c_CreatureFile::m_ELEMENTS);
    for (int32_t i = 0; i < c_CreatureFile::m_ELEMENTS; ++i) {
        if (i == c_CreatureFile::m_METADATA) continue;  // not read
        if (i == c_CreatureFile::m_PHOTOPHORES && file.p_Length() <= i) continue;
        e[i] = file.p_GetArray(i);
        if (!e[i]) return c.p_Fail("element " + bb_text_FromInt(i) + " is not an array");
    }
    // The order matters, and && stops at the first failure. Brain parts look up hashes of the cell
    // scripts; springs, parts and muscles look at m_joints; photophores look up light ids
    // collected from the parts. Moving a reader ahead of the one it depends on would make it
    // refuse good files.
    return p_ReadScripts(e[c_CreatureFile::m_CHANNEL_SCRIPTS], "ion channel script", m_channelScripts) &&
           p_ReadScripts(e[c_CreatureFile::m_CELL_SCRIPTS], "cell script", m_cellScripts) &&
           p_ReadBiobits(e[c_CreatureFile::m_BIOBITS]) && p_ReadJoints(e[c_CreatureFile::m_JOINTS]) &&
           p_ReadSprings(e[c_CreatureFile::m_SPRINGS]) && p_ReadParts(e[c_CreatureFile::m_PARTS]) &&
           p_ReadMuscles(e[c_CreatureFile::m_MUSCLES]) && p_ReadPhotophores(e[c_CreatureFile::m_PHOTOPHORES]) &&
           p_ReadScripts(e[c_CreatureFile::m_LIGHT_SCRIPTS], "light script", m_lightScripts);
}

// Serves the three script lists, which differ only in the wording of the reason and in the vector
// filled. With items of hash 5, 8 and 5, out receives two records, and the text of the third item
// is dropped.
bool c_CreatureFileReader::p_ReadScripts(const Ref<c_JsonArray>& a, const std::string& what,
                                         std::vector<c_CreatureFileScript>& out) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_SCRIPTS) return c.p_Fail("too many " + what + "s");
    std::set<int32_t> seen;
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = what + " item " + bb_text_FromInt(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        // Presence is tested by itself, because the reads below give a default for a missing
        // member, and an absent script would then look like an empty one.
        if (!o->p_Contains("hash") || !o->p_Contains("script")) return c.p_Fail(where + " lacks its hash or text");
        c_CreatureFileScript r;
        r.m_hash = c.p_Int(*o, "hash", 0, where);
        r.m_source = c.p_Text(*o, "script", "", where);
        // Asked before the test for 0, so that a hash of the wrong kind is reported as that and
        // not as a hash of 0.
        if (!c.p_Ok()) return false;
        if (r.m_hash == 0) return c.p_Fail(where + " has the hash 0");
        // Of two items with one hash the first one counts.
        if (!seen.insert(r.m_hash).second) continue;
        out.push_back(std::move(r));
    }
    return true;
}

// Checks the brain parts in two passes, since a part may link to one that comes later in the list:
// the first pass collects the ids, the second tests the links against the full set. No records are
// made; the array itself is kept in m_biobits for later use, with the counts beside it.
bool c_CreatureFileReader::p_ReadBiobits(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    m_biobits = a;
    if (a->p_Length() > c_Brain::m_MAX_BIOBITS) return c.p_Fail("the brain has too many parts");
    std::set<int32_t> cellHashes;
    for (const c_CreatureFileScript& s : m_cellScripts) cellHashes.insert(s.m_hash);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail("brain part " + bb_text_FromInt(i) + " is not an object");
        const std::string where = "brain part " + bb_text_FromInt(i);
        const int32_t id = c.p_Int(*o, "id", 0, where);
        const int32_t gang = c.p_Int(*o, "gang", 0, where);
        const int32_t script = c.p_Int(*o, "script", 0, where);
        // The results of these reads are dropped on purpose. The calls are there so that a member
        // of the wrong kind is noted in m_check, which p_Ok then reports.
        c.p_Int(*o, "cid", 0, where);
        for (const char* k : {"x", "y", "z"}) c.p_Int(*o, k, 0, where);
        for (const char* k : {"move", "cxn", "acceptcxn", "del"}) c.p_Bool(*o, k, false, where);
        c.p_Text(*o, "name", "", where);
        c.p_Text(*o, "gfx", "", where);
        if (!c.p_Ok()) return false;
        // A missing id reads as 0, so this also refuses a part without one.
        if (id <= 0) return c.p_Fail(where + " has the id " + bb_text_FromInt(id));
        if (!ids.insert(id).second) return c.p_Fail(where + " repeats the id " + bb_text_FromInt(id));
        if (gang < 0 || gang >= c_BrainFile::m_MAX_GANGLIA)
            return c.p_Fail(where + " names ganglion " + bb_text_FromInt(gang));
        // A script may come from the file's own list or be one the game already finds by its hash;
        // the part is refused only when both lookups fail.
        if (!cellHashes.count(script) && !c_BiobitScriptInterface::m_GetFromHash(script))
            return c.p_Fail(where + " needs cell script " + bb_text_FromInt(script) + ", which the file lacks");
    }
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        Ref<c_JsonObject> o = a->p_GetObject(i);
        const std::string where = "brain part " + bb_text_FromInt(i);
        const int32_t id = o->p_GetInt("id", 0);
        // Both lists are optional and follow the same rule: each entry is the id of another part
        // in this file. A list of the wrong kind is skipped here and turned into a refusal by the
        // p_Ok after the synapses.
        for (const char* key : {"cxns", "bundle"}) {
            Ref<c_JsonArray> list = c.p_Array(*o, key, where);
            if (!list) continue;
            for (int32_t k = 0; k < list->p_Length(); ++k) {
                Ref<c_JsonValue> v = list->p_Get(k);
                const float n = c.p_Number(v, where + " \"" + key + "\"", Check::m_ID);
                if (!c.p_Ok()) return false;
                const int32_t other = v->p_IntValue();
                // Comparing the whole number with the value as read keeps fractions out: a link of
                // 2.5 is refused even if part 2 exists. A part may not link to itself either.
                if (static_cast<float>(other) != n || !ids.count(other) || other == id)
                    return c.p_Fail(where + " links to a missing part " + bb_text_FromInt(other));
            }
        }
        // Only the number of synapses is taken here, summed over the parts; their contents are not
        // looked at. A part without the list adds nothing.
        if (Ref<c_JsonArray> syns = c.p_Array(*o, "syns", where)) m_synapseCount += syns->p_Length();
        if (!c.p_Ok()) return false;
    }
    m_biobitCount = a->p_Length();
    return true;
}

// Reads the joints into m_joints so that a joint's id is also its place in the vector, which
// springs and muscle units rely on when they index it. The body numbers are not checked against
// real bodies until p_ReadParts, because no part has been read yet.
bool c_CreatureFileReader::p_ReadJoints(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_JOINTS) return c.p_Fail("the creature has too many joints");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = bb_creaturefile_JointWhere(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        c_CreatureFileJoint r;
        if (c.p_Int(*o, "id", 0, where) != i) return c.p_Fail(where + " does not carry its own index as id");
        r.m_t = c.p_Int(*o, "t", 0, where);
        r.m_a = c.p_Int(*o, "A", 0, where);
        r.m_b = c.p_Int(*o, "B", 0, where);
        r.m_anchorA =
            b2Vec2(c.p_Float(*o, "x1", 0.0f, where, Check::m_SIZE), c.p_Float(*o, "y1", 0.0f, where, Check::m_SIZE));
        r.m_anchorB =
            b2Vec2(c.p_Float(*o, "x2", 0.0f, where, Check::m_SIZE), c.p_Float(*o, "y2", 0.0f, where, Check::m_SIZE));
        // The value of "f" serves as the default for "freedom". With f 0.3 and no freedom the
        // joint gets 0.3; when both are given, freedom wins, though f must still be in range.
        const float f = c.p_Float(*o, "f", c_CreatureFileDefaults::m_FREEDOM, where, Check::m_FREEDOM);
        r.m_freedom = c.p_Float(*o, "freedom", f, where, Check::m_FREEDOM);
        // Checked for its kind only. The record's m_muscle stays false here and is set by
        // p_ReadMuscles when a unit takes the joint, so the file's own flag is never believed.
        c.p_Bool(*o, "muscle", false, where);
        if (!c.p_Ok()) return false;
        if (r.m_t != c_CreatureFile::m_JOINT_REVOLUTE && r.m_t != c_CreatureFile::m_JOINT_WELD &&
            r.m_t != c_CreatureFile::m_JOINT_DISTANCE)
            return c.p_Fail(where + " has the unknown joint type " + bb_text_FromInt(r.m_t));
        if (r.m_a == r.m_b) return c.p_Fail(where + " joins a body to itself");
        m_joints.push_back(r);
    }
    return true;
}

// Needs m_joints filled, since a spring is accepted only on a revolute joint.
bool c_CreatureFileReader::p_ReadSprings(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_JOINTS) return c.p_Fail("the creature has too many springs");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = "spring " + bb_text_FromInt(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        c_CreatureFileSpring r;
        r.m_id = c.p_Int(*o, "id", 0, where);
        c.p_Int(*o, "type", 0, where);
        r.m_k = c.p_Float(*o, "k", 0.0f, where, Check::m_SPRING);
        r.m_damp = c.p_Float(*o, "damp", 0.0f, where, Check::m_SPRING);
        if (!c.p_Ok()) return false;
        // The range tests must stay ahead of the lookup, or a bad id would index outside m_joints.
        if (r.m_id < 0 || r.m_id >= static_cast<int32_t>(m_joints.size()) ||
            m_joints[static_cast<size_t>(r.m_id)].m_t != c_CreatureFile::m_JOINT_REVOLUTE)
            return c.p_Fail(where + " names joint " + bb_text_FromInt(r.m_id) + ", which is no hinge");
        m_springs[r.m_id] = r;
    }
    return true;
}

// Fills the record from the organ's object, except for m_json, which p_ReadPart sets beforehand.
// An unknown kind returns true early, with m_known false and m_cell still 0, so it does not cause
// a refusal.
bool c_CreatureFileReader::p_ReadOrgan(const c_JsonObject& o, const std::string& where, c_CreatureFileOrgan& r) {
    Check& c = m_check;
    r.m_type = c.p_Text(o, "type", "", where + " organ");
    if (!c.p_Ok()) return false;
    if (r.m_type.empty()) return c.p_Fail(where + " organ has no type");
    // The members of a kind this game does not know are not its to judge.
    r.m_known = c_Organ::m_KnowsKind(r.m_type);
    if (!r.m_known) return true;
    r.m_cell = c.p_Int(o, "cell", 0, where + " organ");
    // A member keeps its meaning in every kind: what any kind saves is
    // checked on the organ of every known kind.
    for (const c_OrganMember& m : c_OrganKind::m_SavedMembers()) {
        // The values are only checked, not stored. A member saved by one kind is thus tested on an
        // organ of another known kind too, if it is present there.
        if (m.m_check == c_OrganMemberCheck::kFlag) c.p_Bool(o, m.m_key, false, where + " organ");
        else c.p_Float(o, m.m_key, 0.0f, where + " organ");
    }
    if (!c.p_Ok()) return false;
    if (r.m_cell < 0) return c.p_Fail(where + " organ names cell " + bb_text_FromInt(r.m_cell));
    return true;
}

// Reads one part into p and checks it against the parts before it, which p_ReadParts has already
// put in m_parts. Many reads share one p_Ok; it is asked early only where the next step depends on
// the values.
bool c_CreatureFileReader::p_ReadPart(const c_JsonObject& o, int32_t index, c_CreatureFilePart& p) {
    Check& c = m_check;
    const std::string where = bb_creaturefile_PartWhere(index);
    if (c.p_Int(o, "branch", 0, where) != index) return c.p_Fail(where + " does not carry its own index");
    p.m_parent = c.p_Int(o, "parent", 0, where);
    p.m_shape = c.p_Int(o, "shape", k_SHAPE_POLYGON, where);
    p.m_radius = c.p_Float(o, "radius", 0.0f, where, Check::m_SIZE);
    if (!c.p_Ok()) return false;
    // A parent must come earlier in the list, which rules out loops and lets parents be handled
    // before their children. Part 0 can therefore only have the parent -1, and part 3 may name -1,
    // 0, 1 or 2.
    if (p.m_parent < -1 || p.m_parent >= index)
        return c.p_Fail(where + " names part " + bb_text_FromInt(p.m_parent) +
                        " as parent, which does not come before it");
    if (p.m_shape == k_SHAPE_POLYGON) {
        Ref<c_JsonArray> verts = c.p_Array(o, "verts", where);
        if (!c.p_Ok()) return false;
        if (!verts || verts->p_Length() == 0) return c.p_Fail(where + " has no outline");
        if (verts->p_Length() > c_CreatureFile::m_MAX_PIECES) return c.p_Fail(where + " has too many pieces");
        for (int32_t k = 0; k < verts->p_Length(); ++k) {
            Ref<c_JsonArray> piece = verts->p_GetArray(k);
            if (!piece) return c.p_Fail(where + " outline " + bb_text_FromInt(k) + " is not an array");
            // Box2D polygons hold at most b2_maxPolygonVertices corners, so that limit is passed
            // to the read; the lower limit of three is tested below, once the read itself is known
            // to be good.
            std::vector<b2Vec2> pts = c.p_Points(piece, where + " outline", static_cast<size_t>(b2_maxPolygonVertices));
            if (!c.p_Ok()) return false;
            if (pts.size() < 3)
                return c.p_Fail(where + " outline " + bb_text_FromInt(k) + " has fewer than three corners");
            p.m_pieces.push_back(std::move(pts));
        }
    } else if (p.m_shape == k_SHAPE_CIRCLE) {
        // Written as a negation so that a radius that is not a number would be refused as well as
        // 0 or a negative one.
        if (!(p.m_radius > 0.0f)) return c.p_Fail(where + " is round without a radius");
    } else {
        return c.p_Fail(where + " has the unknown shape " + bb_text_FromInt(p.m_shape));
    }
    // The hull is optional, and m_hull stays unset without one, so later code can tell "none" from
    // a list of points. A failed read is not returned at once; p_Ok is asked first here so that
    // the corner count does not speak over it.
    if (Ref<c_JsonArray> hull = c.p_Array(o, "hull", where)) {
        p.m_hull = c.p_Points(hull, where + " hull", static_cast<size_t>(b2_maxPolygonVertices));
        if (c.p_Ok() && p.m_hull->size() < 3) return c.p_Fail(where + " hull has fewer than three corners");
    }
    if (Ref<c_JsonValue> col = o.p_Get("col")) {
        p.m_colour = col->p_AsObject();
        if (!p.m_colour) return c.p_Fail(where + " colour is not an object");
        for (const char* k : {"r", "g", "b", "a"}) c.p_Float(*p.m_colour, k, 0.0f, where + " colour", Check::m_COLOUR);
    }
    p.m_invisible = c.p_Bool(o, "invis", false, where);
    p.m_buoyancy = c.p_Float(o, "bouy", 0.0f, where, Check::m_BUOYANCY);
    p.m_drag = c.p_Float(o, "drag", 0.0f, where, Check::m_DRAG);
    p.m_density = c.p_Float(o, "dens", c_CreatureFileDefaults::m_DENSITY, where, Check::m_DENSITY);
    p.m_friction = c.p_Float(o, "fric", c_CreatureFileDefaults::m_FRICTION, where, Check::m_FRICTION);
    p.m_restitution = c.p_Float(o, "rest", c_CreatureFileDefaults::m_RESTITUTION, where, Check::m_RESTITUTION);
    if (Ref<c_JsonValue> limb = o.p_Get("limb")) {
        p.m_limb = limb->p_AsObject();
        if (!p.m_limb) return c.p_Fail(where + " limb is not an object");
        c.p_Text(*p.m_limb, "n", "", where + " limb");
        c.p_Text(*p.m_limb, "i", "", where + " limb");
        const int32_t category = c.p_Int(*p.m_limb, "c", 0, where + " limb");
        // The category is looked at only if the reads succeeded, since after a failed one the
        // value says nothing about the file.
        if (c.p_Ok() && !c_LimbCategory::m_IsValid(category))
            return c.p_Fail(where + " limb names category " + bb_text_FromInt(category));
    }
    p.m_lx = c.p_Float(o, "lx", 0.0f, where);
    p.m_ly = c.p_Float(o, "ly", 0.0f, where);
    p.m_la = c.p_Float(o, "la", 0.0f, where);
    p.m_px = c.p_Float(o, "px", 0.0f, where, Check::m_SIZE);
    p.m_py = c.p_Float(o, "py", 0.0f, where, Check::m_SIZE);
    p.m_pa = c.p_Float(o, "pa", 0.0f, where);
    p.m_pa0 = c.p_Float(o, "pa0", 0.0f, where);
    p.m_angle = c.p_Float(o, "angle", 0.0f, where);
    p.m_attachable = c.p_Bool(o, "attach", true, where);
    p.m_invulnerable = c.p_Bool(o, "invuln", false, where);
    if (Ref<c_JsonArray> marks = c.p_Array(o, "marks", where))
        p.m_marks = c.p_Points(marks, where + " muscle marks", static_cast<size_t>(c_CreatureFile::m_MAX_MARKS));
    if (Ref<c_JsonValue> organ = o.p_Get("organ")) {
        Ref<c_JsonObject> obj = organ->p_AsObject();
        if (!obj) return c.p_Fail(where + " organ is not an object");
        c_CreatureFileOrgan r;
        r.m_json = obj;
        if (!p_ReadOrgan(*obj, where, r)) return false;
        p.m_organ = r;
    }
    // The default -1 means that no organ is shared, which is what the test near the end of this
    // method goes by.
    p.m_orgid = c.p_Int(o, "orgid", -1, where);
    p.m_sprites = c.p_Array(o, "spr", where);
    p.m_lights = c.p_Array(o, "lights", where);
    p.m_body = c.p_Int(o, "body", 0, where);
    // Settles the reads made since the shape was checked, before the sprite and light lists are
    // walked.
    if (!c.p_Ok()) return false;
    if (p.m_sprites)
        for (int32_t k = 0; k < p.m_sprites->p_Length(); ++k)
            if (!p.m_sprites->p_GetObject(k)) return c.p_Fail(where + " has a sprite that is not an object");
    if (!p_ReadLights(p.m_lights, where, p.m_lightScripts)) return false;
    if (p.m_orgid != -1) {
        if (p.m_organ) return c.p_Fail(where + " has an organ and shares another");
        // The index must be tested before m_parts is used, because m_parts holds just the parts
        // before this one. Only a part with an organ of its own can be named: if part 2 has one
        // and part 4 shares it, part 5 may name 2 but not 4.
        if (p.m_orgid < 0 || p.m_orgid >= index || !m_parts[static_cast<size_t>(p.m_orgid)].m_organ)
            return c.p_Fail(where + " shares the organ of part " + bb_text_FromInt(p.m_orgid) +
                            ", which has none before it");
    }
    return true;
}

// Checks a part's lights, appends each one's script key to scripts in light order, and adds ids
// above 0 to m_lightIds, which is common to the whole creature. A part without lights passes.
bool c_CreatureFileReader::p_ReadLights(const Ref<c_JsonArray>& a, const std::string& where,
                                        std::vector<int32_t>& scripts) {
    // The members of a light; a part may carry hundreds of lights, so each
    // light's members are found by one walk over them, and where a light
    // sits is put into words only for a reason.
    static const std::string kScript = "h", kId = "id", kX = "x", kY = "y", kBulb = "bulb", kRgb = "rgb", kHex = "hex";
    // The order here fixes the meaning of the numbers used with m below: m[0] is the script key,
    // m[1] the id, and so on to m[6]. A new key belongs at the end, with a read of its own.
    static const std::string* const kKeys[] = {&kScript, &kId, &kX, &kY, &kBulb, &kRgb, &kHex};
    constexpr size_t kCount = std::size(kKeys);
    Check& c = m_check;
    if (!a) return true;
    if (a->p_Length() > c_CreatureFile::m_MAX_LIGHTS) return c.p_Fail(where + " has too many lights");
    scripts.reserve(static_cast<size_t>(a->p_Length()));
    for (int32_t k = 0; k < a->p_Length(); ++k) {
        const c_CreatureFileWhere lw(where, " light ", k);
        const c_JsonValue* v = a->m_data[static_cast<size_t>(k)].get();
        if (!v || !v->p_IsObject()) return c.p_Fail(lw.p_Text() + " is not an object");
        // Starts as null pointers, so a member the walk does not meet stays null and is read as
        // its default. Only the script key is required.
        const c_JsonValue* m[kCount] = {};
        for (const auto& [key, value] : static_cast<const c_JsonObject*>(v)->m_data)
            for (size_t i = 0; i < kCount; ++i)
                if (key == *kKeys[i]) {
                    m[i] = value.get();
                    break;
                }
        if (!m[0]) return c.p_Fail(lw.p_Text() + " names no light script");
        scripts.push_back(c.p_IntOf(m[0], kScript, 0, lw));
        const int32_t id = c.p_IntOf(m[1], kId, 0, lw);
        c.p_FloatOf(m[2], kX, 0.0f, lw);
        c.p_FloatOf(m[3], kY, 0.0f, lw);
        c.p_BoolOf(m[4], kBulb, true, lw);
        c.p_IntOf(m[5], kRgb, 0, lw);
        c.p_IntOf(m[6], kHex, 0, lw);
        if (!c.p_Ok()) return false;
        if (id < 0) return c.p_Fail(lw.p_Text() + " has the id " + bb_text_FromInt(id));
        // An id of 0, which a light without the member also gets, is left out, so no photophore
        // can name such a light.
        if (id > 0) m_lightIds.push_back(id);
    }
    return true;
}

// Reads the parts in order and then checks what needs the whole list: the number of roots and the
// bodies named by the joints.
bool c_CreatureFileReader::p_ReadParts(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() == 0) return c.p_Fail("the creature has no body parts");
    if (a->p_Length() > c_CreatureFile::m_MAX_PARTS) return c.p_Fail("the creature has too many body parts");
    std::set<int32_t> bodies;
    int32_t roots = 0;
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(bb_creaturefile_PartWhere(i) + " is not an object");
        c_CreatureFilePart p;
        if (!p_ReadPart(*o, i, p)) return false;
        if (p.m_parent == -1) ++roots;
        // Body indices run from 0 to one below the number of parts with no repeats, so together
        // they use each number once. For three parts 0, 2, 1 is accepted and 0, 2, 2 is refused. A
        // missing index reads as 0 and is refused if 0 is taken.
        if (p.m_body < 0 || p.m_body >= a->p_Length() || !bodies.insert(p.m_body).second)
            return c.p_Fail(bb_creaturefile_PartWhere(i) + " has the body index " + bb_text_FromInt(p.m_body) +
                            ", missing or taken");
        m_parts.push_back(std::move(p));
    }
    // Since part 0 can have no parent, a single root means that part 0 is the root and the other
    // parts lead back to it.
    if (roots != 1) return c.p_Fail("the creature has " + bb_text_FromInt(roots) + " root parts, not one");
    // p_ReadPhotophores finds ids by binary search, which needs this order.
    std::sort(m_lightIds.begin(), m_lightIds.end());
    // Done here and not in p_ReadJoints, because the set of bodies is complete only now.
    for (size_t i = 0; i < m_joints.size(); ++i)
        if (!bodies.count(m_joints[i].m_a) || !bodies.count(m_joints[i].m_b))
            return c.p_Fail(bb_creaturefile_JointWhere(static_cast<int32_t>(i)) + " names a missing body");
    return true;
}

// Reads the muscles and ties distance joints to motor units one to one: a unit must name such a
// joint, no joint may serve two units, and after the loop none may be left over. m_muscle on the
// joint records is the tally.
bool c_CreatureFileReader::p_ReadMuscles(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    if (a->p_Length() > c_CreatureFile::m_MAX_MUSCLES) return c.p_Fail("the creature has too many muscles");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = bb_creaturefile_MuscleWhere(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        c_CreatureFileMuscle m;
        m.m_cell = c.p_Int(*o, "cell", 0, where);
        Ref<c_JsonArray> units = c.p_Array(*o, "units", where);
        if (!c.p_Ok()) return false;
        if (!units) return c.p_Fail(where + " has no units");
        if (m.m_cell < 0) return c.p_Fail(where + " names cell " + bb_text_FromInt(m.m_cell));
        for (int32_t k = 0; k < units->p_Length(); ++k) {
            const std::string uw = where + " unit " + bb_text_FromInt(k);
            Ref<c_JsonObject> u = units->p_GetObject(k);
            if (!u) return c.p_Fail(uw + " is not an object");
            c_CreatureFileUnit r;
            // Read only when present, so that m_dist stays unset for a unit without it and a
            // missing distance is not mistaken for 0.
            if (u->p_Contains("dist")) r.m_dist = c.p_Float(*u, "dist", 0.0f, uw, Check::m_LENGTH);
            // The three tables run in step: row s gives the keys, the field and the range, and q
            // picks the first or second value. For s 1 and q 0, "len0" goes into m_len[0] and is
            // held to the length range. Changing the order of one means changing the others.
            const char* keys[3][2] = {{"hz0", "hz1"}, {"len0", "len1"}, {"damp0", "damp1"}};
            float* fields[3] = {r.m_hz, r.m_len, r.m_damp};
            const Range* ranges[3] = {&Check::m_MUSCLE_HZ, &Check::m_LENGTH, &Check::m_DAMPING_RATIO};
            for (int s = 0; s < 3; ++s)
                for (int q = 0; q < 2; ++q) fields[s][q] = c.p_Float(*u, keys[s][q], 0.0f, uw, *ranges[s]);
            r.m_id = c.p_Int(*u, "id", 0, uw);
            if (!c.p_Ok()) return false;
            if (r.m_id < 0 || r.m_id >= static_cast<int32_t>(m_joints.size()))
                return c.p_Fail(uw + " names missing joint " + bb_text_FromInt(r.m_id));
            // A reference, because the mark set below must land in m_joints itself to be seen by
            // later units and by the last loop.
            c_CreatureFileJoint& j = m_joints[static_cast<size_t>(r.m_id)];
            if (j.m_t != c_CreatureFile::m_JOINT_DISTANCE)
                return c.p_Fail(uw + " names joint " + bb_text_FromInt(r.m_id) + ", which is no muscle joint");
            if (j.m_muscle) return c.p_Fail(uw + " shares joint " + bb_text_FromInt(r.m_id) + " with another unit");
            j.m_muscle = true;
            m.m_units.push_back(r);
        }
        m_muscles.push_back(std::move(m));
    }
    // With distance joints 1 and 2 and a single unit naming 1, joint 2 is refused here.
    for (size_t i = 0; i < m_joints.size(); ++i)
        if (m_joints[i].m_t == c_CreatureFile::m_JOINT_DISTANCE && !m_joints[i].m_muscle)
            return c.p_Fail(bb_creaturefile_JointWhere(static_cast<int32_t>(i)) + " is a muscle joint of no muscle");
    return true;
}

// Accepts a null array, for a file without this element. The record keeps just the cell; the light
// ids are checked here but remain in the array kept in m_photophoreArray.
bool c_CreatureFileReader::p_ReadPhotophores(const Ref<c_JsonArray>& a) {
    Check& c = m_check;
    m_photophoreArray = a;
    if (!a) return true;
    if (a->p_Length() > c_CreatureFile::m_MAX_PHOTOPHORES) return c.p_Fail("the creature has too many photophores");
    for (int32_t i = 0; i < a->p_Length(); ++i) {
        const std::string where = "photophore " + bb_text_FromInt(i);
        Ref<c_JsonObject> o = a->p_GetObject(i);
        if (!o) return c.p_Fail(where + " is not an object");
        c_CreatureFilePhotophore r;
        r.m_cell = c.p_Int(*o, "cell", 0, where);
        Ref<c_JsonArray> lids = c.p_Array(*o, "lids", where);
        if (!c.p_Ok()) return false;
        if (!lids) return c.p_Fail(where + " names no lights");
        if (r.m_cell < 0) return c.p_Fail(where + " names cell " + bb_text_FromInt(r.m_cell));
        for (int32_t k = 0; k < lids->p_Length(); ++k) {
            Ref<c_JsonValue> v = lids->p_Get(k);
            c.p_Number(v, where + " light id", Check::m_ID);
            // The cast to a number is valid only for a value that p_Number accepted, so p_Ok comes
            // first. The comparison is made in double, which holds any 32-bit whole number
            // exactly; in float, 16777216.5 would round to 16777216 and pass.
            if (c.p_Ok() &&
                static_cast<double>(v->p_IntValue()) != static_cast<const c_JsonNumber&>(*v).p_DoubleValue())
                c.p_Fail(where + " light id is not a whole number");
            if (!c.p_Ok()) return false;
            if (!std::binary_search(m_lightIds.begin(), m_lightIds.end(), v->p_IntValue()))
                return c.p_Fail(where + " names light " + bb_text_FromInt(v->p_IntValue()) + ", which no part carries");
        }
        m_photophores.push_back(r);
    }
    return true;
}

// Returns the finished creature, or null with the reason filled in. Nothing is built until the
// reader has accepted the whole file, so a refusal by the reader needs no undoing.
Ref<c_Creature> c_CreatureFile::m_LoadFromJsonArray(const Ref<c_JsonArray>& array, c_DishEngine* dish,
                                                    std::string* reason) {
    if (!array) return refuse("no creature array", reason);
    c_CreatureFileReader reader;
    if (!reader.p_Read(*array)) return refuse(reader.m_check.m_reason, reason);
    // Taken before the builder exists, so that a rollback reaches back to the state before the
    // build.
    const c_CreatureFileScriptMark mark;
    c_CreatureFileBuilder builder(reader, dish);
    if (!builder.p_Build(array)) {
        // The builder drops its own work before the script mark is rolled back; its reason is
        // still read afterwards, so the builder must outlive both steps.
        builder.p_Discard();
        mark.p_Rollback();
        return refuse(builder.m_reason, reason);
    }
    bb_printlog_PrintLog("+++++ finished creature load ++++");
    return builder.m_creature;
}

namespace {

// A check is no event of the game: the game's dice stand where they stood,
// whatever the check ran.
struct KeepDice {
    // Captured when the object is made and put back by the destructor, so each way out of the
    // scope restores the seed.
    const int32_t m_seed = bb_random_Seed;
    ~KeepDice() { bb_random_Seed = m_seed; }
};

}  // namespace

// Tells whether the array would be accepted: an empty string means yes, otherwise the text is the
// reason. It makes no creature.
std::string c_CreatureFile::m_ReadBack(const Ref<c_JsonArray>& array) {
    if (!array) return "no creature array";
    // Needs a name to last until the method ends; an unnamed temporary would restore the seed at
    // once, before the check has run.
    const KeepDice dice;
    // What the check's work logs would tell of a load that never happened;
    // only a refusal lets its lines out, beside the reason the caller logs.
    c_PrintLogQuiet quiet;
    std::string reason;
    c_CreatureFileReader reader;
    if (!reader.p_Read(*array)) {
        reason = reader.m_check.m_reason;
    } else {
        const c_CreatureFileScriptMark mark;
        c_CreatureFileReadBack judge(reader);
        reason = judge.p_Judge();
        // Rolled back whatever the verdict, unlike in a load, where a success keeps its scripts.
        mark.p_Rollback();
    }
    if (!reason.empty()) quiet.p_Release();
    return reason;
}

void c_CreatureFile::m_ForgetCellScriptRuns() { c_CreatureFileReadBack::m_ForgetRuns(); }

// Turns $q into a double quote and $Q into a single one, so [{$qid$q:1}] becomes [{"id":1}]. Text
// without a $q comes back unchanged. A $ before another character, or at the very end, is copied
// as it is.
std::string c_CreatureFile::m_Unescape(const std::string& text) {
    if (text.find("$q") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == 'q' || text[i + 1] == 'Q')) {
            out += text[i + 1] == 'q' ? '"' : '\'';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Returns a view into the given text, which must outlive it. The byte order mark is removed first,
// and only at the very start, because its bytes are not among the white space searched for.
std::string_view c_CreatureFile::m_Trimmed(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    constexpr std::string_view kWhiteSpace = " \t\r\n";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    const size_t first = text.find_first_not_of(kWhiteSpace);
    // Blank text ends here; substr with npos as its start would throw. Otherwise the length is
    // last minus first plus one: for two spaces, "[1]" and a newline, that is 4 - 2 + 1 = 3.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Entry point for creature text. What does not begin with a bracket is turned away before any
// parsing, with a log line of its own and a more exact reason for the caller.
Ref<c_Creature> c_CreatureFile::m_LoadFromJson(const std::string& given, c_DishEngine* dish, std::string* reason) {
    const std::string text(m_Trimmed(given));
    if (text.empty() || text[0] != '[') {
        bb_printlog_PrintLog("ERROR: tried to load invalid creature json");
        if (reason) *reason = "not a creature file (it does not begin with \"[\")";
        return nullptr;
    }
    // Hashed after trimming but before unescaping, so white space around the text does not change
    // the logged value, while the $q form and the plain form of one creature give different texts
    // to hash.
    const int32_t h = bb_maths_StringHash(text);
    bb_printlog_PrintLog("+++ LOADING creature json " + bb_maths_ReadableHash(h) + "   (" + bb_text_FromInt(h) +
                         ") +++");
    // Unescaping must come before parsing, since the parser needs real quotation marks.
    Ref<c_JsonArray> array = bb_json_ParseArray(m_Unescape(text));
    if (!array) return refuse("not well-formed JSON", reason);
    return m_LoadFromJsonArray(array, dish, reason);
}
