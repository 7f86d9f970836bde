// The drag tool and a water current in the real host loop under X, driven by
// xdotool through the game's own input device: the mouse pulls a creature
// with the pull beam drawn between them while the level allows dragging, and
// pulls nothing when it does not; then the camera travels toward a current
// and its water sound grows louder. Saves a screenshot of the beam into
// $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "creature/ambientsound.h"
#include "creature/camera.h"
#include "creature/dragtool.h"
#include "creature/levelflags.h"
#include "currents_util.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/host.h"
#include "engine/startup.h"
#include "scene2d/bmpfile.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/particle.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "shell/soundgroup.h"
#include "tests/support/step_script.h"
#include "tests/support/windowing.h"
#include "tests/support/xdotool.h"

namespace {

// Records the volumes the ambient sounds ask for; samples still load.
class RecordingAudio : public HostAudio {
public:
    std::map<int32_t, float> volume;
    void StopChannel(int32_t channel) override { volume[channel] = 0; }
    void SetVolume(int32_t channel, float v) override { volume[channel] = v; }
    int32_t PlaySample(const Ref<HostSample>&, int32_t, int32_t) override { return 0; }
    int32_t ChannelState(int32_t) override { return 1; }
    float Loudest() const {
        float v = 0;
        for (const auto& [c, x] : volume) v = std::max(v, x);
        return v;
    }
};

class DragApp : public c_App, public c_DragToolScreen {
public:
    using Step = std::function<bool(DragApp&)>;
    std::vector<Step> steps;
    size_t step = 0;
    int stepUpdates = 0;
    bool timedOut = false;

    Ref<c_ZelCanvas> canvas;
    Ref<c_ZelParticleManager> manager;
    Ref<c_DishEngine> dish;
    Ref<c_CreatureDragTool> tool;
    Ref<c_Creature> player;
    Ref<c_LevelFlags> flags;
    Ref<c_Room> room;
    bool grabbedEver = false;
    std::function<float()> audioLoudest;
    int beamPixels = 0;  // pixels of the beam's colour in the last frame

    c_Creature* p_PlayerCreature() override { return player.get(); }
    void p_SetPlayerCreature(c_Creature*) override {}

    // The host's mixer, put back at the end, and the one that records.
    Ref<HostAudio> realAudio, recording;

    void p_OnCreate() override {
        realAudio = bb_audio_device;
        bb_audio_device = recording;
        bb_app_SetUpdateRate(60);
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        canvas = c_ZelCanvas::m_new();
        canvas->p_AddDrawLayer("main_back", -2, false, 1);
        manager = c_ZelParticleManager::m_new();
        dish = c_DishEngine::m_new(canvas, manager);
        dish->m_live = true;
        dish->m_waveForceOn = false;
        dish->m_camera->m_mouseLean = false;
        room = vt_test::LiveRoom(*dish);
        player = vt_test::OnePartCreature(*dish, 0, 0, 30);
        tool = c_CreatureDragTool::m_new();
        tool->m_screen = this;
        flags = c_LevelFlags::m_new();
        c_LevelFlags::m_SetCurrent(flags);
    }

    void p_OnUpdate() override {
        c_TimeKeeper::m_Update();
        c_Cursor::m_Update();
        dish->p_Update();
        tool->p_Update16(dish.get(), canvas.get());
        grabbedEver = grabbedEver || tool->p_HasGrab();
        manager->p_Update();
        vt_test::RunStep(*this);
    }

    void p_OnRender() override {
        canvas->p_StartDraw();
        canvas->p_Clear2(0, 0, 0, 1);
        dish->p_Draw3();
        manager->p_Render2();
        tool->p_Draw5(canvas.get());
        canvas->p_EndDraw();
        const int w = bb_app_FramebufferWidth(), h = bb_app_FramebufferHeight();
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        canvas->p_ReadPixels(0, 0, w, h, px);
        const int32_t blue = bb_globals_GUI_TRANS_BLUE;
        const int br = (blue >> 16) & 0xFF, bg = (blue >> 8) & 0xFF, bb = blue & 0xFF;
        beamPixels = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (std::abs(px[i] - br) < 12 && std::abs(px[i + 1] - bg) < 12 && std::abs(px[i + 2] - bb) < 12)
                ++beamPixels;
    }

    // Where a point of layer "main" is on the window.
    c_Vector2 Screen(const b2Vec2& p) {
        return *canvas->p_LayerToScreen(c_Vector2(p.x, p.y), canvas->p_GetLayer("main"));
    }
    b2Vec2 Core() { return player->m_core->m_body->GetPosition(); }
};

DragApp::Step wait(int n) {
    return [n](DragApp& app) { return app.stepUpdates >= n; };
}
DragApp::Step act(std::function<void(DragApp&)> f) {
    return [f](DragApp& app) {
        f(app);
        return true;
    };
}
DragApp::Step until(std::function<bool(DragApp&)> f) { return f; }

}  // namespace

TEST(WindowCurrents, TheMouseDragsACreatureWithTheBeamOnlyWhenAllowedAndTheWaterGrowsLouderNearby) {
    [[maybe_unused]] volatile const void* linked[] = {&bb_graphics_device, &bb_audio_device};
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    glfwSetErrorCallback(onGlfwError);
    ASSERT_TRUE(vt_test::StartWindowing()) << "this test needs a display";
    hostInit();
    bb_app__game = nullptr;
    auto host = std::make_unique<HostMardovanGame>();
    hostInit();
    auto audio = bb_New<RecordingAudio>();
    c_SoundGroup::m_groupList.clear();
    c_SoundGroup::m_AddGroup("environment", 12, 18);
    const Ref<c_Options> savedOptions = c_Options::m_main;
    c_Options::m_main = bb_New<c_Options>();
    c_Options::m_main->m_values["volume_sound"] = "1";
    auto app = bb_New<DragApp>();
    app->recording = audio;
    app->m_new();

    b2Vec2 before{}, pulled{}, refused{};
    int beamWhilePulling = 0, beamIdle = 0;
    bool shot = false;
    // The camera's corner travels toward the current; volume by distance.
    std::vector<std::pair<float, float>> heard;
    app->steps = {
        wait(10),
        act([](DragApp& a) {
            const c_Vector2 s = a.Screen(a.Core());
            vt_test::PointAt(s.p_x(), s.p_y());
        }),
        wait(5),
        act([&](DragApp& a) {
            beamIdle = a.beamPixels;
            before = a.Core();
            vt_test::Xdotool({"mousedown", "1"});
        }),
        until([](DragApp& a) { return a.tool->p_HasGrab(); }),
        act([](DragApp& a) {
            const c_Vector2 s = a.Screen(a.Core());
            vt_test::PointAt(s.p_x() + 200, s.p_y());
        }),
        // The beam reaches the pointer once the window system has delivered
        // the move, which a busy machine may take many frames to do.
        until([&](DragApp& a) {
            beamWhilePulling = std::max(beamWhilePulling, a.beamPixels);
            return beamWhilePulling > beamIdle + 30 || a.stepUpdates >= 120;
        }),
        wait(40),
        act([&](DragApp& a) {
            pulled = a.Core();
            if (const char* folder = std::getenv("VT_TEST_SHOTS"); folder && *folder) {
                std::filesystem::create_directories(folder);
                auto bmp = c_BmpFile::m_new();
                bmp->p_Create2(*a.canvas);
                std::ofstream out(std::filesystem::path(folder) / "pull_beam.bmp", std::ios::binary);
                out.write(reinterpret_cast<const char*>(bmp->m_fileBuffer.data()),
                          std::streamsize(bmp->m_fileBuffer.size()));
                shot = out.good();
            }
            vt_test::Xdotool({"mouseup", "1"});
        }),
        until([](DragApp& a) { return !a.tool->p_HasGrab(); }),
        wait(30),
        // The level forbids dragging: the same gesture pulls nothing.
        act([](DragApp& a) {
            a.flags->p_Disable(c_LevelFlag::m_CAN_DRAG);
            a.grabbedEver = false;
            a.player->m_core->m_body->SetLinearVelocity(b2Vec2(0, 0));
            const c_Vector2 s = a.Screen(a.Core());
            vt_test::PointAt(s.p_x(), s.p_y());
        }),
        wait(5),
        act([&](DragApp& a) {
            refused = a.Core();
            vt_test::Xdotool({"mousedown", "1"});
        }),
        wait(5),
        act([](DragApp& a) {
            const c_Vector2 s = a.Screen(a.Core());
            vt_test::PointAt(s.p_x() + 200, s.p_y());
        }),
        wait(40),
        act([&](DragApp& a) {
            refused = a.Core() - refused;
            vt_test::Xdotool({"mouseup", "1"});
        }),
        wait(5),
        // A current far away, toward which the view then travels.
        act([](DragApp& a) {
            // On the height of the view's top-left corner, where ambient
            // sounds are heard from.
            const float y = a.dish->m_camera->m_screenBox->m_pos->p_y();
            const float x = a.dish->m_camera->m_screenBox->m_pos->p_x();
            a.room->p_AddWaterCurrents(a.dish.get(), {vt_test::Record({{x + 2600, y, 40}, {x + 3000, y, 40}})}, true);
            a.dish->m_camera->p_SetCameraFollow(nullptr);
            a.dish->m_camera->m_pan->p_Set11(0, 0);
        }),
        wait(5),
        until([&](DragApp& a) {
            const Ref<c_EnviroSound>& s = a.dish->m_sounds->m_sounds.at(0);
            heard.emplace_back(s->p_FindDistToCamera(a.dish->m_camera.get()), a.audioLoudest());
            // The view moves a little every update (the pan runs against
            // the view), until it has passed the current.
            const float x = a.dish->m_camera->m_pan->p_x() - 30;
            a.dish->m_camera->m_pan->p_Set11(x, 0);
            float nearest = 1e9f;
            for (const auto& h : heard) nearest = std::min(nearest, h.first);
            return (nearest < 150 && heard.back().first > nearest + 600) || x < -20000;
        }),
        wait(20),
    };
    // The app reads the recording mixer through this.
    app->audioLoudest = [audio]() { return audio->Loudest(); };
    host->Run();
    EXPECT_FALSE(app->timedOut) << "stuck at step " << app->step;

    EXPECT_GT(pulled.x - before.x, 40.0f) << "the creature follows the mouse";
    EXPECT_GT(beamWhilePulling, beamIdle + 30) << "the beam is drawn while pulling";
    EXPECT_FALSE(app->grabbedEver) << "nothing is grabbed without the level's permission";
    EXPECT_LT(refused.Length(), 2.0f);
    if (std::getenv("VT_TEST_SHOTS")) {
        EXPECT_TRUE(shot);
    }

    // Silent far away, louder as the camera nears, full near the section.
    ASSERT_GT(heard.size(), 20u);
    EXPECT_GT(heard.front().first, 450.0f);
    EXPECT_EQ(heard.front().second, 0.0f);
    float loudest = 0, nearest = 1e9f;
    bool rising = true;
    float previous = 0;
    for (const auto& [distance, volume] : heard) {
        if (distance < nearest) {
            nearest = distance;
            if (volume + 1e-3f < previous) rising = false;
            previous = volume;
        }
        loudest = std::max(loudest, volume);
    }
    EXPECT_TRUE(rising) << "never quieter while coming nearer";
    EXPECT_LT(nearest, 200.0f);
    EXPECT_GT(loudest, 0.9f);

    c_LevelFlags::m_SetCurrent(nullptr);
    c_SoundGroup::m_groupList.clear();
    c_Options::m_main = savedOptions;
    bb_audio_device = app->realAudio;
    app.reset();
    host.reset();
    glfwTerminate();
    hostInit();
    bb_app__game = nullptr;
}
