/*
 * Moves, animates and draws the nodes of the sprite tree. Drawing a node first runs its
 * behaviours, at most once per clock tick, then stacks its offset position, rotation and scale on
 * the layer's matrix, tests roots against the screen, draws the node and recurses into its
 * children. Finished behaviours are replaced by their follow-ups on the way. Lists that behaviours
 * may change are walked as copies, and the plain pointers from behaviours back to their node are
 * cleared when the two part.
 */
#include "scene2d/sprite.h"
#include "core/angles.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "scene2d/drawlayer.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"

namespace {

// True when needle is node or lies anywhere below it.
bool subtreeHolds(const c_ZelSprite& node, const c_ZelSprite* needle) {
    if (&node == needle) return true;
    for (const Ref<c_ZelSprite>& child : node.m_children) {
        if (child && subtreeHolds(*child, needle)) return true;
    }
    return false;
}

}  // namespace

c_ZelSprite::~c_ZelSprite() {
    // Behaviours keep a plain pointer to the node they animate; one that
    // outlives its node (a caller still holds it) must not reach it.
    for (const Ref<c_SpriteBehavior>& b : m_behaviors) {
        // The test matters because a behaviour bound to another node since then still sits in this
        // list, and its new binding must survive.
        if (b && b->m_sprite == this) b->p_ClearSprite();
    }
}

Ref<c_ZelSprite> c_ZelSprite::m_new() {
    // The tree base is abstract; a bare node is an empty polygon.
    return c_PolySprite::m_new();
}

void c_ZelSprite::p_SetTranslate(float x, float y) {
    m_transform[0] = x;
    m_transform[1] = y;
}

void c_ZelSprite::p_SetTranslate2(const c_Vector2& v) { p_SetTranslate(v.p_x(), v.p_y()); }
void c_ZelSprite::p_SetRotate(float deg) { m_transform[2] = deg; }
void c_ZelSprite::p_SetScale(float s) { m_transform[3] = s; }

void c_ZelSprite::p_Translate(float dx, float dy) {
    m_transform[0] += dx;
    m_transform[1] += dy;
}

void c_ZelSprite::p_Rotate(float ddeg) { m_transform[2] += ddeg; }
void c_ZelSprite::p_Scale2(float f) { m_transform[3] *= f; }

// A new vector, so changing it does not move the node; m_offset is not included.
Ref<c_Vector2> c_ZelSprite::p_GetPosition() const { return c_Vector2::m_new2(m_transform[0], m_transform[1]); }

void c_ZelSprite::p_AddChild4(const Ref<c_ZelSprite>& child) {
    if (!child) return;
    // If this node already lies below the child, the new link would close a loop and the recursive
    // walks and draws would never end.
    if (subtreeHolds(*child, this)) {
        bb_printlog_PrintError(true, "a sprite cannot become a child of itself or of its own subtree");
        return;
    }
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) m_children.push_back(child);
    // Locking the weak pointer gives null instead of throwing when no shared pointer owns this
    // node; the child then counts as having no parent.
    child->m_parent = std::static_pointer_cast<c_ZelSprite>(weak_from_this().lock());
}

std::vector<Ref<c_ZelSprite>> c_ZelSprite::p_SelfAndChildList() {
    std::vector<Ref<c_ZelSprite>> out;
    out.reserve(m_children.size() + 1);
    out.push_back(std::static_pointer_cast<c_ZelSprite>(shared_from_this()));
    out.insert(out.end(), m_children.begin(), m_children.end());
    return out;
}

void c_ZelSprite::p_SetBehavior(const Ref<c_SpriteBehavior>& behavior) {
    if (!behavior) return;
    // Bound before p_Init, which reads the node. Attaching a behaviour that is already in the list
    // runs its set-up again without adding a second entry.
    behavior->p_BindSprite(this);
    behavior->p_Init();
    if (std::find(m_behaviors.begin(), m_behaviors.end(), behavior) == m_behaviors.end())
        m_behaviors.push_back(behavior);
}

Ref<c_SpriteBehavior> c_ZelSprite::p_AddBehavior(const Ref<c_SpriteBehavior>& behavior) {
    if (behavior) p_SetBehavior(behavior);
    return behavior;
}

void c_ZelSprite::p_DetachBehavior(const Ref<c_SpriteBehavior>& behavior) {
    if (behavior && behavior->m_sprite == this) behavior->p_ClearSprite();
}

// Removes each behaviour whose current name matches; a behaviour may rename itself while it runs.
void c_ZelSprite::p_RemoveBehavior(const std::string& name) {
    std::vector<Ref<c_SpriteBehavior>> kept;
    kept.reserve(m_behaviors.size());
    for (const Ref<c_SpriteBehavior>& b : m_behaviors) {
        if (b->m_name == name) {
            p_DetachBehavior(b);
        } else {
            kept.push_back(b);
        }
    }
    m_behaviors.swap(kept);
}

void c_ZelSprite::p_Update() {
    if (m_behaviors.empty()) return;
    const int32_t now = c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_time : 0;
    // Further draws in the same tick stop here. The stored time starts at 0, so nothing advances
    // while the clock still reads 0.
    if (now == m_lastUpdateTime) return;
    m_lastUpdateTime = now;
    m_finishedBehaviors.clear();
    // A behaviour may attach or remove behaviours of its node while it
    // updates; walk a snapshot so the list can change underneath.
    const std::vector<Ref<c_SpriteBehavior>> running = m_behaviors;
    for (const Ref<c_SpriteBehavior>& b : running) {
        b->p_Update();
        if (b->m_name == "null") m_finishedBehaviors.push_back(b);
    }
    const std::vector<Ref<c_SpriteBehavior>> finished = m_finishedBehaviors;
    for (const Ref<c_SpriteBehavior>& b : finished) {
        auto it = std::find(m_behaviors.begin(), m_behaviors.end(), b);
        // Taken out before its follow-ups go in. The lookup can fail, as the behaviour may have
        // been removed during its own update.
        if (it != m_behaviors.end()) m_behaviors.erase(it);
        for (const Ref<c_SpriteBehavior>& next : b->m_followUps) {
            if (next) p_SetBehavior(next);
        }
        // A behaviour that is back in the list by now keeps its binding; otherwise its pointer to
        // this node is cleared.
        if (std::find(m_behaviors.begin(), m_behaviors.end(), b) == m_behaviors.end()) p_DetachBehavior(b);
    }
}

bool c_ZelSprite::p_IsOnscreen4(const Ref<c_DrawLayer>& layer, bool local) {
    c_Vector2& p = *m_testPoint;
    if (local) {
        // In local mode the caller has already put the node's transform on the matrix, so the node
        // sits at the origin.
        p.p_Set11(0.0f, 0.0f);
    } else {
        p.p_Set11(m_transform[0] + m_offset->p_x(), m_transform[1] + m_offset->p_y());
    }
    if (m_type == m_POLY) {
        if (auto* poly = dynamic_cast<c_PolySprite*>(this)) p.p_Add12(poly->m_centerX, poly->m_centerY);
    }
    // At least 200 units: a 50 by 30 node gets 200, a 640 by 80 node gets 640.
    const float margin = std::max({m_size->p_x(), m_size->p_y(), 200.0f});
    return bb_sprite_IsOnscreen(layer, p, margin);
}

void c_ZelSprite::p_Draw6(const Ref<c_DrawLayer>& given, bool drawChildren) {
    Ref<c_DrawLayer> layer = given;
    if (layer) {
        m_layer = layer;
    } else {
        layer = m_layer.lock();
        // With no layer left the behaviours do not advance either. Otherwise they run before the
        // transform is read, so their movement shows in this very draw, and they run for
        // off-screen nodes too.
        if (!layer) return;
    }
    p_Update();
    c_DrawLayer& list = *layer;
    list.p_PushMatrix();
    list.p_Transform(1, 0, 0, 1, m_transform[0] + m_offset->p_x(), m_transform[1] + m_offset->p_y());
    const float a = m_transform[2] * bb_angles_D2R;
    const float c = std::cos(a), s = std::sin(a);
    list.p_Transform(c, -s, s, c, 0, 0);
    if (m_type == m_LINE) {
        // Lines take neither scale nor mirroring here; this step changes nothing.
        list.p_Transform(1, 0, 0, 1, 0, 0);
    } else {
        const float sx = m_transform[3] * (m_flipX ? -1.0f : 1.0f);
        const float sy = m_transform[3] * (m_flipY ? -1.0f : 1.0f);
        list.p_Transform(sx, 0, 0, sy, 0, 0);
    }
    // The screen test comes last and is reached just by roots without m_alwaysDraw on a layer that
    // is neither fixed nor static. Children are skipped together with their root.
    const bool drawn =
        list.m_screenFixed || list.m_static || !m_parent.expired() || m_alwaysDraw || p_IsOnscreen4(layer, true);
    if (drawn) {
        list.p_SetBlendMode(m_blend);
        // A node with alpha 0 draws nothing itself, but its children are still visited, which
        // keeps their behaviours running.
        if (m_color->m_alpha > 0.0f) p_DrawSprite(layer);
        list.p_SetBlendMode(1);
        if (drawChildren) p_DrawChildren(layer);
    }
    list.p_PopMatrix();
}

void c_ZelSprite::p_DrawChildren(const Ref<c_DrawLayer>& layer) {
    // A child may be dropped by a behaviour while its siblings draw.
    const std::vector<Ref<c_ZelSprite>> children = m_children;
    for (const Ref<c_ZelSprite>& child : children) {
        if (!child) continue;
        Ref<c_DrawLayer> target;
        if (m_childrenShareLayer) {
            child->m_layer = layer;
            target = layer;
        } else {
            target = child->m_layer.lock();
            if (!target) target = layer;
        }
        target->p_PushMatrix();
        // Another layer has its own matrix; without the copy the child would lose the transforms
        // of its parents. The push and pop around it restore that layer afterwards.
        if (target != layer) target->p_CopyLayerMatrix(*layer);
        child->m_highlighted = m_highlighted;
        // Copied, not multiplied: under a parent at 0.4 a child at 1 is drawn from 0.4 too, and
        // its own value is overwritten.
        child->m_color->m_alpha = m_color->m_alpha;
        child->p_Draw6(target, true);
        target->p_PopMatrix();
    }
}

void c_ZelSprite::p_ApplyColorToLayer(c_DrawLayer& layer) const {
    // The tint's alpha serves only as the mixing weight; the alpha sent to the layer is that of
    // m_color in both branches.
    const float w = m_tint ? m_tint->m_alpha : 0.0f;
    if (w > 0.0f) {
        Ref<c_Vector3> mixed = c_Vector3::m_WeightedAverage(*m_color->m_rgb, *m_tint->m_rgb, w);
        layer.p_SetColor2(mixed->p_x(), mixed->p_y(), mixed->p_z(), m_color->m_alpha);
    } else {
        layer.p_ApplyColor(*m_color);
    }
}

// ---------------------------------------------------------------- canvas services

bool bb_sprite_IsOnscreen(const Ref<c_DrawLayer>& layer, const c_Vector2& point, float margin) {
    Ref<c_ZelCanvas> canvas = layer ? layer->m_canvas.lock() : nullptr;
    if (!canvas) return true;
    return canvas->p_IsOnscreen(layer, point, margin);
}

float bb_sprite_LayerTotalScale(const Ref<c_DrawLayer>& layer) {
    Ref<c_ZelCanvas> canvas = layer ? layer->m_canvas.lock() : nullptr;
    if (!canvas) return 1.0f;
    return canvas->p_GetLayerTotalScale(*layer, 0.0f);
}
