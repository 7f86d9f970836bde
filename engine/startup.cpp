/*
 * Brings the process up in a fixed order: GLFW, the host object, the arguments, signal handlers
 * and locale, the module globals, then the application's hostMain. The main loop runs only if the
 * host has a delegate once hostMain returns.
 */
#include "engine/startup.h"

#include <GLFW/glfw3.h>

#include <clocale>
#include <cstdlib>
#include <memory>

#include "core/abstractvector.h"
#include "core/fatal.h"
#include "core/random.h"
#include "engine/app.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/screen.h"

std::vector<std::string> bb_std_args;

// ---------------------------------------------------------------------------
// Start-up

void hostInit() {
    // The application framework.
    bb_app__app = nullptr;
    bb_app__delegate = nullptr;
    bb_app__game = HostGame::_game;
    // The input module.
    bb_input_device = nullptr;
    // The framework's sizes and display modes.
    bb_app__devWidth = bb_app__devHeight = 0;
    bb_app__framebufWidth = bb_app__framebufHeight = 0;
    bb_app__displayModes.clear();
    bb_app__desktopMode = nullptr;
    // The random generator.
    bb_random_Seed = 1234;
    // The framework's update rate.
    bb_app__updateRate = 0;
    // The generic vectors.
    c_AbstractVector<c_IntObject>::m_Default_AutoGrow = false;
    c_AbstractVector<c_IntObject>::m_Default_GrowthMultiplier = 1.5f;
    c_AbstractVector<c_IntObject>::m_NIL = nullptr;
    // The screen module.
    bb_screen_WindowCreated = true;
    bb_screen_CurrentWindowMode = nullptr;
}

int bb_std_main(int argc, char** argv, int (*hostMain)()) {
    bb_std_args.clear();
    // A null entry becomes an empty string, because std::string cannot be built from null; indexes
    // still match argv.
    for (int i = 0; i < argc; ++i) bb_std_args.emplace_back(argv[i] ? argv[i] : "");
    hostInstallSignalHandlers();
    hostInstallEndSignalHandlers();
    // Only the character category is set, so number formatting keeps its decimal point.
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8")) std::setlocale(LC_CTYPE, "");
    hostInit();
    if (hostMain) hostMain();
    return 0;
}

int hostStartup(int argc, char** argv, int (*hostMain)()) {
    // GLFW allows this before glfwInit, so errors during initialisation reach the callback too.
    glfwSetErrorCallback(onGlfwError);
    if (!glfwInit()) {
        hostPrint("glfwInit failed");
        std::exit(-1);
    }
    auto host = std::make_unique<HostMardovanGame>();
    bb_std_main(argc, argv, hostMain);
    if (host->Delegate()) host->Run();
    // Left to the end of the scope, the host would be destroyed after glfwTerminate.
    host.reset();
    glfwTerminate();
    return 0;
}
