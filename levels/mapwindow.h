// The world map: a stack of map layers, the world layer at the bottom and
// the submaps the player zoomed into above it; the top open layer is the
// active one. It belongs to the main menu, which makes, loads, updates and
// draws it and sends Escape to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "gui/zelguielement.h"

class c_MapLayer;
class c_LevelDot;
class c_ZelGuiLabel;
class c_ZelGuiShape;
class c_ZelCanvas;

// What the map asks of the layers above it (the main menu and the
// application install it): starting a level or the map editor, and the set
// of level paths started in this run.
class c_MapHost {
public:
    virtual ~c_MapHost() = default;
    virtual void p_NewGame(const std::string& levelPath) = 0;
    virtual void p_PlayEditor() = 0;
    virtual bool p_WasStarted(const std::string& levelPath) = 0;
    virtual void p_ForgetStarted() = 0;
};

class c_MapWindow : public c_Object {
public:
    int32_t m_loadingStep = 0;
    std::vector<Ref<c_MapLayer>> m_layers;
    t_GuiList m_guiList;
    Ref<c_ZelGuiLabel> m_caption;
    int32_t m_activeLayer = 0;
    Ref<c_ZelGuiShape> m_editorButton;
    bool m_loaded = false;

    // The map of the main menu, while there is one (held weakly).
    static WeakRef<c_MapWindow> m_current;
    // Installed by the layers above; null in tools and tests that do not
    // set one (then a click on a dot only logs).
    static c_MapHost* m_host;

    static Ref<c_MapWindow> m_new();

    void p_UpdateLoading();
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    void p_Draw5(const Ref<c_ZelCanvas>& canvas);
    void p_StartOpenAnim();
    void p_ActivateSubmap(c_LevelDot& dot);
    void p_DeactivateSubMap();

    // Unlocks every dot of every layer whose level name equals levelName
    // (compared lower-cased), logging "UNLOCKED LEVEL : " + the dot's level
    // name for each, and keeps the name in the save folder's unlock file so
    // it stays unlocked after a restart.
    static void m_UnlockLevel(const std::string& levelName);
};
