// The ganglia menu of the brain editor (see editors/braintool.h): it rings
// the ganglion with one icon per ganglion and a "+"; a left click shows a
// ganglion, a right click deletes it.
#pragma once

#include <cstdint>
#include <vector>

#include "editors/braintool.h"
#include "geom/vector.h"
#include "neuro/brain.h"

class c_ZelGuiShape;

class c_GanglionIcon : public c_Object {
public:
    Ref<c_Ganglion> m_ganglion;
    Ref<c_ZelGuiShape> m_outline;
    Ref<c_ZelGuiShape> m_button;
    Ref<c_Vector2> m_position;

    static Ref<c_GanglionIcon> m_new(const Ref<c_Ganglion>& ganglion, const c_Vector2& position, t_GuiList* widgets);
};

class c_BrainGangliaMenu : public c_BrainTool {
public:
    static constexpr int32_t m_RING_DISTANCE = 8;
    static constexpr int32_t m_MAX_ICONS_FOR_ADD = 14;
    static constexpr float m_MINIATURE_SCALE = 0.13f;

    std::vector<Ref<c_GanglionIcon>> m_icons;
    t_GuiList m_widgets;

    // The cube positions of the first n ring places.
    static std::vector<Ref<c_Vector3>> m_RingPositions(int32_t n);
    void p_Init() override {}
    void p_Clear() override {}
    // The icons show the old brain's ganglia; new ones follow.
    void p_CreatureReplaced() override { p_ClearIcons(); }
    void p_ClearIcons();
    void p_MakeIcons();
    void p_UpdateHighlighting2(bool instant);
    // The ganglion icon (never the add icon) under the cursor, or null.
    Ref<c_GanglionIcon> p_HoveredGanglionIcon() const;
    // What a press on an icon does (right: delete its ganglion).
    void p_PressIcon(const Ref<c_GanglionIcon>& icon, bool right);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};
