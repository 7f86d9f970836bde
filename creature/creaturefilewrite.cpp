/*
 * Turns a creature into the ten-element JSON array of a creature file and keeps that saved copy
 * usable as the creature changes. m_SaveToJsonObject takes the joint list and the body list once,
 * and the element writers refer to joints and bodies by their place in those lists, which is what
 * ties the elements together. m_RecordSaved stores the result in m_savedJson and gives the parts
 * their body indexes; m_UpdateSavedBrain later needs both to swap in the present brain, cut out
 * lost parts and drop references to missing cells. The tallies and limit texts at the end work
 * apart from saving and return a reason, or "" when there is room.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "content/brainfile.h"
#include "content/lightscripts.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/creaturefilecheck.h"
#include "creature/limb.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/photophore.h"
#include "creature/physicsengine.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/polygon.h"
#include "scene2d/zellight.h"

namespace {

using Defaults = c_CreatureFileDefaults;

constexpr float k_PI = 3.14159265358979f;
constexpr float k_RAD_TO_DEG = 180.0f / k_PI;

float round4(float v) { return bb_maths_Roundf(v, 4); }

// Joint anchors and the numbers of a part go through this rounding, while spring constants and
// motor unit values are set unrounded with p_SetFloat.
void setRounded(c_JsonObject& o, const std::string& key, float v) { o.p_SetFloat(key, round4(v)); }

Ref<c_JsonArray> floatArray(const std::vector<float>& values) {
    auto a = c_JsonArray::m_new();
    for (float v : values) a->p_Push(c_JsonNumber::m_new2(static_cast<double>(round4(v))));
    return a;
}

}  // namespace

// Ids count the joints that are not null, as m_SpringsToJsonArray does, while a motor unit in
// m_MusclesToJsonArray stores the plain position in the list. The three agree as long as the list
// holds no null entry.
Ref<c_JsonArray> c_CreatureFile::m_JointsToJsonArray(const std::vector<b2Joint*>& joints,
                                                     const std::vector<b2Body*>& bodies) {
    auto out = c_JsonArray::m_new();
    auto indexOf = [&bodies](const b2Body* body) -> int32_t {
        auto it = std::find(bodies.begin(), bodies.end(), body);
        return it == bodies.end() ? -1 : static_cast<int32_t>(it - bodies.begin());
    };
    int32_t id = 0;
    for (b2Joint* j : joints) {
        if (!j) continue;
        auto o = c_JsonObject::m_new();
        o->p_SetInt("id", id++);
        o->p_SetInt("t", static_cast<int32_t>(j->GetType()));
        const int32_t a = indexOf(j->GetBodyA()), b = indexOf(j->GetBodyB());
        // A joint whose body is not in the list is still written, with -1 for that end. Leaving it
        // out would shift the ids of the joints after it away from those the springs count.
        if (a < 0 || b < 0) bb_printlog_PrintLog("ERROR: could not find joint's bodies while saving");
        o->p_SetInt("A", a);
        o->p_SetInt("B", b);
        // The anchors come from the record the physics engine class keeps for the joint; a joint
        // without such a record is written without them.
        if (const c_JointData* data = c_PhysicsEngine::m_JointData(j)) {
            setRounded(*o, "x1", data->m_anchorA.x);
            setRounded(*o, "y1", data->m_anchorA.y);
            setRounded(*o, "x2", data->m_anchorB.x);
            setRounded(*o, "y2", data->m_anchorB.y);
        }
        // Box2D gives the limit in radians and the file holds degrees without a sign: an upper
        // limit of -0.5236 is written as about 30. The type test must come first, since the cast
        // is only valid for a revolute joint.
        if (j->GetType() == e_revoluteJoint)
            setRounded(*o, "f", std::fabs(static_cast<b2RevoluteJoint*>(j)->GetUpperLimit() * k_RAD_TO_DEG));
        out->p_Push(o);
    }
    return out;
}

// Writes a record just for joints with a positive stiffness, but numbers them all. For a hinge, a
// spring joint, a null entry and another spring joint, the records get the ids 1 and 2, the same
// as in m_JointsToJsonArray.
Ref<c_JsonArray> c_CreatureFile::m_SpringsToJsonArray(const std::vector<b2Joint*>& joints) {
    auto out = c_JsonArray::m_new();
    int32_t id = 0;
    for (b2Joint* j : joints) {
        if (!j) continue;
        const c_JointData* data = c_PhysicsEngine::m_JointData(j);
        if (data && data->m_stiffness > 0.0f) {
            auto o = c_JsonObject::m_new();
            o->p_SetInt("type", data->m_springType);
            o->p_SetFloat("k", data->m_stiffness);
            o->p_SetFloat("damp", data->m_damping);
            o->p_SetInt("id", id);
            out->p_Push(o);
        }
        // This stands outside the stiffness test on purpose: a rigid joint uses up an id too,
        // because the id names the joint and not the spring.
        ++id;
    }
    return out;
}

Ref<c_JsonObject> c_CreatureFile::m_OrganToJson(c_Organ& organ) { return organ.p_ToJson(); }

// Parts are written in the order of m_SortBranchList, so "branch", "parent" and "orgid" are places
// in that sorted list and not in the creature's own branch list. The sort has to put a parent
// before its children, since a parent is looked up among the parts already written.
Ref<c_JsonArray> c_CreatureFile::m_BranchesToJsonArray(const std::vector<Ref<c_Branch>>& branches,
                                                       const std::vector<b2Body*>& bodies) {
    auto out = c_JsonArray::m_new();
    if (branches.empty()) {
        bb_printlog_PrintLog("ERROR: a creature without body parts cannot be saved");
        // The empty array still takes the place of the parts element in m_SaveToJsonObject, so the
        // elements after it keep their positions.
        return out;
    }
    std::vector<c_Branch*> pointers;
    for (const Ref<c_Branch>& b : branches) pointers.push_back(b.get());
    const std::vector<c_Branch*> sorted = c_Branch::m_SortBranchList(pointers);
    std::map<const c_Branch*, int32_t> indexOf;
    std::map<const c_Organ*, int32_t> organAt;
    for (c_Branch* b : sorted) {
        // A part enters indexOf at the end of its turn, so the size of the map is the number of
        // parts already written and thus this part's index.
        const int32_t index = static_cast<int32_t>(indexOf.size());
        auto o = c_JsonObject::m_new();
        o->p_SetInt("branch", index);
        // The "shape" key is written just for shapes other than a polygon, so a part without it is
        // a polygon part with its outline in "verts".
        if (b->m_shape != k_SHAPE_POLYGON) {
            o->p_SetInt("shape", b->m_shape);
            if (auto* round = dynamic_cast<c_BranchRound*>(b)) {
                setRounded(*o, "radius", round->m_radius);
                bb_printlog_PrintLog("ERROR: how did you manage to save round branch? I'm phasing them out.");
            }
        } else if (auto* poly = dynamic_cast<c_BranchPoly*>(b)) {
            auto verts = c_JsonArray::m_new();
            // Each polygon becomes one flat list x0, y0, x1, y1 and so on, so a triangle gives six
            // numbers. A null vertex is written as 0, 0 instead of being skipped, which keeps the
            // x and y values in pairs.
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
        // From here on, several values are written only when they differ from their default or
        // from the usual state, which keeps ordinary parts short. A missing key therefore means
        // the default, and the defaults have to stay the same on the writing and the reading side.
        if (b->m_colorR != Defaults::m_RED || b->m_colorG != Defaults::m_GREEN || b->m_colorB != Defaults::m_BLUE) {
            c_ZelColor colour;
            colour.m_rgb->p_Set20(b->m_colorR, b->m_colorG, b->m_colorB);
            colour.m_alpha = b->m_colorA;
            o->p_Set("col", colour.p_ToJson());
        }
        if (b->m_invisible) o->p_SetBool("invis", true);
        if (b->m_buoyancy > 0.0f) setRounded(*o, "bouy", b->m_buoyancy);
        setRounded(*o, "drag", b->m_drag);
        if (b->m_density != Defaults::m_DENSITY) setRounded(*o, "dens", b->m_density);
        if (b->m_friction != Defaults::m_FRICTION) setRounded(*o, "fric", b->m_friction);
        if (b->m_restitution != Defaults::m_RESTITUTION) setRounded(*o, "rest", b->m_restitution);
        // The limb hangs on its base part alone; the other parts of the limb carry just their
        // offsets and angle.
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
        // Several parts may share one organ. The first of them in sorted order writes it whole as
        // "organ", and the later ones write "orgid" with the index of that part: if parts 2 and 5
        // share one, part 2 holds the organ and part 5 holds "orgid" 2. An "orgid" thus points
        // backwards in the list, which leaveOutLostParts relies on.
        if (b->m_organ) {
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
        // A part without a parent gets -1, and so does one whose parent has not been written yet.
        auto parent = b->m_parent ? indexOf.find(b->m_parent) : indexOf.end();
        o->p_SetInt("parent", parent == indexOf.end() ? -1 : parent->second);
        // The index is the place in the same body list that the joints' "A" and "B" use. When the
        // body is not found, the part is written without the key.
        auto body = std::find(bodies.begin(), bodies.end(), b->m_body);
        if (!b->m_body || body == bodies.end()) bb_printlog_PrintLog("ERROR: could not find branch body to save!");
        else o->p_SetInt("body", static_cast<int32_t>(body - bodies.begin()));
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
        // A neuron that died (one the ganglion had no tile for) is not in
        // the brain the file holds: naming it would make the file unreadable.
        if (m->m_neuron && !m->m_neuron->m_dead) o->p_SetInt("cell", m->m_neuron->m_id);
        auto units = c_JsonArray::m_new();
        // The values of a unit are written as they are, in pairs for its two settings 0 and 1. A
        // unit whose joint is not in the list is kept, but without an "id".
        for (const Ref<c_MotorUnit>& u : m->m_units) {
            auto uo = c_JsonObject::m_new();
            uo->p_SetFloat("dist", u->m_restLength);
            uo->p_SetFloat("hz0", u->m_frequency[0]);
            uo->p_SetFloat("hz1", u->m_frequency[1]);
            uo->p_SetFloat("len0", u->m_length[0]);
            uo->p_SetFloat("len1", u->m_length[1]);
            uo->p_SetFloat("damp0", u->m_dampingRatio[0]);
            uo->p_SetFloat("damp1", u->m_dampingRatio[1]);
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

// m_UpdateSavedBrain carries this element over unchanged, so a saved copy keeps the version and
// the name of the last m_RecordSaved even if the creature is renamed in between.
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

// The order of the pushes is the file format: the elements are found by position alone, joints at
// 0, springs at 1, parts at 2, muscles at 3 and photophores at 9. Moving or leaving out a push
// makes the position constants of c_CreatureFile point at the wrong element.
Ref<c_JsonArray> c_CreatureFile::m_SaveToJsonObject(c_Creature& creature) {
    // Both lists are fetched once and handed to the writers, because the indexes in one element
    // refer to places in another; fetching them again in between would risk a different order.
    const std::vector<b2Joint*> joints = creature.p_GetJointsAndMuscles();
    const std::vector<b2Body*> bodies = creature.p_GetBodies();
    auto out = c_JsonArray::m_new();
    out->p_Push(m_JointsToJsonArray(joints, bodies));
    out->p_Push(m_SpringsToJsonArray(joints));
    out->p_Push(m_BranchesToJsonArray(creature.m_branches, bodies));
    out->p_Push(m_MusclesToJsonArray(creature.m_muscles, joints));
    t_BiobitList& biobits = creature.m_brain->m_biobits;
    out->p_Push(c_BrainFile::m_StackToJsonArray(biobits));
    out->p_Push(c_BrainFile::m_BioListToScriptArray(biobits));
    out->p_Push(c_BrainFile::m_ChannelScriptArray(biobits));
    // The lights of all parts go into one list so that the light script element is made once for
    // the whole creature.
    t_LightList lights;
    for (const Ref<c_Branch>& b : creature.m_branches)
        lights.insert(lights.end(), b->m_lights.begin(), b->m_lights.end());
    c_LightScriptInterface::m_InitGlobals();
    out->p_Push(c_ZelLight::m_StackToScriptArray(lights));
    out->p_Push(m_MetadataToJsonArray(creature.m_name));
    out->p_Push(c_Photophore::m_StackToJsonArray(creature.m_photophores));
    return out;
}

std::string c_CreatureFile::m_SaveToJson(c_Creature& creature) { return m_ToJsonText(m_SaveToJsonObject(creature)); }

std::string c_CreatureFile::m_ToJsonText(const Ref<c_JsonArray>& array) {
    const std::string text = bb_json_Print(array);
    // Outside strings the JSON text holds no "$", so only text a name or a
    // script brought in is touched; the text of every other file stays the
    // same byte for byte.
    if (text.find('$') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '$' && i + 1 < text.size() && (text[i + 1] == 'q' || text[i + 1] == 'Q');
        if (escape) out += "\\u0024";
        else out += text[i];
    }
    return out;
}

namespace {

using t_Elements = std::vector<Ref<c_JsonValue>>;

// A deep copy: the elements of a saved file are shared with eggs and older
// files, which must not change.
Ref<c_JsonObject> copyOf(const c_JsonObject& o) { return bb_json_ParseObject(o.p_ToJsonText()); }

// A lost part can still be in the creature's branch list, so code that walks the list for living
// parts has to ask this first. One of the three flags is enough.
bool lostPart(const c_Branch& b) { return b.m_destroyed || b.m_killed || b.m_decomposing; }

// Null for a position past the end or an empty slot, which callers take as an element that is not
// there. The index must not be negative, as only the upper end is tested.
Ref<c_JsonArray> arrayAt(const t_Elements& e, int32_t i) {
    return i < static_cast<int32_t>(e.size()) && e[static_cast<size_t>(i)] ? e[static_cast<size_t>(i)]->p_AsArray()
                                                                           : nullptr;
}

// The body elements ([0] to [3], [9]) of the saved file without the parts
// the creature has lost since it was saved (killed, decomposing or gone),
// nor what hung on them: the parts below them, their joints and springs,
// the motor units of those joints and the muscles left without a unit, and
// the lights they carried from the photophores. Parts, bodies and joints
// are numbered anew so that the file reads back, and the living parts
// learn their new body indexes. Nothing changes when no part was lost or
// when the living parts cannot be told apart in the file.
void leaveOutLostParts(c_Creature& creature, t_Elements& e) {
    using CF = c_CreatureFile;
    // Parts and joints are required. Springs, muscles and photophores may be absent, and then come
    // out as empty arrays once a part is cut.
    Ref<c_JsonArray> parts = arrayAt(e, CF::m_PARTS);
    Ref<c_JsonArray> joints = arrayAt(e, CF::m_JOINTS);
    if (!parts || !joints) return;
    const int32_t n = parts->p_Length();
    std::map<int32_t, int32_t> partOfBody;
    for (int32_t i = 0; i < n; ++i) {
        Ref<c_JsonObject> o = parts->p_GetObject(i);
        // Bodies are the link between the file and the living creature, so each part needs a body
        // index of its own. A null part or two parts with one index end the function before
        // anything is changed. Passing this loop also proves that no part is null, so the loops
        // below use the parts untested.
        if (!o || !partOfBody.emplace(o->p_GetInt("body", 0), i).second) return;
    }
    std::set<int32_t> living;
    for (const Ref<c_Branch>& b : creature.m_branches) {
        if (lostPart(*b)) continue;
        auto it = partOfBody.find(b->m_fileBodyIndex);
        // A living part must lead to exactly one part in the file through the index that
        // m_RecordSaved gave it. One that is not in the file, or two that claim the same part, end
        // the function with the elements as they were.
        if (it == partOfBody.end() || !living.insert(it->second).second) return;
    }
    // Parents come before their children, so one pass keeps a part only
    // below a kept parent.
    std::vector<int32_t> newIndex(static_cast<size_t>(n), -1);
    std::vector<int32_t> keptBodies;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        Ref<c_JsonObject> o = parts->p_GetObject(i);
        const int32_t parent = o->p_GetInt("parent", 0);
        // A part stays only if it lives and its parent stayed. With parents -1, 0, 1, 1, 0 and
        // part 1 lost, part 0 stays as 0, parts 2 and 3 go although they live, and part 4 becomes
        // 1. The test parent < i keeps the lookup to entries already decided.
        const bool parentKept = parent < 0 || (parent < i && newIndex[static_cast<size_t>(parent)] >= 0);
        if (!living.count(i) || !parentKept) continue;
        newIndex[static_cast<size_t>(i)] = kept++;
        keptBodies.push_back(o->p_GetInt("body", 0));
    }
    // With every part kept there is nothing to cut. With none kept, as when the root part is lost,
    // the file would have no parts at all, so the old elements stay.
    if (kept == n || kept == 0) return;
    // Bodies are numbered by rank, so the ones kept stay in the same order without gaps: 0, 3 and
    // 5 become 0, 1 and 2. This numbering is separate from that of the parts.
    std::sort(keptBodies.begin(), keptBodies.end());
    std::map<int32_t, int32_t> newBody;
    for (size_t k = 0; k < keptBodies.size(); ++k) newBody[keptBodies[k]] = static_cast<int32_t>(k);

    auto outParts = c_JsonArray::m_new();
    std::map<int32_t, int32_t> organNowAt;  // the part that wrote an organ -> the part that writes it now
    std::set<int32_t> keptLights;
    for (int32_t i = 0; i < n; ++i) {
        if (newIndex[static_cast<size_t>(i)] < 0) continue;
        const Ref<c_JsonObject> from = parts->p_GetObject(i);
        Ref<c_JsonObject> o = copyOf(*from);
        o->p_SetInt("branch", newIndex[static_cast<size_t>(i)]);
        const int32_t parent = o->p_GetInt("parent", 0);
        // The parent was kept, or this part would not have been, so its new index cannot be -1
        // here.
        o->p_SetInt("parent", parent < 0 ? -1 : newIndex[static_cast<size_t>(parent)]);
        o->p_SetInt("body", newBody[o->p_GetInt("body", 0)]);
        if (o->p_Contains("organ")) {
            organNowAt[i] = newIndex[static_cast<size_t>(i)];
        } else if (o->p_Contains("orgid")) {
            // "orgid" still holds an old index, and organNowAt translates it. Say part 2 wrote an
            // organ that parts 5 and 6 share, and part 2 is lost: part 5 takes a copy of the organ
            // and is noted under 2, and part 6 then finds that note and refers to part 5's new
            // index. The old key is removed first, so a part for which no organ is found ends up
            // with none instead of a stale index.
            const int32_t at = o->p_GetInt("orgid", -1);
            o->p_Remove("orgid");
            if (auto it = organNowAt.find(at); it != organNowAt.end()) {
                o->p_SetInt("orgid", it->second);
            } else if (at >= 0 && at < i) {
                // The part that wrote the organ is lost: the first part left
                // of those sharing it writes it now.
                if (Ref<c_JsonObject> organ = parts->p_GetObject(at)->p_GetObject("organ")) {
                    o->p_Set("organ", copyOf(*organ));
                    organNowAt[at] = newIndex[static_cast<size_t>(i)];
                }
            }
        }
        // The light ids on the kept parts are gathered for the photophores below, which name
        // lights by id.
        if (Ref<c_JsonArray> lights = o->p_GetArray("lights"))
            for (int32_t k = 0; k < lights->p_Length(); ++k)
                if (Ref<c_JsonObject> light = lights->p_GetObject(k)) keptLights.insert(light->p_GetInt("id", 0));
        outParts->p_Push(o);
    }

    // Translates an old joint id to the new one, with -1 for a joint that goes. It is indexed by
    // position, which works because a joint's id is its position in the written array.
    std::vector<int32_t> newJoint(static_cast<size_t>(joints->p_Length()), -1);
    auto outJoints = c_JsonArray::m_new();
    for (int32_t j = 0; j < joints->p_Length(); ++j) {
        Ref<c_JsonObject> from = joints->p_GetObject(j);
        if (!from) continue;
        auto a = newBody.find(from->p_GetInt("A", 0));
        auto b = newBody.find(from->p_GetInt("B", 0));
        // A joint needs both of its bodies. An end written as -1 is not found here either, so such
        // a joint goes too.
        if (a == newBody.end() || b == newBody.end()) continue;
        Ref<c_JsonObject> o = copyOf(*from);
        newJoint[static_cast<size_t>(j)] = outJoints->p_Length();
        o->p_SetInt("id", outJoints->p_Length());
        o->p_SetInt("A", a->second);
        o->p_SetInt("B", b->second);
        outJoints->p_Push(o);
    }
    // Springs and motor units refer to joints through this; an id outside the old list counts as a
    // joint that is gone.
    auto jointNow = [&newJoint](int32_t id) {
        return id >= 0 && id < static_cast<int32_t>(newJoint.size()) ? newJoint[static_cast<size_t>(id)] : -1;
    };
    auto outSprings = c_JsonArray::m_new();
    if (Ref<c_JsonArray> springs = arrayAt(e, CF::m_SPRINGS))
        for (int32_t k = 0; k < springs->p_Length(); ++k) {
            Ref<c_JsonObject> from = springs->p_GetObject(k);
            const int32_t id = from ? jointNow(from->p_GetInt("id", 0)) : -1;
            if (id < 0) continue;
            Ref<c_JsonObject> o = copyOf(*from);
            o->p_SetInt("id", id);
            outSprings->p_Push(o);
        }
    auto outMuscles = c_JsonArray::m_new();
    if (Ref<c_JsonArray> muscles = arrayAt(e, CF::m_MUSCLES))
        for (int32_t k = 0; k < muscles->p_Length(); ++k) {
            Ref<c_JsonObject> from = muscles->p_GetObject(k);
            Ref<c_JsonArray> units = from ? from->p_GetArray("units") : nullptr;
            if (!units) continue;
            auto outUnits = c_JsonArray::m_new();
            for (int32_t u = 0; u < units->p_Length(); ++u) {
                Ref<c_JsonObject> unit = units->p_GetObject(u);
                const int32_t id = unit ? jointNow(unit->p_GetInt("id", 0)) : -1;
                if (id < 0) continue;
                Ref<c_JsonObject> o = copyOf(*unit);
                o->p_SetInt("id", id);
                outUnits->p_Push(o);
            }
            // A muscle goes with its last unit. One that still has a unit stays, with its cell
            // reference unchanged.
            if (outUnits->p_Length() == 0) continue;
            Ref<c_JsonObject> o = copyOf(*from);
            o->p_Set("units", outUnits);
            outMuscles->p_Push(o);
        }
    auto outPhotophores = c_JsonArray::m_new();
    if (Ref<c_JsonArray> photophores = arrayAt(e, CF::m_PHOTOPHORES))
        for (int32_t k = 0; k < photophores->p_Length(); ++k) {
            Ref<c_JsonObject> from = photophores->p_GetObject(k);
            Ref<c_JsonArray> lids = from ? from->p_GetArray("lids") : nullptr;
            if (!lids) continue;
            auto outLids = c_JsonArray::m_new();
            // Only lights on kept parts stay in the group. Unlike a muscle, a photophore is kept
            // even when its list becomes empty.
            for (int32_t l = 0; l < lids->p_Length(); ++l)
                if (keptLights.count(lids->p_GetInt(l))) outLids->p_Push(lids->p_Get(l));
            Ref<c_JsonObject> o = copyOf(*from);
            o->p_Set("lids", outLids);
            outPhotophores->p_Push(o);
        }

    // The elements are replaced only here, after all the new arrays are complete, so every return
    // above leaves them untouched.
    e[CF::m_JOINTS] = outJoints;
    e[CF::m_SPRINGS] = outSprings;
    e[CF::m_PARTS] = outParts;
    e[CF::m_MUSCLES] = outMuscles;
    e[CF::m_PHOTOPHORES] = outPhotophores;
    // The indexes in the living parts must follow the new body numbers, or the next
    // m_UpdateSavedBrain would match parts to the wrong entries. For that reason the caller has to
    // store these elements once this function has changed them.
    for (const Ref<c_Branch>& b : creature.m_branches) {
        auto it = newBody.find(b->m_fileBodyIndex);
        if (!lostPart(*b) && it != newBody.end()) b->m_fileBodyIndex = it->second;
    }
}

// The organs, muscles and photophores of the body elements that name a cell
// the brain element no longer has (one that died with a part lost live)
// lose it, so the file reads back: an organ gets a new neuron when it is
// read, a muscle has none, and a photophore goes. Elements are copied
// before they change.
void forgetMissingCells(t_Elements& e) {
    using CF = c_CreatureFile;
    // The ids come from the brain element in the array, so m_UpdateSavedBrain has to put the
    // present brain there before this function runs.
    std::set<int32_t> cells;
    if (Ref<c_JsonArray> biobits = arrayAt(e, CF::m_BIOBITS))
        for (int32_t i = 0; i < biobits->p_Length(); ++i)
            if (Ref<c_JsonObject> b = biobits->p_GetObject(i)) cells.insert(b->p_GetInt("id", 0));
    // An absent "cell" and a "cell" of 0 both mean that no cell is named, so neither counts as
    // missing.
    auto missing = [&cells](const c_JsonObject& o) {
        const int32_t cell = o.p_GetInt("cell", 0);
        return o.p_Contains("cell") && cell != 0 && !cells.count(cell);
    };
    // The element, copied when one of its objects (or an object's organ)
    // names a missing cell; null when none does.
    auto copyIfMissing = [&](int32_t index, bool inOrgan) -> Ref<c_JsonArray> {
        Ref<c_JsonArray> a = arrayAt(e, index);
        if (!a) return nullptr;
        for (int32_t i = 0; i < a->p_Length(); ++i) {
            Ref<c_JsonObject> o = a->p_GetObject(i);
            if (o && inOrgan) o = o->p_GetObject("organ");
            // The first hit is enough to copy the whole element by printing and parsing it; the
            // callers then go through all the objects of the copy. An element without a hit stays
            // shared and costs no copy.
            if (o && missing(*o)) return bb_json_ParseArray(a->p_ToJsonText());
        }
        return nullptr;
    };
    if (Ref<c_JsonArray> parts = copyIfMissing(CF::m_PARTS, true)) {
        for (int32_t i = 0; i < parts->p_Length(); ++i) {
            Ref<c_JsonObject> part = parts->p_GetObject(i);
            Ref<c_JsonObject> organ = part ? part->p_GetObject("organ") : nullptr;
            if (organ && missing(*organ)) organ->p_Remove("cell");
        }
        e[CF::m_PARTS] = parts;
    }
    if (Ref<c_JsonArray> muscles = copyIfMissing(CF::m_MUSCLES, false)) {
        for (int32_t i = 0; i < muscles->p_Length(); ++i)
            if (Ref<c_JsonObject> m = muscles->p_GetObject(i); m && missing(*m)) m->p_Remove("cell");
        e[CF::m_MUSCLES] = muscles;
    }
    if (Ref<c_JsonArray> photophores = copyIfMissing(CF::m_PHOTOPHORES, false)) {
        auto kept = c_JsonArray::m_new();
        // Removing just the key, as for organs and muscles, is not done here: the photophore is
        // left out as a whole, and the kept ones close up.
        for (int32_t i = 0; i < photophores->p_Length(); ++i)
            if (Ref<c_JsonObject> p = photophores->p_GetObject(i); p && !missing(*p)) kept->p_Push(p);
        e[CF::m_PHOTOPHORES] = kept;
    }
}

}  // namespace

// Has to run before m_UpdateSavedBrain can be used, which needs both the saved array and the body
// indexes set here. The indexes are places in the body list, the same ones the parts element
// stores under "body". A part whose body is not found keeps the index it had.
void c_CreatureFile::m_RecordSaved(c_Creature& creature) {
    creature.m_savedJson = m_SaveToJsonObject(creature);
    const std::vector<b2Body*> bodies = creature.p_GetBodies();
    for (const Ref<c_Branch>& b : creature.m_branches) {
        auto it = std::find(bodies.begin(), bodies.end(), b->m_body);
        if (b->m_body && it != bodies.end()) b->m_fileBodyIndex = static_cast<int32_t>(it - bodies.begin());
    }
}

// Refreshes the brain of the saved copy while the bodies stay as they were saved, apart from lost
// parts and dead cells. It returns false without touching m_savedJson when there is no usable
// saved array, no living part or no brain.
bool c_CreatureFile::m_UpdateSavedBrain(c_Creature& creature) {
    Ref<c_JsonArray> saved = creature.m_savedJson;
    if (!saved || saved->p_Length() < m_MIN_ELEMENTS) {
        bb_printlog_PrintLog("ERROR: no saved creature to refresh the brain of");
        return false;
    }
    const bool anyLiving = std::any_of(creature.m_branches.begin(), creature.m_branches.end(),
                                       [](const Ref<c_Branch>& b) { return !lostPart(*b); });
    if (!anyLiving || !creature.m_brain) return false;
    t_Elements e;
    // Works on a list of exactly m_ELEMENTS slots. A saved array may be shorter, down to
    // m_MIN_ELEMENTS, and its missing slots are null until the end, where they become empty arrays
    // so that the positions still hold.
    for (int32_t i = 0; i < m_ELEMENTS; ++i) e.push_back(i < saved->p_Length() ? saved->p_Get(i) : nullptr);
    t_BiobitList& biobits = creature.m_brain->m_biobits;
    e[m_BIOBITS] = c_BrainFile::m_StackToJsonArray(biobits);
    e[m_CELL_SCRIPTS] = c_BrainFile::m_BioListToScriptArray(biobits);
    e[m_CHANNEL_SCRIPTS] = c_BrainFile::m_ChannelScriptArray(biobits);
    leaveOutLostParts(creature, e);
    forgetMissingCells(e);
    auto out = c_JsonArray::m_new();
    for (Ref<c_JsonValue>& v : e) out->p_Push(v ? v : Ref<c_JsonValue>(c_JsonArray::m_new()));
    // A new array takes the place of the old one, which is not altered, because others may still
    // hold the old one or its elements.
    creature.m_savedJson = out;
    return true;
}

// ---------------------------------------------------------------- limits

c_CreatureFileTally& c_CreatureFileTally::operator+=(const c_CreatureFileTally& more) {
    m_parts += more.m_parts;
    m_joints += more.m_joints;
    m_muscles += more.m_muscles;
    m_photophores += more.m_photophores;
    return *this;
}

// The joint count includes the motor units of the muscles, as the joint limit covers both. Null
// photophores are not counted.
c_CreatureFileTally c_CreatureFile::m_Tally(c_Creature& creature) {
    c_CreatureFileTally t;
    t.m_parts = static_cast<int32_t>(creature.m_branches.size());
    t.m_joints = static_cast<int32_t>(creature.p_GetJointsAndMuscles().size());
    t.m_muscles = static_cast<int32_t>(creature.m_muscles.size());
    for (const Ref<c_Photophore>& p : creature.m_photophores)
        if (p) ++t.m_photophores;
    return t;
}

// Counts what latching the limb would add, for use as the second argument of m_PastLimits. With
// three joints of its own and links of order 0, 0, 1, 1 and 2, it gives 1 + 3 + 5 = 9 joints and 2
// + 1 + 1 = 4 muscles. The photophore count stays 0, so that limit is not tested for a latch.
c_CreatureFileTally c_CreatureFile::m_LatchTally(const c_Limb& limb) {
    c_CreatureFileTally t;
    t.m_parts = static_cast<int32_t>(limb.m_parts.size());
    // The weld onto the target, then the limb's own joints.
    t.m_joints = 1 + static_cast<int32_t>(limb.m_joints.size());
    // As the latch makes them: every link is a motor unit; a link of order
    // 0 is a muscle of its own, the first link of each other order begins
    // one.
    std::set<int32_t> orders;
    for (const Ref<c_MotorUnitDummy>& link : limb.m_prebuiltMuscles) {
        if (!link) continue;
        ++t.m_joints;
        // The order is tested first so that links of order 0 never enter the set and each counts
        // as a muscle of its own.
        if (link->m_order <= 0 || orders.insert(link->m_order).second) ++t.m_muscles;
    }
    return t;
}

// Returns the first limit that would be passed, or "". Only kinds that are being added are tested,
// so a creature already above one limit can still gain something of another kind. Reaching a limit
// exactly is allowed.
std::string c_CreatureFile::m_PastLimits(const c_CreatureFileTally& now, const c_CreatureFileTally& added) {
    c_CreatureFileTally after = now;
    after += added;
    if (added.m_parts > 0 && after.m_parts > m_MAX_PARTS)
        return "A creature has at most " + bb_text_FromInt(m_MAX_PARTS) + " body parts.";
    if (added.m_muscles > 0 && after.m_muscles > m_MAX_MUSCLES)
        return "A creature has at most " + bb_text_FromInt(m_MAX_MUSCLES) + " muscles.";
    if (added.m_joints > 0 && after.m_joints > m_MAX_JOINTS)
        return "A creature has at most " + bb_text_FromInt(m_MAX_JOINTS) + " joints and muscle units.";
    if (added.m_photophores > 0 && after.m_photophores > m_MAX_PHOTOPHORES)
        return "A creature has at most " + bb_text_FromInt(m_MAX_PHOTOPHORES) + " groups of lights.";
    return "";
}

std::string c_CreatureFile::m_PastLightLimit(int32_t lightsOnThePart) {
    // The argument is the number of lights before one more is added, so a part already holding
    // m_MAX_LIGHTS is refused, while one holding a single light less still passes.
    if (lightsOnThePart < m_MAX_LIGHTS) return "";
    return "A body part holds at most " + bb_text_FromInt(m_MAX_LIGHTS) + " lights.";
}

std::string c_CreatureFile::m_PastMuscleLength(float length) {
    // A length equal to the limit passes. The test is written so that a length that is not a
    // number fails the comparison and is refused as well.
    if (length <= static_cast<float>(m_MAX_SIZE)) return "";
    return "A muscle reaches at most " + bb_text_FromInt(static_cast<int32_t>(m_MAX_SIZE)) + " pixels.";
}
