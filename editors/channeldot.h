// One dot of a channel row in the neuron detail panel: it stands for every
// ion channel of one kind (one channel script) that the shown piece has for
// one ion. A near-black square grows with their summed maximum conductance
// (120 units fill 23 px; above that the square stays full and the open part
// shows as a fraction of the dot's own total), a white square inside it with
// the conductance open right now, the short name sits above, marks below
// tell open, closed and locked, a cross over it tells switched off, and a
// small pie shows how far the last channel's timer has run.
//
// The dot's name is its kind key, the decimal text of the channel script's
// hash: the row finds the dot of a kind by it. The total is fixed when the
// channels are added; the open alphas are kept within 0..1 whatever the
// channels do afterwards. A dot without channels is a row's summary dot,
// whose white square the row sizes itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/zelguishape.h"

class c_IonChannel;
class c_ZelGuiGraphic;

class c_ChannelDot : public c_ZelGuiShape {
public:
    // Conductance units are siemens divided by this.
    static constexpr float m_UNIT = 0.001f;
    // The units that fill the whole square, and its side in pixels.
    static constexpr float m_FULL_UNITS = 120.0f;
    static constexpr float m_FULL_SIDE = 23.0f;
    // Any conductance above m_MIN_UNITS shows at least m_MIN_SIDE pixels.
    static constexpr float m_MIN_UNITS = 0.01f;
    static constexpr float m_MIN_SIDE = 2.0f;
    static constexpr float m_OPEN_EASE = 0.5f;
    // The marks of a switched-off channel keep this much of their strength.
    static constexpr float m_DISABLED_ALPHA = 0.3f;
    // A timer shorter than this, or named with a leading "_", shows no pie;
    // nor does one that has run less than m_PIE_FROM of its length.
    static constexpr int32_t m_PIE_MIN_MS = 20;
    static constexpr float m_PIE_FROM = 0.08f;
    static constexpr float m_WIDTH = 50.0f;
    static constexpr float m_HEIGHT = 25.0f;
    static inline const std::string m_OPEN_IMAGE = "gfx/brain/channel_open.png";
    static inline const std::string m_CLOSED_IMAGE = "gfx/brain/channel_closed.png";
    static inline const std::string m_LOCKED_IMAGE = "gfx/brain/channel_locked.png";
    static inline const std::string m_DISABLED_IMAGE = "gfx/brain/channel_disabled.png";
    static inline const std::string m_FONT = "devarorav_small";

    int32_t m_ionIndex = 0;
    std::vector<Ref<c_IonChannel>> m_channels;
    Ref<c_ZelGuiShape> m_currentSquare;
    Ref<c_ZelGuiShape> m_maximumSquare;
    t_GuiList m_guiList;
    Ref<c_ZelGuiGraphic> m_openImage, m_closedImage, m_lockedImage, m_disabledImage;
    Ref<c_ZelGuiShape> m_timerPie;
    float m_total = 0.0f;

    // A 50 x 25 dot at (x, y), appended to list when one is given.
    static Ref<c_ChannelDot> m_new(float x, float y, t_GuiList* list);
    void p_Init21(int32_t ion);
    void p_AddChannel(const Ref<c_IonChannel>& channel);
    // The kind key of a channel.
    static std::string m_KindKey(const c_IonChannel& channel);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;

    static void m_SetDotSizeByConductance(c_ZelGuiShape& square, float value, float scaleMaximum, float ease);
    static void m_SetDotSizeByPercent(c_ZelGuiShape& square, float fraction, float ease);
    // The side the square eases to from its current side.
    static float m_Ease(float current, float target, float ease);
};
