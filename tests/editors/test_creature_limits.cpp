// A creature built to each limit of its file that the body editor can
// reach (body parts by latching limbs, a mirrored pair counting twice;
// muscles; joints with the motor units; groups of lights; lights on one
// part; a muscle's length; the tiles of the brain's current ganglion that
// the new neurons of an organ, a muscle or a group of lights stand on),
// then one edit past it through the mouse: the edit is refused with a
// message on the level's display, no error line is logged and the creature
// is as it was. The creature at the limit saves, loads through the checked
// reader, undoes and redoes, and goes live and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "creature/creaturefile.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/photophore.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "engine/input.h"
#include "engine/savefolder.h"
#include "gui/zelguilabel.h"
#include "levels/level.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "pool/playersaveload.h"
#include "scene2d/zellight.h"
#include "screens/undostack.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

void PrintTo(const c_CreatureFileTally& t, std::ostream* os) {
    *os << t.m_parts << " parts, " << t.m_joints << " joints, " << t.m_muscles << " muscles, " << t.m_photophores
        << " photophores";
}

namespace {

using vt_test::EditorTest;

constexpr float kCoreEdge = 22;
// Where a click on the core's free sides lands (the build hangs on its
// right), from the core's middle.
constexpr float kBeside = 14;
constexpr float kOffTheBody = 60;
// Anchors off the bodies' origins (a unit anchored at one is left out when
// a file is read).
const b2Vec2 kCoreAnchor(1, -15);
const b2Vec2 kFinAnchor(1, 1);
// A limb whose latch makes one neuron (its eye's sensory cell).
const std::string kOneNeuronLimb = "eye";

class CreatureLimits : public EditorTest {
protected:
    static constexpr int kUpdates = 5;

    c_CreatureFileTally tally() { return c_CreatureFile::m_Tally(creature()); }
    std::string shown() { return game->m_level->m_messageLabel->m_text; }
    // What the body editor's change mark does after an edit: the build is
    // one step of the history, which the undo goes back to.
    void recordAsAnEdit() {
        body().m_changed = true;
        steps(2);
    }
    // A point beside the core, off every part, so a press there is no press
    // on a limb.
    void pointBesideCore(float x, float y) {
        moveToWorld(coreAt().p_x() + x, coreAt().p_y() + y);
        step();
        ASSERT_TRUE(body().m_hovered.m_branches.empty() ||
                    body().m_hovered.m_branches.front().get() == creature().m_core)
            << "the point is on a limb";
    }
    void clickBesideCore(float x, float y) {
        pointBesideCore(x, y);
        if (HasFatalFailure()) return;
        click();
        step();
    }
    void keyWithControl(int32_t code, bool shift) {
        holdKey(kKeyControl, true);
        if (shift) holdKey(kKeyShift, true);
        hitKey(code);
        step();
        if (shift) holdKey(kKeyShift, false);
        holdKey(kKeyControl, false);
        steps(kUpdates);
    }

    // Stubs hung on the core's right, piled where the first one sits, each
    // part carrying at most seven, until the creature has `parts` parts.
    void stubsTo(int32_t parts) {
        std::vector<c_Branch*> open = {latch("stub", kCoreEdge, 0, 0)};
        for (size_t next = 0; static_cast<int32_t>(creature().m_branches.size()) < parts; ++next) {
            ASSERT_LT(next, open.size());
            for (int k = 0; k < c_BodyToolLimb::m_MAX_CHILDREN - 1; ++k) {
                if (static_cast<int32_t>(creature().m_branches.size()) >= parts) break;
                open.push_back(latch("stub", kCoreEdge, 0, 0, open[next]));
            }
        }
        ASSERT_EQ(static_cast<int32_t>(creature().m_branches.size()), parts);
    }
    // A fin on the core's right with a mark on its outer part, a mark on
    // the core above and one below; the fin's outer part.
    c_Branch* finWithMarks() {
        latch("fin", kCoreEdge, 0, 0);
        c_Branch* outer = creature().m_branches.back().get();
        outer->p_AddMuscleMark(c_Vector2(kFinAnchor.x, kFinAnchor.y));
        creature().m_core->p_AddMuscleMark(c_Vector2(kCoreAnchor.x, kCoreAnchor.y));
        creature().m_core->p_AddMuscleMark(c_Vector2(kCoreAnchor.x, -kCoreAnchor.y));
        return outer;
    }
    // When the brain's current ganglion is full, a new one made the current
    // one, as the player adds one in the brain editor: the next muscle or
    // group of lights finds a tile for its neuron.
    void ganglionWithRoom() {
        const Ref<c_Brain> brain = creature().m_brain;
        const t_HexTileList& tiles = brain->m_currentGanglion->m_tiles;
        if (std::none_of(tiles.begin(), tiles.end(), [](const Ref<c_HexTile>& t) { return t->m_biobits.empty(); }))
            brain->p_SetCurrentGanglion(brain->p_AddNewGanglion());
    }
    void addMuscle(c_Branch* to) {
        ASSERT_NE(creature().p_AddMuscle(creature().m_core->m_body, to->m_body, kCoreAnchor, kFinAnchor), nullptr);
    }
    c_Vector2 markAt(c_Branch* part, size_t index) { return *part->m_muscleMarks.at(index)->m_worldPosition; }
    void pressAtWorld(const c_Vector2& at) {
        moveToWorld(at.p_x(), at.p_y());
        step();
        press();
        step();
    }
    // A swipe from one mark to another, let go there.
    void swipe(const c_Vector2& from, const c_Vector2& to) {
        pressAtWorld(from);
        moveToWorld(to.p_x(), to.p_y());
        steps(2);
        release();
        steps(2);
    }
    // A click off the body and clear of the bars along the bottom: it ends
    // a muscle in click mode and clears the chosen group of lights.
    void clickOffTheBody(int32_t button) {
        moveToWorld(coreAt().p_x() - kOffTheBody, coreAt().p_y() - kOffTheBody / 2);
        step();
        ASSERT_TRUE(body().m_hovered.m_branches.empty());
        ASSERT_FALSE(c_Cursor::m_IsBusy());
        click(button);
        step();
    }
    void lightAt(c_Branch* part, const c_Vector2& offset, const Ref<c_Photophore>& group) {
        Ref<c_ZelLight> light = c_ZelLight::m_Create(c_BodyToolColor::m_LIGHT_SCRIPTS[0]);
        ASSERT_NE(light, nullptr);
        light->p_SetPos(offset, part->p_GetAngle());
        part->m_lights.push_back(light);
        if (group) group->m_lights.push_back(light);
        else ASSERT_NE(creature().p_AddPhotophore({light}), nullptr);
    }
    void takeLights() {
        body().p_ChangeToLimbCategory(3);
        body().m_colorTool->p_ChooseMode(c_BodyToolColor::m_MODE_LIGHTS);
        steps(2);
    }
    // A soma on every tile of the brain's current ganglion, its corner
    // slots too (a new neuron takes those as well), but the tiles given, as
    // cube x and y.
    void fillBrainLeaving(std::initializer_list<std::pair<int32_t, int32_t>> free) {
        const Ref<c_Ganglion> g = creature().m_brain->m_currentGanglion;
        std::vector<const c_HexTile*> left;
        for (const auto& [x, y] : free) left.push_back(g->p_TileAtCoord2(x, y, -x - y).get());
        const Ref<c_BiobitGenerator> soma = c_BiobitGenerator::m_Get(kFillScript);
        for (const Ref<c_HexTile>& t : g->m_tiles) {
            if (!t->m_biobits.empty() || std::find(left.begin(), left.end(), t.get()) != left.end()) continue;
            ASSERT_NE(soma->p_MakeBiobit(creature().m_brain, t, nullptr, nullptr), nullptr);
        }
        for (const c_HexTile* t : left) ASSERT_TRUE(t && t->m_biobits.empty());
    }
    // A limb chosen in the palette, the brain filled but for the tiles given.
    void limbWithBrainLeaving(const std::string& limb, std::initializer_list<std::pair<int32_t, int32_t>> free) {
        fillBrainLeaving(free);
        if (HasFatalFailure()) return;
        recordAsAnEdit();
        body().p_ChangeToLimb(limb);
        steps(2);
    }

public:
    // ---- body parts: a stub latched on the core's left, then one on top.
    void partsBuild() {
        stubsTo(c_CreatureFile::m_MAX_PARTS - 1);
        if (HasFatalFailure()) return;
        recordAsAnEdit();
        body().p_ChangeToLimb("stub");
        steps(2);
    }
    void partsReach() { clickBesideCore(-kBeside, 0); }
    void partsPast() { clickBesideCore(0, -kBeside); }
    int32_t parts() { return tally().m_parts; }

    // ---- a mirrored pair: with one place left for a part, the pair is
    // refused though its first part alone would fit.
    void pairsBuild() {
        stubsTo(c_CreatureFile::m_MAX_PARTS - 3);
        if (HasFatalFailure()) return;
        recordAsAnEdit();
        hitKey(c_EditorControlsMenu::m_KEY_SYMMETRY);
        step();
        ASSERT_TRUE(body().m_symmetry);
        body().p_ChangeToLimb("stub");
        steps(2);
    }
    void pairsReach() { clickBesideCore(-kBeside, -kBeside / 2); }
    void pairsPast() { clickBesideCore(0, -kBeside); }

    // ---- muscles: a swipe from the core's mark to the fin's.
    void musclesBuild() {
        c_Branch* fin = finWithMarks();
        while (static_cast<int32_t>(creature().m_muscles.size()) < c_CreatureFile::m_MAX_MUSCLES - 1) {
            ganglionWithRoom();
            addMuscle(fin);
            if (HasFatalFailure()) return;
        }
        ganglionWithRoom();
        recordAsAnEdit();
        body().p_ChangeToMuscles();
        steps(2);
    }
    // Let go on the mark, the swipe waits in click mode: a click off the
    // body ends it.
    void musclesSwipe() {
        c_Branch* fin = creature().m_branches.back().get();
        swipe(markAt(creature().m_core, 0), markAt(fin, fin->m_muscleMarks.size() - 1));
        clickOffTheBody(kLeft);
    }
    int32_t muscles() { return tally().m_muscles; }

    // ---- joints: clicks from the core's mark to the fin's (a muscle) and
    // on to the core's other mark (a unit), then a click off the body.
    void jointsBuild() {
        c_Branch* fin = finWithMarks();
        addMuscle(fin);
        if (HasFatalFailure()) return;
        Ref<c_Muscle> muscle = creature().m_muscles.back();
        while (tally().m_joints < c_CreatureFile::m_MAX_JOINTS - 2)
            ASSERT_TRUE(muscle->p_AddMotorUnit(creature().m_core->m_body, fin->m_body, kCoreAnchor, kFinAnchor));
        recordAsAnEdit();
        body().p_ChangeToMuscles();
        steps(2);
    }
    void jointsReach() {
        c_Branch* fin = creature().m_branches.back().get();
        clickAtWorld(markAt(creature().m_core, 0));
        clickAtWorld(markAt(fin, fin->m_muscleMarks.size() - 1));
        clickAtWorld(markAt(creature().m_core, 1));
        clickOffTheBody(kLeft);
    }
    void jointsPast() {
        c_Branch* fin = creature().m_branches.back().get();
        clickAtWorld(markAt(creature().m_core, 0));
        clickAtWorld(markAt(fin, fin->m_muscleMarks.size() - 1));
        clickOffTheBody(kLeft);
    }
    int32_t joints() { return tally().m_joints; }

    // ---- groups of lights: the build's groups light the fin; a click on
    // the core begins one more, and after the choice is cleared another.
    void groupsBuild() {
        latch("fin", kCoreEdge, 0, 0);
        c_Branch* fin = creature().m_branches.back().get();
        while (tally().m_photophores < c_CreatureFile::m_MAX_PHOTOPHORES - 1) {
            ganglionWithRoom();
            lightAt(fin, c_Vector2(0, 0), nullptr);
            if (HasFatalFailure()) return;
        }
        ganglionWithRoom();
        recordAsAnEdit();
        takeLights();
    }
    void groupsReach() { clickBesideCore(kBeside / 2, -kBeside / 2); }
    void groupsPast() {
        clickOffTheBody(kLeft);
        ASSERT_EQ(body().m_colorTool->m_selectedPhotophore, nullptr);
        clickBesideCore(-kBeside / 2, kBeside / 2);
    }
    int32_t groups() { return tally().m_photophores; }

    // ---- lights on one part: the core's, all in one group (a stub on its
    // right, since a core alone cannot go live).
    void lightsBuild() {
        latch("stub", kCoreEdge, 0, 0);
        Ref<c_Photophore> group;
        lightAt(creature().m_core, c_Vector2(0, 0), nullptr);
        if (HasFatalFailure()) return;
        group = creature().m_photophores.back();
        while (static_cast<int32_t>(creature().m_core->m_lights.size()) < c_CreatureFile::m_MAX_LIGHTS - 1) {
            lightAt(creature().m_core, c_Vector2(0, 0), group);
            if (HasFatalFailure()) return;
        }
        recordAsAnEdit();
        takeLights();
    }
    int32_t coreLights() { return static_cast<int32_t>(creature().m_core->m_lights.size()); }

    // ---- a muscle's length: arms chained from the core's right out past
    // the longest muscle a file holds, each on the last one's outer part.
    // A muscle from the core's mark to the farthest mark within reach is
    // made; one to the nearest mark beyond is refused. The camera is panned
    // with the keys between the two clicks, as the player would.
    void lengthBuild() {
        const c_Vector2 core = coreAt();
        creature().m_core->p_AddMuscleMark(c_Vector2(kCoreAnchor.x, kCoreAnchor.y));
        c_Branch* last = creature().m_core;
        for (float x = kCoreEdge; x < c_CreatureFile::m_MAX_SIZE + 2 * kArmLength; x += kArmLength) {
            ASSERT_NE(latch("arm", x, 0, 0, last), nullptr);
            last = creature().m_branches.back().get();
        }
        const c_Vector2 from = markAt(creature().m_core, 0);
        for (const Ref<c_Branch>& part : creature().m_branches) {
            for (const Ref<c_MuscleMark>& mark : part->m_muscleMarks) {
                const c_Vector2& at = *mark->m_worldPosition;
                const float d = std::hypot(at.p_x() - from.p_x(), at.p_y() - from.p_y());
                if (d <= c_CreatureFile::m_MAX_SIZE && at.p_x() > within_.p_x()) within_ = at;
                if (d > c_CreatureFile::m_MAX_SIZE && (beyond_.p_x() <= core.p_x() || at.p_x() < beyond_.p_x()))
                    beyond_ = at;
            }
        }
        ASSERT_GT(beyond_.p_x(), within_.p_x());
        recordAsAnEdit();
        body().p_ChangeToMuscles();
        steps(2);
    }
    void lengthReach() { farMuscle(within_); }
    void lengthPast() { farMuscle(beyond_); }
    int32_t longest() {
        float most = 0;
        for (const Ref<c_Muscle>& m : creature().m_muscles)
            for (const Ref<c_MotorUnit>& u : m->m_units) most = std::max(most, u->m_restLength);
        return static_cast<int32_t>(most / kLengthStep);
    }

    // ---- the brain's tiles: the new neurons of an eye, a statocyst (a base
    // with five direction cells around it), a mirrored pair of eyes, a
    // muscle or a group of lights need free tiles of the current ganglion.
    // One free tile is left for the edit that reaches the limit; three for
    // the pair, whose first pair leaves one, where the second pair's first
    // eye alone would fit.
    void eyeBuild() { limbWithBrainLeaving(kOneNeuronLimb, {{0, 0}}); }
    void eyePairBuild() {
        limbWithBrainLeaving(kOneNeuronLimb, {{0, 0}, {3, 0}, {-3, 0}});
        if (HasFatalFailure()) return;
        hitKey(c_EditorControlsMenu::m_KEY_SYMMETRY);
        step();
        ASSERT_TRUE(body().m_symmetry);
    }
    // Seven tiles left free, none beside another: an eye takes one, and
    // the statocyst finds no place for its bundle among the six left.
    void scatteredBuild() {
        limbWithBrainLeaving(kOneNeuronLimb, {{0, 0}, {3, 0}, {-3, 0}, {0, 3}, {0, -3}, {3, -3}, {-3, 3}});
    }
    void statocystPast() {
        body().p_ChangeToLimb("statocyst");
        steps(2);
        partsPast();
    }
    void muscleNeuronBuild() {
        finWithMarks();
        fillBrainLeaving({{0, 0}});
        if (HasFatalFailure()) return;
        recordAsAnEdit();
        body().p_ChangeToMuscles();
        steps(2);
    }
    void lightNeuronBuild() {
        latch("fin", kCoreEdge, 0, 0);
        fillBrainLeaving({{0, 0}});
        if (HasFatalFailure()) return;
        recordAsAnEdit();
        takeLights();
    }
    // The neurons standing on a tile of the brain.
    int32_t placedNeurons() {
        int32_t n = 0;
        for (const Ref<c_Biobit>& b : creature().m_brain->m_biobits) n += b->p_soma() && !b->m_dead && b->m_tile;
        return n;
    }

private:
    static inline const std::string kFillScript = "soma_default.mc";
    // The camera panned with A or D until the point is well inside the
    // screen and the camera has come to rest, or the test fails after a
    // generous number of updates.
    void panTo(const c_Vector2& at) {
        static constexpr int kPanUpdates = 600;
        static constexpr float kMargin = 200;
        static constexpr float kAtRest = 0.1f;
        const float width = game->m_canvas->m_size->p_x();
        int32_t key = 0;
        float was = screenOf(at).p_x();
        for (int i = 0; i < kPanUpdates; ++i) {
            const float x = screenOf(at).p_x();
            const int32_t wanted = x < kMargin ? 'A' : x > width - kMargin ? 'D' : 0;
            if (wanted != key) {
                if (key) holdKey(key, false);
                if (wanted) holdKey(wanted, true);
                key = wanted;
            }
            step();
            const float now = screenOf(at).p_x();
            if (!key && std::fabs(now - was) < kAtRest) return;
            was = now;
        }
        if (key) holdKey(key, false);
        FAIL() << "the camera never came to rest at the point";
    }
    void farMuscle(const c_Vector2& to) {
        panTo(coreAt());
        if (HasFatalFailure()) return;
        clickAtWorld(markAt(creature().m_core, 0));
        panTo(to);
        if (HasFatalFailure()) return;
        clickAtWorld(to);
        // Off the body below the mark: the muscle ends.
        moveToWorld(to.p_x(), to.p_y() + kOffTheBody);
        step();
        click();
        step();
    }
    static constexpr float kArmLength = 45;
    static constexpr float kLengthStep = 100;
    c_Vector2 within_{0, 0};
    c_Vector2 beyond_{0, 0};
};

struct LimitCase {
    std::string name;
    void (CreatureLimits::*build)();
    void (CreatureLimits::*reach)();
    void (CreatureLimits::*past)();
    int32_t (CreatureLimits::*count)();
    int32_t reached;
    std::string message;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class CreatureLimitsOf : public CreatureLimits, public testing::WithParamInterface<LimitCase> {};

TEST_P(CreatureLimitsOf, AnEditPastTheLimitIsRefusedAndTheCreatureAtItSavesLoadsUndoesAndGoesLive) {
    const LimitCase& c = GetParam();
    const std::string quiet = shown();
    (this->*c.build)();
    if (HasFatalFailure()) return;
    (this->*c.reach)();
    if (HasFatalFailure()) return;
    steps(kUpdates);
    ASSERT_EQ((this->*c.count)(), c.reached) << "the edit up to the limit is made";
    ASSERT_EQ(shown(), quiet) << "and says nothing";
    const c_CreatureFileTally atLimit = tally();
    const std::string file = c_CreatureFile::m_SaveToJson(creature());

    takeLog();
    (this->*c.past)();
    if (HasFatalFailure()) return;
    steps(kUpdates);
    const std::string log = takeLog();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(shown(), c.message);
    EXPECT_EQ((this->*c.count)(), c.reached) << "refused";
    EXPECT_TRUE(c_CreatureFile::m_SaveToJson(creature()) == file) << "nothing changed";

    // Saved as the file dialog saves, and read back by the checked reader.
    game->m_saveLoadHelper->p_RequestSave("limit", false);
    std::ifstream in(bb_globals_PATH_SAVE + "creatures/limit.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const Ref<c_Creature> loaded = c_CreatureFile::m_LoadFromJson(text.str(), game->m_dish.get(), &why);
    ASSERT_NE(loaded, nullptr) << why;
    EXPECT_EQ(c_CreatureFile::m_Tally(*loaded), atLimit);
    loaded->p_Die();

    keyWithControl(c_EditorControlsMenu::m_KEY_UNDO, false);
    EXPECT_NE((this->*c.count)(), c.reached) << "the undo goes back before the edit";
    keyWithControl(c_EditorControlsMenu::m_KEY_UNDO, true);
    EXPECT_EQ(tally(), atLimit) << "the redo rebuilds the creature at the limit";

    hitKey(kKeySpace);
    steps(kUpdates);
    ASSERT_TRUE(game->m_live);
    hitKey(kKeySpace);
    steps(kUpdates);
    ASSERT_FALSE(game->m_live);
    EXPECT_EQ(tally(), atLimit) << "back from live play";
}

// What the editor counts a limb's latch to add is what the latch adds, for
// every shipped limb type: the check before an attach never lets one by.
TEST_F(CreatureLimits, TheTallyOfALatchIsWhatTheLatchAddsForEveryLimbType) {
    for (const std::string& name : c_LimbGenerator::m_manager->p_GetLoadedFiles()) {
        Ref<c_Limb> limb = c_LimbGenerator::m_Get(name)->p_MakeLimb(game->m_dish.get(), 1.0f, -creature().m_id);
        ASSERT_NE(limb, nullptr) << name;
        const c_CreatureFileTally added = c_CreatureFile::m_LatchTally(*limb);
        c_CreatureFileTally expected = tally();
        expected += added;
        const Ref<c_Vector2> centre = creature().p_GetPosition();
        const c_Vector2 at(centre->p_x() + kCoreEdge, centre->p_y());
        limb->p_SetPositionAndAngle2(&at, 0);
        limb->p_LatchToCreature(&creature(), creature().m_core, false);
        EXPECT_EQ(tally(), expected) << name;
        // The core keeps room for the next one.
        creature().p_DestroyBranch(creature().m_core->m_children.back(), true, false);
    }
}

// What the editor counts a limb's latch to make in the brain is the relay
// neurons the latch makes, for every shipped limb type: its organs' and
// its pre-built muscles' cell types, in the order they are made.
TEST_F(CreatureLimits, TheNeuronsOfALatchAreTheRelayNeuronsTheLatchMakesForEveryLimbType) {
    int32_t withNeurons = 0;
    for (const std::string& name : c_LimbGenerator::m_manager->p_GetLoadedFiles()) {
        Ref<c_Limb> limb = c_LimbGenerator::m_Get(name)->p_MakeLimb(game->m_dish.get(), 1.0f, -creature().m_id);
        ASSERT_NE(limb, nullptr) << name;
        const std::vector<std::string> counted = limb->p_RelayNeuronTypes();
        const size_t musclesBefore = creature().m_muscles.size();
        const Ref<c_Vector2> centre = creature().p_GetPosition();
        const c_Vector2 at(centre->p_x() + kCoreEdge, centre->p_y());
        limb->p_SetPositionAndAngle2(&at, 0);
        limb->p_LatchToCreature(&creature(), creature().m_core, false);
        std::vector<std::string> made;
        for (const c_Branch* part : limb->m_parts)
            if (part->m_organ && part->m_organ->m_neuron) made.push_back(part->m_organ->m_neuronScript);
        for (size_t i = musclesBefore; i < creature().m_muscles.size(); ++i)
            if (creature().m_muscles[i]->m_neuron) made.push_back(creature().m_muscles[i]->m_neuronScript);
        EXPECT_EQ(counted, made) << name;
        withNeurons += !made.empty();
        creature().p_DestroyBranch(creature().m_core->m_children.back(), true, false);
    }
    EXPECT_GT(withNeurons, 0) << "some limb type makes neurons";
}

const std::string kPartsMessage = "A creature has at most 256 body parts.";
const std::string kBrainMessage = "The brain's current ganglion has no room for the new neurons.";
// Tiles of a ganglion, its six corner slots included.
constexpr int32_t kTiles = c_Ganglion::m_TILE_COUNT;

INSTANTIATE_TEST_SUITE_P(
    Limits, CreatureLimitsOf,
    testing::Values(
        LimitCase{"BodyParts", &CreatureLimits::partsBuild, &CreatureLimits::partsReach, &CreatureLimits::partsPast,
                  &CreatureLimits::parts, c_CreatureFile::m_MAX_PARTS, kPartsMessage},
        LimitCase{"AMirroredPairCountsTwice", &CreatureLimits::pairsBuild, &CreatureLimits::pairsReach,
                  &CreatureLimits::pairsPast, &CreatureLimits::parts, c_CreatureFile::m_MAX_PARTS - 1, kPartsMessage},
        LimitCase{"Muscles", &CreatureLimits::musclesBuild, &CreatureLimits::musclesSwipe,
                  &CreatureLimits::musclesSwipe, &CreatureLimits::muscles, c_CreatureFile::m_MAX_MUSCLES,
                  "A creature has at most 256 muscles."},
        LimitCase{"JointsWithMuscleUnits", &CreatureLimits::jointsBuild, &CreatureLimits::jointsReach,
                  &CreatureLimits::jointsPast, &CreatureLimits::joints, c_CreatureFile::m_MAX_JOINTS,
                  "A creature has at most 1024 joints and muscle units."},
        LimitCase{"GroupsOfLights", &CreatureLimits::groupsBuild, &CreatureLimits::groupsReach,
                  &CreatureLimits::groupsPast, &CreatureLimits::groups, c_CreatureFile::m_MAX_PHOTOPHORES,
                  "A creature has at most 256 groups of lights."},
        LimitCase{"LightsOnAPart", &CreatureLimits::lightsBuild, &CreatureLimits::groupsReach,
                  &CreatureLimits::groupsPast, &CreatureLimits::coreLights, c_CreatureFile::m_MAX_LIGHTS,
                  "A body part holds at most 256 lights."},
        LimitCase{"AMusclesLength", &CreatureLimits::lengthBuild, &CreatureLimits::lengthReach,
                  &CreatureLimits::lengthPast, &CreatureLimits::longest, 19, "A muscle reaches at most 2000 pixels."},
        LimitCase{"AnOrgansNeuron", &CreatureLimits::eyeBuild, &CreatureLimits::partsReach, &CreatureLimits::partsPast,
                  &CreatureLimits::placedNeurons, kTiles, kBrainMessage},
        LimitCase{"AMirroredPairsNeuronsCountTwice", &CreatureLimits::eyePairBuild, &CreatureLimits::pairsReach,
                  &CreatureLimits::pairsPast, &CreatureLimits::placedNeurons, kTiles - 1, kBrainMessage},
        LimitCase{"ABundlesTilesAroundItsBase", &CreatureLimits::scatteredBuild, &CreatureLimits::partsReach,
                  &CreatureLimits::statocystPast, &CreatureLimits::placedNeurons, kTiles - 6, kBrainMessage},
        LimitCase{"AMusclesNeuron", &CreatureLimits::muscleNeuronBuild, &CreatureLimits::musclesSwipe,
                  &CreatureLimits::musclesSwipe, &CreatureLimits::placedNeurons, kTiles, kBrainMessage},
        LimitCase{"AGroupOfLightsNeuron", &CreatureLimits::lightNeuronBuild, &CreatureLimits::groupsReach,
                  &CreatureLimits::groupsPast, &CreatureLimits::placedNeurons, kTiles, kBrainMessage}),
    vt_test::NameOf(&LimitCase::name));

}  // namespace
