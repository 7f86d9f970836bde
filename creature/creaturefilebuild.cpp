/*
 * Turns the records a checked reader has taken from a creature file into a live creature with
 * brain, physics bodies, organs, muscles and joints. p_Build runs the stages in a fixed order:
 * light scripts, brain, parts, photophores, muscles, joints, then scent, position and mass, since
 * later stages look up cells, lights and bodies made by earlier ones. The first stage that fails
 * records its reason and returns false, leaving a half-built creature that p_Discard takes apart.
 * The script caches are shared by the whole program, so a separate mark copies them and can put
 * them back. The c_CreatureFileSteps functions hold the single steps and their messages; they
 * return an empty string for success, or an outline to build from.
 */
#include "creature/creaturefilebuild.h"

#include <algorithm>

#include "content/brainfile.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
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
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/asset.h"
#include "scene2d/polygon.h"
#include "scene2d/svg.h"
#include "scene2d/zellight.h"

namespace {

// Old round parts are drawn as the core drawing, scaled from their radius.
constexpr float k_LEGACY_RADIUS_SCALE = 0.0625f;
const char* const k_CORE_DRAWING = "limbs/core.svg";

// A dead biobit counts as absent, so a reference to its id fails just like one to an id that was
// never there.
c_Biobit* findCell(const c_Brain& brain, int32_t id) {
    for (const Ref<c_Biobit>& b : brain.m_biobits)
        if (b && !b->m_dead && b->m_id == id) return b.get();
    return nullptr;
}

// A map that still equals its copy is left untouched. Otherwise the whole copy is assigned, which
// drops entries added since and brings back those removed or replaced.
template <class Map>
void restore(Map& map, const Map& before) {
    if (map.size() == before.size() && std::equal(map.begin(), map.end(), before.begin())) return;
    map = before;
}

// Box2D keeps a body's fixtures as a linked list, so they are counted by walking it. A null body
// counts 0.
int32_t fixtureCount(const b2Body* body) {
    int32_t n = 0;
    for (const b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext()) ++n;
    return n;
}

// The part whose file body index is the given one (checked to exist).
c_Branch* partOfBody(const std::vector<Ref<c_Branch>>& parts, int32_t body) {
    // A body index is a number the file gives the part and need not equal its position in the
    // list, hence the search.
    for (const Ref<c_Branch>& b : parts)
        if (b->m_fileBodyIndex == body) return b.get();
    return nullptr;
}

}  // namespace

// The globals are initialised first because the three map pointers are dereferenced right after.
// The maps are copied whole, so later changes to the caches do not reach the mark.
c_CreatureFileScriptMark::c_CreatureFileScriptMark() {
    c_BiobitScriptInterface::m_InitGlobals();
    c_IonChannelScriptInterface::m_InitGlobals();
    c_LightScriptInterface::m_InitGlobals();
    m_cells = *c_BiobitScriptInterface::m_scriptMap;
    m_channels = *c_IonChannelScriptInterface::m_scriptMap;
    m_lights = *c_LightScriptInterface::m_scriptMap;
}

// The mark keeps its copies, so a rollback can be repeated.
void c_CreatureFileScriptMark::p_Rollback() const {
    restore(*c_BiobitScriptInterface::m_scriptMap, m_cells);
    restore(*c_IonChannelScriptInterface::m_scriptMap, m_channels);
    restore(*c_LightScriptInterface::m_scriptMap, m_lights);
}

// Used when a cache does not take a script at all; m_Failed is for one that was taken but is gone
// again after the build used it.
std::string c_CreatureFileSteps::m_Refused(const std::string& kind, int32_t hash) {
    return kind + " " + bb_text_FromInt(hash) + " is refused";
}

std::string c_CreatureFileSteps::m_Failed(const std::string& kind, int32_t hash) {
    return kind + " " + bb_text_FromInt(hash) + " failed";
}

std::string c_CreatureFileSteps::m_MissingCell(const std::string& where, int32_t cell) {
    return where + " names cell " + bb_text_FromInt(cell) + ", which the brain lacks";
}

std::string c_CreatureFileSteps::m_RoundWithoutDrawing(const std::string& where) {
    return where + " is round and the core drawing is missing";
}

std::string c_CreatureFileSteps::m_OutlineMakesNoBody(const std::string& where) {
    return where + " has an outline that makes no body";
}

std::string c_CreatureFileSteps::m_HullMakesNoOutline(const std::string& where) {
    return where + " has a hull that is no outline";
}

std::string c_CreatureFileSteps::m_LightMissingOrFailing(const std::string& where) {
    return where + " has a light whose script is missing or fails";
}

// Stops at the first script refused. Those added before it stay in the cache until a script mark
// is rolled back.
std::string c_CreatureFileSteps::m_CacheLightScripts(const c_CreatureFileReader& r) {
    for (const c_CreatureFileScript& s : r.m_lightScripts)
        if (!c_LightScriptInterface::m_AddScriptFromRaw(s.m_source, s.m_hash)) return m_Refused(m_LIGHT, s.m_hash);
    return "";
}

std::string c_CreatureFileSteps::m_CacheBrainScripts(const c_CreatureFileReader& r) {
    // Channel scripts first: cell scripts name them by hash.
    for (const c_CreatureFileScript& s : r.m_channelScripts)
        if (!c_IonChannelScriptInterface::m_AddScriptFromRaw(s.m_source, s.m_hash))
            return m_Refused(m_CHANNEL, s.m_hash);
    for (const c_CreatureFileScript& s : r.m_cellScripts)
        if (!c_BiobitScriptInterface::m_AddScriptFromRaw(s.m_source, s.m_hash)) return m_Refused(m_CELL, s.m_hash);
    return "";
}

// Means something only after the biobits have been built, since it is the build that makes a
// failing script disappear. Before that it would merely confirm what m_CacheBrainScripts just
// added.
std::string c_CreatureFileSteps::m_BrainScriptsStand(const c_CreatureFileReader& r) {
    // A script that fails is dropped from its cache, and its biobit or
    // channel is left out: either refuses the creature.
    for (const c_CreatureFileScript& s : r.m_channelScripts)
        if (!c_IonChannelScriptInterface::m_scriptMap->count(s.m_hash)) return m_Failed(m_CHANNEL, s.m_hash);
    for (const c_CreatureFileScript& s : r.m_cellScripts)
        if (!c_BiobitScriptInterface::m_GetFromHash(s.m_hash)) return m_Failed(m_CELL, s.m_hash);
    return "";
}

// Called once the parts, and with them their lights, have been made, so that a script failing
// there is noticed.
std::string c_CreatureFileSteps::m_LightScriptsStand(const c_CreatureFileReader& r) {
    // A light script that fails is dropped from its cache.
    for (const c_CreatureFileScript& s : r.m_lightScripts)
        if (!c_LightScriptInterface::m_GetFromHash(s.m_hash)) return m_Failed(m_LIGHT, s.m_hash);
    return "";
}

Ref<c_Polygon> c_CreatureFileSteps::m_PolygonOf(const std::vector<b2Vec2>& pts) {
    t_Vector2List v;
    for (const b2Vec2& p : pts) v.push_back(c_Vector2::m_new2(p.x, p.y));
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

// A round part's drawing is scaled by radius times 0.0625, so a radius of 16 gives scale 1 and a
// radius of 40 gives 2.5. Without the drawing the list comes back empty, which p_BuildParts
// reports. Other parts give one polygon per piece, a count p_BuildParts later compares with the
// fixtures.
std::vector<Ref<c_Polygon>> c_CreatureFileSteps::m_Outline(const c_CreatureFilePart& p) {
    std::vector<Ref<c_Polygon>> polygons;
    if (p.m_shape == k_SHAPE_CIRCLE) {
        Ref<c_SVG> svg = c_Asset::m_svg(k_CORE_DRAWING, 0.5f, 0.5f);
        if (svg) polygons = c_Polygon::m_CreateFromSVGLayer(*svg, "base", p.m_radius * k_LEGACY_RADIUS_SCALE, true);
    } else {
        for (const std::vector<b2Vec2>& piece : p.m_pieces) polygons.push_back(m_PolygonOf(piece));
    }
    return polygons;
}

// The corners may be split into several pieces, of which the first is taken as the hull. Null
// means they gave no piece.
Ref<c_Polygon> c_CreatureFileSteps::m_Hull(const std::vector<b2Vec2>& corners) {
    std::vector<Ref<c_Polygon>> pieces =
        c_Polygon::m_CreateFromVertices(m_PolygonOf(corners)->m_vertices, {1.0f, 1.0f, 1.0f}, 1.0f);
    return pieces.empty() ? nullptr : pieces.front();
}

// Cell 0 stands for "no cell" and passes; other ids must belong to a living biobit, so the brain
// has to be built before this is asked.
bool c_CreatureFileBuilder::p_CellExists(int32_t cell, const std::string& where) {
    if (cell == 0 || findCell(*m_creature->m_brain, cell)) return true;
    return p_Fail(c_CreatureFileSteps::m_MissingCell(where, cell));
}

// Bridges the two ways of reporting: an empty reason becomes true, and a filled one is recorded
// through p_Fail, which gives false.
bool c_CreatureFileBuilder::p_Step(const std::string& reason) { return reason.empty() || p_Fail(reason); }

// The scripts are cached, the biobits built from them, and then the caches checked again. The
// creature's brain must exist already, as the list is built into it.
bool c_CreatureFileBuilder::p_BuildBrain() {
    using Steps = c_CreatureFileSteps;
    if (!p_Step(Steps::m_CacheBrainScripts(m_r))) return false;
    const t_BiobitList list = c_BrainFile::m_JsonToBiobitList(m_r.m_biobits, m_creature->m_brain);
    if (!p_Step(Steps::m_BrainScriptsStand(m_r))) return false;
    // The list may come back shorter than the file with all scripts still cached. With 12 biobits
    // in the file and 11 in the list, the creature is refused rather than loaded with a part of
    // its brain missing.
    if (static_cast<int32_t>(list.size()) != m_r.m_biobitCount) return p_Fail(Steps::m_BRAIN_PART_LOST);
    int32_t synapses = 0;
    // Synapses are compared as a total over all biobits, which catches one that was dropped while
    // its biobit stayed.
    for (const Ref<c_Biobit>& b : list) synapses += static_cast<int32_t>(b->m_synapses.size());
    if (synapses != m_r.m_synapseCount) return p_Fail(Steps::m_SYNAPSE_LOST);
    return true;
}

// Works through the parts in file order and relies on parents standing before their children,
// because a parent is fetched from the parts already made. Organs shared between parts wait for a
// second pass.
bool c_CreatureFileBuilder::p_BuildParts() {
    using Steps = c_CreatureFileSteps;
    b2World* world = m_creature->p_world();
    if (!world) return p_Fail("the dish has no physics world");
    // The parts are collected directly in the member, so a failure halfway leaves those made so
    // far where p_Discard finds them.
    std::vector<Ref<c_Branch>>& slots = m_made;
    for (size_t i = 0; i < m_r.m_parts.size(); ++i) {
        const c_CreatureFilePart& p = m_r.m_parts[i];
        const std::string where = bb_creaturefile_PartWhere(static_cast<int32_t>(i));
        c_Branch* parent = p.m_parent >= 0 ? slots[static_cast<size_t>(p.m_parent)].get() : nullptr;
        b2Filter filter;
        filter.categoryBits = 1;
        filter.maskBits = 0xFFFF;
        b2Vec2 point(p.m_px, p.m_py);
        // The offset is added to the parent's position without turning it by the parent's angle: a
        // parent at (100, 50) and an offset of (10, -5) place the part at (110, 45). A part
        // without a parent stands at its own offset.
        if (parent && parent->m_body) point += parent->m_body->GetPosition();
        Ref<c_ZelColor> colour = p.m_colour ? c_ZelColor::m_CreateFromJson(p.m_colour) : nullptr;
        const std::vector<Ref<c_Polygon>> polygons = Steps::m_Outline(p);
        if (polygons.empty()) return p_Fail(Steps::m_RoundWithoutDrawing(where));
        Ref<c_BranchPoly> b = c_BranchPoly::m_Create(world, point, p.m_angle, polygons, &filter, colour.get());
        // Stored before its body is checked, so that a part with a faulty outline is still cleaned
        // up by p_Discard.
        slots.push_back(b);
        // Each polygon must have become one fixture. Three pieces that yield two fixtures mean a
        // piece was lost, and the part would not have the shape the file describes.
        if (!b->m_body || fixtureCount(b->m_body) != static_cast<int32_t>(polygons.size()))
            return p_Fail(Steps::m_OutlineMakesNoBody(where));
        if (p.m_hull) {
            b->m_hull = Steps::m_Hull(*p.m_hull);
            if (!b->m_hull) return p_Fail(Steps::m_HullMakesNoOutline(where));
            b->p_SetConvexHullShape();
            if (!b->m_hullShape) return p_Fail(Steps::m_HullMakesNoOutline(where));
        } else {
            // A file without a hull means a part without one, so whatever m_Create may have set is
            // cleared.
            b->m_hull = nullptr;
            b->m_hullShape.reset();
        }
        b->p_SetParent2(parent, false);
        // The offset and the two angles are written after p_SetParent2, so the file's values are
        // the ones that stand.
        b->m_offsetToParent = c_Vector2::m_new2(p.m_px, p.m_py);
        b->m_bakedAngle = p.m_pa;
        b->m_parentAngleAtBake = p.m_pa0;
        // A part with limb data starts a new limb, even when its parent belongs to another. A part
        // without joins its parent's limb, which is already set because the parent was built
        // first. If neither has one, the part stays without a limb.
        if (p.m_limb) {
            b->m_isLimbBase = true;
            Ref<c_Limb> limb = c_Limb::m_CreateFromJson(p.m_limb.get());
            limb->m_dish = m_dish;
            limb->m_parts.push_back(b.get());
            b->m_limb = limb;
        } else if (parent && parent->m_limb) {
            parent->m_limb->m_parts.push_back(b.get());
            b->m_limb = parent->m_limb;
        }
        b->m_limbOffset = c_Vector2::m_new2(p.m_lx, p.m_ly);
        b->m_limbAngle = p.m_la;
        b->m_buoyancy = p.m_buoyancy;
        b->m_drag = p.m_drag;
        b->m_density = p.m_density;
        b->m_friction = p.m_friction;
        b->m_restitution = p.m_restitution;
        // Comes after the physical numbers above are set, so that it works from the file's values.
        b->p_ResetPhysicalProperties();
        b->m_attachable = p.m_attachable;
        b->m_invulnerable = p.m_invulnerable;
        b->m_invisible = p.m_invisible;
        if (p.m_organ) {
            const c_CreatureFileOrgan& r = *p.m_organ;
            // The cell is checked for known kinds only, since an organ of an unknown kind is left
            // out and its other members are not judged.
            if (r.m_known && !p_CellExists(r.m_cell, where + " organ")) return false;
            // The factory refuses a kind it does not know with its line; the
            // part then loads without an organ, as do the parts sharing it.
            Ref<c_Organ> organ = c_Organ::m_CreateFromJson(r.m_json, m_dish, m_creature->m_brain, b.get());
            if (!organ && r.m_known) return p_Fail(where + " organ could not be made");
            b->m_organ = organ;
        }
        for (const b2Vec2& m : p.m_marks) b->p_AddMuscleMark(*c_Vector2::m_new2(m.x, m.y));
        if (p.m_sprites) b->m_spriteJson = p.m_sprites;
        if (p.m_lights) {
            b->m_lights = c_ZelLight::m_JsonToLightStack(p.m_lights);
            // A light that could not be made is missing from the list, so a shorter list than the
            // file's array refuses the creature.
            if (static_cast<int32_t>(b->m_lights.size()) != p.m_lights->p_Length())
                return p_Fail(Steps::m_LightMissingOrFailing(where));
        }
        b->m_fileBodyIndex = p.m_body;
    }
    // A second pass is needed because an orgid may point to a part that stands later in the file.
    // If parts 2 and 5 both have orgid 7, they end up sharing the organ object of part 7. A
    // negative orgid shares nothing.
    for (size_t i = 0; i < m_r.m_parts.size(); ++i) {
        const int32_t orgid = m_r.m_parts[i].m_orgid;
        if (orgid < 0) continue;
        const Ref<c_Organ>& organ = slots[static_cast<size_t>(orgid)]->m_organ;
        if (!organ) continue;  // one of a kind left out
        organ->p_AddBranch(slots[i].get());
        slots[i]->m_organ = organ;
    }
    // Waits until all parts and hulls exist.
    for (const Ref<c_Branch>& b : slots)
        if (b->m_hullShape) b->p_UpdateHullEdgesToSkip();
    return true;
}

// Needs the parts in m_made and the finished brain. jointObjects is the caller's own joint array,
// which is changed here: the joints used by motor units are marked in place.
bool c_CreatureFileBuilder::p_BuildMuscles(const Ref<c_JsonArray>& jointObjects) {
    c_PhysicsEngine* engine = m_creature->p_engine();
    for (size_t i = 0; i < m_r.m_muscles.size(); ++i) {
        const c_CreatureFileMuscle& rec = m_r.m_muscles[i];
        const std::string where = bb_creaturefile_MuscleWhere(static_cast<int32_t>(i));
        if (!p_CellExists(rec.m_cell, where)) return false;
        Ref<c_Muscle> muscle = c_Muscle::m_new();
        muscle->p_Init15(m_creature->m_brain);
        if (rec.m_cell > 0) muscle->p_FindNeuron(rec.m_cell);
        // The muscle joins the creature before its units are built, so p_Discard can reach it if a
        // unit fails.
        m_creature->p_AddMuscle(muscle);
        for (const c_CreatureFileUnit& u : rec.m_units) {
            const c_CreatureFileJoint& j = m_r.m_joints[static_cast<size_t>(u.m_id)];
            if (Ref<c_JsonObject> o = jointObjects->p_GetObject(u.m_id)) {
                // The old value is kept before it is overwritten, null standing for no such key.
                // If two units name the same joint, the second entry holds the mark set by the
                // first, which is why p_Discard goes through the list backwards: the original
                // value is then restored last.
                m_marked.emplace_back(o, o->p_Get("muscle"));
                o->p_SetBool("muscle", true);
            }
            // Neither result is tested for null: the code relies on the reader having checked that
            // both body indexes belong to a part.
            c_Branch* a = partOfBody(m_made, j.m_a);
            c_Branch* b = partOfBody(m_made, j.m_b);
            // Both coordinates must be exactly 0 for an anchor to count as the origin; (0, 3) is
            // accepted.
            const bool zeroA = j.m_anchorA.x == 0.0f && j.m_anchorA.y == 0.0f;
            const bool zeroB = j.m_anchorB.x == 0.0f && j.m_anchorB.y == 0.0f;
            if (zeroA || zeroB) {
                // As the game has always done: a unit anchored at a body's
                // origin is left out, and its muscle keeps its other units.
                bb_printlog_PrintLog("ERROR: NULL VALUE for loading a muscle " + bb_text_FromFloat(j.m_anchorA.x) +
                                     "," + bb_text_FromFloat(j.m_anchorA.y) + "       " +
                                     bb_text_FromFloat(j.m_anchorB.x) + "," + bb_text_FromFloat(j.m_anchorB.y));
                continue;
            }
            Ref<c_MotorUnit> unit = c_MotorUnit::m_new(a->m_body, b->m_body, j.m_anchorA, j.m_anchorB, engine);
            if (!unit) return p_Fail(where + " has a unit that makes no joint");
            // Without a distance in the file, the unit keeps the rest length it got when it was
            // made from the two anchors.
            if (u.m_dist) unit->m_restLength = *u.m_dist;
            for (int s = 0; s < 2; ++s) {
                unit->m_frequency[s] = u.m_hz[s];
                unit->m_length[s] = u.m_len[s];
                unit->m_dampingRatio[s] = u.m_damp[s];
            }
            // A length of 0 is not passed on, so the joint then keeps the length it was created
            // with. The cast requires that a motor unit's joint is a distance joint.
            if (unit->m_length[1] > 0.0f) static_cast<b2DistanceJoint*>(unit->m_joint)->SetLength(unit->m_length[1]);
            unit->p_Update6(0.0f);
            muscle->m_units.push_back(unit);
        }
    }
    return true;
}

// Joints belonging to muscles are skipped because p_BuildMuscles makes those itself.
bool c_CreatureFileBuilder::p_BuildJoints() {
    c_PhysicsEngine* engine = m_creature->p_engine();
    for (size_t i = 0; i < m_r.m_joints.size(); ++i) {
        const c_CreatureFileJoint& j = m_r.m_joints[i];
        if (j.m_muscle) continue;
        c_Branch* a = partOfBody(m_made, j.m_a);
        c_Branch* b = partOfBody(m_made, j.m_b);
        b2Joint* joint = nullptr;
        if (j.m_t == c_CreatureFile::m_JOINT_REVOLUTE) {
            // Springs are found by the joint's position in the file. A hinge without an entry gets
            // stiffness 0 and damping 0, so it swings freely within its freedom.
            auto s = m_r.m_springs.find(static_cast<int32_t>(i));
            const float k = s == m_r.m_springs.end() ? 0.0f : s->second.m_k;
            const float damp = s == m_r.m_springs.end() ? 0.0f : s->second.m_damp;
            joint = engine->p_RevolveSpringBodies(a->m_body, b->m_body, &j.m_anchorA, k, j.m_freedom, damp);
        } else {
            // Whatever is not a hinge is welded here. The file's anchors are not handed over, so
            // the weld depends on the bodies standing where p_BuildParts put them.
            joint = engine->p_WeldBodies(a->m_body, b->m_body);
        }
        if (!joint) return p_Fail(bb_creaturefile_JointWhere(static_cast<int32_t>(i)) + " could not be made");
        m_creature->p_AddJoint(joint);
    }
    return true;
}

// On false the creature may be in any half-built state, and p_Discard has to be called to take it
// apart. The array is kept as the creature's snapshot, not copied here, so the marks made by
// p_BuildMuscles show in it too.
bool c_CreatureFileBuilder::p_Build(const Ref<c_JsonArray>& array) {
    if (!m_dish || !m_dish->m_physics) return p_Fail("there is no dish to put the creature in");
    m_creature = c_Creature::m_new(m_dish);
    m_creature->m_savedJson = array;
    if (!p_Step(c_CreatureFileSteps::m_CacheLightScripts(m_r))) return false;
    if (!p_BuildBrain() || !p_BuildParts()) return false;
    if (!p_Step(c_CreatureFileSteps::m_LightScriptsStand(m_r))) return false;
    // Checked before the photophores are made, while the brain is complete and the message can
    // still name the missing cell.
    for (const c_CreatureFilePhotophore& ph : m_r.m_photophores)
        if (!p_CellExists(ph.m_cell, c_CreatureFileSteps::m_PHOTOPHORE)) return false;
    t_LightList lights;
    // The lights are gathered in part order, and the photophores are then given this list to find
    // theirs in.
    for (const Ref<c_Branch>& b : m_made) lights.insert(lights.end(), b->m_lights.begin(), b->m_lights.end());
    m_creature->m_photophores = c_Photophore::m_JsonArrayToStack(m_r.m_photophoreArray, m_creature->m_brain, lights);
    // The creature takes over the parts before muscles and joints are added, while m_made keeps
    // its own references for the body lookups and for p_Discard.
    m_creature->m_branches = m_made;
    for (const Ref<c_Branch>& b : m_made) b->m_creature = m_creature.get();
    if (!p_BuildMuscles(array->p_GetArray(c_CreatureFile::m_JOINTS)) || !p_BuildJoints()) return false;
    for (const Ref<c_Branch>& b : m_creature->m_branches) m_creature->p_GiveBranchScent(b.get());
    m_creature->p_SetPositionAndAngle2(*c_Vector2::m_new2(0.0f, 0.0f), 0.0f);
    m_creature->p_UpdateMass();
    // The core is the part without a parent. If several had none, the last in the file would be
    // taken.
    for (const Ref<c_Branch>& b : m_creature->m_branches)
        if (!b->m_parent) m_creature->m_core = b.get();
    return true;
}

// Works from whatever stage the build reached, and a second call does nothing because m_creature
// is null by then. The script caches are not touched here; restoring them is up to the script
// mark.
void c_CreatureFileBuilder::p_Discard() {
    if (!m_creature) return;
    // The motor-unit marks are undone (a joint object that had a "muscle" of
    // its own gets it back), so the caller's array is as it came.
    for (auto it = m_marked.rbegin(); it != m_marked.rend(); ++it) {
        if (it->second) it->first->p_Set("muscle", it->second);
        else it->first->p_Remove("muscle");
    }
    m_marked.clear();
    // Copies of the lists are walked, since destroying an entry may remove it from the creature's
    // own list. Muscles and joints go before the parts: Box2D destroys the joints attached to a
    // body along with it, which would leave these pointers dangling.
    for (const Ref<c_Muscle>& m : std::vector<Ref<c_Muscle>>(m_creature->m_muscles)) m_creature->p_DestroyMuscle(m);
    for (b2Joint* j : std::vector<b2Joint*>(m_creature->m_joints)) m_creature->p_DestroyJoint(j);
    for (const Ref<c_Branch>& b : m_made) {
        if (b->m_organ) b->m_organ->p_Destroy();
        // A part whose outline made no fixture still has its body, which
        // destroying the part leaves alone.
        if (b->m_body && !b->m_body->GetFixtureList() && b->m_world) {
            b->m_world->DestroyBody(b->m_body);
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
    // Lets go of the caller's array, whose marks have been undone above. The dish pointer is
    // cleared only after p_Detach, which may still need it.
    m_creature->m_savedJson = nullptr;
    m_creature->p_Detach();
    m_creature->m_dish = nullptr;
    m_creature = nullptr;
}
