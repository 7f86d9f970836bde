/*
 * Checks how c_Asset loads texts, sounds, images and SVGs by path, keeps them in static maps, and
 * fills those maps from packs, which are one big file plus a map of named pieces. The fixture
 * gives each test an empty folder and empty maps, since the maps outlive a single test. Loads run
 * inside quiet(), and the captured console lines serve as evidence: a loading line means the
 * source was tried, and no output means the cache answered. Further tests cover clearing texts by
 * key or prefix and saving a text, which must drop its cached copy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/audio.h"
#include "engine/image2.h"
#include "scene2d/asset.h"
#include "scene2d/svg.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before the next line reads it. Binary mode keeps \r\n as written, which the map line tests need.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, so compare with expected content that is
// not empty.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class AssetCache : public testing::Test {
protected:
    fs::path dir;
    std::string out;  // console output captured by quiet()

    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Whatever an earlier run with the same id left behind is removed first.
        dir = fs::temp_directory_path() / ("vt_asset_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        reset();
    }
    void TearDown() override {
        // The cached sounds are let go before the audio device is.
        reset();
        bb_audio_device.reset();
        fs::remove_all(dir);
    }
    static void reset() {
        // One test switches caching off, so the flag has to be restored along with the maps.
        c_Asset::m_cachingEnabled = true;
        c_Asset::m_sfxMap.clear();
        c_Asset::m_gfxMap.clear();
        c_Asset::m_svgMap.clear();
        c_Asset::m_txtMap.clear();
    }
    std::string path(const std::string& name) { return (dir / name).string(); }
    // Runs f with the console captured into out.
    template <class F>
    void quiet(F f) {
        // Only one capture of stdout can be active at a time in googletest, so calls to quiet()
        // must not be nested. Each call replaces the previous content of out.
        testing::internal::CaptureStdout();
        f();
        out = testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(AssetCache, TextIsReadOnceWhileCachingIsOn) {
    writeText(path("a.txt"), "first");
    std::string t1, t2;
    quiet([&] {
        t1 = c_Asset::m_txt(path("a.txt"));
        // The file changes between the two reads, so an unwanted second read would show up in t2
        // as well as in the output.
        writeText(path("a.txt"), "changed on disc");
        t2 = c_Asset::m_txt(path("a.txt"));
    });
    EXPECT_EQ(t1, "first");
    EXPECT_EQ(t2, "first");
    EXPECT_EQ(out, "| loading txt : '" + path("a.txt") + "'\n");
}

// A failed load leaves an empty string in the map, and that entry answers later requests. An empty
// text therefore does not tell a missing file from an empty one.
TEST_F(AssetCache, MissingTextIsCachedEmptyAndReportedOnce) {
    std::string t;
    quiet([&] {
        c_Asset::m_txt(path("none.txt"));
        t = c_Asset::m_txt(path("none.txt"));
    });
    EXPECT_EQ(t, "");
    EXPECT_EQ(out, "| loading txt : '" + path("none.txt") + "'\n|   >>> Empty string!\n");
    // Created later, the file is still not read while the empty entry is cached.
    writeText(path("none.txt"), "now here");
    quiet([&] { t = c_Asset::m_txt(path("none.txt")); });
    EXPECT_EQ(t, "");
}

// The first load enters the map even while caching is off, and the reload does not replace it.
// That is why t3 is "one" again, although the file and the latest reload both say "two".
TEST_F(AssetCache, CachingOffReloadsAndCachingOnServesTheFirstValue) {
    writeText(path("a.txt"), "one");
    c_Asset::m_cachingEnabled = false;
    std::string t1, t2, t3;
    quiet([&] {
        t1 = c_Asset::m_txt(path("a.txt"));
        writeText(path("a.txt"), "two");
        t2 = c_Asset::m_txt(path("a.txt"));
    });
    EXPECT_EQ(t1, "one");
    EXPECT_EQ(t2, "two");
    EXPECT_EQ(countOf(out, "loading txt"), 2u);
    c_Asset::m_cachingEnabled = true;
    quiet([&] { t3 = c_Asset::m_txt(path("a.txt")); });
    EXPECT_EQ(t3, "one");
    EXPECT_EQ(out, "");
}

// The null result is stored under its path, so the second request neither tries the file again nor
// prints anything.
TEST_F(AssetCache, FailedSoundIsCachedAsNull) {
    Ref<c_Sound> s1, s2;
    quiet([&] {
        s1 = c_Asset::m_sfx("sfx/no_such_sound.ogg");
        s2 = c_Asset::m_sfx("sfx/no_such_sound.ogg");
    });
    EXPECT_FALSE(s1);
    EXPECT_FALSE(s2);
    EXPECT_EQ(out, "| loading sfx : 'sfx/no_such_sound.ogg'\n|   >>> FAILURE!\n");
    EXPECT_EQ(c_Asset::m_sfxMap.count("sfx/no_such_sound.ogg"), 1u);
}

TEST_F(AssetCache, SoundIsLoadedOnceAndSharedByPath) {
    // Selects the null output of OpenAL Soft, so no sound hardware is needed. It has to be set
    // before the device is created on the next line.
    setenv("ALSOFT_DRIVERS", "null", 1);
    bb_audio_device = bb_New<HostAudio>();
    Ref<c_Sound> a, b, c;
    quiet([&] {
        a = c_Asset::m_sfx("sfx/ui/click_hover.ogg");
        b = c_Asset::m_sfx("sfx/ui/click_hover.ogg");
        // The key is the path string as given. Two spellings therefore give two loads and two
        // separate sound objects.
        c = c_Asset::m_sfx("mardovan://data/sfx/ui/click_hover.ogg");  // another key
    });
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    ASSERT_TRUE(c);
    EXPECT_NE(a, c);
    EXPECT_EQ(countOf(out, "loading sfx"), 2u);
    EXPECT_EQ(countOf(out, "FAILURE"), 0u);
}

TEST_F(AssetCache, TextPackReaderFollowsItsMapLineRules) {
    // A map line reads name, start, length, with both numbers counted in characters. In the umlaut
    // case the data is 7 characters but 10 bytes: 0,5 takes the five letters and 5,1 takes the
    // euro sign, where byte 5 would still be the letter r.
    struct Case {
        const char* what;
        std::string data, map;
        // Kinds 2 and 3 put their entries into the text map in these cases; kind 1 reads the pack
        // without storing or complaining.
        int32_t kind;
        // Only lines ended by a line feed count. In "a,0,5\nb,5,5" the entry b is silently lost,
        // so a map file must end with a line feed.
        std::map<std::string, std::string> stored;
        std::vector<std::string> errors;
    } cases[] = {
        {"two entries", "HelloWorld", "a,0,5\nb,5,5\n", 3, {{"a", "Hello"}, {"b", "World"}}, {}},
        {"carriage returns and extra fields",
         "HelloWorld",
         "a,0,5,x\r\nb,5,5\r\n",
         3,
         {{"a", "Hello"}, {"b", "World"}},
         {}},
        {"names are not trimmed", "HelloWorld", " a ,0,5\n", 2, {{" a ", "Hello"}}, {}},
        {"last line without line feed", "HelloWorld", "a,0,5\nb,5,5", 3, {{"a", "Hello"}}, {}},
        {"one line without line feed", "HelloWorld", "a,0,5", 3, {}, {}},
        {"short line",
         "HelloWorld",
         "a,0,5\nb,5\nc,5,5\n",
         3,
         {{"a", "Hello"}, {"c", "World"}},
         {"ERROR: invalid data on line 1!"}},
        {"past the end", "Hell", "x,0,5\n", 3, {}, {"ERROR: x reached end-of-munged-data prematurely!"}},
        {"negative start", "Hello", "x,-2,3\n", 3, {}, {"ERROR: x reached end-of-munged-data prematurely!"}},
        {"negative length", "Hello", "x,2,-1\n", 3, {}, {"ERROR: x reached end-of-munged-data prematurely!"}},
        {"characters, not bytes",
         "K\xC3\xA4"
         "fer\xE2\x82\xAC!",
         "k,0,5\ne,5,1\n",
         3,
         {{"k",
           "K\xC3\xA4"
           "fer"},
          {"e", "\xE2\x82\xAC"}},
         {}},
        {"kind that stores nothing", "HelloWorld", "a,0,5\n", 1, {}, {}},
        {"empty map", "HelloWorld", "", 3, {}, {"ERROR: Failed to load munged txt files."}},
        {"empty data", "", "a,0,5\n", 3, {}, {"ERROR: Failed to load munged txt files."}},
    };
    for (const Case& c : cases) {
        // Without this the second case would get pack.txt and packMap.csv from the cache and test
        // the first case's data again.
        reset();
        writeText(path("pack.txt"), c.data);
        writeText(path("packMap.csv"), c.map);
        // The names are passed without their endings here; the reader adds .txt and .csv. Other
        // tests pass the full names, and both forms have to work.
        quiet([&] { c_Asset::m_LoadMungedText(path("pack"), path("packMap"), c.kind); });
        // Works on a copy, from which the pack and its map are removed: they are texts loaded
        // through the same cache and would otherwise appear among the entries.
        std::map<std::string, std::string> stored = c_Asset::m_txtMap;
        stored.erase(path("pack.txt"));
        stored.erase(path("packMap.csv"));
        EXPECT_EQ(stored, c.stored) << c.what;
        for (const std::string& e : c.errors) EXPECT_NE(out.find("| " + e + "\n"), std::string::npos) << c.what << out;
        // Together with the loop above this rules out extra errors: each expected line is present
        // and the total is no higher.
        EXPECT_EQ(countOf(out, "ERROR"), c.errors.size()) << c.what << out;
        EXPECT_EQ(out.find("== caching munged data text file") != std::string::npos, !c.data.empty() && !c.map.empty())
            << c.what;
    }
}

// The name in the map line must equal the requested path exactly, as it becomes the cache key.
// Start 0 and length 10 cut out "setinfo();" and leave "other" behind.
TEST_F(AssetCache, PackedTextIsFoundByNameWithoutTouchingItsFile) {
    const std::string name = path("levels/intro.mc");  // never exists on disc
    writeText(path("pack.txt"), "setinfo();other");
    writeText(path("packMap.csv"), name + ",0,10\n");
    quiet([&] { c_Asset::m_LoadMungedText(path("pack.txt"), path("packMap.csv"), 3); });
    std::string t;
    quiet([&] { t = c_Asset::m_txt(name); });
    EXPECT_EQ(t, "setinfo();");
    EXPECT_EQ(out, "");
}

// A pack only adds names that are not cached yet. The order of the two calls matters: loaded
// first, the pack would find no entry for a.txt in its way.
TEST_F(AssetCache, TextCachedBeforeThePackKeepsItsValue) {
    writeText(path("a.txt"), "from the file");
    writeText(path("pack.txt"), "from the pack");
    writeText(path("packMap.csv"), path("a.txt") + ",0,13\n");
    quiet([&] {
        c_Asset::m_txt(path("a.txt"));
        c_Asset::m_LoadMungedText(path("pack.txt"), path("packMap.csv"), 3);
    });
    EXPECT_EQ(c_Asset::m_txtMap[path("a.txt")], "from the file");
}

TEST_F(AssetCache, ShippedPacksServeTheirEntries) {
    quiet([&] {
        c_Asset::m_LoadMungedText("mungedText", "mungedTextMap", 3);
        c_Asset::m_LoadMungedText("mungedSVG", "mungedSVGMap", 2);
    });
    EXPECT_EQ(countOf(out, "ERROR"), 0u) << out;
    std::string hello, uni, lines;
    Ref<c_SVG> svg, again;
    quiet([&] {
        hello = c_Asset::m_txt("munged_src/texts/hello.txt");
        uni = c_Asset::m_txt("munged_src/texts/unicode.txt");
        lines = c_Asset::m_txt("munged_src/texts/lines.txt");
        svg = c_Asset::m_svg("munged_src/svg/square.svg", 0.5f, 0.5f);
        // Other numbers, same path: the path alone is the key, so the object made by the first
        // call comes back and the new numbers have no effect.
        again = c_Asset::m_svg("munged_src/svg/square.svg", 0.0f, 0.0f);
    });
    EXPECT_EQ(hello, "Hello from the packed texts.\n");
    EXPECT_EQ(uni,
              "K\xC3\xA4"
              "fer \xC3\xB1"
              "and\xC3\xBA \xE2\x82\xAC"
              "5\n");
    // Line ends inside an entry are kept as they are, \r included.
    EXPECT_EQ(lines, "second line\r\nthird line\n");
    // Only the SVG is processed; its text came from the pack.
    EXPECT_EQ(out, "| processing svg : 'munged_src/svg/square.svg'\n");
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg, again);
    EXPECT_FLOAT_EQ(svg->m_width, 20.0f);
    EXPECT_EQ(svg->m_layers.count("body"), 1u);
}

// Unlike a sound or an image, a missing SVG does not come back as null. A caller has to look at
// the layers to notice that nothing was loaded.
TEST_F(AssetCache, SvgOfAMissingFileIsAnEmptyDocument) {
    Ref<c_SVG> svg;
    quiet([&] { svg = c_Asset::m_svg(path("none.svg"), 0.5f, 0.5f); });
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->m_layers.empty());
    // The text is looked up first, so its line comes before the SVG's.
    EXPECT_LT(out.find("loading txt"), out.find("processing svg"));
}

TEST_F(AssetCache, ImagePackCutsCellsInsideTheSheet) {
    // A stand-in sheet in the cache: reading the map needs no GPU.
    Ref<c_Image2> sheet = bb_New<c_Image2>();
    // The bounds of the cells are checked against this size. A line reads name, x, y, width,
    // height: edge ends at 12 + 4 = 16 and 4 + 4 = 8 and just fits, while wide ends at 10 + 7 = 17
    // and is refused.
    sheet->m__width = 16;
    sheet->m__height = 8;
    // The key must be the full name with .png, because that is what the loader looks up when it is
    // given "sheet".
    c_Asset::m_gfxMap.emplace(path("sheet.png"), sheet);
    writeText(path("sheetMap.csv"),
              "red,0,0,4,3\n"
              "short,1,2,3\n"
              "edge,12,4,4,4\n"
              "wide,10,0,7,2\n"
              "neg,-1,0,2,2\n"
              "last,0,0,1,1");
    quiet([&] { c_Asset::m_LoadMungedGraphics(path("sheet"), path("sheetMap")); });
    EXPECT_NE(out.find("| == caching munged data gfx file : '" + path("sheet.png") + "' (16x8) ==\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("| ERROR: invalid data on line 1!\n"), std::string::npos);
    EXPECT_NE(out.find("| ERROR: wide dimensions out-of-bounds!\n"), std::string::npos);
    EXPECT_NE(out.find("| ERROR: neg dimensions out-of-bounds!\n"), std::string::npos);
    ASSERT_TRUE(c_Asset::m_gfxMap.count("red"));
    ASSERT_TRUE(c_Asset::m_gfxMap.count("edge"));
    EXPECT_FALSE(c_Asset::m_gfxMap.count("wide"));
    // Its rectangle would fit, but the line has no line feed at its end and is dropped without an
    // error, as in text maps.
    EXPECT_FALSE(c_Asset::m_gfxMap.count("last"));
    // A cell is an image of its own type with its own size, 4 by 4 and not the 16 by 8 of the
    // sheet.
    auto edge = std::dynamic_pointer_cast<c_ImageSheeted>(c_Asset::m_gfxMap["edge"]);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->p_Width(), 4);
    EXPECT_EQ(edge->p_Height(), 4);
    // Found by name later without loading anything.
    Ref<c_Image2> red;
    quiet([&] { red = c_Asset::m_gfx("red"); });
    EXPECT_EQ(red, c_Asset::m_gfxMap["red"]);
    EXPECT_EQ(out, "");
}

TEST_F(AssetCache, ImagePackWithoutItsFilesReportsOnce) {
    // A null entry counts as already tried, so no image is loaded here. The map text is still
    // read, and a single error covers the whole pack.
    c_Asset::m_gfxMap.emplace(path("sheet.png"), nullptr);  // a failed load
    writeText(path("sheetMap.csv"), "red,0,0,4,3\n");
    quiet([&] { c_Asset::m_LoadMungedGraphics(path("sheet.png"), path("sheetMap.csv")); });
    EXPECT_EQ(out, "| loading txt : '" + path("sheetMap.csv") + "'\n| ERROR: Failed to load munged gfx files.\n");
    EXPECT_FALSE(c_Asset::m_gfxMap.count("red"));
}

// An empty key clears everything. A key that exists drops just that entry, even if others start
// with it, as with "levels/". Only a key that is not in the map works as a prefix: "lev" removes
// three entries.
TEST_F(AssetCache, ClearTextDropsByKeyOrByPrefix) {
    struct Case {
        const char* key;
        std::vector<std::string> left;
    } cases[] = {
        {"", {}},
        {"levels/", {"levels/a.mc", "levels/b/c.mc", "other.txt"}},  // exact key only
        {"levels/a.mc", {"levels/", "levels/b/c.mc", "other.txt"}},
        {"levels/b", {"levels/", "levels/a.mc", "other.txt"}},
        {"lev", {"other.txt"}},
        {"zzz", {"levels/", "levels/a.mc", "levels/b/c.mc", "other.txt"}},
    };
    for (const Case& c : cases) {
        reset();
        for (const char* k : {"levels/", "levels/a.mc", "levels/b/c.mc", "other.txt"}) c_Asset::m_txtMap[k] = "x";
        c_Asset::m_ClearTXT(c.key);
        std::vector<std::string> left;
        // The map iterates in ascending key order, so the expected lists must be sorted as well.
        for (auto& [k, v] : c_Asset::m_txtMap) left.push_back(k);
        EXPECT_EQ(left, c.left) << "key '" << c.key << "'";
    }
}

TEST_F(AssetCache, SaveTextWritesTheFileAndDropsItsCachedCopy) {
    // The file name is folder, name and ending simply joined, so the folder needs its trailing
    // slash. Neither levels nor new exists yet; saving has to create both.
    const std::string folder = path("levels/new/");
    const std::string file = folder + "room.json";
    bool ok = false;
    std::string t;
    quiet([&] {
        // If saving left this entry alone, the read two lines below would return "stale" and not
        // the new content.
        c_Asset::m_txtMap[file] = "stale";
        ok = c_Asset::m_SaveTxt(folder, "room", ".json", "{\"w\": 3}");
        t = c_Asset::m_txt(file);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(readAll(file), "{\"w\": 3}");
    EXPECT_EQ(t, "{\"w\": 3}");
    EXPECT_NE(out.find("|    Successfully saved '" + file + "'!\n"), std::string::npos) << out;
}

// A regular file stands where the folder should be, so the target cannot be created. The cached
// text must survive then, since nothing newer reached the disc.
TEST_F(AssetCache, FailedSaveKeepsTheCacheAndTheOldFile) {
    writeText(path("blocker"), "a file where a folder should be");
    const std::string folder = path("blocker/");
    // Starts as true so that the check below proves the call returned false.
    bool ok = true;
    quiet([&] {
        c_Asset::m_txtMap[folder + "x.txt"] = "cached";
        ok = c_Asset::m_SaveTxt(folder, "x", ".txt", "new");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "| ERROR: failed to create file '" + folder + "x.txt'\n");
    EXPECT_EQ(c_Asset::m_txtMap[folder + "x.txt"], "cached");
    EXPECT_EQ(readAll(path("blocker")), "a file where a folder should be");
}
