/*
 * Runs limb scripts against limbs. A script's text is compiled into two scopes, one ending in a
 * call of metadata() and one in a call of makebranches(), and both belong to a host kept in a
 * shared map. For the length of a run the host points at one limb and the shared delegate points
 * at the host; the script gets the host from registerlimb(), and its property reads, writes and
 * calls then act on that limb. Parts can only be made once the limb has a dish, which the
 * makebranches run sets. A script that fails to compile or run leaves its host broken, and later
 * runs return false at once.
 */
#include "creature/limbscripts.h"

#include <cmath>
#include <limits>
#include <vector>

#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/limbcategory.h"
#include "creature/limbsvg.h"
#include "creature/organ.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "scene2d/polygon.h"
#include "script/mathlib.h"
#include "script/scope.h"
#include "script/vm.h"

namespace {

const char* const kMetadataEntry = "metadata();";
const char* const kMakeBranchesEntry = "makebranches();";
const char* const kFolder = "limbs";
// The hull-edge mask of a body part has 32 bits.
constexpr int32_t kMaxSkipEdge = 31;

// A text property takes the text of a string (a number gives "").
std::string textOf(const Ref<c_VMValue>& v) { return v && v->m_kind == c_VMValue::m_String ? v->m_text : ""; }
// A value of another kind, or none at all, counts as 0.
float numberOf(const Ref<c_VMValue>& v) { return v && v->m_kind == c_VMValue::m_Float ? v->m_number : 0.0f; }
// A missing argument reads as empty text, so callers need no size test of their own.
std::string textArg(const c_VMArgs& a, size_t i) { return i < a.size() ? textOf(a[i]) : ""; }

// The script text with its entry call on a line of its own, so a last line
// that is a comment cannot swallow the call.
std::string withEntry(const std::string& text, const char* entry) {
    // The text "// end" becomes "// end", a line break and then the call. The empty test must come
    // first, since back() is undefined on an empty string.
    if (text.empty() || text.back() == '\n') return text + entry;
    return text + "\n" + entry;
}

// The body part at a script's index, or null when the index names none.
c_Branch* partAt(const c_Limb& limb, float index) {
    const int32_t i = bb_maths_Trunc(index);
    // Tested while still signed: cast to size_t, a negative index would become a huge one.
    if (i < 0 || i >= static_cast<int32_t>(limb.m_parts.size())) return nullptr;
    return limb.m_parts[static_cast<size_t>(i)];
}

// A number a body part's physics takes; a non-finite one is refused with a
// line, so it never reaches the physics world.
bool finiteOr(float value, const std::string& call) {
    // Gives only a verdict and no replacement value, so on false the caller must leave its
    // property as it was.
    if (std::isfinite(value)) return true;
    bb_printlog_PrintLog("ERROR: " + call + " ignored a number that is not finite");
    return false;
}

Ref<c_VMValue> number(float x) { return c_VMValue::m_CreateFloat(x); }

}  // namespace

// ---- host objects and runs ----

void c_LimbScriptInterface::m_InitGlobals() {
    // Made on first use and kept afterwards, so hosts found earlier survive further calls.
    if (!m_scriptMap) m_scriptMap = bb_New<std::map<std::string, Ref<c_LimbScriptInterface>>>();
    c_ScriptVM::m_Init();
}

Ref<c_LimbScriptInterface> c_LimbScriptInterface::m_CreateFromFile(const std::string& name) {
    m_InitGlobals();
    // "Fin" and "fin" share one host, whose m_fileName keeps the spelling of the first request.
    // Broken hosts are kept in the map as well, so a script that does not compile is reported once
    // and not compiled again.
    const std::string key = bb_text_ToLower(name);
    auto known = m_scriptMap->find(key);
    if (known != m_scriptMap->end() && known->second) return known->second;
    auto host = bb_New<c_LimbScriptInterface>();
    host->m_fileName = name;
    // Index entries and names from the editor are joined through the
    // checked join: no name reads a file outside the limb folder.
    const std::string path = bb_data_JoinChecked(kFolder, bb_functions_StripExt(name) + ".mc");
    const std::string text = path.empty() ? "" : c_Asset::m_txt(path);
    // A refused path and an empty file both arrive here as empty text. The host is still built,
    // from the bare entry call, and kept under its key.
    if (text.empty()) bb_printlog_PrintLog("ERROR: " + name + " not found!");
    // Compiled with the checks of file scripts: a syntax error marks the
    // host broken instead of leaving a scope that silently does nothing.
    std::string error;
    // The second scope is compiled only if the first succeeded, so the error text logged below
    // belongs to the compilation that failed.
    host->m_makeBranchesScope = bb_contenthost_Compile(withEntry(text, kMakeBranchesEntry), true, &error);
    if (host->m_makeBranchesScope)
        host->m_metadataScope = bb_contenthost_Compile(withEntry(text, kMetadataEntry), true, &error);
    if (!host->m_makeBranchesScope || !host->m_metadataScope) {
        bb_printlog_PrintLog("ERROR: limb script '" + name + "' does not compile: " + error);
        host->m_broken = true;
    }
    (*m_scriptMap)[key] = host;
    return host;
}

// Leaves the limb's dish as it is. Without one add_poly makes no part, so this run serves
// properties such as name, icon and category.
bool c_LimbScriptInterface::p_RunMetadata(const Ref<c_Limb>& limb) {
    return p_Run(m_metadataScope, &m_checkMetadata, limb, "metadata");
}

bool c_LimbScriptInterface::p_RunMakeBranches(const Ref<c_Limb>& limb, c_DishEngine* dish) {
    // Must be set before the run, because add_poly takes the physics world from the limb's dish.
    if (limb) limb->m_dish = dish;
    return p_Run(m_makeBranchesScope, &m_checkMakeBranches, limb, "makebranches");
}

bool c_LimbScriptInterface::p_Run(const Ref<c_VMScope>& scope, bool* check, const Ref<c_Limb>& limb, const char* what) {
    if (m_broken || !scope || !limb) return false;
    // Holds the host for the whole run, since the delegate refers to it only weakly.
    Ref<c_LimbScriptInterface> self = bb_Self(this);
    Ref<c_LimbDelegate> delegate = c_LimbDelegate::m_Instance();
    // A run may start another host's run (a drawing's lights); each puts
    // back what it found.
    WeakRef<c_LimbScriptInterface> previousHost = delegate->m_host;
    Ref<c_Limb> previousLimb = m_limb;
    delegate->m_host = self;
    m_limb = limb;
    // The run clears the scope's names afterwards, so they are bound anew
    // for every run.
    scope->p_Register("registerlimb", delegate);
    c_LimbCategory::m_Register(scope.get());
    // Read and cleared before the run starts, so a later or nested run of the same scope passes
    // false, even if this one fails.
    const bool checked = *check;
    *check = false;
    std::string error;
    const bool ok = bb_contenthost_Run(scope, checked, &error);
    // Put back before the result is looked at, so a failed run also leaves the outer run's limb
    // and host in place.
    m_limb = previousLimb;
    delegate->m_host = previousHost;
    if (!ok) {
        // One failure is final for this host: both of its scopes are refused from now on, and the
        // line below is not logged again for each new limb.
        m_broken = true;
        bb_printlog_PrintLog("ERROR: limb script '" + m_fileName + "' failed in " + what + ": " + error);
    }
    return ok;
}

// "fish/fin" gives "fish" and "fin" gives "". A backslash is looked for only when the name holds
// no forward slash.
std::string c_LimbScriptInterface::p_Folder() const {
    size_t at = m_fileName.rfind('/');
    if (at == std::string::npos) at = m_fileName.rfind('\\');
    return at == std::string::npos ? "" : m_fileName.substr(0, at);
}

// One delegate serves the scopes of all hosts; which host answers depends on m_host at the moment
// of the call.
Ref<c_LimbDelegate> c_LimbDelegate::m_Instance() {
    if (!m_main) m_main = bb_New<c_LimbDelegate>();
    return m_main;
}

// Arguments are ignored. The script receives the host that is running, not the limb itself.
Ref<c_VMValue> c_LimbDelegate::p_Exec2(c_VMScope*, const c_VMArgs&) { return c_VMValue::m_CreateObject(m_host.lock()); }

// ---- properties ----

Ref<c_VMValue> c_LimbScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    Ref<c_Limb> limb = m_limb;
    // Outside a run there is no limb and the answer is none, unlike the null value an unknown name
    // gets below.
    if (!limb) return nullptr;
    if (name == "name") return c_VMValue::m_CreateString(limb->m_name);
    if (name == "desc") return c_VMValue::m_CreateString(limb->m_description);
    if (name == "category") return number(static_cast<float>(limb->m_category));
    if (name == "icon") return c_VMValue::m_CreateString(limb->m_icon);
    if (name == "scale") return number(limb->m_scale);
    bb_printlog_PrintLog("===== ERROR: No context for getting '" + name + "' found in internal limb object");
    // A null value, not none: the interpreter reads a member before it
    // assigns to it, and an assignment to a name the host does not know is
    // then logged by p_VMSet while the script goes on.
    return c_VMValue::m_CreateNull();
}

void c_LimbScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    Ref<c_Limb> limb = m_limb;
    if (!limb) return;
    if (name == "name") {
        limb->m_name = textOf(value);
        // Setting the name also replaces the icon, so a script with an icon of its own must set it
        // after the name. In "fish/fin" the name "Fin" gives "fish/fin_icon".
        limb->m_icon = p_Folder() + "/" + bb_text_ToLower(limb->m_name) + "_icon";
    } else if (name == "desc") {
        limb->m_description = textOf(value);
    } else if (name == "category") {
        limb->m_category = bb_maths_Trunc(numberOf(value));
    } else if (name == "icon") {
        // The script's folder goes in front and no "_icon" is added: "blade" set in "fish/fin"
        // reads back as "fish/blade".
        limb->m_icon = p_Folder() + "/" + textOf(value);
    } else if (name == "scale") {
        const float scale = numberOf(value);
        if (finiteOr(scale, "limb.scale")) limb->m_scale = scale;
    } else {
        bb_printlog_PrintLog("===== ERROR: No context for setting '" + name + "' found in internal limb object");
    }
}

// ---- calls ----

Ref<c_VMValue> c_LimbScriptInterface::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& a) {
    // Held to the end of the call, so the plain reference below stays valid even while a nested
    // run swaps m_limb.
    Ref<c_Limb> keep = m_limb;
    if (!keep) return nullptr;
    c_Limb& limb = *keep;
    if (name == "add_poly") {
        bb_mcbfunc_EnsureParamLength(a, 9, -1, "limb.add_poly");
        const float parent = bb_contenthost_Number(a, 0);
        const float x = bb_contenthost_Number(a, 1);
        const float y = bb_contenthost_Number(a, 2);
        // Parent, x and y come first, then pairs of coordinates: 9 arguments give 3 vertices and
        // 11 give 4. With 10 the odd last number is dropped, as (10 - 3) / 2 is 3.
        const size_t count = (a.size() - 3) / 2;
        t_Vector2List vertices;
        // One bad number anywhere refuses the whole outline, and it does so before anything is
        // made in the physics world.
        bool finite = std::isfinite(x) && std::isfinite(y);
        for (size_t k = 0; k < count; ++k) {
            const float vx = bb_contenthost_Number(a, 3 + 2 * k);
            const float vy = bb_contenthost_Number(a, 4 + 2 * k);
            finite = finite && std::isfinite(vx) && std::isfinite(vy);
            vertices.push_back(c_Vector2::m_new2(vx, vy));
        }
        if (!finite) {
            bb_printlog_PrintLog("ERROR: limb.add_poly with a number that is not finite made no part");
            // A script that passes this -1 on as a part index names no part, so the calls that
            // take an index leave the limb's parts alone, and add_poly makes a part without a
            // parent.
            return number(-1.0f);
        }
        if (!limb.m_dish || !limb.m_dish->m_physics || !limb.m_dish->m_physics->m_world) {
            bb_printlog_PrintLog("ERROR: limb.add_poly needs the limb in a dish; it runs from makebranches");
            return number(-1.0f);
        }
        // However many pieces the outline yields, they go into a single part, so one call adds one
        // index.
        std::vector<Ref<c_Polygon>> pieces = c_Polygon::m_CreateFromVertices(vertices, {1.0f, 1.0f, 1.0f}, 1.0f);
        if (pieces.empty()) {
            bb_printlog_PrintLog("ERROR: limb.add_poly outline spans no area; no part made");
            return number(-1.0f);
        }
        Ref<c_BranchPoly> part = c_BranchPoly::m_Create(limb.m_dish->m_physics->m_world.get(), b2Vec2(x, y), 0.0f,
                                                        pieces, &limb.m_filter, nullptr);
        // The part's place within the limb, which c_Limb::p_GetPosition takes off the body
        // position to find the limb itself.
        part->m_limbOffset = c_Vector2::m_new2(x, y);
        part->m_limbAngle = 0.0f;
        // A negative index names no part: the part then has no parent.
        const float parts = static_cast<float>(limb.m_parts.size());
        const int32_t parentIndex = bb_maths_Trunc(parent);
        // The new part is not in the list yet, so it cannot become its own parent: with one part
        // present, 0 is taken and 1 is not. Comparing as floats also rules out a parent that is
        // not a number.
        if (!limb.m_parts.empty() && parent < parts && parentIndex >= 0)
            part->p_SetParent2(limb.m_parts[static_cast<size_t>(parentIndex)], true);
        limb.p_AddBranch(part);
        // The index of the part just added, 0 for the first; scripts use it to name the part in
        // later calls.
        return number(static_cast<float>(limb.m_parts.size()) - 1.0f);
    }
    if (name == "add_svg") {
        bb_mcbfunc_EnsureParamLength(a, 2, 2, "limb.add_svg");
        const std::string file = textArg(a, 0);
        const float scale = bb_contenthost_Number(a, 1);
        // Refused with 0 here, not with the -1 of add_poly.
        if (!finiteOr(scale, "limb.add_svg")) return number(0.0f);
        return number(static_cast<float>(c_LimbEmbodyment::m_AddBranchesFromSVGFile(&limb, file, scale)));
    }
    if (name == "organ" || name == "entire_organ") {
        bb_mcbfunc_EnsureParamLength(a, 2, 3, "limb.organ");
        c_Branch* part = partAt(limb, bb_contenthost_Number(a, 0));
        const std::string organName = textArg(a, 1);
        const std::string graphic = a.size() > 2 ? bb_functions_StripExt(textArg(a, 2)) : "";
        if (part) {
            // The brain may be null when no hook is set. Such an organ takes the creature's brain
            // in c_Limb::p_LatchToCreature, as long as it has no neuron yet.
            Ref<c_Brain> brain = m_playerBrain ? m_playerBrain() : nullptr;
            Ref<c_Organ> organ = c_Organ::m_Create(limb.m_dish, part, organName, brain, -1);
            // If no organ could be made, the part keeps the one it had.
            if (organ) {
                part->m_organ = organ;
                if (name == "entire_organ") {
                    // All parts below share this one organ object. Only parts already in the limb
                    // are found, so the children must be added before this call.
                    for (c_Branch* below : part->p_GetAllChildren(limb.m_parts, false, false)) {
                        organ->p_AddBranch(below);
                        below->m_organ = organ;
                    }
                }
            }
        }
        if (!graphic.empty()) p_VMCall(nullptr, "set_neuron_graphic", c_VMArgs(a.begin() + 2, a.begin() + 3));
        return nullptr;
    }
    if (name == "set_neuron_graphic") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "limb.set_neuron_graphic");
        const std::string graphic = textArg(a, 0);
        // Reaches each part that has an organ at this moment, not just the latest one; organs made
        // afterwards are not touched.
        for (c_Branch* part : limb.m_parts) {
            if (!part || !part->m_organ) continue;
            if (part->m_organ->m_neuron) part->m_organ->m_neuron->m_graphic = graphic;
            // Kept on the organ as well, because its neuron may not exist until the limb is
            // latched.
            part->m_organ->m_customGraphic = graphic;
        }
        return nullptr;
    }
    if (name == "set_bouyancy") {
        bb_mcbfunc_EnsureParamLength(a, 2, 2, "limb.set_bouyancy");
        c_Branch* part = partAt(limb, bb_contenthost_Number(a, 0));
        const float buoyancy = bb_contenthost_Number(a, 1);
        // An index that names no part is passed over without a log line.
        if (part && finiteOr(buoyancy, "limb.set_bouyancy")) part->m_buoyancy = buoyancy;
        return nullptr;
    }
    if (name == "set_drag") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "limb.set_drag");
        const float drag = bb_contenthost_Number(a, 0);
        if (!finiteOr(drag, "limb.set_drag")) return nullptr;
        // Overwrites the drag of the parts made so far, including values from set_shape_drag, so a
        // script sets the common value first and the exceptions after it.
        for (c_Branch* part : limb.m_parts)
            if (part) part->m_drag = drag;
        return nullptr;
    }
    if (name == "set_density") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "limb.set_density");
        const float density = bb_contenthost_Number(a, 0);
        // The physics library takes no negative density.
        if (!finiteOr(density, "limb.set_density")) return nullptr;
        if (density < 0.0f) {
            bb_printlog_PrintLog("ERROR: limb.set_density ignored a negative density");
            return nullptr;
        }
        for (c_Branch* part : limb.m_parts) {
            if (!part) continue;
            // Stored before the reset, so that the reset finds the new density on the part.
            part->m_density = density;
            part->p_ResetPhysicalProperties();
        }
        return nullptr;
    }
    if (name == "set_shape_drag") {
        bb_mcbfunc_EnsureParamLength(a, 2, 2, "limb.set_shape_drag");
        c_Branch* part = partAt(limb, bb_contenthost_Number(a, 0));
        const float drag = bb_contenthost_Number(a, 1);
        if (part && finiteOr(drag, "limb.set_shape_drag")) part->m_drag = drag;
        return nullptr;
    }
    if (name == "set_shape_skipedge") {
        bb_mcbfunc_EnsureParamLength(a, 2, 2, "limb.set_shape_skipedge");
        c_Branch* part = partAt(limb, bb_contenthost_Number(a, 0));
        const int32_t edge = bb_maths_Trunc(bb_contenthost_Number(a, 1));
        // Each call adds one edge to those already skipped: edge 3 sets the value 8. The unsigned
        // 1 lets edge 31 reach the top bit.
        if (part && edge >= 0 && edge <= kMaxSkipEdge) part->m_dragEdgeSkipMask |= (1u << edge);
        return nullptr;
    }
    if (name == "set_collisioncategory") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "limb.set_collisioncategory");
        // This and the next two calls change the limb's own filter, the one add_poly passes along
        // for the parts it makes.
        limb.p_AddCollisionCategory(bb_maths_Trunc(bb_contenthost_Number(a, 0)));
        return nullptr;
    }
    if (name == "set_collisionmask") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "limb.set_collisionmask");
        limb.p_AddCollisionMask(bb_maths_Trunc(bb_contenthost_Number(a, 0)));
        return nullptr;
    }
    if (name == "set_collisiongroup") {
        bb_mcbfunc_EnsureParamLength(a, 1, 1, "limb.set_collisiongroup");
        limb.m_filter.groupIndex = bb_limbscripts_CollisionGroup(bb_maths_Trunc(bb_contenthost_Number(a, 0)));
        return nullptr;
    }
    if (name == "cannot_attach_other_limbs") {
        // Marks only the parts present now, so it belongs after the calls that make them.
        for (c_Branch* part : limb.m_parts)
            if (part) part->m_attachable = false;
        return nullptr;
    }
    bb_printlog_PrintLog("===== ERROR: No context for '" + name + "' found in internal object");
    return nullptr;
}

int16_t bb_limbscripts_CollisionGroup(int32_t group) {
    // The physics library keeps groups in 16 bits; a group beyond them is
    // held at the nearest end instead of wrapping to another group.
    if (group < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    // 40000 is held at 32767, where a plain cast would usually give -25536. The sign matters in
    // Box2D: parts sharing a positive group always collide, those sharing a negative one never do.
    if (group > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(group);
}
