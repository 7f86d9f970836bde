#include "app/quorvelind.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/host.h"
#include "engine/startup.h"

namespace {

// Makes and registers the game's one application object.
int hostMain() {
    c_Quorvelind::m_new();
    return 0;
}

}  // namespace

int HostMardovanGame::Main(int argc, char** argv) { return hostStartup(argc, argv, hostMain); }

int main(int argc, char** argv) {
    // The graphics and audio modules plug their devices into the start of the
    // game from their own static initialisers; naming their globals here makes
    // sure the linker keeps those modules in the executable.
    [[maybe_unused]] volatile const void* linked[] = {&bb_graphics_device, &bb_audio_device};
    HostMardovanGame::Main(argc, argv);
    return 0;
}
