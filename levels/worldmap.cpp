// Least forms of the world map's dot, layer and window, so levels can make
// their dots before the map is drawn: a dot records what setinfo gives it,
// a layer records its list, the window has no layers.
#include "levels/leveldot.h"
#include "levels/mapwindow.h"
#include "levels/maplayer.h"

WeakRef<c_MapWindow> c_MapWindow::m_current;
c_MapHost* c_MapWindow::m_host = nullptr;

Ref<c_LevelDot> c_LevelDot::m_new(const Ref<c_Level>& level) {
    auto dot = bb_New<c_LevelDot>();
    dot->m_level = level;
    return dot;
}
void c_LevelDot::p_Init() {
    m_unlocked = !m_lockedAtStart;
    m_highlighted = m_highlightedAtStart;
}
void c_LevelDot::p_AddToMap(c_MapLayer&) {}
void c_LevelDot::p_Update2(const Ref<c_ZelCanvas>& canvas) { c_ZelGuiElement::p_Update2(canvas); }
void c_LevelDot::p_DrawElement(const Ref<c_DrawLayer>&) {}
void c_LevelDot::p_PlayLevel() {}
void c_LevelDot::p_OpenSubmap() {}
Ref<c_ZelGuiButton> c_LevelDot::p_iconbutton() { return nullptr; }

Ref<c_MapLayer> c_MapLayer::m_new(const std::string&) { return bb_New<c_MapLayer>(); }
void c_MapLayer::p_UpdateLoading() { m_done = true; }
void c_MapLayer::p_Update4(const Ref<c_ZelCanvas>&, bool) {}
void c_MapLayer::p_Draw4(const Ref<c_DrawLayer>&) {}

Ref<c_MapWindow> c_MapWindow::m_new() { return bb_New<c_MapWindow>(); }
void c_MapWindow::p_UpdateLoading() { m_loaded = true; }
void c_MapWindow::p_Update2(const Ref<c_ZelCanvas>&) {}
void c_MapWindow::p_Draw5(const Ref<c_ZelCanvas>&) {}
void c_MapWindow::p_StartOpenAnim() {}
void c_MapWindow::p_ActivateSubmap(c_LevelDot&) {}
void c_MapWindow::p_DeactivateSubMap() {}
void c_MapWindow::m_UnlockLevel(const std::string&) {}
