// Pool loads, saves and deletes through a fake client: the status lines,
// downloads finishing together or in either order, a second load of a
// pending name, an error answer, and a client that never answers or none
// at all.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pool_fixture.h"

namespace {

// Request() counts saves, deletes and loads together, in the order sent. An index past the end
// gives null, so a request that was never sent fails a comparison instead of reading outside the
// vector.
class PoolRequests : public vt_test::SaveLoadTest {
protected:
    // The request the fake client got n-th.
    Ref<c_HttpRequest> Request(size_t n) const { return n < server->sent.size() ? server->sent[n].request : nullptr; }
};

// Sends one request of each kind, then polls with p_CheckSaveLoad() before and after they finish.
// Finishing a request on the fake client changes nothing by itself; the helper notices it at its
// next poll.
TEST_F(PoolRequests, FinishedRequestsLogTheirStatusAndADownloadReplacesThePlayerCreature) {
    screen->SetPlayer("jetter");
    vt_test::LogCapture log;
    Ref<c_HttpRequest> save = helper->p_RequestSave("bob", true);
    Ref<c_HttpRequest> del = helper->p_RequestDelete("old", true);
    helper->p_RequestLoad("drifter", true);
    ASSERT_EQ(server->sent.size(), 3u);
    EXPECT_EQ(server->sent[0].kind + " " + server->sent[0].name, "save bob.json");
    EXPECT_EQ(server->sent[0].body, c_CreatureFile::m_SaveToJson(*screen->player));
    EXPECT_EQ(save, Request(0));
    EXPECT_EQ(server->sent[1].kind + " " + server->sent[1].name, "delete old.json");
    EXPECT_EQ(del, Request(1));
    EXPECT_EQ(server->sent[2].kind + " " + server->sent[2].name, "load drifter.json");
    EXPECT_EQ(screen->shown.size(), 0u) << "a pool save shows nothing itself";

    helper->p_CheckSaveLoad();
    EXPECT_EQ(log.Count("STATUS:"), 0) << "nothing finished yet";
    server->Finish(save, 200, "");
    server->Finish(del, 404, "");
    server->Finish(Request(2), 200, vt_test::ShippedCreature("drifter"));
    // Used for comparison and never dereferenced, since the download replaces this creature.
    c_Creature* before = screen->player.get();
    // A fresh capture, so the counts below cover just the polls after the requests finished.
    vt_test::LogCapture finished;
    helper->p_CheckSaveLoad();
    // The second poll must find nothing left to report; if a finished request stayed pending, the
    // total of 3 would be exceeded.
    helper->p_CheckSaveLoad();
    EXPECT_EQ(finished.Count("SAVE STATUS:200"), 1);
    EXPECT_EQ(finished.Count("DELETE STATUS:404"), 1);
    EXPECT_EQ(finished.Count("LOAD CREATURE STATUS:200"), 1);
    EXPECT_EQ(finished.Count("STATUS:"), 3) << "each finished request is logged once";
    EXPECT_FALSE(helper->m_pendingSave);
    EXPECT_FALSE(helper->m_pendingDelete);
    EXPECT_TRUE(helper->m_pendingLoads.empty());
    ASSERT_NE(screen->player.get(), before);
    EXPECT_EQ(screen->player->m_name, "drifter");
}

// Downloads that are ready in the same poll are handled in name order, not in the order asked.
// "a-two" comes first and "b-one" then takes its place, so the jetter's file is what remains
// queued.
TEST_F(PoolRequests, TwoDownloadsInOneUpdateTheLastInNameOrderWins) {
    // Keeps the screen from taking a creature at once, so the winner can be read from the queue.
    screen->dishReady = false;
    vt_test::LogCapture log;
    helper->p_RequestLoad("b-one", true);
    helper->p_RequestLoad("a-two", true);
    server->Finish(Request(0), 200, vt_test::ShippedCreature("jetter"));
    server->Finish(Request(1), 200, vt_test::ShippedCreature("drifter"));
    helper->p_CheckSaveLoad();
    EXPECT_EQ(log.Count("LOAD CREATURE STATUS:200"), 2);
    EXPECT_EQ(Queued(), Compact(vt_test::ShippedCreature("jetter")));
    EXPECT_TRUE(helper->m_pendingLoads.empty());
    // The last loaded name follows the latest request, even though the other download won the
    // queue.
    EXPECT_EQ(helper->p_GetLastLoadedCreatureName(), "a-two");
}

// Two loads asked before the first download arrives: "zed" from the pool
// (the pool answers with the jetter's file), then "drifter" from the pool or
// the disc. Each creature built takes the name it was asked for, whichever
// arrives last.
struct TwoLoadsStep {
    // Indexes into the sent requests and likewise into the test's answers: 0 is "zed", 1 is
    // "drifter". Empty for the step in which the disc load alone supplies the creature.
    std::vector<size_t> answered;  // the pool requests answered before this update
    const char* name;              // the player creature's name after it
    const char* file;              // the creature its file holds
};
struct TwoLoadsCase {
    const char* label;
    // When false, "drifter" is read from the disc and just the request for "zed" reaches the
    // client.
    bool secondFromPool;
    std::vector<TwoLoadsStep> steps;
};
void PrintTo(const TwoLoadsCase& c, std::ostream* os) { *os << c.label; }

// With both answers in one update, "drifter" is handled before "zed", so the player ends up as
// "zed" holding the jetter's file. In the other cases each step shows the creature that has just
// arrived.
const TwoLoadsCase kTwoLoadsCases[] = {
    {"in_the_order_asked", true, {{{0}, "zed", "jetter"}, {{1}, "drifter", "drifter"}}},
    {"the_later_asked_first", true, {{{1}, "drifter", "drifter"}, {{0}, "zed", "jetter"}}},
    // The last in name order is built.
    {"both_in_one_update", true, {{{0, 1}, "zed", "jetter"}}},
    {"a_disc_load_between", false, {{{}, "drifter", "drifter"}, {{0}, "zed", "jetter"}}},
};

class TwoLoads : public PoolRequests, public testing::WithParamInterface<TwoLoadsCase> {};

TEST_P(TwoLoads, EachCreatureTakesTheNameItWasAskedFor) {
    const TwoLoadsCase& c = GetParam();
    // Ordered like the requests, so one index picks both the request and its answer.
    const std::string answers[] = {vt_test::ShippedCreature("jetter"), vt_test::ShippedCreature("drifter")};
    helper->p_RequestLoad("zed", true);
    helper->p_RequestLoad("drifter", c.secondFromPool);
    ASSERT_EQ(server->sent.size(), c.secondFromPool ? 2u : 1u);
    for (const TwoLoadsStep& step : c.steps) {
        for (size_t n : step.answered) server->Finish(Request(n), 200, answers[n]);
        helper->p_CheckSaveLoad();
        ASSERT_TRUE(screen->player);
        EXPECT_EQ(screen->player->m_name, step.name);
        // The name inside the file stays what the file says, "jetter" for "zed", so this tells
        // which answer was built while m_name tells what was asked for.
        EXPECT_EQ(screen->player->m_savedJson->p_GetArray(8)->p_GetObject(1)->p_GetString("name"), step.file);
    }
    EXPECT_TRUE(helper->m_pendingLoads.empty());
    // "drifter" was asked last, so it stays the last loaded name even when "zed" arrives after it.
    EXPECT_EQ(helper->p_GetLastLoadedCreatureName(), "drifter");
}

// GoogleTest allows just letters, digits and underscores in these names, so the labels in the
// table must keep to them.
INSTANTIATE_TEST_SUITE_P(Orders, TwoLoads, testing::ValuesIn(kTwoLoadsCases),
                         [](const testing::TestParamInfo<TwoLoadsCase>& i) { return std::string(i.param.label); });

// Both loads are sent, but the pending map has one entry per name and keeps the first request.
// Finishing the second is therefore not noticed, and the entry stays until the first one finishes.
TEST_F(PoolRequests, ASecondLoadOfAPendingNameKeepsTheFirstHandle) {
    vt_test::LogCapture log;
    helper->p_RequestLoad("bob", true);
    helper->p_RequestLoad("bob", true);
    ASSERT_EQ(helper->m_pendingLoads.size(), 1u);
    // The size check above comes first because operator[] would add an empty entry for a missing
    // name.
    EXPECT_EQ(helper->m_pendingLoads["bob"], Request(0));
    server->Finish(Request(1), 200, vt_test::ShippedCreature("jetter"));
    helper->p_CheckSaveLoad();
    EXPECT_EQ(log.Count("LOAD CREATURE STATUS:"), 0) << "the second handle is not watched";
    server->Finish(Request(0), 200, vt_test::ShippedCreature("jetter"));
    vt_test::LogCapture finished;
    helper->p_CheckSaveLoad();
    EXPECT_EQ(finished.Count("LOAD CREATURE STATUS:200"), 1);
    EXPECT_TRUE(helper->m_pendingLoads.empty());
}

// The status is logged as for a good download, but the body of a 404 must neither replace the
// player creature nor wait in the queue.
TEST_F(PoolRequests, AnErrorAnswerLeavesThePlayerCreature) {
    c_Creature* player = screen->SetPlayer("jetter");
    vt_test::LogCapture log;
    helper->p_RequestLoad("ghost", true);
    server->Finish(Request(0), 404, "Not Found");
    helper->p_CheckSaveLoad();
    EXPECT_EQ(log.Count("LOAD CREATURE STATUS:404"), 1);
    EXPECT_EQ(screen->player.get(), player);
    EXPECT_FALSE(player->m_dead);
    EXPECT_FALSE(helper->m_queuedCreature);
}

TEST_F(PoolRequests, WithAClientThatNeverAnswersOrNoneRequestsStayPendingSilently) {
    for (bool client : {true, false}) {
        // The first round has a client that takes requests and is never told to finish them, the
        // second has no client at all.
        c_CreatureServer::m_main = client ? bb_New<vt_test::FakePoolServer>() : nullptr;
        // The load of the first round is still pending and would otherwise satisfy the second
        // round's check for "bob".
        helper->m_pendingLoads.clear();
        vt_test::LogCapture log;
        helper->p_RequestLoad("bob", true);
        EXPECT_EQ(helper->p_RequestSave("bob", true), nullptr) << "no player creature";
        screen->SetPlayer("jetter");
        Ref<c_HttpRequest> save = helper->p_RequestSave("bob", true);
        EXPECT_EQ(save != nullptr, client);
        for (int update = 0; update < 3; ++update) helper->p_CheckSaveLoad();
        EXPECT_EQ(log.Count("STATUS:"), 0);
        // The name is entered as pending even in the round without a client, where no request
        // exists.
        EXPECT_EQ(helper->m_pendingLoads.count("bob"), 1u);
        // In the second round both are null, so the first round's handle must have been
        // overwritten.
        EXPECT_EQ(helper->m_pendingSave, save);
        // The next round again expects a save without a player creature to give null.
        screen->player = nullptr;
    }
}

}  // namespace
