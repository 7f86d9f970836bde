#include "creature/limbsvg.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

#include "content/lightscripts.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/limbscripts.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "engine/data.h"
#include "scene2d/asset.h"
#include "scene2d/polygon.h"
#include "scene2d/svg.h"
#include "scene2d/zellight.h"

namespace {

// First parts of the marker layers.
const std::string k_JOINT = "joint";
const std::string k_MARK = "mark";
const std::string k_LIGHT = "light";

// Connection kinds of joint markers.
const std::string k_CONN_NONE = "none";

struct t_Spring {
    float stiffness;
    float damping;
};

// The revolute springs of the drawings by connection kind; "r" is a free
// hinge (its damping 0 is stored as 1 by the joint record).
const std::map<std::string, t_Spring>& springKinds() {
    static const std::map<std::string, t_Spring> kinds = {
        {"r", {0.0f, 0.0f}},           {"rveryweak", {5000.0f, 112.0f}}, {"rweak", {80000.0f, 144.0f}},
        {"rmed", {250000.0f, 256.0f}}, {"rstrong", {350000.0f, 288.0f}}, {"rverystrong", {450000.0f, 480.0f}},
    };
    return kinds;
}

bool isWeld(const std::string& conn) { return conn == "w" || conn == "weld"; }

std::vector<std::string> splitName(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = name.find('_', start);
        if (at == std::string::npos) {
            parts.push_back(name.substr(start));
            return parts;
        }
        parts.push_back(name.substr(start, at - start));
        start = at + 1;
    }
}

// A whole number written plainly (an optional sign and digits only).
bool isWholeNumber(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i >= text.size() || text.size() - i > 9) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

bool anyOutline(const t_SVGLayer& layer) {
    for (const Ref<c_SVGObject>& o : layer)
        if (o)
            for (const std::vector<float>& outline : o->m_outlines)
                if (outline.size() >= 2) return true;
    return false;
}

// Moves every piece so the shared centre is its origin, each vertex object
// once (pieces may share vertices where they were cut). The centre itself
// is returned as a point of the drawing.
b2Vec2 centrePieces(const std::vector<Ref<c_Polygon>>& pieces) {
    const Ref<c_Vector2> centre = pieces.front()->m_center ? pieces.front()->m_center : c_Vector2::m_new();
    const b2Vec2 c(centre->p_x(), centre->p_y());
    std::unordered_set<const c_Vector2*> moved;
    for (const Ref<c_Polygon>& p : pieces)
        for (const Ref<c_Vector2>& v : p->m_vertices)
            if (v && moved.insert(v.get()).second) v->p_Subtract(c.x, c.y);
    return c;
}

// The hull of the pieces as copies relative to the centre, or null. The
// physics library takes at most eight corners, and the hull's shape drives
// the water drag on the part's outline: a larger hull is brought down to
// eight corners by dropping, one at a time, the corner whose removal loses
// the least area.
Ref<c_Polygon> hullCopy(const std::vector<Ref<c_Polygon>>& pieces, const b2Vec2& centre) {
    const Ref<c_Polygon>& hull = pieces.front()->m_hull;
    if (!hull) return nullptr;
    std::vector<b2Vec2> pts;
    for (const Ref<c_Vector2>& v : hull->m_vertices)
        if (v) pts.emplace_back(v->p_x() - centre.x, v->p_y() - centre.y);
    while (pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
        const size_t n = pts.size();
        size_t best = 0;
        float bestLoss = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const b2Vec2 &a = pts[(i + n - 1) % n], &b = pts[i], &c = pts[(i + 1) % n];
            const float loss = std::fabs(b2Cross(b - a, c - a));
            if (i == 0 || loss < bestLoss) {
                best = i;
                bestLoss = loss;
            }
        }
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(best));
    }
    t_Vector2List copies;
    for (const b2Vec2& p : pts) copies.push_back(c_Vector2::m_new2(p.x, p.y));
    auto out = c_Polygon::m_new(copies, {1.0f, 1.0f, 1.0f}, 1.0f);
    out->m_color->p_Set17(*hull->m_color);
    out->m_center = c_Vector2::m_new();
    return out;
}

// Moves the pieces around their centre and links them to their hull made
// relative to it; returns the centre as a point of the drawing.
b2Vec2 centreWithHull(const std::vector<Ref<c_Polygon>>& pieces) {
    const Ref<c_Vector2>& c = pieces.front()->m_center;
    const b2Vec2 at = c ? b2Vec2(c->p_x(), c->p_y()) : b2Vec2(0.0f, 0.0f);
    // The hull is copied first: when the cut failed, the hull is a piece.
    const Ref<c_Polygon> hull = hullCopy(pieces, at);
    centrePieces(pieces);
    for (const Ref<c_Polygon>& p : pieces) p->m_hull = hull;
    return at;
}

struct t_Layer {
    std::string name;
    std::vector<std::string> parts;
    std::vector<Ref<c_Polygon>> pieces;
    b2Vec2 centre{0.0f, 0.0f};
};

struct t_Joint {
    std::string parent;
    std::string conn;
    b2Vec2 position;
    std::string layer;
};

struct t_Mark {
    std::string branch;
    b2Vec2 position;  // of the drawing, then relative to its branch
    bool placed = false;
};

struct t_Light {
    std::string name;
    std::string branch;  // "" for the limb's root
    b2Vec2 position;
};

void invalidLayer(const std::string& name) { bb_printlog_PrintLog("ERROR: '" + name + "' is an invalid layer!"); }

// Checks a marker layer's parts; false (logged) when there are too few or
// they are malformed.
bool markerIsWellFormed(const std::string& kind, const std::vector<std::string>& parts) {
    if (kind == k_JOINT) return parts.size() == 4;
    if (kind == k_MARK)
        return (parts.size() == 2 || (parts.size() == 3 && isWholeNumber(parts[2]))) && !parts[1].empty();
    if (kind == k_LIGHT) return (parts.size() == 2 || (parts.size() == 3 && !parts[2].empty())) && !parts[1].empty();
    return true;
}

void attachLight(c_Branch* branch, const t_Light& light) {
    // Drawings name light scripts: the light script host must be there.
    if (!c_ZelLight::m_scripts) c_LightScriptInterface::m_InitGlobals();
    Ref<c_ZelLight> l = c_ZelLight::m_Create(light.name);
    if (!l) return;  // the light script host has said why
    const b2Vec2 at = branch->m_body ? branch->m_body->GetPosition() : b2Vec2(0.0f, 0.0f);
    l->m_offset = c_Vector2::m_new2(light.position.x - at.x, light.position.y - at.y);
    l->m_bulb = true;
    branch->m_lights.push_back(l);
}

}  // namespace

// ---------------------------------------------------------------- building

int32_t c_LimbEmbodyment::m_AddBranchesFromSVG(c_Limb* limb, const c_SVG* svg, float scale) {
    if (!limb || !svg) return -1;
    if (!limb->m_dish || !limb->m_dish->m_physics || !limb->m_dish->m_physics->m_world) {
        bb_printlog_PrintLog("ERROR: a limb must be embodied before it is built from a drawing");
        return -1;
    }
    if (!std::isfinite(scale) || !(scale > 0.0f)) {
        bb_printlog_PrintLog("ERROR: limb drawing scale " + bb_text_FromFloat(scale) + " refused");
        return -1;
    }
    c_PhysicsEngine* engine = limb->m_dish->m_physics.get();
    b2World* world = engine->m_world.get();

    std::map<std::string, t_Joint> joints;  // by child name; the first marker of a child counts
    std::vector<t_Mark> marks;
    std::map<int32_t, std::vector<size_t>> chains;  // order -> indexes of its marks
    std::vector<t_Light> lights;
    std::map<std::string, std::string> organs;
    std::map<std::string, Ref<c_Branch>> named;  // the first part of a name keeps it
    std::vector<Ref<c_Branch>> made;

    // 1. The layers, in name order.
    for (const auto& [name, objects] : svg->m_layers) {
        t_Layer layer;
        layer.name = name;
        if (anyOutline(objects)) layer.pieces = c_Polygon::m_CreateFromSVGLayer(*svg, name, scale, true);
        if (layer.pieces.empty()) {
            invalidLayer(name);
            continue;
        }
        layer.parts = splitName(name);
        const std::string& kind = layer.parts[0];
        const bool marker = kind == k_JOINT || kind == k_MARK || kind == k_LIGHT;
        if (marker && !markerIsWellFormed(kind, layer.parts)) {
            invalidLayer(name);
            continue;
        }
        // A body part needs a name, and an organ part names its organ.
        if (!marker && (kind.empty() || (layer.parts.size() == 2 && layer.parts[1].empty()))) {
            invalidLayer(name);
            continue;
        }
        layer.centre = centreWithHull(layer.pieces);

        if (kind == k_JOINT) {
            const std::string &conn = layer.parts[1], &parent = layer.parts[2], &child = layer.parts[3];
            if (parent.empty() || child.empty()) {
                bb_printlog_PrintLog("ERROR: layer " + name + " has invalid branch/parent!");
                continue;
            }
            joints.emplace(child, t_Joint{parent, conn, layer.centre, name});
        } else if (kind == k_MARK) {
            const int32_t order = layer.parts.size() == 3 ? bb_text_ToInt(layer.parts[2]) : -1;
            marks.push_back(t_Mark{layer.parts[1], layer.centre});
            if (order >= 1) chains[order].push_back(marks.size() - 1);
        } else if (kind == k_LIGHT) {
            lights.push_back(t_Light{layer.parts[1], layer.parts.size() == 3 ? layer.parts[2] : "", layer.centre});
        } else {
            if (layer.parts.size() == 2) organs.emplace(kind, layer.parts[1]);
            Ref<c_BranchPoly> branch =
                c_BranchPoly::m_Create(world, layer.centre, 0.0f, layer.pieces, &limb->m_filter, nullptr);
            if (!branch || !branch->m_body) {
                invalidLayer(name);
                continue;
            }
            limb->p_AddBranch(branch);
            made.push_back(branch);
            if (!named.emplace(kind, branch).second)
                bb_printlog_PrintLog("ERROR: limb layer '" + name + "' names a part '" + kind +
                                     "' that another layer already drew");
        }
    }

    // A chain of joint markers that leads back to itself would leave its
    // parts without a root: the first marker met in name order is dropped.
    for (const auto& [name, branch] : named) {
        std::set<std::string> seen{name};
        std::string at = name;
        for (;;) {
            auto j = joints.find(at);
            if (j == joints.end() || !named.count(j->second.parent)) break;
            at = j->second.parent;
            if (!seen.insert(at).second) {
                auto dropped = joints.find(at);
                bb_printlog_PrintLog("ERROR: joint layer " + dropped->second.layer +
                                     " closes a loop of parts; the joint is dropped");
                joints.erase(dropped);
                break;
            }
        }
    }

    // 2. The root: the first part (in name order) without an existing parent.
    int32_t result = -1;
    b2Vec2 rootPosition(0.0f, 0.0f);
    c_Branch* root = nullptr;
    for (const auto& [name, branch] : named) {
        auto j = joints.find(name);
        if (j != joints.end() && named.count(j->second.parent)) continue;
        if (!root) {
            root = branch.get();
            rootPosition = branch->m_body->GetPosition();
            result = 0;
        } else {
            bb_printlog_PrintLog("ERROR: limb has multiple parentless branches : " + name);
        }
    }

    // 3. Parents, joints, marks and organs, part by part in name order.
    for (const auto& [name, branch] : named) {
        auto j = joints.find(name);
        if (j != joints.end()) {
            auto parentIt = named.find(j->second.parent);
            if (parentIt != named.end()) {
                c_Branch* parent = parentIt->second.get();
                branch->p_SetParent2(parent, true);
                const std::string& conn = j->second.conn;
                b2Joint* joint = nullptr;
                auto spring = springKinds().find(conn);
                if (spring != springKinds().end()) {
                    const b2Vec2 local = j->second.position - parent->m_body->GetPosition();
                    joint =
                        engine->p_RevolveSpringBodies(parent->m_body, branch->m_body, &local, spring->second.stiffness,
                                                      m_JOINT_LIMIT, spring->second.damping);
                } else if (conn != k_CONN_NONE) {
                    if (!isWeld(conn))
                        bb_printlog_PrintLog("'" + conn + "' is not a valid svg connection, default to weld");
                    joint = engine->p_WeldBodies(parent->m_body, branch->m_body);
                }
                if (joint) limb->m_joints.push_back(joint);
            }
        }
        branch->m_limbOffset = c_Vector2::m_new2(rootPosition.x, rootPosition.y);
        branch->m_limbAngle = 0.0f;
        const b2Vec2 at = branch->m_body->GetPosition();
        for (t_Mark& m : marks) {
            if (m.branch != name) continue;
            m.position -= at;
            m.placed = true;
            branch->p_AddMuscleMark(c_Vector2(m.position.x, m.position.y));
        }
        auto organ = organs.find(name);
        if (organ != organs.end()) {
            // The organ belongs to the player's brain while there is one; its
            // cell is made when the limb joins a creature.
            const auto& player = c_LimbScriptInterface::m_playerBrain;
            Ref<c_Organ> o =
                c_Organ::m_Create(limb->m_dish, branch.get(), organ->second, player ? player() : nullptr, -1);
            if (o) branch->m_organ = o;
        }
        for (const t_Light& l : lights)
            if (l.branch == name || (l.branch.empty() && branch.get() == root)) attachLight(branch.get(), l);
    }
    for (const t_Light& l : lights)
        if (!l.branch.empty() && !named.count(l.branch))
            bb_printlog_PrintLog("ERROR: light layer names a missing part '" + l.branch + "'");

    // Pre-built muscles, highest chain first: one link per pair of
    // consecutive marks, anchored where the marks sit on their own parts.
    for (auto chain = chains.rbegin(); chain != chains.rend(); ++chain) {
        const std::vector<size_t>& idx = chain->second;
        for (size_t i = 0; i + 1 < idx.size(); ++i) {
            const t_Mark &a = marks[idx[i]], &b = marks[idx[i + 1]];
            auto pa = named.find(a.branch), pb = named.find(b.branch);
            if (pa == named.end() || pb == named.end() || !a.placed || !b.placed) {
                bb_printlog_PrintLog("ERROR: limb muscle " + bb_text_FromInt(chain->first) +
                                     " has a mark on a missing part; that link is dropped");
                continue;
            }
            limb->m_prebuiltMuscles.push_back(
                c_MotorUnitDummy::m_new(pa->second.get(), pb->second.get(), c_Vector2(a.position.x, a.position.y),
                                        c_Vector2(b.position.x, b.position.y), chain->first));
        }
    }
    for (const t_Mark& m : marks)
        if (!m.placed) bb_printlog_PrintLog("ERROR: muscle mark on a missing part '" + m.branch + "' dropped");

    // 4. Parents first. Parts that hang from no root (a second part of one
    // name, a second parentless part) would drop out of the list with their
    // bodies still in the world: they are destroyed instead.
    if (!limb->m_parts.empty()) {
        // The sort starts from the first parentless part of the list: the
        // drawing's root goes first.
        std::vector<c_Branch*> order = limb->m_parts;
        if (root) {
            order.erase(std::remove(order.begin(), order.end(), root), order.end());
            order.insert(order.begin(), root);
        }
        std::vector<c_Branch*> sorted = c_Branch::m_SortBranchList(order);
        for (const Ref<c_Branch>& b : made)
            if (std::find(sorted.begin(), sorted.end(), b.get()) == sorted.end()) {
                const std::vector<b2Joint*> held = limb->m_joints;
                for (b2Joint* j : held)
                    if (j && (j->GetBodyA() == b->m_body || j->GetBodyB() == b->m_body)) {
                        engine->p_DestroyJoint(j);
                        limb->m_joints.erase(std::remove(limb->m_joints.begin(), limb->m_joints.end(), j),
                                             limb->m_joints.end());
                    }
                b->p_Destroy();
                limb->m_heldParts.erase(std::remove(limb->m_heldParts.begin(), limb->m_heldParts.end(), b),
                                        limb->m_heldParts.end());
            }
        // Parts the limb had before this drawing stay, after the drawing's.
        for (c_Branch* b : limb->m_parts)
            if (std::find(sorted.begin(), sorted.end(), b) == sorted.end() &&
                std::find_if(made.begin(), made.end(), [&](const Ref<c_Branch>& m) { return m.get() == b; }) ==
                    made.end())
                sorted.push_back(b);
        limb->m_parts = std::move(sorted);
    }
    return result;
}

std::string c_LimbEmbodyment::m_DrawingPath(int32_t category, const std::string& file) {
    return bb_data_JoinChecked("limbs/" + bb_text_ToLower(c_LimbCategory::m_GetName(category)), file);
}

int32_t c_LimbEmbodyment::m_AddBranchesFromSVGFile(c_Limb* limb, const std::string& file, float scale) {
    if (!limb) return 0;
    const std::string path = m_DrawingPath(limb->m_category, file);
    if (path.empty()) return 0;
    Ref<c_SVG> svg = c_Asset::m_svg(path, 0.0f, 0.5f);
    if (!svg || svg->m_layers.empty()) {
        bb_printlog_PrintLog("ERROR: limb drawing '" + path + "' not found or empty");
        return 0;
    }
    return m_AddBranchesFromSVG(limb, svg.get(), scale);
}

std::vector<Ref<c_Polygon>> c_LimbEmbodyment::m_CorePolygons(float scale) {
    Ref<c_SVG> svg = c_Asset::m_svg(m_CORE_DRAWING, 0.5f, 0.5f);
    if (!svg || !svg->m_layers.count(m_CORE_LAYER)) {
        bb_printlog_PrintLog("ERROR: the core drawing '" + m_CORE_DRAWING + "' has no layer '" + m_CORE_LAYER + "'");
        return {};
    }
    std::vector<Ref<c_Polygon>> pieces = c_Polygon::m_CreateFromSVGLayer(*svg, m_CORE_LAYER, scale, true);
    if (!pieces.empty()) centreWithHull(pieces);
    return pieces;
}

// ---------------------------------------------------------------- cutting

Ref<c_Limb> c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(c_Creature* creature, c_Branch* branch) {
    if (!creature || !branch) return nullptr;
    auto held = std::find_if(creature->m_branches.begin(), creature->m_branches.end(),
                             [&](const Ref<c_Branch>& b) { return b.get() == branch; });
    if (held == creature->m_branches.end()) {
        bb_printlog_PrintLog("ERROR: tried to cut a part its creature does not hold");
        return nullptr;
    }
    if (branch == creature->m_core || !branch->m_parent) {
        bb_printlog_PrintLog("ERROR: the core of a creature cannot be cut off");
        return nullptr;
    }
    // The cut set: the branch and everything below it, parents first.
    const std::vector<c_Branch*> cut = creature->p_GetDownstreamBranches(branch, false);
    std::set<const b2Body*> bodies;
    for (c_Branch* b : cut)
        if (b->m_body) bodies.insert(b->m_body);
    auto inCut = [&](const b2Body* body) { return bodies.count(body) != 0; };

    // Muscles reaching into the cut parts would pull on a limb that is no
    // longer the creature's: their units are removed.
    const std::vector<Ref<c_Muscle>> muscles = creature->m_muscles;
    for (const Ref<c_Muscle>& m : muscles) {
        const std::vector<Ref<c_MotorUnit>> units = m->m_units;
        for (const Ref<c_MotorUnit>& u : units)
            if (u->m_joint && (inCut(u->m_joint->GetBodyA()) || inCut(u->m_joint->GetBodyB())))
                creature->p_DestroyMotorUnit(m, u);
    }

    // Joints inside the cut move with it; joints across the cut break.
    std::vector<b2Joint*> moved;
    const std::vector<b2Joint*> joints = creature->m_joints;
    for (b2Joint* j : joints) {
        if (!j) continue;
        const bool a = inCut(j->GetBodyA()), b = inCut(j->GetBodyB());
        if (a && b) {
            moved.push_back(j);
            creature->m_joints.erase(std::remove(creature->m_joints.begin(), creature->m_joints.end(), j),
                                     creature->m_joints.end());
        } else if (a || b) {
            creature->p_DestroyJoint(j);
        }
    }

    // The parts leave the creature, held by the new limb.
    std::vector<Ref<c_Branch>> refs;
    for (c_Branch* b : cut)
        for (auto it = creature->m_branches.begin(); it != creature->m_branches.end(); ++it)
            if (it->get() == b) {
                refs.push_back(*it);
                creature->m_branches.erase(it);
                break;
            }
    branch->m_parent->p_RemoveChild(branch);
    branch->m_parent = nullptr;
    for (const Ref<c_Branch>& b : refs) b->m_creature = nullptr;
    creature->p_UpdateMass();

    const std::vector<c_Branch*> sorted = c_Branch::m_SortBranchList(cut);
    Ref<c_Limb> limb = c_Limb::m_CreateAdHoc(creature->m_dish, sorted, moved);
    limb->m_heldParts = std::move(refs);
    return limb;
}
