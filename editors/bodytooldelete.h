// The delete tool (see editors/bodytool.h): never chosen from a menu, it
// reacts under any tool to the right button or Delete over the body. It
// removes the hovered lights, else the first hovered muscle, else the
// hovered limbs with gibs; over the core it only recentres the camera,
// silently. The remove sound is for what the click removed. Over nothing it
// brings an active tool back to the limb tool.
//
// It never removes the core: a part with no limb root above it (a damaged
// file) is removed alone, with the parts below it. While the limb tool
// carries a limb cut off the creature it removes nothing.
#pragma once

#include "editors/bodytool.h"

class c_BodyToolDelete : public c_BodyTool {
public:
    static constexpr int32_t m_KEY_DELETE = 46;

    static Ref<c_BodyToolDelete> m_new(c_BodyWindow* editor);

    void p_Init() override { m_name = "delete"; }
    void p_Clear() override {}
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>&) override {}
    void p_DrawCursor(const Ref<c_ZelCanvas>&, int32_t, int32_t, bool) override {}

    // The branch a delete over this part removes; null for the core.
    static c_Branch* m_RemovedFor(c_Branch* part);
};
