#include "engine/host.h"
#include "engine/host_minimalapp.h"

namespace {

// Makes and registers the application object.
// TODO(shell): make the game's application object here once it exists.
int hostMain() {
    bb_New<HostMinimalApp>()->m_new();
    return 0;
}

}  // namespace

int HostMardovanGame::Main(int argc, char** argv) { return hostStartup(argc, argv, hostMain); }

int main(int argc, char** argv) {
    HostMardovanGame::Main(argc, argv);
    return 0;
}
