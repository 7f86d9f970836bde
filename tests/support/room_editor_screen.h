// The room editor on a 1024 by 768 window of the real game: where its
// widgets stand, where a room's point shows, and the room's cells read back
// from the JSON the editor logs (F2).
#pragma once

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/screenshot.h"

namespace vt_test {

// On a 1024 by 768 window the editor shows its first 24 by 24 room with the
// room's centre (600, 600) in the window's middle, 31 room pixels in 20.
inline constexpr float kRoomCentre = 600.0f;
inline constexpr float kScale = 20.0f / 31.0f;
inline constexpr int kRoomMidX = 512, kRoomMidY = 384;

// Where widgets stand on that window: the world map's "Room Editor" button,
// the marker tool's name box, the hamburger icon and the test icon above it,
// the third tileset letter ("reef" of "game", "ocean", "reef"), the batch
// bar's second picture ("rock" of "plant", "rock", "weed"), the stamps icon
// and the first entry of its list ("reef").
inline constexpr int kEditorButtonX = 100, kEditorButtonY = 16;
inline constexpr int kNameBoxX = 583, kNameBoxY = 32;
inline constexpr int kHamburgerX = 34, kHamburgerY = 738;
inline constexpr int kTestX = 34, kTestY = 610;
inline constexpr int kReefX = 550, kReefY = 30;
inline constexpr int kRockX = 98, kRockY = 90;
inline constexpr int kStampsX = 994, kStampsY = 30;
inline constexpr int kFirstStampX = 700, kFirstStampY = 124;
// Where the pointer waits while a screenshot is taken: over the room, so
// every shot draws the same highlighted cell there.
inline constexpr int kParkX = 820, kParkY = 680;

// The game's screenshot with the pointer parked, read back (kept in
// $VT_TEST_SHOTS under the name given, if any); an empty picture when none
// came.
inline Bitmap parkedShot(Game& game, const std::string& keepAs = "") {
    game.pointAt(kParkX, kParkY);
    const std::string path = game.screenshot();
    Bitmap bmp;
    if (path.empty()) return bmp;
    bmp.load(path);
    if (!keepAs.empty()) SaveShotFile(path, keepAs);
    std::filesystem::remove(path);
    return bmp;
}

// Opens the hamburger's column of icons, the test icon among them: clicked
// again while the column does not show, as a dialog still closing on a busy
// game takes the clicks. The icon toggles the column, so a click is given
// again only after kMenuLookSeconds of pictures without it.
inline constexpr int kMenuLookSeconds = 4;
inline bool openEditorMenu(Game& game) {
    const Bitmap closed = parkedShot(game);
    const auto shown = [&closed](const Bitmap& b) { return b.differs(closed, 0, kTestY - 30, 70, kTestY + 30) > 300; };
    for (int i = 0; i < 4; ++i) {
        game.click(kHamburgerX, kHamburgerY);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kMenuLookSeconds);
        do {
            if (shown(parkedShot(game, "editor_menu.bmp"))) return true;
        } while (std::chrono::steady_clock::now() < until);
    }
    return false;
}

// Types a name into the marker tool's name box. The box shows, white,
// a while after the tool's key on a busy game, and a click on it before
// then is lost: the pictures are taken until it shows; false when it never
// does. A click on the box only gives it the keys, so it is clicked twice,
// as a busy game may let one click pass between two of its frames. While
// the box has the keys it takes Ctrl+P too, so no picture is taken then.
inline bool typeMarkerName(Game& game, const std::string& keys) {
    const auto box = [](const Bitmap& b) {
        return b.near(255, 255, 255, 10, kNameBoxX - 80, kNameBoxY - 12, kNameBoxX + 80, kNameBoxY + 12);
    };
    Bitmap shown = parkedShot(game);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
    while (box(shown) < 1000 && std::chrono::steady_clock::now() < until)
        shown = parkedShot(game, "editor_name_box.bmp");
    if (box(shown) < 1000) return false;
    game.click(kNameBoxX, kNameBoxY);
    game.click(kNameBoxX, kNameBoxY);
    game.keys(keys);
    return true;
}

struct Site {
    float x = 0, y = 0;
    bool open = false;
};

struct ScreenPoint {
    int x, y;
};

inline ScreenPoint screenOf(float x, float y) {
    return {int(std::lround(kRoomMidX + (x - kRoomCentre) * kScale)),
            int(std::lround(kRoomMidY + (y - kRoomCentre) * kScale))};
}

// The room JSON the editor logged last (F2) from the offset on.
inline std::string lastRoom(const std::string& log, size_t from) {
    const std::string head = "[{\"creature\":";
    const size_t at = log.rfind(head);
    if (at == std::string::npos || at < from) return "";
    return log.substr(at, log.find('\n', at) - at);
}

// The cell sites of a room JSON, open when the cell has no flag at all.
inline std::vector<Site> sitesOf(const std::string& room) {
    std::vector<Site> out;
    const std::regex cell(R"re(\{([^{}]*)"x":(-?[0-9]+),"y":(-?[0-9]+)\})re");
    for (auto it = std::sregex_iterator(room.begin(), room.end(), cell); it != std::sregex_iterator(); ++it)
        out.push_back({std::stof((*it)[2]), std::stof((*it)[3]), (*it)[1].length() == 0});
    return out;
}

// The open site nearest the point whose open neighbours reach at least 45
// pixels around it: a stroke there fills water.
inline Site openSiteNear(const std::vector<Site>& sites, float x, float y) {
    Site best;
    float bestD = 1e9f;
    for (const Site& s : sites) {
        if (!s.open) continue;
        bool walled = false;
        for (const Site& o : sites) walled |= !o.open && std::hypot(o.x - s.x, o.y - s.y) < 45.0f;
        const float d = std::hypot(s.x - x, s.y - y);
        if (!walled && d < bestD) {
            bestD = d;
            best = s;
        }
    }
    return best;
}

}  // namespace vt_test
