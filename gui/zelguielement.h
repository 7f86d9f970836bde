// The widget element base and the static GUI toolkit class, in the least
// form the application shell needs: layout against a parent or the screen,
// the fade between hidden and shown, and drawing into a named draw layer.
// Buttons, borders and dragging come with the full toolkit.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/object.h"
#include "geom/vector.h"
#include "scene2d/zelcolor.h"

class c_ZelCanvas;
class c_DrawLayer;
class c_ZelGuiElement;

using t_GuiList = std::list<Ref<c_ZelGuiElement>>;

class c_ZelGuiElement : public c_Object {
public:
    Ref<c_Vector2> m_size = c_Vector2::m_new2(0, 0);
    Ref<c_Vector2> m_position = c_Vector2::m_new2(0, 0);
    int32_t m_margin = 0;
    Ref<c_Vector2> m_snapRatio = c_Vector2::m_new2(1, 1);
    Ref<c_Vector2> m_snap = c_Vector2::m_new2(1, 1);
    bool m_centered = false;
    // Layout parent; parents outlive the children they place.
    WeakRef<c_ZelGuiElement> m_parent;
    bool m_inheritParent = true;
    int32_t m_fadeMode = 0;
    float m_fadeMargin = 0.01f;
    Ref<c_ZelColor> m_color = c_ZelColor::m_new4();
    float m_fadeSpeed = 0.4f;
    std::string m_layerName = "hud";
    bool m_shown = true;
    float m_fade = 1;
    Ref<c_Vector2> m_offset = c_Vector2::m_new2(0, 0);

    virtual ~c_ZelGuiElement() = default;

    // Sets the parent (may be null), the margin and both snap codes; a parent
    // equal to the element itself is fatal.
    void p_SetParent(const Ref<c_ZelGuiElement>& parent, int32_t snapX, int32_t snapY, int32_t margin);
    void p_SetSnap(int32_t snapX, int32_t snapY, int32_t margin);
    void p_SetHorizSnap(int32_t code);
    void p_SetVertSnap(int32_t code);
    void p_SetPosition2(float x, float y);
    void p_Show();
    void p_Hide();

    // The layout position (written into a vector the element owns).
    Ref<c_Vector2> p_pos();
    // A new vector: the top-left corner the element is drawn at.
    Ref<c_Vector2> p_GetDrawPos();

    virtual bool p_IsEnabled();
    virtual float p_GetFade();
    virtual void p_Update2(const Ref<c_ZelCanvas>& canvas);
    virtual void p_DrawElement(const Ref<c_DrawLayer>& layer) = 0;
    virtual void p_Draw4(const Ref<c_DrawLayer>& layer);

    // The element's colour on the layer, with the fade as alpha.
    void p_ApplyColor2(const Ref<c_DrawLayer>& layer);

private:
    Ref<c_Vector2> m_posScratch = c_Vector2::m_new2(0, 0);
};

class c_ZelGui {
public:
    static inline std::string m_DEFAULT_TITLE_FONT = "devarorav_bold";
    static inline std::string m_DEFAULT_SUB_FONT = "devarorav_small";
    // Set from the setting "trans_pride"; screens pick the flag colours.
    static inline bool m_TRANS_PRIDE_EASTER_EGG = false;

    static void m_UpdateGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list);
    static void m_DrawGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list, const std::string& layerName);
};
