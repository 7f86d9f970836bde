/*
 * Builds one map picture with its dots, then updates and draws it each frame. Loading is spread
 * over calls to p_UpdateLoading, which makes levels through p_MakeNextLevel and then drives the
 * submaps hanging from the new dots. The picture's scale is shared state: the map window eases it,
 * p_Update4 reads it to decide whether dots take clicks, and p_Draw4 places the dots by it.
 */
#include "levels/maplayer.h"

#include <algorithm>
#include <set>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "levels/leveldot.h"
#include "levels/mapwindow.h"
#include "scene2d/key.h"
#include "scene2d/spritekinds.h"
#include "shell/options.h"

namespace {

// Zoom-out dots take clicks as soon as their layer is active; others only
// once its picture has (almost) reached full size.
constexpr float kClickableScale = 0.95f;

}  // namespace

Ref<c_MapLayer> c_MapLayer::m_new(const std::string& fileName) {
    auto layer = bb_New<c_MapLayer>();
    layer->m_image = c_ZelGuiGraphic::m_new2();
    // The name may come from a level script: it may not leave the folder.
    const std::string path = bb_data_JoinChecked(m_PICTURE_FOLDER, fileName);
    // An empty path leaves the picture unset. The layer is returned all the same, with a natural
    // size of (0, 0), and can still load its levels.
    if (!path.empty()) layer->m_image->p_SetImage2(path);
    if (!path.empty() && (!layer->m_image->m_sprite || !layer->m_image->m_sprite->m_image)) {
        bb_printlog_PrintError(true, "map picture '" + path + "' could not be loaded");
    }
    layer->m_image->m_centered = true;
    layer->m_image->p_SetParent(nullptr, bb_zelgui::SNAP_SCREEN_CENTER, bb_zelgui::SNAP_SCREEN_CENTER, 0);
    return layer;
}

c_Vector2 c_MapLayer::p_NaturalSize() const {
    if (!m_image->m_sprite) return c_Vector2(0, 0);
    return c_Vector2(m_image->m_sprite->m_size->p_x(), m_image->m_sprite->m_size->p_y());
}

float c_MapLayer::p_Scale() const { return m_image->m_scale; }

void c_MapLayer::p_SetScale(float scale) {
    // The size is worked out from the unscaled picture, so repeated calls do not compound: 800 by
    // 600 at 0.5 gives 400 by 300, and a later 1 gives 800 by 600 again.
    const c_Vector2 natural = p_NaturalSize();
    m_image->m_scale = scale;
    m_image->m_appliedScale = scale;
    m_image->m_size->p_Set11(natural.p_x() * scale, natural.p_y() * scale);
}

float c_MapLayer::p_Alpha() const { return m_image->m_color->m_alpha; }

void c_MapLayer::p_SetAlpha(float alpha) { m_image->m_color->m_alpha = alpha; }

void c_MapLayer::p_ShowDots(bool shown) {
    for (const auto& dot : m_dots) {
        if (shown) {
            dot->p_Show();
        } else {
            dot->p_Hide();
        }
    }
}

std::vector<Ref<c_MapLayer>> c_MapLayer::p_AllLayers() {
    std::vector<Ref<c_MapLayer>> all{bb_Self<c_MapLayer>(this)};
    std::set<const c_MapLayer*> seen{this};
    // The list grows while it is walked, which gives the breadth-first order; an index stays valid
    // when push_back moves the storage. The set stops submaps that are shared or lead back to an
    // earlier layer.
    for (size_t i = 0; i < all.size(); ++i) {
        for (const auto& dot : all[i]->m_dots) {
            if (dot->m_submap && seen.insert(dot->m_submap.get()).second) all.push_back(dot->m_submap);
        }
    }
    return all;
}

// The list must not be empty. The path is taken off before any check, so a refused level also
// shortens the list and step 0 comes to an end.
void c_MapLayer::p_MakeNextLevel() {
    const std::string path = m_levelList.back();
    m_levelList.pop_back();
    if (std::find(m_chain.begin(), m_chain.end(), path) != m_chain.end()) {
        bb_printlog_PrintError(true, "map: the submap chain returns to '" + path + "'; it gets no dot there");
        return;
    }
    if (!m_levelMaker) {
        bb_printlog_PrintError(true, "map: no level maker is installed; '" + path + "' gets no dot");
        return;
    }
    c_MadeLevel made = m_levelMaker(path);
    const Ref<c_LevelDot>& dot = made.m_dot;
    // Returning here also lets go of the made level, as nothing was added to m_levels.
    if (!dot || dot->m_name.empty()) return;
    dot->m_levelPath = path;
    // A submap of the world layer gets depth 1 and a chain of just this path; one below it gets
    // depth 2 and both paths. These must be set before the submap loads, because its own
    // p_MakeNextLevel checks against them.
    if (const Ref<c_MapLayer> submap = dot->m_submap; submap && submap.get() != this) {
        submap->m_depth = m_depth + 1;
        submap->m_chain = m_chain;
        submap->m_chain.push_back(path);
        // Depth 8 is still allowed and 9 is not. Marking the submap done keeps the parent's step 1
        // from loading it.
        if (submap->m_depth > m_MAX_DEPTH) {
            bb_printlog_PrintError(true, "map: the submap of '" + path + "' would lie deeper than " +
                                             bb_text_FromInt(m_MAX_DEPTH) + " maps; it stays empty");
            submap->m_levelList.clear();
            submap->m_done = true;
        }
    } else if (submap) {
        bb_printlog_PrintError(true, "map: '" + path + "' names the map it stands on as its submap; refused");
        // The dot stays on the map without a submap; otherwise step 1 would call this same layer's
        // loading from within itself.
        dot->m_submap = nullptr;
    }
    dot->p_AddToMap(*this);
    m_dots.push_back(dot);
    if (made.m_level) m_levels.push_back(made.m_level);
}

void c_MapLayer::p_UpdateLoading() {
    // The counter moves on first, and a step that has more to do puts it back. Two levels without
    // submaps take five calls: two make levels, the third finds the list empty, the fourth finds
    // no submap and the fifth sets m_done.
    const int32_t step = m_loadingStep++;
    switch (step) {
    case 0:
        if (m_levelList.empty()) return;
        --m_loadingStep;
        p_MakeNextLevel();
        return;
    case 1: {
        bool ran = false;
        for (const auto& dot : m_dots) {
            if (dot->m_submap && !dot->m_submap->m_done) {
                dot->m_submap->p_UpdateLoading();
                // Set even when this call finishes the submap, so step 1 ends only on a later pass
                // that finds none unfinished.
                ran = true;
            }
        }
        if (ran) --m_loadingStep;
        return;
    }
    case 2: m_done = true; return;
    default:
        // Stays past the last step, so the counter never wraps.
        m_loadingStep = 3;
        return;
    }
}

void c_MapLayer::p_Update4(const Ref<c_ZelCanvas>& canvas, bool active) {
    m_image->p_Update2(canvas);
    const bool developer = c_Options::m_main && c_Options::m_Check(c_Options::m_DEVELOPER_KEYS);
    // Both keys are read once before the loop, so each dot acts on the same answer.
    const bool unlockAll = developer && c_Key::m_Hit(kKeyHome, "") > 0;
    const bool restart = developer && c_Key::m_Hit(kKeyEnd, "") > 0;
    // A copy: a click may change what the map shows, never this list.
    const std::vector<Ref<c_LevelDot>> dots = m_dots;
    for (const auto& dot : dots) {
        if (Ref<c_ZelGuiButton> icon = dot->p_iconbutton()) {
            // The test is strict: at scale 0.95 an ordinary dot is still disabled, at 0.96 it
            // takes clicks. On an inactive layer even zoom-out dots are disabled.
            icon->m_enabled = active && (p_Scale() > kClickableScale || dot->m_zoomsOut);
        }
        dot->m_shown = active;
        dot->p_Update2(canvas);
        // This opens the dot on the map without adding it to the saved unlocks. Restart comes
        // after it, so the starting state wins when both keys are hit in one frame.
        if (unlockAll) dot->m_unlocked = true;
        if (restart) {
            dot->m_unlocked = !dot->m_lockedAtStart;
            dot->m_highlighted = dot->m_highlightedAtStart;
        }
    }
    if (restart) {
        if (c_MapWindow::m_host) c_MapWindow::m_host->p_ForgetStarted();
        // Without emptying the saved unlocks, the next map load would open the same levels again.
        c_MapWindow::m_ForgetUnlocks();
    }
}

void c_MapLayer::p_Draw4(const Ref<c_DrawLayer>& layer) {
    m_image->p_Draw4(layer);
    // The dots follow the picture as it zooms.
    const float scale = p_Scale();
    for (const auto& dot : m_dots) {
        const c_Vector2 at(dot->m_position->p_x(), dot->m_position->p_y());
        dot->m_position->p_Set11(at.p_x() * scale, at.p_y() * scale);
        dot->p_Draw4(layer);
        // Positions are kept for scale 1 and changed only for the draw: at scale 0.5 a dot at
        // (200, -100) draws at (100, -50). Without putting it back, the dot would creep toward the
        // centre each frame, and a submap opened from it would take the wrong target.
        dot->m_position->p_Copy(at);
    }
}
