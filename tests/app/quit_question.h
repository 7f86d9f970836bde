// The question the game asks when a quit cannot keep what the player made,
// answered as the player answers it: a click on its YES or NO, the press in
// one update and the release in the next. Shared by the tests of a quit
// that cannot keep the room editor's unsaved room or the workshop's
// autosave.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/quorvelind.h"
#include "engine/app.h"
#include "engine/host.h"
#include "engine/input.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "tests/support/child_process.h"
#include "tests/support/end_signals.h"
#include "tests/support/save_sandbox.h"

namespace vt_test {

// The question the quit asks, or "" when it asks none over mode.
inline std::string QuitQuestionAsked(const c_Quorvelind& app, const c_GameMode& mode) {
    if (!app.m_quitQuestion || mode.m_currentModal != app.m_quitQuestion || !app.m_quitQuestion->m_active) return "";
    return app.m_quitQuestion->m_questionLabel->m_text;
}

// Clicks YES or NO of the quit's question; update runs one update of the
// game as the application runs it.
template <class Update>
void AnswerQuitQuestion(const c_Quorvelind& app, bool yes, Update update) {
    ASSERT_TRUE(app.m_quitQuestion) << "no question was asked";
    const Ref<c_ZelGuiShape>& button = yes ? app.m_quitQuestion->m_yesButton : app.m_quitQuestion->m_noButton;
    Ref<c_Vector2> at = button->p_GetDrawPos();
    const float x = at->p_x() + button->m_size->p_x() * 0.5f, y = at->p_y() + button->m_size->p_y() * 0.5f;
    bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, bb_input_device->m_mouseZ);
    update();
    bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, x, y, 0);
    update();
    bb_input_device->p_MouseEvent(kHostEventMouseUp, 0, x, y, 0);
    update();
}

// The status of a child whose game went on.
constexpr int kGameWentOn = 42;

// Runs act, which must leave the game running, first in a child process: a
// game that ends there fails the test (fatally: call through
// ASSERT_NO_FATAL_FAILURE), where in the test program itself it would end
// the program as a passing run ends it. Then runs act here.
template <class Act>
void ExpectTheGameGoesOn(Act act) {
    ASSERT_EXIT(
        {
            act();
            std::_Exit(kGameWentOn);
        },
        testing::ExitedWithCode(kGameWentOn), "")
        << "the game ended";
    act();
}

// A quit an end signal asks for, in a child process (its log in logPath),
// as the host delivers it: the signal noted by the game's handler, then
// the close key, which close hands to the application. The game ends at
// once without asking, and the log says that lost (as the quit names what
// it could not keep) is lost.
inline void ExpectASignalsQuitToEndUnasked(const std::string& logPath, const EndSignalCase& signal,
                                           const std::string& lost, const std::function<void()>& close) {
    const int status = RunInChild(
        logPath, [] { return true; },
        [&] {
            hostInstallEndSignalHandlers();
            std::raise(signal.sig);
            close();
            return 1;
        });
    const std::string log = ReadFile(logPath);
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("ERROR: " + lost + " could not be kept and is lost: " + signal.name + " ended the game"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("asking whether to quit"), std::string::npos) << log;
}

}  // namespace vt_test
