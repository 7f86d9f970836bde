// The widget element base and the static GUI toolkit class.
//
// Every widget is a c_ZelGuiElement: a size, a position, an optional layout
// parent it is placed against by per-axis snap codes, a fade that eases
// between hidden and shown, the name of the draw layer it draws on, an
// optional button component (zelguibutton.h), an optional border and an
// optional drag behaviour.
//
// The toolkit is retained: a screen keeps element lists (t_GuiList), calls
// c_ZelGui::m_UpdateGuiList once per update and c_ZelGui::m_DrawGuiList once
// per frame, and reads its buttons' state flags after the update. List order
// is update and draw order. Children refer to their parent weakly and a
// parent never lists its children, so whoever made an element keeps it in a
// list (or a field) for as long as it should live.
//
// Parent chains: p_SetParent refuses a parent that would close a cycle or
// make the chain deeper than m_MAX_DEPTH, so the layout, fade and enabled
// walks up the chain always end. Set parents only through p_SetParent.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/object.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"

class c_ZelCanvas;
class c_DrawLayer;
class c_ZelGuiElement;
class c_ZelGuiButton;

// An ordered element list: append at the back, insert at the front.
using t_GuiList = std::list<Ref<c_ZelGuiElement>>;

// Snap codes of one axis (stored as floats in m_snap).
namespace bb_zelgui {
constexpr int32_t SNAP_BEFORE = 0;  // 0 and 1: before the parent (left of it, above it)
constexpr int32_t SNAP_BEFORE2 = 1;
constexpr int32_t SNAP_CENTER = 2;  // the parent's centre at ratio 1
constexpr int32_t SNAP_AFTER = 3;   // 3 and 4: after the parent (right of it, below it)
constexpr int32_t SNAP_AFTER2 = 4;
constexpr int32_t SNAP_SCREEN = 5;         // device size times the ratio, with or without a parent
constexpr int32_t SNAP_SCREEN_CENTER = 6;  // never stored: becomes 5 with ratio 0.5
constexpr int32_t SNAP_NONE = -1;          // any other code: the parent's draw position itself

// Fade modes.
constexpr int32_t FADE_ALPHA = 0;  // the fade scales alpha
constexpr int32_t FADE_SLIDE = 1;  // the fade slides the element by m_slide
}  // namespace bb_zelgui

class c_ZelGuiElement : public c_Object {
public:
    // The longest parent chain (parent, its parent, ...) an element may have.
    static constexpr int32_t m_MAX_DEPTH = 32;

    Ref<c_Vector2> m_size = c_Vector2::m_new2(0, 0);
    // Own position, added to the layout anchor; moved by dragging.
    Ref<c_Vector2> m_position = c_Vector2::m_new2(0, 0);
    // Gap to the parent's edge for snap codes 0, 1, 3 and 4.
    int32_t m_margin = 0;
    Ref<c_Vector2> m_snapRatio = c_Vector2::m_new2(1, 1);
    Ref<c_Vector2> m_snap = c_Vector2::m_new2(1, 1);
    // The draw position is the layout position minus half the size.
    bool m_centered = false;
    // Layout parent (not owned: parents outlive the children they place).
    WeakRef<c_ZelGuiElement> m_parent;
    // Enabled state and fade follow the parent.
    bool m_inheritParent = true;
    int32_t m_fadeMode = bb_zelgui::FADE_ALPHA;
    float m_fadeMargin = 0.01f;
    Ref<c_ZelColor> m_color = c_ZelColor::m_new4();
    // Fraction of the remaining fade covered per update at tween factor 1.
    float m_fadeSpeed = 0.4f;
    Ref<c_ZelGuiButton> m_button;
    // Rewritten by every draw with the name of the layer actually used.
    std::string m_layerName = "hud";
    bool m_shown = true;
    float m_fade = 1;
    // Extra displacement for the current frame; cleared by every draw.
    Ref<c_Vector2> m_offset = c_Vector2::m_new2(0, 0);
    // Slide of fade mode 1 (none: no slide).
    Ref<c_Vector2> m_slide;
    // Blended into m_color by its alpha; the button writes its highlight here.
    Ref<c_ZelColor> m_tint = c_ZelColor::m_new(1, 1, 1, 0);
    bool m_draggable = false;
    // Grab offset while a drag is under way.
    Ref<c_Vector2> m_dragAnchor;
    bool m_inheritOffset = false;
    bool m_inheritDelay = true;
    // Labels and images draw in the delayed media pass.
    bool m_delayDraw = false;
    Ref<c_ZelColor> m_borderColor = c_ZelColor::m_new(0.2f, 0.2f, 0.2f, 1);
    // 0 draws no border.
    int32_t m_borderWidth = 0;
    // A filled box behind the element, else an outline.
    bool m_borderFilled = true;
    std::string m_tag;
    bool m_marked = false;
    // The content was queued in the delayed media list in this frame.
    bool m_deferred = false;
    // Scratch colour for the tinted main colour.
    Ref<c_ZelColor> m_blendColor = c_ZelColor::m_new4();

    virtual ~c_ZelGuiElement() = default;

    // Sets the parent (null allowed), the margin and both snap codes (code 6
    // becomes 5 with ratio 0.5); copies the parent's fade mode and margin
    // when inheriting. The element itself as parent is fatal; a parent that
    // has this element among its ancestors, or whose chain is already
    // m_MAX_DEPTH long, is refused with a logged line and nothing changes.
    // True when the parent was set.
    bool p_SetParent(const Ref<c_ZelGuiElement>& parent, int32_t snapX, int32_t snapY, int32_t margin);
    void p_SetSnap(int32_t snapX, int32_t snapY, int32_t margin);
    void p_SetHorizSnap(int32_t code);
    void p_SetVertSnap(int32_t code);
    void p_SetPosition2(float x, float y);
    void p_SetPosition3(const c_Vector2& position);
    // Shown at once (fade 1) / hidden at once (fade 0, button states cleared).
    // Setting m_shown directly fades over several updates instead.
    void p_Show();
    void p_Hide();

    // Attaches a new button with the default sounds; this element owns it.
    void p_AddButton(bool highlight, bool passive);
    void p_SetButton(const Ref<c_ZelGuiButton>& button);
    void p_DrawButton(const Ref<c_DrawLayer>& layer);

    // The layout position, written into a vector the element owns and
    // overwritten by the next call; copy it to keep it.
    Ref<c_Vector2> p_pos();
    // A new vector: the top-left corner the element is drawn at.
    Ref<c_Vector2> p_GetDrawPos();
    // The number of parents above this element.
    int32_t p_Depth() const;

    virtual bool p_IsEnabled();
    virtual float p_GetFade();
    virtual void p_Update2(const Ref<c_ZelCanvas>& canvas);
    virtual void p_DrawElement(const Ref<c_DrawLayer>& layer) = 0;
    virtual void p_Draw4(const Ref<c_DrawLayer>& layer);

    // The layer colour for the element's content: the main colour, blended
    // toward the tint by its alpha, with the fade as alpha in fade mode 0.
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
    // Labels and images whose drawing is delayed until the screen draws this
    // list on top of everything else.
    static inline t_GuiList m_delayedMediaList;

    static void m_UpdateGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list);
    // Draws every element in list order on its own layer (an empty layer
    // name: the default layer); an element whose layer the canvas lacks is
    // skipped with a message.
    static void m_DrawGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list, const std::string& layerName);
    // Queues an element at the front or the back; null is ignored.
    static void m_AddToDelayedMediaList(const Ref<c_ZelGuiElement>& element, bool front);
    // Draws the delayed media list like m_DrawGuiList, then empties it.
    static void m_DrawDelayedMediaList(const Ref<c_ZelCanvas>& canvas, const std::string& layerName);
    static void m_ClearDelayedMediaList();
};
