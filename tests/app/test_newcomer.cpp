// The two tutorials played as a newcomer plays them, on the real executable:
// from the title to the Tutorials submap along the playthrough's road, then
// every click and drag inside a level found from the screen. Each step's
// voice line is read from the log ("QUEUEING line ..."), the gold ring is
// found in a screenshot and clicked, or dragged from, inside; where the line
// says "just right of your creature" the creature's core is found in the
// picture. No place of a palette icon, a button or a brain tile is known in
// advance. First Swim and Second Sight are both won; First Swim once more
// after going back to editing, where the creature comes back whole, and
// left after its "replay?", which still unlocks the next levels. Each
// step's screenshot goes to $VT_TEST_SHOTS when that is set. A First Swim
// won and the game left without leaving the level (Ctrl+Q over the end
// screen, the window closed over the question whether to leave) still opens
// Second Sight at the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/game_window_helpers.h"
#include "tests/support/game_run.h"
#include "tests/support/screenshot.h"
#include "tests/support/window_close.h"

namespace fs = std::filesystem;
using namespace vt_test;

namespace {

// The ring is drawn in the interface's gold, unsmoothed, as a twelve-sided
// outline 12 pixels wide whose radius swings between 40 and 60.
constexpr int kRingGold[3] = {232, 171, 49};
constexpr int kRingTolerance = 12;
constexpr double kRingHalfWidth = 6, kRingMinRadius = 40, kRingMaxRadius = 60;
// A piece of gold must be this large to be a ring's arc: a letter of the
// objective in the top bar is far smaller.
constexpr int kRingMinPixels = 600;
// The arc shown must cover this many of the 24 sectors of 15 degrees: a
// ring around a corner button is cut by two edges of the window, and keeps
// at least 150 degrees.
constexpr int kRingSectors = 24, kRingMinSectors = 8;
// A ring that stands within this many pixels of another stands still.
constexpr double kStill = 4;

struct Ring {
    double x = 0, y = 0, radius = 0;
    int pixels = 0;
};

double distance(const Ring& a, const Ring& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The circle through points (x, y) that fits them best in the algebraic
// sense (x² + y² + Dx + Ey + F = 0 in least squares): for the pixels of a
// thick ring, or of an arc of one, its centre and middle radius.
std::optional<Ring> fitCircle(const std::vector<std::pair<int, int>>& points) {
    if (points.size() < 3) return std::nullopt;
    double mx = 0, my = 0;
    for (const auto& [x, y] : points) {
        mx += x;
        my += y;
    }
    mx /= double(points.size());
    my /= double(points.size());
    // The sums of the normal equations, about the points' mean.
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    const double n = double(points.size());
    for (const auto& [px, py] : points) {
        const double x = px - mx, y = py - my, z = x * x + y * y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sx += x;
        sy += y;
        sxz += x * z;
        syz += y * z;
        sz += z;
    }
    // Solves [sxx sxy sx; sxy syy sy; sx sy n] (D E F) = -(sxz syz sz).
    std::array<std::array<double, 4>, 3> m{{{sxx, sxy, sx, -sxz}, {sxy, syy, sy, -syz}, {sx, sy, n, -sz}}};
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        if (std::fabs(m[pivot][c]) < 1e-9) return std::nullopt;
        std::swap(m[c], m[pivot]);
        for (int r = 0; r < 3; ++r) {
            if (r == c) continue;
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
        }
    }
    const double d = m[0][3] / m[0][0], e = m[1][3] / m[1][1], f = m[2][3] / m[2][2];
    const double cx = -d / 2, cy = -e / 2, r2 = cx * cx + cy * cy - f;
    if (r2 <= 0) return std::nullopt;
    return Ring{cx + mx, cy + my, std::sqrt(r2), int(points.size())};
}

// The ring a piece of gold makes, if it makes one: a circle fitted to it
// (and fitted again to the pixels near the first fit, so a thin gold line
// touching the ring does not pull it), of the ring's radius, most of the
// piece lying on it, the arc going round far enough.
std::optional<Ring> ringOf(const std::vector<std::pair<int, int>>& piece) {
    std::optional<Ring> circle = fitCircle(piece);
    if (!circle) return std::nullopt;
    const auto near = [&](const Ring& c) {
        std::vector<std::pair<int, int>> on;
        for (const auto& [x, y] : piece)
            if (std::fabs(std::hypot(x - c.x, y - c.y) - c.radius) <= kRingHalfWidth + 3) on.emplace_back(x, y);
        return on;
    };
    const std::vector<std::pair<int, int>> first = near(*circle);
    circle = fitCircle(first);
    if (!circle) return std::nullopt;
    const std::vector<std::pair<int, int>> on = near(*circle);
    if (circle->radius < kRingMinRadius - kRingHalfWidth || circle->radius > kRingMaxRadius + kRingHalfWidth)
        return std::nullopt;
    if (on.size() < piece.size() * 85 / 100 || int(on.size()) < kRingMinPixels) return std::nullopt;
    std::array<int, kRingSectors> sectors{};
    for (const auto& [x, y] : on) {
        const double a = std::atan2(y - circle->y, x - circle->x) + M_PI;
        ++sectors[size_t(std::min(kRingSectors - 1, int(a / (2 * M_PI) * kRingSectors)))];
    }
    if (std::count_if(sectors.begin(), sectors.end(), [](int s) { return s >= 5; }) < kRingMinSectors)
        return std::nullopt;
    circle->pixels = int(on.size());
    return circle;
}

// The tutorial's ring in a picture: of the connected pieces of the ring's
// gold, the largest that makes a ring. The objective's gold letters, a
// neuron's gold glow or the gold line to a hovered organ make none.
std::optional<Ring> findRing(const Bitmap& bmp) {
    const int w = bmp.width, h = bmp.height;
    std::vector<uint8_t> gold(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* px = &bmp.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            gold[size_t(y) * size_t(w) + size_t(x)] = std::abs(px[0] - kRingGold[0]) <= kRingTolerance &&
                                                      std::abs(px[1] - kRingGold[1]) <= kRingTolerance &&
                                                      std::abs(px[2] - kRingGold[2]) <= kRingTolerance;
        }
    std::optional<Ring> best;
    std::vector<std::pair<int, int>> piece, todo;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (gold[size_t(y0) * size_t(w) + size_t(x0)] != 1) continue;
            piece.clear();
            todo.assign(1, {x0, y0});
            gold[size_t(y0) * size_t(w) + size_t(x0)] = 2;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                piece.emplace_back(x, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        uint8_t& g = gold[size_t(ny) * size_t(w) + size_t(nx)];
                        if (g != 1) continue;
                        g = 2;
                        todo.emplace_back(nx, ny);
                    }
            }
            if (int(piece.size()) < kRingMinPixels) continue;
            const std::optional<Ring> ring = ringOf(piece);
            if (ring && (!best || ring->pixels > best->pixels)) best = ring;
        }
    return best;
}

// The creature's core: the big beige part between the top bar and the
// bottom bar (the tutorials' rooms hold no other creature of its colour;
// the camera does not always keep it in the middle, by a room's edge), its
// centre and half its width along its middle row.
constexpr int kCore[3] = {201, 191, 168};
constexpr int kCoreTolerance = 14, kCoreMinPixels = 1000;
constexpr int kPlayTop = 60, kPlayBottom = 700;
struct Core {
    int x = 0, y = 0, halfWidth = 0;
};
std::optional<Core> findCore(const Bitmap& bmp) {
    const auto beige = colour(kCore[0], kCore[1], kCore[2], kCoreTolerance);
    const Patch patch = patchIn(bmp, 0, kPlayTop, bmp.width, kPlayBottom, beige);
    if (patch.pixels < kCoreMinPixels) return std::nullopt;
    Core core{patch.middle.first, patch.middle.second, 0};
    // The core's middle holds the blue of its neuron: its width is that of
    // the beige along the row, from the first pixel to the last.
    int left = core.x, right = core.x;
    for (int x = 0; x < bmp.width; ++x)
        if (beige(&bmp.rgb[(size_t(core.y) * size_t(bmp.width) + size_t(x)) * 3])) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    core.halfWidth = (right - left) / 2;
    if (core.halfWidth <= 0) return std::nullopt;
    return core;
}

// A limb fixed "just right" (or left) of the core: the click lies on the
// core's middle row, this many half widths out from its centre.
constexpr double kBesideCore = 1.2;

// The brain view's blue, over most of the screen's right half while open.
bool brainShows(const Bitmap& b) { return b.near(77, 105, 139, 6, 0, 0, b.width, b.height) > 20000; }

// The beacon's catch, looked for this many times this many seconds apart.
// A jet-driven swim reaches the beacon within seconds; the looks leave room
// for a busy machine of two cores drawing in software.
constexpr const char* kCaught = "set level var 'caught' to '1'";
constexpr int kSwimLooks = 12, kSwimLookSeconds = 15;

// The end screen: a band of nearly black smoke along the bottom 190 pixels
// of the window, "replay?" right of its centre as "< back" is left of it.
// It shows when most of the band, less a margin, is that dark.
constexpr int kEndBandTop = 768 - 190 + 10, kEndBandBottom = 768 - 10;
constexpr int kSmokeTolerance = 16;
constexpr double kEndBandShare = 0.6;
constexpr int kEndReplayX = 1024 / 2 + 80;
bool endScreenShows(const Bitmap& b) {
    const int dark = b.near(0, 0, 0, kSmokeTolerance, 0, kEndBandTop, b.width, kEndBandBottom);
    return dark > kEndBandShare * b.width * (kEndBandBottom - kEndBandTop);
}

// How long the ring is looked for while the button is held down in it: a
// busy game draws the ring on the neuron to let go on seconds later.
constexpr int kHeldSeconds = 10;
// The play bar at the top left, its play (or stop) icon bright on black.
constexpr int kPlayBarRight = 140, kPlayBarBottom = 60;
// What a creature file holds of a jet, a pacemaker, an eye and a wire.
const std::string kJetMark = "\"n\":\"Jet\"", kPacemakerMark = "\"name\":\"Pacemaker\"", kEyeMark = "\"n\":\"Eye\"",
                  kWireMark = "\"n\":\"Excite\"";

// A free spot "inside the ring" beside a neuron the ring circles: the
// directions tried, as a player tries the tiles around it, and how far out,
// as a part of the ring's inner radius.
constexpr double kSpotDegrees[] = {210, 150, 270, 90, 330, 30};
constexpr double kSpotReach = 0.8;

class WindowNewcomer : public testing::Test {
protected:
    Game game;
    int shots = 0;
    // The play button, where the ring that took the creature live stood;
    // the stop button stands there while live.
    std::optional<Ring> playButton;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
        if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    }
    size_t mark() const { return game.logSize(); }
    // Waits for a line written after the mark; fails with the log since.
    bool after(size_t from, const std::string& line, int seconds = 20) {
        if (game.waitFor(line, seconds, from)) return true;
        ADD_FAILURE() << "no \"" << line << "\" in:\n" << game.log().substr(std::min(from, game.log().size()));
        return false;
    }
    // The game's screenshot, kept in $VT_TEST_SHOTS as the step's picture
    // (a later picture of the same step takes its place). A busy game, a
    // level loading, may miss a Ctrl+P.
    Bitmap shot(const std::string& name) {
        std::string path;
        for (int i = 0; i < 3 && path.empty(); ++i) path = game.screenshot();
        Bitmap bmp;
        if (path.empty() || !bmp.load(path)) return bmp;
        char number[8];
        std::snprintf(number, sizeof number, "%02d_", shots);
        vt_test::SaveShotFile(path, std::string("newcomer_") + number + name + ".bmp");
        fs::remove(path);
        return bmp;
    }
    // The ring once it stands still (an icon bar slides in, a view eases),
    // in two pictures in a row taken kStillMs apart; none when it does not
    // within kGameWaitSeconds. The last picture is kept in `seen` when given.
    std::optional<Ring> ring(const std::string& name, Bitmap* seen = nullptr) {
        ++shots;
        std::optional<Ring> last;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
        for (bool first = true;; first = false) {
            if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
            const Bitmap bmp = shot(name);
            const std::optional<Ring> now = findRing(bmp);
            if (seen) *seen = bmp;
            if (now && last && distance(*now, *last) <= kStill) return now;
            last = now;
            if (std::chrono::steady_clock::now() >= until) break;
        }
        ADD_FAILURE() << name << ": no ring standing still in " << kGameWaitSeconds << " s";
        return std::nullopt;
    }
    void clickAt(const Ring& r) { game.click(int(std::lround(r.x)), int(std::lround(r.y))); }
    // Clicks inside the ring until the log answers; the ring clicked last,
    // none when the log never answered.
    std::optional<Ring> clickRing(const std::string& name, const std::string& answer, int tries = 4) {
        const size_t from = mark();
        for (int i = 0; i < tries; ++i) {
            const std::optional<Ring> r = ring(name);
            if (!r) return std::nullopt;
            clickAt(*r);
            if (game.waitFor(answer, 6, from)) return r;
        }
        after(from, answer, 1);
        return std::nullopt;
    }
    // Picks the limb the ring leads to: its category's tab, which brings its
    // icons out and the ring onto the limb's icon, then the icon. A picked
    // limb hangs on the core, which lights up white under it; a click that
    // a busy game let pass leaves the ring where it stood and the core
    // beige, and is made again.
    bool pickLimb(const std::string& name, const Core& core) {
        const auto beigeCore = [&core](const Bitmap& b) {
            return b.near(kCore[0], kCore[1], kCore[2], kCoreTolerance, core.x - core.halfWidth,
                          core.y - core.halfWidth, core.x + core.halfWidth, core.y + core.halfWidth);
        };
        std::optional<Ring> last = ring(name + "_tab");
        for (int i = 0; i < 5 && last; ++i) {
            clickAt(*last);
            if (!settle(game)) return false;
            Bitmap seen;
            const std::optional<Ring> now = ring(name, &seen);
            if (now && distance(*now, *last) <= kStill && beigeCore(seen) < kCoreMinPixels) return true;
            last = now;
        }
        ADD_FAILURE() << name << ": no limb picked from the ring";
        return false;
    }
    // The core once it stands still in two pictures in a row taken kStillMs
    // apart (the camera eases onto the creature after a change).
    std::optional<Core> core(const std::string& name) {
        ++shots;
        std::optional<Core> last;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
        for (bool first = true;; first = false) {
            if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
            const std::optional<Core> now = findCore(shot(name));
            if (now && last && std::abs(now->x - last->x) <= 1 && std::abs(now->y - last->y) <= 1) return now;
            last = now;
            if (std::chrono::steady_clock::now() >= until) break;
        }
        ADD_FAILURE() << name << ": the creature's core does not stand still";
        return std::nullopt;
    }
    // Fixes a limb straight out from the core as its line asks (to the right
    // with side 1, to the left with -1): the limb picked from the ring, then
    // a click beside the core on its middle row, until the level takes the
    // next step. A limb the level finds crooked is taken back by the undo
    // button its ring then circles, and fixed again.
    bool fixLimb(const std::string& name, int side, const std::string& next, const std::string& crooked) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<Core> c = core(name + "_core");
            if (!c) return false;
            if (!pickLimb(name, *c)) return false;
            const size_t from = mark();
            game.click(c->x + side * int(std::lround(kBesideCore * c->halfWidth)), c->y);
            if (game.waitFor(next, 8, from)) return true;
            if (game.log().find(crooked, from) == std::string::npos) continue;
            if (!clickRing(name + "_undo", "getting undo step")) return false;
        }
        ADD_FAILURE() << name << ": the level never took the limb\n" << game.log();
        return false;
    }
    // Paints the cell picked at the palette's ring on a free spot inside the
    // ring, beside the neuron it circles, with a tap as a touchpad gives it
    // (press and release at once): the spots around it are tried in
    // turn until the level takes the next step. The picture that finds the
    // ring is taken with Ctrl+P, and Ctrl hands the brain editor to its move
    // tool, which lets the paint go: before each spot the paint is picked
    // again where the palette's ring stood, and the game let settle without
    // Ctrl.
    bool paintInsideTheRing(const std::string& name, const Ring& palette, const std::string& paint,
                            const std::string& next) {
        const std::optional<Ring> r = ring(name);
        if (!r) return false;
        const size_t from = mark();
        const double reach = kSpotReach * (r->radius - kRingHalfWidth);
        for (const double degrees : kSpotDegrees) {
            const size_t picking = mark();
            clickAt(palette);
            if (!game.waitFor(paint, 6, picking) || !settle(game)) continue;
            const double a = degrees * M_PI / 180;
            game.tap(int(std::lround(r->x + reach * std::cos(a))), int(std::lround(r->y + reach * std::sin(a))));
            if (game.waitFor(next, 5, from)) return true;
        }
        return after(from, next, 1);
    }
    // Drags from inside the ring to where the ring leads once the button is
    // down: the button is pressed inside it and held while a picture is
    // taken, which shows the ring on the neuron to let go on; the pointer
    // moves there and lets go. A picture's Ctrl hands a held button to the
    // brain's move tool, so when the level does not take the next step the
    // drag is made again from the ring to that neuron, button held all the
    // way.
    bool dragAlongTheRing(const std::string& name, const std::string& next) {
        const size_t from = mark();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<Ring> source = ring(name);
            if (!source) return false;
            const std::string w = game.window();
            const int sx = int(std::lround(source->x)), sy = int(std::lround(source->y));
            run("xdotool mousemove --window " + w + " " + std::to_string(sx) + " " + std::to_string(sy) +
                "; sleep 0.3; xdotool mousedown 1; sleep 0.5");
            ++shots;
            std::optional<Ring> target;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kHeldSeconds);
            while (!(target && distance(*target, *source) > 2 * kRingHalfWidth) &&
                   std::chrono::steady_clock::now() < until) {
                if (target) std::this_thread::sleep_for(std::chrono::milliseconds(kShotGapMs));
                target = findRing(shot(name + "_held"));
            }
            const bool moved = target && distance(*target, *source) > 2 * kRingHalfWidth;
            const int tx = moved ? int(std::lround(target->x)) : sx, ty = moved ? int(std::lround(target->y)) : sy;
            run("xdotool mousemove --window " + w + " " + std::to_string(tx) + " " + std::to_string(ty) +
                "; sleep 0.3; xdotool mouseup 1");
            if (!moved) {
                ADD_FAILURE() << name << ": the ring did not lead anywhere while the button was held";
                continue;
            }
            if (game.waitFor(next, 5, from)) return true;
            game.drag(sx, sy, tx, ty);
            if (game.waitFor(next, 6, from)) return true;
        }
        return after(from, next, 1);
    }
    // Goes live through the ring on the play button, at the top speed,
    // closes the brain view with the "Brain" button where that step's ring
    // stood (drawn over the water it slows a software-drawn game to a
    // crawl), and waits for the beacon to catch the creature and the
    // level's last line. The creature the steps built swims there under
    // its own power on its first start, as the level promises.
    void swimToTheBeacon(const std::string& name, const Ring& brainButton, const std::string& swimLine,
                         const std::string& doneLine) {
        const size_t from = mark();
        playButton = clickRing(name, "[ going live ]");
        ASSERT_TRUE(playButton);
        // A line plays once in a level: a second swim waits for none.
        if (!swimLine.empty()) {
            ASSERT_TRUE(after(from, "QUEUEING line " + swimLine));
        }
        game.keys("bracketright bracketright");
        ++shots;
        for (int i = 0; i < 4 && brainShows(shot(name + "_swim")); ++i) {
            clickAt(brainButton);
            settle(game);
        }
        bool caught = false;
        for (int i = 0; i < kSwimLooks && !caught; ++i) {
            caught = game.waitFor(kCaught, kSwimLookSeconds, from);
            shot(name + "_swim");
        }
        ASSERT_TRUE(caught || after(from, kCaught, 1));
        if (!doneLine.empty()) {
            ASSERT_TRUE(after(from, "QUEUEING line " + doneLine));
        }
        ++shots;
        shot(name + "_won");
    }
    // Clicks a point until the log answers after the mark: the end screen's
    // buttons answer only once they show, and both levels log the same.
    bool clickUntilAfter(int x, int y, const std::string& answer, int tries = 10) {
        const size_t from = mark();
        for (int i = 0; i < tries; ++i) {
            game.click(x, y);
            if (game.waitFor(answer, 2, from)) return true;
        }
        return after(from, answer, 1);
    }
    // The end screen once it shows, in the pictures of kGameWaitSeconds.
    bool endScreenComes(const std::string& name) {
        ++shots;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
        for (bool first = true;; first = false) {
            if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(kShotGapMs));
            if (endScreenShows(shot(name))) return true;
            if (std::chrono::steady_clock::now() >= until) break;
        }
        ADD_FAILURE() << name << ": no end screen";
        return false;
    }
    // Back in the workshop after a win, the creature is the one the player
    // built: the level's ring stands on the play button again, the step of
    // a creature with a jet driven by a wired pacemaker (a bare core would
    // be asked for its jet on the body editor's tab), and the autosave
    // holds the jet. No end screen stays.
    void expectTheBuiltCreatureBack(const std::string& name) {
        Bitmap seen;
        const std::optional<Ring> r = ring(name, &seen);
        ASSERT_TRUE(r && playButton);
        EXPECT_LE(distance(*r, *playButton), kStill) << name << ": the ring is not on the play button";
        EXPECT_FALSE(endScreenShows(seen)) << name << ": an end screen stays";
        EXPECT_NE(readAll(game.save / "logs" / "autosaved_creature.json").find("\"jet\""), std::string::npos)
            << name << ": the autosave holds no jet";
    }
    // The end screen's "< back" and yes of the return question, which
    // leads to the tutorials' submap.
    void leaveTheWonLevel(const std::string& answer) {
        const size_t from = mark();
        ASSERT_TRUE(clickUntilAfter(kEndBackX, kEndBackY, "Level script event: 'level_complete_back'"));
        ASSERT_TRUE(after(from, "~ activating modal ~"));
        ASSERT_TRUE(clickUntilAfter(kYesX, kYesY, answer));
    }
    // The water stopped ("[" down to 0 %), then live: the creature waits
    // where it was built while the player finishes it.
    void goLiveWithTheWaterStopped() {
        const size_t from = mark();
        game.keys("bracketleft bracketleft bracketleft");
        ASSERT_TRUE(after(from, "- simulation speed 0%"));
        game.keys("space");
        ASSERT_TRUE(after(from, "[ going live ]"));
    }
    // The creature finished while live with the water stopped: the water
    // let go at 300 %, the brain view closed by its button, the swim to the
    // beacon until the catch and the level's last line.
    void swimOnToTheBeacon(const std::string& name, const Ring& brainButton, const std::string& doneLine) {
        const size_t from = mark();
        game.keys("bracketright bracketright bracketright bracketright bracketright");
        ASSERT_TRUE(after(from, "- simulation speed 300%"));
        ++shots;
        for (int i = 0; i < 4 && brainShows(shot(name)); ++i) {
            clickAt(brainButton);
            settle(game);
        }
        bool caught = false;
        for (int i = 0; i < kSwimLooks && !caught; ++i) {
            caught = game.waitFor(kCaught, kSwimLookSeconds, from);
            shot(name);
        }
        ASSERT_TRUE(caught || after(from, kCaught, 1));
        ASSERT_TRUE(after(from, "QUEUEING line " + doneLine));
    }
    // From the title through PLAY, the world map and the Tutorials submap
    // into First Swim, won by its steps: a jet straight out on the right,
    // the brain editor, the pacemaker picked, painted beside the jet's motor
    // neuron and connected onto it, live, and the swim to the beacon, until
    // the end screen shows. The steps' pictures are named after `prefix`.
    void winFirstSwim(const std::string& prefix) {
        ASSERT_TRUE(openMap(game)) << game.log();
        ASSERT_TRUE(openTutorials(game)) << "the tutorials' submap";
        const size_t from = mark();
        ASSERT_TRUE(clickUntil(game, kFirstSwim.x, kFirstSwim.y, "making new game 'tutorials/full/level.mc'", 3, 6))
            << game.log().substr(from);
        ASSERT_TRUE(after(from, "setting player creature as", 30));
        ASSERT_TRUE(after(from, "QUEUEING line first_jet"));
        ASSERT_TRUE(fixLimb(prefix + "first_jet", 1, "QUEUEING line first_brain", "QUEUEING line first_jet_fix"));
        firstSwimBrainButton = clickRing(prefix + "first_brain", "QUEUEING line first_pacemaker");
        ASSERT_TRUE(firstSwimBrainButton);
        const std::optional<Ring> palette = clickRing(prefix + "first_pacemaker", "QUEUEING line first_paint");
        ASSERT_TRUE(palette);
        ASSERT_TRUE(paintInsideTheRing(prefix + "first_paint", *palette, "setting cell paint : 'pacemaker'",
                                       "QUEUEING line first_connect"));
        ASSERT_TRUE(dragAlongTheRing(prefix + "first_connect", "QUEUEING line first_live"));
        swimToTheBeacon(prefix + "first_live", *firstSwimBrainButton, "first_swim", "first_done");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(endScreenComes(prefix + "first_end"));
    }
    // The "Brain" button, where First Swim's ring stood on it.
    std::optional<Ring> firstSwimBrainButton;
    // The stop button: the bright icon in the play bar at the top left.
    void pressStop(const std::string& name) {
        ++shots;
        const Patch stop = patchIn(shot(name), 0, 0, kPlayBarRight, kPlayBarBottom,
                                   [](const uint8_t* p) { return p[0] > 55 && p[1] > 55 && p[2] > 55; });
        ASSERT_GT(stop.pixels, 0) << name << ": no stop button";
        const size_t from = mark();
        ASSERT_TRUE(clickUntilAfter(stop.middle.first, stop.middle.second, "[ you are loved ]"));
        ASSERT_TRUE(after(from, "setting player creature as"));
    }
    // Back in the workshop, the creature holds every edit made while live:
    // the level asks to go live (its step for a creature that has them all)
    // with its ring on the play button, the creature's file that F2 logs and
    // the autosave (the history's current step) hold them, and no end
    // screen stays.
    void expectTheEditsBack(const std::string& name, size_t stopped, const std::string& liveLine,
                            const std::vector<std::string>& marks) {
        ASSERT_TRUE(after(stopped, "QUEUEING line " + liveLine));
        Bitmap seen;
        const std::optional<Ring> r = ring(name, &seen);
        ASSERT_TRUE(r);
        EXPECT_FALSE(endScreenShows(seen)) << name << ": an end screen stays";
        EXPECT_LE(r->x, kPlayBarRight) << name << ": the ring is not on the play button";
        const size_t from = mark();
        game.keys("F2");
        ASSERT_TRUE(after(from, "\"version\":\"0.7.16\""));
        const std::string logged = game.log().substr(from);
        const std::string autosave = readAll(game.save / "logs" / "autosaved_creature.json");
        for (const std::string& m : marks) {
            EXPECT_NE(logged.find(m), std::string::npos) << name << ": the workshop's creature lacks " << m;
            EXPECT_NE(autosave.find(m), std::string::npos) << name << ": the autosave lacks " << m;
        }
    }
};

}  // namespace

TEST_F(WindowNewcomer, WinsBothTutorialsByTheRing) {
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\nvolume_music\t0.0\n" +
                 kNoPatternBook);
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();

    winFirstSwim("");
    if (HasFatalFailure()) return;
    const std::optional<Ring> brainButton = firstSwimBrainButton;

    // Won, the player goes back to editing by the stop button to look at
    // the creature they built: it comes back whole, and the end screen goes
    // with the win.
    size_t from = mark();
    ASSERT_TRUE(clickUntilAfter(int(std::lround(playButton->x)), int(std::lround(playButton->y)), "[ you are loved ]"));
    ASSERT_TRUE(after(from, "setting player creature as"));
    expectTheBuiltCreatureBack("first_back_to_editing");
    if (HasFatalFailure()) return;
    // Live again, the next catch wins again: the end screen answers
    // "replay?", which takes the player back to the workshop and the
    // creature once more.
    swimToTheBeacon("first_live_again", *brainButton, "", "");
    if (HasFatalFailure()) return;
    from = mark();
    ASSERT_TRUE(clickUntilAfter(kEndReplayX, kEndBackY, "Level script event: 'level_complete_next'", 20));
    ASSERT_TRUE(after(from, "[ you are loved ]"));
    expectTheBuiltCreatureBack("first_replayed");
    if (HasFatalFailure()) return;
    // Left now, no longer completed, the level still unlocks what its win
    // unlocks: Escape asks, yes leaves for the submap.
    from = mark();
    game.keys("Escape");
    ASSERT_TRUE(after(from, "~ activating modal ~"));
    ASSERT_TRUE(clickUntilAfter(kYesX, kYesY, "UNLOCKED LEVEL : Second Sight"));
    ASSERT_TRUE(after(from, "UNLOCKED LEVEL : Kelp Race"));

    // Second Sight, unlocked on the submap: an eye straight out on the left,
    // a jet on the right, the brain editor, the eye's neuron connected onto
    // the jet's motor neuron, live, and the swim to the beacon.
    from = mark();
    ASSERT_TRUE(clickUntil(game, kSecondSight.x, kSecondSight.y, "making new game 'tutorials/senses/level.mc'", 5, 6))
        << game.log().substr(from);
    ASSERT_TRUE(after(from, "setting player creature as", 30));
    ASSERT_TRUE(after(from, "QUEUEING line sight_eye"));
    ASSERT_TRUE(fixLimb("sight_eye", -1, "QUEUEING line sight_jet", "QUEUEING line sight_eye_fix"));
    ASSERT_TRUE(fixLimb("sight_jet", 1, "QUEUEING line sight_brain", "QUEUEING line sight_jet_fix"));
    const std::optional<Ring> sightBrainButton = clickRing("sight_brain", "QUEUEING line sight_wire");
    ASSERT_TRUE(sightBrainButton);
    ASSERT_TRUE(dragAlongTheRing("sight_wire", "QUEUEING line sight_live"));
    swimToTheBeacon("sight_live", *sightBrainButton, "sight_swim", "sight_done");
    if (HasFatalFailure()) return;
    leaveTheWonLevel("ending game mode");
    if (HasFatalFailure()) return;

    expectCleanQuit(game);
    const std::string log = game.log();
    for (const char* bad : kBadLines) EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    EXPECT_EQ(log.find(kUnreadLine), std::string::npos) << log;
}

// A newcomer who goes live before the brain steps: First Swim with the jet
// alone, the water stopped, then live, where the ring still leads through
// the brain (the pacemaker picked, painted, wired onto the jet's neuron);
// the water let go, the creature swims, the beacon catches it, "You can
// swim!", and the stop button brings it back to the workshop with the jet,
// the pacemaker and the wire. Live again, it wins again. Second Sight the
// same way with its eye and jet and the wire made live.
TEST_F(WindowNewcomer, EditsMadeLiveComeBackAfterEachWin) {
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\nvolume_music\t0.0\n" +
                 kNoPatternBook);
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_TRUE(openMap(game)) << game.log();
    ASSERT_TRUE(openTutorials(game)) << "the tutorials' submap";
    size_t from = mark();
    ASSERT_TRUE(clickUntil(game, kFirstSwim.x, kFirstSwim.y, "making new game 'tutorials/full/level.mc'", 3, 6))
        << game.log().substr(from);
    ASSERT_TRUE(after(from, "setting player creature as", 30));

    // First Swim: the jet, then Space, and the brain steps while live.
    ASSERT_TRUE(after(from, "QUEUEING line first_jet"));
    ASSERT_TRUE(fixLimb("live_first_jet", 1, "QUEUEING line first_brain", "QUEUEING line first_jet_fix"));
    goLiveWithTheWaterStopped();
    if (HasFatalFailure()) return;
    const std::optional<Ring> brainButton = clickRing("live_first_brain", "QUEUEING line first_pacemaker");
    ASSERT_TRUE(brainButton);
    const std::optional<Ring> palette = clickRing("live_first_pacemaker", "QUEUEING line first_paint");
    ASSERT_TRUE(palette);
    ASSERT_TRUE(paintInsideTheRing("live_first_paint", *palette, "setting cell paint : 'pacemaker'",
                                   "QUEUEING line first_connect"));
    ASSERT_TRUE(dragAlongTheRing("live_first_connect", "QUEUEING line first_swim"));
    swimOnToTheBeacon("live_first_swim", *brainButton, "first_done");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(endScreenComes("live_first_end"));
    from = mark();
    pressStop("live_first_stop");
    if (HasFatalFailure()) return;
    expectTheEditsBack("live_first_back", from, "first_live", {kJetMark, kPacemakerMark, kWireMark});
    if (HasFatalFailure()) return;
    swimToTheBeacon("live_first_again", *brainButton, "", "");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(endScreenComes("live_first_won_again"));
    leaveTheWonLevel("UNLOCKED LEVEL : Second Sight");
    if (HasFatalFailure()) return;

    // Second Sight: the eye and the jet, then Space, and the wire live.
    from = mark();
    ASSERT_TRUE(clickUntil(game, kSecondSight.x, kSecondSight.y, "making new game 'tutorials/senses/level.mc'", 5, 6))
        << game.log().substr(from);
    ASSERT_TRUE(after(from, "setting player creature as", 30));
    ASSERT_TRUE(after(from, "QUEUEING line sight_eye"));
    ASSERT_TRUE(fixLimb("live_sight_eye", -1, "QUEUEING line sight_jet", "QUEUEING line sight_eye_fix"));
    ASSERT_TRUE(fixLimb("live_sight_jet", 1, "QUEUEING line sight_brain", "QUEUEING line sight_jet_fix"));
    goLiveWithTheWaterStopped();
    if (HasFatalFailure()) return;
    const std::optional<Ring> sightBrainButton = clickRing("live_sight_brain", "QUEUEING line sight_wire");
    ASSERT_TRUE(sightBrainButton);
    ASSERT_TRUE(dragAlongTheRing("live_sight_wire", "QUEUEING line sight_swim"));
    swimOnToTheBeacon("live_sight_swim", *sightBrainButton, "sight_done");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(endScreenComes("live_sight_end"));
    from = mark();
    pressStop("live_sight_stop");
    if (HasFatalFailure()) return;
    expectTheEditsBack("live_sight_back", from, "sight_live", {kEyeMark, kJetMark, kWireMark});
    if (HasFatalFailure()) return;
    swimToTheBeacon("live_sight_again", *sightBrainButton, "", "");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(endScreenComes("live_sight_won_again"));
    leaveTheWonLevel("ending game mode");
    if (HasFatalFailure()) return;

    expectCleanQuit(game);
    const std::string log = game.log();
    for (const char* bad : kBadLines) EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    EXPECT_EQ(log.find(kUnreadLine), std::string::npos) << log;
}

// A won level keeps what it unlocks however the game is left. First Swim is
// won by its steps; the game is then left without the level's own way out:
// Ctrl+Q over the end screen, or the window closed over the question whether
// to leave the level. Started again in the same home, the tutorials' submap
// shows Second Sight unlocked, and its dot starts it.
namespace {

struct LeaveRoad {
    const char* name;
    bool closedOverTheQuestion;
};
void PrintTo(const LeaveRoad& r, std::ostream* os) { *os << r.name; }

class WindowWonUnlocks : public WindowNewcomer, public testing::WithParamInterface<LeaveRoad> {};

}  // namespace

TEST_P(WindowWonUnlocks, OutliveEveryWayOutOfTheGame) {
    const LeaveRoad& road = GetParam();
    const std::string prefix = std::string("unlocks_") + road.name + "_";
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\nvolume_music\t0.0\n" +
                 kNoPatternBook);
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    winFirstSwim(prefix);
    if (HasFatalFailure()) return;

    const size_t won = mark();
    if (road.closedOverTheQuestion) {
        ASSERT_TRUE(clickUntilAfter(kEndBackX, kEndBackY, "Level script event: 'level_complete_back'"));
        ASSERT_TRUE(after(won, "~ activating modal ~"));
        ++shots;
        shot(prefix + "leave_question");
        const std::string window = game.window();
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(askToClose(std::stoul(window)));
        ASSERT_EQ(game.exitCode(), 0) << game.log();
        EXPECT_NE(game.log().find("#### hit close ####", won), std::string::npos) << game.log().substr(won);
        EXPECT_EQ(game.log().find("ERROR"), std::string::npos) << game.log();
    } else {
        expectCleanQuit(game);
    }
    EXPECT_EQ(game.log().find("UNLOCKED LEVEL", won), std::string::npos) << "the level was left by its own way";

    game.startAgain();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_TRUE(openMap(game)) << game.log();
    ASSERT_TRUE(openTutorials(game)) << "the tutorials' submap";
    const auto secondSightUnlocked = [](const Bitmap& b) { return rimAround(b, kSecondSight, kGoldRim) > 30; };
    const Bitmap submap =
        shotUntil(game, secondSightUnlocked, kGameWaitSeconds, prefix + "second_sight_at_the_next_start.bmp");
    EXPECT_TRUE(secondSightUnlocked(submap)) << "Second Sight is locked";
    const size_t from = mark();
    ASSERT_TRUE(clickUntil(game, kSecondSight.x, kSecondSight.y, "making new game 'tutorials/senses/level.mc'", 5, 6))
        << game.log().substr(from);
    ASSERT_TRUE(after(from, "setting player creature as", 30));
    // The keys a level's screen gets while it still loads are forgotten:
    // its workshop shown, it takes Ctrl+Q.
    const Bitmap opened = shotUntil(game, workshopShows, kGameWaitSeconds, prefix + "second_sight_opened.bmp");
    EXPECT_TRUE(workshopShows(opened)) << "Second Sight's workshop";
    expectCleanQuit(game);
}

INSTANTIATE_TEST_SUITE_P(WindowRoads, WindowWonUnlocks,
                         testing::Values(LeaveRoad{"ctrl_q_over_the_end_screen", false},
                                         LeaveRoad{"window_closed_over_the_leave_question", true}),
                         [](const testing::TestParamInfo<LeaveRoad>& info) { return std::string(info.param.name); });
