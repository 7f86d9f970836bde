// The body editor of the creature workshop. It shows the limb palette in
// the bottom-left corner (a bar of the four limb categories and "Muscles",
// and beside it the sub-menu of the chosen category's limbs), owns the four
// body tools (colour and light, muscle, limb, delete), decides which of them
// is active, keeps the parts, muscles and lights under the mouse for each
// update, makes the limb under the mouse glow, mirrors the mouse about the
// creature's horizontal line in symmetry mode, and raises a change mark for
// each edit, which the workshop turns into one undo step.
//
// The workshop loads it in sixteen stages; the sub-menus are filled one limb
// per update, so each lists its limbs in descending name order. A limb type
// whose category is not one of the four is left out with a logged line.
// Without a player creature nothing updates or draws; while live the menus
// and tools rest and half-made work is cleared.
//
// The tools and the hover lists hold parts of the player's creature, which
// can be replaced between any two of the editor's calls (back to editing,
// undo, redo, a load, Clear, a new player creature). The editor remembers
// the creature they worked on, weakly, and when it sees another one first
// has every tool let go of the old one (c_BodyTool::p_CreatureReplaced)
// before its update, drawing or clearing goes on.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "screens/workshopeditors.h"

class c_BodyTool;
class c_BodyToolColor;
class c_BodyToolDelete;
class c_BodyToolLimb;
class c_BodyToolMuscle;
class c_Sound;
class c_Vector2;
class c_ZelGuiMenubar;

class c_BodyWindow : public c_Object, public c_WorkshopBodyEditor {
public:
    static constexpr int32_t m_CATEGORIES = 4;
    static constexpr int32_t m_CATEGORY_MUSCLES = -1;
    static constexpr int32_t m_LAST_STAGE = 15;
    static constexpr int32_t m_FILL_STAGE = 12;
    static constexpr float m_BAR_HEIGHT = 60;
    // A light counts as hovered within this many world units of the mouse,
    // a muscle within m_MUSCLE_HOVER of one of its motor units.
    static constexpr float m_LIGHT_HOVER = 2.5f;
    static constexpr float m_MUSCLE_HOVER = 1.5f;
    // The chosen sub-menu eases in by this share of its offset per tween.
    static constexpr float m_SLIDE = 0.45f;
    static inline const std::string m_NO_CATEGORY = "n/a";
    static inline const std::string m_SWIPE_HINT = "Swipe along red diamonds to make muscles.";
    static inline const std::string m_PLACE_SOUND = "sfx/ui/limb_place.ogg";
    static inline const std::string m_REMOVE_SOUND = "sfx/ui/limb_remove.ogg";
    static inline const std::string m_OPEN_SOUND = "sfx/ui/category_open.ogg";
    static inline const std::string m_SOUND_GROUP = "gui";
    // The tutorial pointer's targets besides the limb names: the "Muscles"
    // tab and the colour tool's first icon.
    static inline const std::string m_POINTER_MUSCLE = "muscle";
    static inline const std::string m_POINTER_PAINT = "paint";

    Ref<c_BodyToolLimb> m_limbTool;
    std::vector<Ref<c_BodyTool>> m_tools;
    c_BodyTool* m_activeTool = nullptr;
    bool m_focused = false;
    Ref<c_ZelGuiMenubar> m_categoryBar;
    bool m_symmetry = false;
    Ref<c_BodyToolColor> m_colorTool;
    std::array<Ref<c_ZelGuiMenubar>, m_CATEGORIES> m_subMenus;
    int32_t m_category = 0;
    std::map<int32_t, Ref<c_ZelGuiElement>> m_categoryIcons;
    Ref<c_Sound> m_placeSound;
    Ref<c_Sound> m_removeSound;
    // The workshop that owns the editor (and so outlives it).
    c_TeskWindow* m_workshop = nullptr;
    int32_t m_loadStage = 0;
    Ref<c_BodyToolMuscle> m_muscleTool;
    Ref<c_BodyToolDelete> m_deleteTool;
    std::vector<std::string> m_pendingLimbNames;
    bool m_loaded = false;
    // The change mark of this update: cleared as the update starts, raised
    // by every edit (p_MadeChange).
    bool m_changed = false;
    // An edit the workshop has not read yet. It outlives the clearing at
    // the start of the next update, so an edit a tool keeps when something
    // outside this editor's update clears it (the Brain button, a click in
    // the brain) still reaches the history.
    bool m_changeUnread = false;
    c_WorkshopHover m_hovered;
    // The creature the tools and the hover lists last worked on.
    WeakRef<c_Creature> m_editedCreature;

    static Ref<c_BodyWindow> m_new(c_TeskWindow* workshop);

    // The workshop's questions.
    bool p_Focused() override { return m_focused; }
    void p_SetFocused(bool focused) override { m_focused = focused; }
    // Reading the mark takes it: the workshop has recorded the edit.
    bool p_Changed() override;
    bool p_Loaded() override { return m_loaded; }
    void p_UpdateLoading() override;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    void p_ClearTools() override;
    bool p_EndOpenEdit() override;
    Ref<c_JsonArray> p_FileWhileCarrying() override;
    Ref<c_JsonArray> p_TakeCarriedBack() override;
    void p_LoseFocus() override;
    c_LevelPointerPlace p_PointerPlace(const std::string& target) override;
    bool p_CanEditBody() override;
    void p_ActivateLimbTool() override;
    bool p_Symmetry() override { return m_symmetry; }
    void p_ToggleSymmetry() override;
    float p_CategoryBarWidth() override;
    std::string p_CategoryName() override { return p_GetCurrentCategory(); }
    const c_WorkshopHover& p_Hovered() override { return m_hovered; }

    c_Creature* p_creature() const;
    bool p_live() const;
    // Raises the change mark (a tool edited the body).
    void p_MadeChange();
    // A line on the level's display: why an edit was refused.
    void p_ShowMessage(const std::string& text);
    void p_SetActiveTool(c_BodyTool* tool);
    void p_ClearSelection();
    void p_ChangeToLimbCategory(int32_t index);
    void p_ChangeToMuscles();
    void p_ChangeToLimb(const std::string& name);
    std::string p_GetCurrentCategory();
    // The mouse on the layer ("main" or "hud") mirrored about the creature's
    // horizontal line.
    c_Vector2 p_GetSymmetryPos(const Ref<c_ZelCanvas>& canvas, const std::string& layerName);
    // The mouse on that layer and, in symmetry mode, its mirror image.
    std::vector<c_Vector2> p_GetMouseSymmetryPoints(const Ref<c_ZelCanvas>& canvas, const std::string& layerName);
    void p_UpdateMenus(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateMouseover(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateTools2(const Ref<c_ZelCanvas>& canvas);
    // The brain editor drops its tool (a click in the body editor).
    void p_BrainLosesTool();
    // The brain editor's paint palette is closed (or there is none).
    bool p_BrainPaletteClosed() const;
    void p_PlaySound(const Ref<c_Sound>& sound, bool steal);

    // When the player's creature is not the one the tools last worked on,
    // the hover lists are emptied and every tool lets go of the old one.
    void p_FollowCreature();

    // The mirror image of point about the horizontal line at y = mirrorY.
    static c_Vector2 m_Mirror(const c_Vector2& point, float mirrorY);
    // The sub-menu slide's next offset from x at that tween.
    static float m_SlideStep(float x, float tween);
};
