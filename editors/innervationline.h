// The gold line the workshop draws, while the brain editor has the focus,
// from a body part of the player creature to the neuron that serves it in
// the brain view: an organ to its relay neuron, a muscle to its motor
// neuron, a light to its photophore's neuron. It shows when the player
// hovers such a part in the world, or its neuron's tile in the brain view,
// and a free cursor over the part turns the brain view to the neuron's
// ganglion.
//
// Organs are searched first, then muscles, then lights: the last one found
// wins. A neuron without a tile, or whose tile lies in no ganglion, draws
// no line and turns no ganglion. Ends farther apart than 24 px are pulled in
// by 12 px each, so the line stops short of the part and the tile.
#pragma once

#include "scene2d/spritekinds.h"
#include "screens/workshopeditors.h"

class c_InnervationLine : public c_LineSprite, public c_WorkshopLine {
public:
    static constexpr float m_START_THICKNESS = 0.35f;
    // Ends farther apart than this are pulled in by m_PULL_IN each.
    static constexpr float m_PULL_IN_FROM = 24;
    static constexpr float m_PULL_IN = 12;
    static constexpr float m_OUTLINE_THICKNESS = 6;
    static constexpr float m_GOLD_THICKNESS = 3;
    // The key that logs a hovered light's world position while held (L).
    static constexpr int32_t m_KEY_LOG_LIGHT = 76;

    static Ref<c_InnervationLine> m_Create();

    void p_UpdateLine(c_Creature* creature, const c_WorkshopHover& hovered, bool brainFocused,
                      const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawLine3(const Ref<c_DrawLayer>& layer) override;

    // Ends farther apart than m_PULL_IN_FROM each move m_PULL_IN toward
    // the other.
    static void m_PullEndsIn(c_Vector2& bodyEnd, c_Vector2& brainEnd);

    // Both ends were found in the last update.
    bool p_Present() const { return m_color->m_alpha > 0; }
};
