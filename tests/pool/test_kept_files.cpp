// What the save and load service counts as the player's creature in a
// file: the creature the screen says the level gave, and every creature of
// this session saved to the disc once its file is written, sent to the
// pool once the pool took it, or loaded from either once it was built,
// while its file still holds it. A change of the creature, a save that
// failed or is still under way, a rebuild of an undo, a save that a later
// one under the same name replaced and a file deleted through the service
// count as no file.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "creature/branch.h"
#include "engine/savefolder.h"
#include "pool_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::SaveLoadTest;

// Colours of the core the cases paint: far more than a hair apart.
constexpr float kRepainted = 0.25f;
constexpr float kRepaintedAgain = 0.75f;

class KeptFiles;

struct KeptCase {
    const char* name;
    // From the jetter as the player's creature; afterwards the player's
    // creature as it is is asked.
    std::function<void(KeptFiles&)> road;
    bool kept;
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptFiles : public SaveLoadTest, public testing::WithParamInterface<KeptCase> {
public:
    c_PlayerSaveLoadHelper& service() { return *helper; }
    vt_test::FakePoolServer& pool() { return *server; }
    c_Creature& player() { return *screen->player; }
    void repaint(float red) { player().m_core->m_colorR = red; }
    // The core's colour as the jetter came.
    void repaintAsItCame() { repaint(original); }
    Ref<c_HttpRequest> sentToThePool() {
        Ref<c_HttpRequest> request = helper->p_RequestSave("pal", true);
        EXPECT_NE(request, nullptr);
        return request;
    }
    // The pool's answer to a delete of the creature sent there.
    void deletedFromThePool(int32_t status) {
        poolAnswers(sentToThePool(), c_CreatureServer::m_STATUS_OK);
        const Ref<c_HttpRequest> request = helper->p_RequestDelete("pal", true);
        ASSERT_NE(request, nullptr);
        poolAnswers(request, status);
    }
    void loadFromTheDisc(const std::string& name) {
        helper->p_RequestLoad(name, false);
        helper->p_CheckSaveLoad();
    }
    void poolAnswers(const Ref<c_HttpRequest>& request, int32_t status) {
        server->Finish(request, status, "");
        helper->p_CheckSaveLoad();
    }
    // The jetter, repainted, written to the save folder as another name.
    void writeRepaintedJetter(const std::string& name) {
        repaint(kRepaintedAgain);
        vt_test::WriteFile(Saved(name), c_CreatureFile::m_SaveToJson(player()));
        repaintAsItCame();
    }
    float original = 0;
};

const KeptCase kKeptCases[] = {
    {"NothingGivenSavedOrLoaded", [](KeptFiles&) {}, false},
    {"GivenByTheLevel", [](KeptFiles& t) { t.service().p_NoteGiven(t.player()); }, true},
    {"GivenThenChanged",
     [](KeptFiles& t) {
         t.service().p_NoteGiven(t.player());
         t.repaint(kRepainted);
     },
     false},
    {"SavedToTheDisc", [](KeptFiles& t) { t.service().p_RequestSave("mine", false); }, true},
    {"SavedToTheDiscThenChanged",
     [](KeptFiles& t) {
         t.service().p_RequestSave("mine", false);
         t.repaint(kRepainted);
     },
     false},
    {"ADiscSaveWithNowhereToWrite",
     [](KeptFiles& t) {
         const std::string kept = bb_globals_PATH_SAVE;
         bb_globals_PATH_SAVE = "";
         t.service().p_RequestSave("mine", false);
         bb_globals_PATH_SAVE = kept;
     },
     false},
    {"TakenByThePool", [](KeptFiles& t) { t.poolAnswers(t.sentToThePool(), c_CreatureServer::m_STATUS_OK); }, true},
    {"RefusedByThePool", [](KeptFiles& t) { t.poolAnswers(t.sentToThePool(), 500); }, false},
    {"StillOnItsWayToThePool", [](KeptFiles& t) { t.sentToThePool(); }, false},
    {"TakenByThePoolAfterAChange",
     [](KeptFiles& t) {
         const Ref<c_HttpRequest> request = t.sentToThePool();
         t.repaint(kRepainted);
         t.poolAnswers(request, c_CreatureServer::m_STATUS_OK);
     },
     false},
    {"LoadedFromTheDisc",
     [](KeptFiles& t) {
         t.writeRepaintedJetter("other");
         t.service().p_RequestLoad("other", false);
         t.service().p_CheckSaveLoad();
     },
     true},
    {"LoadedFromThePool",
     [](KeptFiles& t) {
         t.service().p_RequestLoad("pal", true);
         ASSERT_FALSE(t.pool().sent.empty());
         t.pool().Finish(t.pool().sent.back().request, c_CreatureServer::m_STATUS_OK,
                         vt_test::ShippedCreature("jetter"));
         t.service().p_CheckSaveLoad();
     },
     true},
    {"RebuiltFromAnUndoStep",
     [](KeptFiles& t) {
         t.repaint(kRepainted);
         t.service().p_QueueCreatureJsonLoad2(c_CreatureFile::m_SaveToJsonObject(t.player()));
         t.service().p_CheckSaveLoad();
     },
     false},
    {"ASaveALaterSaveReplaced",
     [](KeptFiles& t) {
         t.service().p_RequestSave("mine", false);
         t.repaint(kRepainted);
         t.service().p_RequestSave("mine", false);
         t.repaintAsItCame();
     },
     false},
    {"SavedUnderTwoNamesThenOneDeleted",
     [](KeptFiles& t) {
         t.service().p_RequestSave("mine", false);
         t.service().p_RequestSave("copy", false);
         t.service().p_RequestDelete("mine", false);
     },
     true},
    {"APoolDeleteThePoolRefused", [](KeptFiles& t) { t.deletedFromThePool(500); }, true},
};

TEST_P(KeptFiles, TellTheCreatureInAFile) {
    ASSERT_NE(screen->SetPlayer("jetter"), nullptr);
    original = player().m_core->m_colorR;
    ASSERT_NE(original, kRepainted);
    ASSERT_NE(original, kRepaintedAgain);
    vt_test::LogCapture quiet;
    GetParam().road(*this);
    ASSERT_NE(screen->player, nullptr);
    EXPECT_EQ(helper->p_IsKept(*c_CreatureFile::m_SaveToJsonObject(player())), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Roads, KeptFiles, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<KeptCase>& i) { return vt_test::CaseName(i.param.name); });

// Every file of the session counts while it holds the creature, not only
// the newest; a file deleted holds none.
const KeptCase kSessionCases[] = {
    {"SavedThenAnotherSavedUnderAnotherName",
     [](KeptFiles& t) {
         t.service().p_RequestSave("mine", false);
         t.repaint(kRepainted);
         t.service().p_RequestSave("other", false);
         t.repaintAsItCame();
     },
     true},
    {"SavedThenAnotherLoaded",
     [](KeptFiles& t) {
         t.service().p_RequestSave("mine", false);
         t.writeRepaintedJetter("other");
         t.loadFromTheDisc("other");
         t.repaintAsItCame();
     },
     true},
    {"SavedThenDeletedFromTheDisc",
     [](KeptFiles& t) {
         t.service().p_RequestSave("mine", false);
         t.service().p_RequestDelete("mine", false);
     },
     false},
    {"LoadedThenDeletedFromTheDisc",
     [](KeptFiles& t) {
         t.writeRepaintedJetter("other");
         t.loadFromTheDisc("other");
         t.service().p_RequestDelete("other", false);
     },
     false},
    {"TakenByThePoolThenDeletedThere", [](KeptFiles& t) { t.deletedFromThePool(204); }, false},
};

INSTANTIATE_TEST_SUITE_P(Session, KeptFiles, testing::ValuesIn(kSessionCases),
                         [](const testing::TestParamInfo<KeptCase>& i) { return vt_test::CaseName(i.param.name); });

}  // namespace
