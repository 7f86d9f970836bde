// The whole road a player walks, on the real executable, its pool the HTTPS
// stub where that can run: from the title's prompt through the options, the
// world map and the first tutorial (body and brain editors, going live, the
// file dialog, a win), the Kelp Race, the room editor, to quitting from the
// map. Every step waits for its log line or its picture with a bound and
// fails with what it saw; each step's screenshot goes to $VT_TEST_SHOTS when
// that is set.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/options.h"
#include "tests/app/game_window_helpers.h"
#include "tests/support/game_run.h"
#include "tests/support/pool_stub.h"
#include "tests/support/room_editor_screen.h"
#include "tests/support/screenshot.h"

namespace fs = std::filesystem;
using namespace vt_test;

namespace {

// The pool's names arrived after start, or did not.
constexpr const char* kNamesFetched = "Successfully received creatures from server.";
constexpr const char* kNamesNotFetched = "Fetch request";
// The main menu's buttons on a 1024 by 768 window: "options" at 0.85 of the
// width and 0.73 of the height, the options dialog's fourth Music dot and
// its "Close".
constexpr int kOptionsX = 870, kOptionsY = 561;
constexpr int kMusicDotX = 614, kMusicDotY = 362;
constexpr int kCloseX = 512, kCloseY = 537;
// The workshop's bottom bar: the organs' category right of "Basic", the
// jet fifth of its limbs (tooth, sucker, mouth, larynx, jet, ...), and the
// "Brain" button in the bottom right corner.
constexpr int kOrgansX = 98, kJetIcon = 4, kFinIcon = 1;
constexpr int kBrainX = 1024 - 30, kBrainY = 768 - 30;
// How long an attach is given to become an undo step before the limb is
// picked and placed again: long enough that a slow one is not doubled.
constexpr int kStepSeconds = 8;
// How long an Escape is given to be answered before it is pressed again.
constexpr int kEscapeSeconds = 3;
// The enlarged ganglion's centre and its tiles: (x, y, z) lies 28.5 x right
// and (x / 2 + z) 32.9 down of it.
constexpr float kGanglionX = 768, kGanglionY = 0.415f * 768;
// The tutorial's gold ring, 40 to 60 px wide, around the play button at the
// top left.
int ringAtPlay(const Bitmap& b) { return gold(b, 0, 0, 150, 100); }
// The neuron detail panel along the bottom, 190 px tall: its voltage trace
// 8 px in and 28 px down, 140 px tall for -115..75 mV, reaching past 720
// beside the channel rows.
constexpr int kTraceLeft = 8, kTraceRight = 720, kTraceTop = 768 - 190 + 28;
int traceY(float mV) { return kTraceTop + int((75.0f - mV) * 140.0f / 190.0f); }
// The trace's gold above 5 mV, where only spikes reach; and along the
// resting voltage (-68 mV).
int traceRisen(const Bitmap& b) { return gold(b, kTraceLeft, kTraceTop, kTraceRight, traceY(5)); }
int traceAtRest(const Bitmap& b) { return gold(b, kTraceLeft, traceY(-60), kTraceRight, traceY(-76)); }

// The stimulator's tab beside the enlarged ganglion.
constexpr int kStimulatorTabX = 995, kStimulatorTabY = 388;
// The warm light filling a neuron's tile while it fires, counted within 8 px
// of the tile's centre: dark at rest, and inside the gold rim a selected
// neuron wears.
int lit(const Bitmap& b, int x, int y) {
    int n = 0;
    for (int py = y - 8; py <= y + 8; ++py)
        for (int px = x - 8; px <= x + 8; ++px) {
            const uint8_t* c = &b.rgb[(size_t(py) * size_t(b.width) + size_t(px)) * 3];
            n += c[0] > 150 && c[1] > 130 && c[2] < 110;
        }
    return n;
}

int tileX(int x) { return int(kGanglionX + 28.5f * x); }
int tileY(int x, int z) { return int(kGanglionY + (0.5f * x + z) * 32.909f); }
// The motor neuron of a jet fixed straight out on the right of the core
// stands on the ganglion's right rim, at (6, -2, -4); (5, -1, -4) is a free
// tile beside it.
const std::pair<int, int> kJetMotor{tileX(6), tileY(6, -4)};
const std::pair<int, int> kBesideJetMotor{tileX(5), tileY(5, -4)};

// How often a text stands in another.
int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class WindowPlaythrough : public testing::Test {
protected:
    Game game;
    int step = 0;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
        if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    }
    size_t mark() const { return game.logSize(); }
    // The step's screenshot, numbered in the order of the walk. A busy
    // game (a level loading) may miss the first Ctrl+P.
    Bitmap shot(const std::string& name) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d_", ++step);
        std::string path;
        for (int i = 0; i < 3 && path.empty(); ++i) path = game.screenshot();
        Bitmap bmp;
        EXPECT_TRUE(bmp.load(path)) << name << ": " << path;
        vt_test::SaveShotFile(path, std::string("playthrough_") + number + name + ".bmp");
        fs::remove(path);
        return bmp;
    }
    // Waits for a line written after the mark; fails with the log since.
    bool after(size_t from, const std::string& line, int seconds = 20) {
        if (game.waitFor(line, seconds, from)) return true;
        ADD_FAILURE() << "no \"" << line << "\" in:\n" << game.log().substr(std::min(from, game.log().size()));
        return false;
    }
    // Clicks a point of the room until the edit is logged as a step: a busy
    // game may let a click pass between two of its frames.
    bool clickForStep(int x, int y) {
        const size_t from = mark();
        for (int i = 0; i < 3; ++i) {
            game.click(x, y);
            if (game.waitFor("adding step, new total", 8, from)) return true;
        }
        return after(from, "adding step, new total", 1);
    }
    // The creature file the workshop keeps, as F2 logs it.
    std::string creatureFile() {
        const size_t before = mark();
        game.keys("F2");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
        while (std::chrono::steady_clock::now() < until) {
            const std::string text = game.logFrom(before);
            const size_t file = text.find("[[");
            const size_t end = file == std::string::npos ? file : text.find('\n', file);
            if (end != std::string::npos) return text.substr(file, end - file);
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
        ADD_FAILURE() << "no creature file in the log";
        return "";
    }
    // Picks a limb of a category of the bottom bar and clicks the body, again
    // while a busy game lets the clicks pass, until the edit is a step.
    void attach(int categoryX, int icon, int x, int y) {
        const size_t from = mark();
        game.actUntil(
            [&] {
                if (pickLimb(game, categoryX, icon)) game.click(x, y);
            },
            "adding step, new total", 3, kStepSeconds);
        after(from, "adding step, new total");
    }
    // A picture taken with Ctrl held from before a click on a tab and while
    // the button is held at a point: the picture's Ctrl is then no new press,
    // which the brain editor would take for the move tool.
    Bitmap heldShot(int tabX, int tabY, int x, int y, const std::string& keepAs) {
        const std::string w = game.window();
        const std::string path = game.screenshotPressed([&] {
            run("xdotool windowfocus --sync " + w +
                " 2>/dev/null; xdotool keydown ctrl; sleep 0.3; xdotool mousemove --window " + w + " " +
                std::to_string(tabX) + " " + std::to_string(tabY) +
                "; sleep 0.3; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.3; xdotool mousemove "
                "--window " +
                w + " " + std::to_string(x) + " " + std::to_string(y) +
                "; sleep 0.3; xdotool mousedown 1; sleep 1; xdotool key p");
        });
        run("xdotool mouseup 1; sleep 0.2; xdotool keyup ctrl");
        Bitmap bmp;
        if (path.empty()) return bmp;
        EXPECT_TRUE(bmp.load(path)) << path;
        vt_test::SaveShotFile(path, keepAs);
        fs::remove(path);
        return bmp;
    }
    // The file dialog opens on the side of its SAVE/LOAD toggle it was left
    // on; Tab turns it.
    bool dialogOnLoad = false;
    // The file dialog opened with Ctrl+S: on LOAD, a name, Enter.
    bool load(const std::string& name) {
        // A dialog still closing may take the first Ctrl+S.
        const size_t from = mark();
        bool opened = false;
        for (int i = 0; i < 3 && !opened; ++i)
            opened = game.keysUntil("ctrl+s", kCreatureDialogOpens, 10) || game.waitFor(kCreatureDialogOpens, 0, from);
        if (!opened && !after(from, kCreatureDialogOpens, 1)) return false;
        std::string typed = dialogOnLoad ? "" : "Tab";
        dialogOnLoad = true;
        for (char c : name) typed += std::string(" ") + c;
        game.keys(typed);
        game.keys("Return");
        return after(from, "requesting a load of " + name + "     (from server? : 0)") &&
               after(from, "setting player creature as ");
    }
};

}  // namespace

TEST_F(WindowPlaythrough, FromTheTitleToQuitting) {
    // The pool is the stub with an empty public pool, so the title's fetch
    // of the creature names succeeds; where the stub cannot run, the road is
    // walked without a pool.
    PoolStub stub;
    std::string pool;
    if (PoolStubMissing().empty()) {
        PoolStub::Options options;
        options.buckets.push_back(c_Options::m_DEFAULT_POOL + kPoolTestSuffix);
        ASSERT_EQ(stub.Start(options), "");
        pool = PoolStubSettings(stub.Host());
    }
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\nvolume_music\t0.0\n"
             "enable_map_editor\ttrue\n" +
                 kNoPatternBook + pool);
    // Two shipped racers that reach the Kelp Race's finish wait among the
    // player's creatures under names the file dialog's box can take (it
    // refuses "_").
    fs::create_directories(game.save / "creatures");
    for (const char* racer : {"dart", "minnow"})
        fs::copy_file(fs::path(VT_SOURCE_DIR) / "data/creatures" / (std::string("racer_") + racer + ".json"),
                      game.save / "creatures" / (std::string(racer) + ".json"));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();

    // The title's prompt; a key shows the menu; the options' fourth Music
    // dot reaches the settings file with "Close".
    const Bitmap prompt = shotUntil(
        game, [](const Bitmap& b) { return b.bright(512 - 120, 768 - 38 - 20, 512 + 120, 768 - 38 + 20) > 40; });
    EXPECT_GT(prompt.bright(512 - 120, 768 - 38 - 20, 512 + 120, 768 - 38 + 20), 40) << "( press any key )";
    shot("prompt");
    {
        size_t from = mark();
        bool asked = false;
        for (int i = 0; i < 8 && !asked; ++i) {
            game.keys("space");
            game.click(kOptionsX, kOptionsY);
            asked = game.waitFor("~ activating modal ~", 3, from);
        }
        ASSERT_TRUE(asked) << game.log().substr(from);
        // The panel eases in: its gold "Close" shows it in place.
        const auto closeShown = [](const Bitmap& b) {
            return b.near(232, 171, 48, 30, kCloseX - 140, kCloseY - 20, kCloseX + 140, kCloseY + 20) > 5000;
        };
        ASSERT_TRUE(closeShown(shotUntil(game, closeShown, kGameWaitSeconds))) << "the options";
        game.click(kMusicDotX, kMusicDotY);
        shot("options");
        from = mark();
        ASSERT_TRUE(clickUntil(game, kCloseX, kCloseY, "- saving options to file -", 5)) << game.log().substr(from);
        const std::string saved = readAll(game.save / "settings.csv");
        EXPECT_NE(saved.find("volume_music\t0.5\n"), std::string::npos) << saved;
        shot("menu");
    }

    // PLAY opens the world map; Tutorials its submap; First Swim starts the
    // tutorial, whose first voice line and objective ask for a fin.
    {
        size_t from = mark();
        for (int i = 0; i < 5 && !game.waitFor(kMapCursorLine, 0, from); ++i) {
            game.click(kPlayX, kPlayY);
            game.holdUntil("m", kMapCursorLine, kMapAnswerSeconds);
        }
        ASSERT_TRUE(after(from, kMapCursorLine, 5));
        const Bitmap world = shotUntil(game, [](const Bitmap& b) {
            return b.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180) > 600 * 360 * 6 / 10;
        });
        EXPECT_GT(world.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180), 600 * 360 * 6 / 10) << "the world map";
        shot("world_map");
        EXPECT_TRUE(openTutorials(game)) << "the tutorials' submap";
        shot("tutorials");
        from = mark();
        ASSERT_TRUE(clickUntil(game, kFirstSwim.x, kFirstSwim.y, "making new game 'tutorials/full/level.mc'", 3, 6))
            << game.log().substr(from);
        ASSERT_TRUE(after(from, "setting player creature as", 30));
        ASSERT_TRUE(after(from, "QUEUEING line first_jet"));
        // The objective's text in the top bar right of the editor controls.
        const Bitmap first = shotUntil(game, [](const Bitmap& b) { return gold(b, 404, 0, 800, 60) > 100; });
        EXPECT_GT(gold(first, 404, 0, 800, 60), 100) << "Add a jet to your creature's right side";
        shot("first_swim");
    }

    // The body editor: a jet straight out on the right, which makes the
    // tutorial ask for the brain editor; then a fin on the left and a jet
    // with symmetry (X), which attaches two; Ctrl+Z takes the pair back and
    // Ctrl+Shift+Z brings it again; two more Ctrl+Z take the pair and the fin
    // back, leaving the jet the tutorial asked for.
    {
        size_t from = mark();
        attach(kOrgansX, kJetIcon, kMidX + 80, kMidY);
        ASSERT_TRUE(after(from, "QUEUEING line first_brain"));
        EXPECT_EQ(occurrences(creatureFile(), "\"n\":\"Jet\""), 1);
        shot("jet");
        attach(kBasicX, kFinIcon, kMidX - 80, kMidY);
        EXPECT_EQ(occurrences(creatureFile(), "\"n\":\"Fin\""), 1);
        shot("fin");
        game.keys("x");
        ASSERT_TRUE(symmetryOn(shotUntil(game, symmetryOn, kGameWaitSeconds))) << "symmetry on";
        from = mark();
        attach(kOrgansX, kJetIcon, kMidX + 60, kMidY - 70);
        std::string file = creatureFile();
        EXPECT_EQ(occurrences(file, "\"n\":\"Jet\""), 3) << file;
        shot("jets_mirrored");
        from = mark();
        game.keysUntil("ctrl+z", "getting undo step 1 out of len ");
        ASSERT_TRUE(after(from, "getting undo step 1 out of len "));
        ASSERT_TRUE(after(from, "setting player creature as "));
        file = creatureFile();
        EXPECT_EQ(occurrences(file, "\"n\":\"Jet\""), 1) << file;
        EXPECT_EQ(occurrences(file, "\"n\":\"Fin\""), 1) << file;
        from = mark();
        game.keysUntil("ctrl+shift+z", "setting player creature as ");
        ASSERT_TRUE(after(from, "setting player creature as "));
        file = creatureFile();
        EXPECT_EQ(occurrences(file, "\"n\":\"Jet\""), 3) << file;
        shot("redone");
        for (int undo = 0; undo < 2; ++undo) {
            from = mark();
            game.keysUntil("ctrl+z", "setting player creature as ");
            ASSERT_TRUE(after(from, "setting player creature as "));
        }
        game.keys("x");
        file = creatureFile();
        EXPECT_EQ(occurrences(file, "\"n\":\"Jet\""), 1) << file;
        EXPECT_EQ(occurrences(file, "\"n\":\"Fin\""), 0) << file;
    }

    // The brain editor: "Brain" opens it (the tutorial asks for the
    // pacemaker); a plain neuron from the palette is painted on a free tile
    // and grows an axon across the ganglion.
    {
        size_t from = mark();
        ASSERT_TRUE(clickUntil(game, kBrainX, kBrainY, "QUEUEING line first_pacemaker", 3, 4))
            << game.log().substr(from);
        ASSERT_TRUE(brainViewShows(shotUntil(game, brainViewShows, kGameWaitSeconds))) << "the brain view";
        shot("brain_editor");
        const int ax = tileX(-3), ay = tileY(-3, 0);
        ASSERT_TRUE(chooseTheNeuronPaint(game, ax, ay)) << game.log().substr(from);
        from = mark();
        game.click(ax, ay);
        ASSERT_TRUE(after(from, "adding step, new total"));
        // A drag from the new neuron to a free tile on the far side grows an
        // axon there, piece by piece, and no synapse.
        from = mark();
        game.drag(ax, ay, tileX(3), tileY(3, -3));
        ASSERT_TRUE(after(from, "adding step, new total"));
        std::string file = creatureFile();
        EXPECT_EQ(occurrences(file, "\"n\":\"Excite\""), 0) << file;
        const Bitmap still = shot("axon");
        // A click on the painted neuron selects it: the detail panel rises
        // along the bottom with its voltage trace, flat at rest.
        from = mark();
        ASSERT_TRUE(clickUntil(game, ax, ay, "neuron panel : 'Neuron Soma'", 3, 4)) << game.log().substr(from);
        const Bitmap resting = shotUntil(
            game, [](const Bitmap& b) { return traceAtRest(b) > 300; }, kGameWaitSeconds,
            "playthrough_panel_resting.bmp");
        EXPECT_GT(traceAtRest(resting), 300) << "the panel's trace at rest";
        EXPECT_LT(traceRisen(resting), 10) << "no spike at rest";
        // The painted neuron fires while the stimulator is held on it: it
        // lights up in the brain view, dark at rest, and its trace in
        // the panel spikes. The picture's Ctrl would hand the mouse to the
        // move tool and end the stimulation, so Ctrl is held first and the
        // stimulator's tab clicked with it held; then the button is held on
        // the neuron while the picture is taken.
        const auto firing = [&](const Bitmap& b) { return b.rgb.empty() ? 0 : lit(b, ax, ay); };
        Bitmap zapped;
        for (int i = 0; i < 3 && !(firing(zapped) > 80 && traceRisen(zapped) > 40); ++i)
            zapped = heldShot(kStimulatorTabX, kStimulatorTabY, ax, ay, "playthrough_stimulated.bmp");
        EXPECT_LT(firing(still), 20) << "at rest";
        EXPECT_GT(firing(zapped), 80) << "stimulated";
        EXPECT_GT(traceRisen(zapped), 40) << "the panel's trace spikes";
        // Escape leaves the brain view for the body editor; the selected
        // neuron's panel goes with it.
        game.keys("Escape");
        const Bitmap body = shotUntil(
            game, [](const Bitmap& b) { return traceAtRest(b) < 20 && traceRisen(b) < 20; }, kGameWaitSeconds);
        EXPECT_LT(traceAtRest(body), 20) << "the panel closed with the brain view";
    }

    // The tutorial's own steps in the brain editor, each asked for by its
    // line: "Brain" opens it again, where a click on a free tile lets the
    // neuron go, so its panel sinks and the tutorial's ring stands at the
    // cell palette; the pacemaker is picked and painted beside the jet's
    // motor neuron, and a drag from it onto that neuron connects them; the
    // tutorial then asks to go live, its ring leaving the brain for the play
    // button. Escape leaves the brain view again.
    {
        const auto ringAtPalette = [](const Bitmap& b) { return gold(b, 0, 768 - 110, 400, 768); };
        Bitmap palette;
        for (int i = 0; i < 3 && ringAtPalette(palette) < 300; ++i) {
            game.click(kBrainX, kBrainY);
            shotUntil(game, brainViewShows, 10);
            game.click(tileX(-3), tileY(-3, 3));
            palette = shotUntil(
                game, [&](const Bitmap& b) { return ringAtPalette(b) > 300; }, 10);
        }
        EXPECT_GT(ringAtPalette(palette), 300) << "the ring at the cell palette";
        size_t from = mark();
        bool painting = false;
        for (int attempt = 0; attempt < 5 && !painting; ++attempt) {
            game.click(kPacemakerIconX, kBarY);
            painting = game.waitFor("setting cell paint : 'pacemaker'", 4, from);
        }
        ASSERT_TRUE(painting) << game.log().substr(from);
        ASSERT_TRUE(after(from, "QUEUEING line first_paint"));
        ASSERT_TRUE(settle(game));
        from = mark();
        game.click(kBesideJetMotor.first, kBesideJetMotor.second);
        ASSERT_TRUE(after(from, "QUEUEING line first_connect"));
        shot("pacemaker");
        from = mark();
        game.drag(kBesideJetMotor.first, kBesideJetMotor.second, kJetMotor.first, kJetMotor.second);
        ASSERT_TRUE(after(from, "QUEUEING line first_live"));
        EXPECT_EQ(occurrences(creatureFile(), "\"n\":\"Excite\""), 1);
        // On a slow machine the ring takes a while to leave the brain. The
        // beating pacemaker lights up gold there too, but far less than a
        // ring 12 pixels wide.
        const auto ringLeftTheBrain = [](const Bitmap& b) {
            return ringAtPlay(b) > 600 &&
                   gold(b, kJetMotor.first - 90, kJetMotor.second - 90, 1024, kJetMotor.second + 90) < 1000;
        };
        const Bitmap connected = shotUntil(game, ringLeftTheBrain, kGameWaitSeconds, "playthrough_connected.bmp");
        EXPECT_GT(ringAtPlay(connected), 600) << "the ring around the play button";
        EXPECT_TRUE(ringLeftTheBrain(connected)) << "no ring in the brain";
        game.keys("Escape");
    }

    // Live at half speed: the tutorial asks for the swim and the creature
    // swims; Escape goes back to editing long before it could reach the
    // beacon (several seconds away at full speed, the shipped swimmer's
    // catch below ends the level), and there an edit is one more step of
    // the undo history.
    {
        size_t from = mark();
        game.keys("space");
        ASSERT_TRUE(after(from, "[ going live ]"));
        ASSERT_TRUE(after(from, "QUEUEING line first_swim"));
        game.keys("bracketleft bracketleft");
        ASSERT_TRUE(after(from, "- simulation speed 50%, 30 loops a second"));
        const Bitmap a = shot("live");
        const Bitmap b = shotUntil(
            game, [&](const Bitmap& later) { return changed(a, later, 0, 60, 1024, 700) > 1000; }, kGameWaitSeconds);
        shot("live_later");
        EXPECT_GT(changed(a, b, 0, 60, 1024, 700), 1000) << "the creature moves";
        from = mark();
        game.actUntil([&] { game.keys("Escape"); }, "[ you are loved ]", 3, kEscapeSeconds);
        ASSERT_TRUE(after(from, "[ you are loved ]"));
        shot("back_to_edit");
        attach(kBasicX, kFinIcon, kMidX - 80, kMidY);
        std::string file = creatureFile();
        EXPECT_EQ(occurrences(file, "\"n\":\"Fin\""), 1) << file;
        from = mark();
        game.keysUntil("ctrl+z", "getting undo step 1 out of len ");
        ASSERT_TRUE(after(from, "getting undo step 1 out of len "));
        ASSERT_TRUE(after(from, "setting player creature as "));
        file = creatureFile();
        EXPECT_EQ(occurrences(file, "\"n\":\"Fin\""), 0) << "the fin added after going live is undone\n" << file;
        EXPECT_EQ(occurrences(file, "\"n\":\"Excite\""), 1) << file;
    }

    // The File menu saves the creature as "mine"; the shipped "jetter" and
    // then "mine" load back.
    {
        size_t from = mark();
        ASSERT_TRUE(clickUntil(game, kFileX, kFileY, "Level script event: 'menu_hamburger'", 3, 4))
            << game.log().substr(from);
        ASSERT_TRUE(clickUntil(game, kSaveX, kFileY, kCreatureDialogOpens, 3, 4)) << game.log().substr(from);
        game.keys("m i n e");
        shot("save_mine");
        game.keys("Return");
        ASSERT_TRUE(after(from, "Show: Saved mine."));
        const std::string mine = readAll(game.save / "creatures/mine.json");
        EXPECT_EQ(occurrences(mine, "\"n\":\"Jet\""), 1) << mine;
        ASSERT_TRUE(load("jetter"));
        shot("jetter");
        ASSERT_TRUE(load("mine"));
        EXPECT_EQ(occurrences(creatureFile(), "\"n\":\"Jet\""), 1);
        shot("mine");
    }

    // The shipped swimmer reaches the beacon: the beacon catches it, the
    // tutorial is won, its end screen's "< back" and yes lead to the map,
    // where the Kelp Race is unlocked.
    {
        size_t from = mark();
        ASSERT_TRUE(load("swimmer"));
        from = mark();
        game.keys("space");
        ASSERT_TRUE(after(from, "[ going live ]"));
        game.keys("bracketright bracketright");
        ASSERT_TRUE(after(from, "- simulation speed 300%, 180 loops a second"));
        const bool caught = game.waitFor("set level var 'caught' to '1'", 120, from);
        shot("swimmer_live");
        ASSERT_TRUE(caught || after(from, "set level var 'caught' to '1'", 1));
        ASSERT_TRUE(after(from, "QUEUEING line first_done"));
        ASSERT_TRUE(clickUntil(game, kEndBackX, kEndBackY, "Level script event: 'level_complete_back'"))
            << game.log().substr(from);
        shot("end_screen");
        ASSERT_TRUE(after(from, "~ activating modal ~"));
        ASSERT_TRUE(clickUntil(game, kYesX, kYesY, "UNLOCKED LEVEL : Kelp Race")) << game.log().substr(from);
        shotUntil(game, tutorialsSubmapShows, kGameWaitSeconds);
        shot("after_tutorial");
        // The submap's way back is clicked again while the world map does
        // not show: a busy game may let a click pass between two frames, and
        // no dot of the world map stands where the way back stood.
        const auto unlocked = [](const Bitmap& b) { return rimAround(b, kKelpRace, kGoldRim) > 30; };
        Bitmap world;
        for (int i = 0; i < 3 && !unlocked(world); ++i) {
            game.click(kSubmapBack.x, kSubmapBack.y);
            world = shotUntil(game, unlocked, 10, "playthrough_world_map.bmp");
        }
        EXPECT_GT(rimAround(world, kKelpRace, kGoldRim), 30) << "the Kelp Race unlocked";
        shot("map_unlocked");
    }

    // Kelp Race: its set-up dialog takes two shipped racers from the disc;
    // "Go!" starts the countdown, then the race clock runs at 300 %, the
    // minnow reaches the finish and the end screen lists it; "< back" and
    // yes lead home.
    {
        size_t from = mark();
        ASSERT_TRUE(clickUntil(game, kKelpRace.x, kKelpRace.y, "making new game 'race/level.mc'", 3, 6))
            << game.log().substr(from);
        ASSERT_TRUE(after(from, "~ activating modal ~"));
        ASSERT_TRUE(chooseRacer(game, kSlot0X, kSlotTopY, "dart")) << game.log().substr(from);
        ASSERT_TRUE(chooseRacer(game, kSlot1X, kSlotTopY, "minnow")) << game.log().substr(from);
        game.pointAt(512, 700);
        const auto ready = [](const Bitmap& b) {
            int n = 0;
            for (int x : {kSlot0X, kSlot1X})
                n += b.near(155, 197, 61, 10, x - kSlotHalfW, kSlotTopY - kSlotHalfH, x + kSlotHalfW,
                            kSlotTopY + kSlotHalfH) > kSlotHalfW * kSlotHalfH * 2;
            return n == 2;
        };
        EXPECT_TRUE(ready(shotUntil(game, ready, 5))) << "both slots hold a ready creature";
        shot("race_setup");
        from = mark();
        ASSERT_TRUE(clickUntil(game, kGoX, kGoY, "Level script event: 'contestants_chosen'"))
            << game.log().substr(from);
        const Bitmap countdown = shotUntil(
            game, [](const Bitmap& b) { return gold(b, 512 - 80, 384 - 100, 512 + 80, 384 + 100) > 1500; }, 5,
            "playthrough_race_countdown.bmp");
        EXPECT_GT(gold(countdown, 512 - 80, 384 - 100, 512 + 80, 384 + 100), 1500) << "the countdown's numeral";
        ASSERT_TRUE(after(from, "set level var 'phase' to 'racing'"));
        // The race clock, left of where the editor controls stand while
        // editing.
        const Bitmap early = shot("race_clock");
        game.keys("bracketright bracketright");
        ASSERT_TRUE(after(from, "- simulation speed 300%, 180 loops a second"));
        const Bitmap later = shot("race_clock_later");
        EXPECT_GT(gold(early, 200, 0, 320, 60), 40) << "the race clock";
        EXPECT_GT(changed(early, later, 200, 0, 320, 60), 20) << "the race clock runs";
        // The minnow reaches the finish; the race is over when both are in or
        // the two minutes are up.
        ASSERT_TRUE(after(from, "Contestant 'minnow' finished in with time", 120));
        ASSERT_TRUE(after(from, "set level var 'phase' to 'over'", 120));
        const Bitmap results = shotUntil(
            game, [](const Bitmap& b) { return gold(b, 600, 580, 1020, 620) > 8000; }, 10,
            "playthrough_race_results.bmp");
        EXPECT_GT(gold(results, 600, 580, 1020, 620), 8000) << "the first place's gold bar";
        ASSERT_TRUE(clickUntil(game, kRaceEndBackX, kEndBackY, "Level script event: 'level_complete_back'"))
            << game.log().substr(from);
        ASSERT_TRUE(after(from, "~ activating modal ~"));
        ASSERT_TRUE(yesLeadsToTheMap(game, "playthrough_race_home.bmp")) << game.log().substr(from);
    }

    // The room editor: terrain painted into open water, "start" marked,
    // the room saved as "testroom", test-played from its start and left
    // again; leaving the editor shows the map.
    {
        size_t from = mark();
        ASSERT_TRUE(clickUntil(game, kEditorButtonX, kEditorButtonY, "entering map editor", 5))
            << game.log().substr(from);
        ASSERT_TRUE(after(from, "map editor finished loading", 30));
        from = mark();
        game.keys("F2");
        ASSERT_TRUE(after(from, "[{\"creature\":"));
        const std::vector<Site> sites = sitesOf(lastRoom(game.log(), from));
        ASSERT_GT(sites.size(), 50u);
        shot("room_editor");

        const Site water = openSiteNear(sites, 420, 760);
        ASSERT_TRUE(water.open);
        game.keys("q");
        const ScreenPoint w = screenOf(water.x, water.y);
        ASSERT_TRUE(clickForStep(w.x, w.y));
        shot("room_painted");

        // The marker box takes typing after a click; the x typed and taken
        // back shows the box, not the room, has the keys.
        const Site spot = openSiteNear(sites, 800, 420);
        ASSERT_TRUE(spot.open);
        game.keys("r");
        ASSERT_TRUE(typeMarkerName(game, "s t a r t x BackSpace")) << "the marker name box shows";
        const ScreenPoint m = screenOf(spot.x, spot.y);
        ASSERT_TRUE(clickForStep(m.x, m.y));
        shot("room_start");

        from = mark();
        game.keysUntil("ctrl+s", "~ activating modal ~");
        ASSERT_TRUE(after(from, "~ activating modal ~"));
        game.keys("t e s t r o o m Return");
        const fs::path folder = game.save / "levels" / "testroom";
        ASSERT_TRUE(after(from, "Successfully saved '" + (folder / "map.json").string() + "'"));
        EXPECT_NE(readAll(folder / "map.json").find("\"marker\":[\"start\","), std::string::npos)
            << readAll(folder / "map.json");

        from = mark();
        ASSERT_TRUE(openEditorMenu(game)) << game.log().substr(from);
        ASSERT_TRUE(clickUntil(game, kTestX, kTestY, "Testing map : testroom/level.mc", 5)) << game.log().substr(from);
        ASSERT_TRUE(after(from, "making new game 'testroom/level.mc'"));
        ASSERT_TRUE(after(from, "setting player creature as", 30));
        shot("room_testplay");
        from = mark();
        game.actUntil([&] { game.keys("Escape"); }, "~ activating modal ~", 3, kEscapeSeconds);
        ASSERT_TRUE(after(from, "~ activating modal ~"));
        ASSERT_TRUE(clickUntil(game, kYesX, kYesY, "ending game mode")) << game.log().substr(from);
        // The editor again, with the room as it was saved, as F2 logs it. A
        // key the game reads while it makes the editor again is lost, so F2
        // is pressed each second until the room shows.
        from = mark();
        ASSERT_TRUE(game.actUntil([&] { game.keys("F2"); }, "[{\"creature\":", kGameWaitSeconds, 1) ||
                    after(from, "[{\"creature\":", 1));
        EXPECT_EQ(lastRoom(game.log(), from), readAll(folder / "map.json"));
        shot("room_editor_again");

        from = mark();
        game.keys("Escape");
        ASSERT_TRUE(after(from, "~ activating modal ~"));
        ASSERT_TRUE(clickUntil(game, kYesX, kYesY, "ending game mode")) << game.log().substr(from);
        const Bitmap map = shotUntil(game, [](const Bitmap& b) {
            return b.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180) > 600 * 360 * 6 / 10;
        });
        EXPECT_GT(map.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180), 600 * 360 * 6 / 10) << "the map again";
        shot("map_before_quitting");
    }

    expectCleanQuit(game);
    const std::string log = game.log();
    EXPECT_NE(log.find("| ~~~~~ ending with grace ~~~~~\n"), std::string::npos) << log;
    for (const char* bad : kBadLines) EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    EXPECT_EQ(log.find(kUnreadLine), std::string::npos) << log;
    if (!pool.empty()) {
        EXPECT_NE(log.find(kNamesFetched), std::string::npos) << log;
        EXPECT_EQ(log.find(kNamesNotFetched), std::string::npos) << log;
    }
}
