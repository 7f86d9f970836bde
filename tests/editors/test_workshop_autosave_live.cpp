// The workshop's autosave while live: a brain edit made while the creature
// plays reaches the autosave as the pause after it ends, and no update of
// the play waits for its check, whose parse runs on a worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "screens/undostack.h"
#include "tests/editors/workshop_walk.h"
#include "tests/editors/workshop_walk_actions.h"

namespace {

using vt_test::WorkshopWalk;
namespace ww = vt_test::walk;

// Updates the pause and the write may take: the pause is eight at thirty a
// second, the write a few more (a bound well above both).
constexpr int kUpdatesAWriteTakes = 100;

class AutosaveWhileLive : public WorkshopWalk {
protected:
    // A seed whose creature plays hatched.
    uint32_t walkSeed() override { return 1; }
};

TEST_F(AutosaveWhileLive, ABrainEditWhilePlayingIsAutosavedWithoutAnUpdateWaitingForItsCheck) {
    c_UndoStack& stack = history();
    const std::thread::id updating = std::this_thread::get_id();
    std::atomic<int> parses{0}, parsesHere{0};
    stack.m_verdicts.m_prepare = [&](std::string_view bytes, const std::atomic<bool>& stop) {
        ++parses;
        if (std::this_thread::get_id() == updating) ++parsesHere;
        return c_UndoStack::m_PrepareAutosave(bytes, stop);
    };
    ASSERT_TRUE(ww::intoPlay(*this)) << record.Listing();
    const std::string before = stack.m_snapshots[static_cast<size_t>(stack.m_cursor)];
    const int parsesBefore = parses.load();
    // A neuron of the palette's first cell painted on an empty tile.
    openBrain();
    ASSERT_TRUE(brain().p_PaletteOpen() && !brain().m_paletteIcons.empty()) << record.Listing();
    const Ref<c_ZelGuiSVG> icon = brain().m_paletteIcons.front();
    clickOn(widgetPlace(icon, "the cell '" + icon->m_tag + "'"));
    const std::vector<Ref<c_HexTile>> empty = tiles(false);
    ASSERT_FALSE(empty.empty());
    clickOn(onTile(empty.front()));
    ASSERT_TRUE(live()) << "the brain edit took the creature out of play";
    // The edit becomes a step at the start of the next update; the pause
    // passes; each update after goes on from where the write's worker is,
    // which is waited for by its progress.
    tick();
    ASSERT_NE(stack.m_snapshots[static_cast<size_t>(stack.m_cursor)], before)
        << "the brain edit made no step" << record.Listing();
    bool started = false;
    for (int i = 0; i < kUpdatesAWriteTakes && (stack.m_autosaveWaiting || stack.p_AutosaveRunning()); ++i) {
        started = started || stack.p_AutosaveRunning();
        stack.p_WaitForAutosaveWorker();
        tick();
    }
    EXPECT_TRUE(started) << "the write never ran beside the updates";
    EXPECT_FALSE(stack.m_autosaveWaiting) << "not written within " << kUpdatesAWriteTakes << " updates";
    EXPECT_TRUE(live());
    EXPECT_EQ(vt_test::ReadFile(autosavePath()), stack.m_snapshots[static_cast<size_t>(stack.m_cursor)])
        << "the autosave is not the brain edit's step";
    EXPECT_GT(parses.load(), parsesBefore);
    EXPECT_EQ(parsesHere.load(), 0) << "the autosave was parsed on the updating thread";
}

}  // namespace
