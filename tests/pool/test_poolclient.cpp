// The pool client against the HTTPS stub: what each of the five requests
// puts on the wire, creature names that must stay one object of their own
// bucket, the download cache, the order and permanence of completions, and
// ending transfers at quit. The log never holds the key (checked after
// every test by the fixture).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "pool_stub_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::PoolStub;

// Adds nothing to the shared fixture; it only gives the tests without parameters a suite name of
// their own.
class PoolClient : public vt_test::PoolStubTest {};

// ---------------------------------------------------------------------------
// The five requests on the wire

struct WireCase {
    // Becomes part of the test's name through NameOf, so it must be unique in its suite and hold
    // nothing but letters, digits and underscores, as GoogleTest demands.
    std::string label;
    // A callable, not a finished request: the parameter list is built before a test body runs, so
    // the send has to wait until the stub is up.
    std::function<Ref<c_HttpRequest>()> send;
    std::string method;
    // Path and query exactly as sent; KEY stands for the key.
    std::string raw;
    // The HTTP status the caller must read. A 404 counts as an ordinary answer here, not as a
    // failed transfer.
    int status;
    // Part of the answer the caller reads ("" none).
    std::string answerHolds;
    // Compared only when not empty, so the cases without a body say nothing about the header.
    std::string contentType;
    // Counted in bytes as received. 0 also proves that a GET or DELETE carries no body.
    int bodyBytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the label on a failure. It must
// stay in the namespace of WireCase, or the raw bytes of the struct are printed instead.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.label; }

// Replaces the first "KEY" only, and returns a text without one unchanged. The search is
// case-sensitive, so in "?key=KEY" the parameter's name stays and its value is swapped. The key
// goes in unencoded, so the expected text fits only a key that percent-encoding leaves alone.
std::string WithKey(std::string raw) {
    const size_t at = raw.find("KEY");
    return at == std::string::npos ? raw : raw.replace(at, 3, vt_test::kPoolTestKey);
}

// A creature text with a character of two bytes: the body goes out as UTF-8.
const std::string kUpload = "[\"fin\",\"\xc3\xa9\"]";

// WithParamInterface only adds GetParam. TestWithParam would bring in a second testing::Test base
// beside the one the stub fixture already has.
class PoolWire : public vt_test::PoolStubTest, public testing::WithParamInterface<WireCase> {};

TEST_P(PoolWire, EachRequestSendsTheMethodPathQueryAndBodyOfItsKindWithTheKey) {
    const WireCase& c = GetParam();
    // The seed gives the download and the delete an object to find: without bob.json they would
    // answer 404 instead of 200 and 204.
    StartStub(PoolStub::Options().Seeds(std::vector<std::string>{Bucket(kPool) + "/bob.json=[\"bob\"]"}));
    Ref<c_HttpRequest> request = c.send();
    // A send can return null when there is no client, so this is checked before Finish and before
    // the fields are read.
    ASSERT_TRUE(request);
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->m_status, c.status);
    if (!c.answerHolds.empty()) {
        EXPECT_NE(request->m_response.find(c.answerHolds), std::string::npos);
    }
    // Exactly one entry: the client neither repeats the request nor sends a second one beside it.
    // The assertion also guards the index 0 below.
    ASSERT_EQ(stub->Entries("request").size(), 1u);
    Ref<c_JsonObject> seen = stub->Entries("request")[0];
    EXPECT_EQ(seen->p_GetString("method"), c.method);
    // The whole text is compared, so the order of the query parameters counts too: the key comes
    // before alt=media in a download but after the name in an upload.
    EXPECT_EQ(seen->p_GetString("raw"), WithKey(c.raw));
    EXPECT_TRUE(seen->p_GetBool("key_ok"));
    EXPECT_EQ(seen->p_GetInt("body_len"), c.bodyBytes);
    if (!c.contentType.empty()) {
        EXPECT_EQ(seen->p_GetString("content_type"), c.contentType);
    }
}

// The host part of a bucket is the pool's name plus the suffix setting: "pooltest" becomes
// "pooltest.stub.test", and the empty pool reads as "teskinals", giving "teskinals.stub.test".
// PoolMissing shows that an unknown bucket ends as a 404 with the same path and key.
INSTANTIATE_TEST_SUITE_P(
    FiveRequests, PoolWire,
    testing::Values(
        WireCase{"ListNames", [] { return c_CreatureServer::m_SendGetAllNamesRequest("pooltest"); }, "GET",
                 "/storage/v1/b/pooltest.stub.test/o?key=KEY", 200, "\"items\"", "", 0},
        WireCase{"GetCreature", [] { return c_CreatureServer::m_SendLoadCreatureRequest("bob", "pooltest", false); },
                 "GET", "/storage/v1/b/pooltest.stub.test/o/bob.json?key=KEY&alt=media", 200, "[\"bob\"]", "", 0},
        WireCase{"UploadCreature",
                 [] { return c_CreatureServer::m_SendSaveCreatureRequest("fin", kUpload, "pooltest"); }, "POST",
                 "/upload/storage/v1/b/pooltest.stub.test/o?uploadType=media&name=fin.json&key=KEY", 200, "",
                 "application/json", static_cast<int>(kUpload.size())},
        WireCase{"PoolExists", [] { return c_CreatureServer::m_SendBucketExistsRequest("pooltest"); }, "GET",
                 "/storage/v1/b/pooltest.stub.test?key=KEY", 200, "storage#bucket", "", 0},
        WireCase{"PoolMissing", [] { return c_CreatureServer::m_SendBucketExistsRequest("nopool"); }, "GET",
                 "/storage/v1/b/nopool.stub.test?key=KEY", 404, "", "", 0},
        WireCase{"DeleteCreature", [] { return c_CreatureServer::m_SendDeleteCreatureRequest("bob", "pooltest"); },
                 "DELETE", "/storage/v1/b/pooltest.stub.test/o/bob.json?key=KEY", 204, "", "", 0},
        WireCase{"EmptyPoolIsThePublicOne", [] { return c_CreatureServer::m_SendGetAllNamesRequest(""); }, "GET",
                 "/storage/v1/b/teskinals.stub.test/o?key=KEY", 200, "", "", 0}),
    vt_test::NameOf(&WireCase::label));

// The upload's log lines count characters, not bytes.
TEST_F(PoolClient, AnUploadLogsItsLengthInCharacters) {
    // No seeds are needed, since the upload creates its object.
    StartStub({});
    ASSERT_TRUE(Finish(c_CreatureServer::m_SendSaveCreatureRequest("fin", kUpload, kPool)));
    EXPECT_EQ(Count("sending post of creature fin\n"), 1);
    EXPECT_EQ(Count("     >> sent POST \n"), 1);
    // Holds the premise of the next check. The brackets, quotes, comma, "fin" and the one accented
    // letter make 11 characters, and that letter takes two bytes. If kUpload became plain ASCII,
    // both counts would agree and the test would prove nothing.
    ASSERT_EQ(kUpload.size(), 12u);
    EXPECT_EQ(Count("         with data of length : 11\n"), 1) << "11 characters in 12 bytes";
    // One search text across the line break, so it also checks that the closing line follows the
    // status line directly.
    EXPECT_EQ(Count("HTTP request complete!   Status=200\n| ====== HTTP POST complete ======"), 1);
}

// ---------------------------------------------------------------------------
// The settings behind the URLs

struct SettingsCase {
    std::string label;
    // The values put into the three settings; an empty one stands for the built-in value.
    std::string host, suffix, key;
    // The complete list URL of the public pool, or empty when the host setting is refused.
    std::string url;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.label; }

// Builds on TestWithParam without the stub, because these cases only compose URLs and send
// nothing.
class PoolSettings : public testing::TestWithParam<SettingsCase> {
protected:
    // Drops the settings object, so a case's host, suffix and key do not reach the next test.
    void TearDown() override { c_Options::m_main.reset(); }
};

// Empty host, suffix and key settings read as the built-in values, as a
// fresh settings file holds them; the key is never written to that file.
TEST_P(PoolSettings, TheUrlsTakeHostSuffixAndKeyFromTheSettingsOrTheirDefaults) {
    const SettingsCase& c = GetParam();
    // The settings object must exist before it can be reset and changed. The reset gives each case
    // the same start, and the check of the key below must run before the case writes its own.
    c_Options::m_Init();
    c_Options::m_ResetToDefault();
    EXPECT_EQ(c_Options::m_CheckString(c_Options::m_POOL_KEY), "") << "the built-in key stays out of the settings";
    c_Options::m_Set2(c_Options::m_POOL_HOST, c.host, false);
    c_Options::m_Set2(c_Options::m_POOL_SUFFIX, c.suffix, false);
    c_Options::m_Set2(c_Options::m_POOL_KEY, c.key, false);
    // Asking for the empty pool makes the built-in public name part of what is checked.
    EXPECT_EQ(c_CreatureServer::m_GetBucketCreatureListUrl(""), c.url);
}

// GoogleTest evaluates this list from a function it calls after static initialisation, so the
// c_Options strings from another source file are ready. In KeyEncoded the key "a&b=c#d" must
// become "a%26b%3Dc%23d": a bare & would start another parameter and a bare # would cut the rest
// off as a fragment. NoHostName expects no URL at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoolSettings,
    testing::Values(SettingsCase{"Defaults", "", "", "",
                                 "https://" + c_Options::m_DEFAULT_POOL_HOST + "/storage/v1/b/teskinals" +
                                     c_Options::m_DEFAULT_POOL_SUFFIX + "/o?key=" + c_Options::m_DEFAULT_POOL_KEY},
                    SettingsCase{"AllSet", "127.0.0.1:8443", ".stub.test", "k_1",
                                 "https://127.0.0.1:8443/storage/v1/b/teskinals.stub.test/o?key=k_1"},
                    SettingsCase{"KeyEncoded", "h", ".s", "a&b=c#d",
                                 "https://h/storage/v1/b/teskinals.s/o?key=a%26b%3Dc%23d"},
                    SettingsCase{"NoHostName", "h/x?key=", ".s", "k", ""}),
    vt_test::NameOf(&SettingsCase::label));

TEST(PoolSettingsKey, TheBuiltInKeyHasTheFormOfARealKey) {
    const std::string& key = c_Options::m_DEFAULT_POOL_KEY;
    EXPECT_EQ(key.size(), 39u);
    // None of these characters needs percent-encoding. The Defaults case above relies on that, as
    // it joins the key to the expected URL as it stands.
    EXPECT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"),
              std::string::npos);
}

// ---------------------------------------------------------------------------
// Names that must stay one object of their own bucket

struct NameCase {
    std::string label;
    // As the caller passes it, with or without the extension.
    std::string name;
    // The object the store holds afterwards, and its segment as sent.
    std::string object;
    // The object name percent-encoded. The same text serves as a query value in the upload and as
    // a path segment in the download.
    std::string segment;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class PoolNames : public vt_test::PoolStubTest, public testing::WithParamInterface<NameCase> {};

// Saves, loads, lists and deletes under one name. The two lists show where the object landed, the
// stub's entries show how the name travelled, and the delete shows that it leads back to the same
// object.
TEST_P(PoolNames, ANameTravelsPercentEncodedAsOneSegmentAndLandsUnderItselfInItsBucket) {
    const NameCase& c = GetParam();
    StartStub({});
    // The label makes the content different for each case, so an answer with another object's text
    // would be noticed.
    const std::string text = "[\"" + c.label + "\"]";
    Ref<c_HttpRequest> save = c_CreatureServer::m_SendSaveCreatureRequest(c.name, text, kPool);
    ASSERT_TRUE(Finish(save));
    EXPECT_EQ(save->m_status, 200);
    // Forced, so the answer has to come from the store and not from the download cache. The count
    // of four requests below depends on it.
    Ref<c_HttpRequest> load = c_CreatureServer::m_SendLoadCreatureRequest(c.name, kPool, true);
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load->m_status, 200);
    EXPECT_EQ(load->m_response, text);
    // Both lists are sent before either is waited for, so they may reach the stub in either order.
    Ref<c_HttpRequest> own = c_CreatureServer::m_SendGetAllNamesRequest(kPool);
    Ref<c_HttpRequest> publicPool = c_CreatureServer::m_SendGetAllNamesRequest("");
    ASSERT_TRUE(Finish(own) && Finish(publicPool));
    // The name is printed as JSON first, so it is compared in its quoted form. With the key and
    // the opening quote included, "bob.json" cannot match the tail of a longer name.
    EXPECT_NE(own->m_response.find("\"name\": " + bb_json_Print(c_JsonString::m_new(c.object))), std::string::npos)
        << own->m_response;
    EXPECT_EQ(publicPool->m_response.find("\"items\""), std::string::npos) << "nothing reached the public pool";

    std::vector<Ref<c_JsonObject>> seen = stub->Entries("request");
    // Save, load and two lists. This entry list was taken before the delete, which is therefore
    // not in it.
    ASSERT_EQ(seen.size(), 4u);
    // Only the save and the load have a fixed place, since each had finished before the next was
    // sent. The entries at 2 and 3 are the two lists in no certain order.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i]->p_GetString("bucket"), Bucket(kPool));
        EXPECT_EQ(seen[i]->p_GetString("object"), c.object);
    }
    EXPECT_EQ(seen[0]->p_GetString("raw"), "/upload/storage/v1/b/pooltest.stub.test/o?uploadType=media&name=" +
                                               c.segment + "&key=" + vt_test::kPoolTestKey);
    EXPECT_EQ(seen[1]->p_GetString("raw"),
              "/storage/v1/b/pooltest.stub.test/o/" + c.segment + "?key=" + vt_test::kPoolTestKey + "&alt=media");

    // Sent last, because it removes the object that the load and the list had to find.
    Ref<c_HttpRequest> del = c_CreatureServer::m_SendDeleteCreatureRequest(c.name, kPool);
    ASSERT_TRUE(Finish(del));
    EXPECT_EQ(del->m_status, 204) << "the delete found the same object";
}

// ".json" is added only where the name does not already end in it: "x.js" gives "x.js.json", while
// ".json" stays as it is. A percent sign in the name is encoded again, so "100%25" goes out as
// "100%2525.json" and decodes back to the name given. A plus becomes %2B because a query may read
// a bare one as a blank. ClimbsOut would reach the public pool if its slash went out unencoded.
INSTANTIATE_TEST_SUITE_P(Names, PoolNames,
                         testing::Values(NameCase{"Bare", "bob", "bob.json", "bob.json"},
                                         NameCase{"WithExtension", "bob.json", "bob.json", "bob.json"},
                                         NameCase{"OtherExtension", "x.js", "x.js.json", "x.js.json"},
                                         NameCase{"OnlyTheExtension", ".json", ".json", ".json"},
                                         NameCase{"Blank", "a fish", "a fish.json", "a%20fish.json"},
                                         NameCase{"Slash", "deep/fish", "deep/fish.json", "deep%2Ffish.json"},
                                         NameCase{"Question", "why?", "why?.json", "why%3F.json"},
                                         NameCase{"Ampersand", "this&that", "this&that.json", "this%26that.json"},
                                         NameCase{"Equals", "name=that", "name=that.json", "name%3Dthat.json"},
                                         NameCase{"Hash", "no#1", "no#1.json", "no%231.json"},
                                         NameCase{"Percent", "100%25", "100%25.json", "100%2525.json"},
                                         NameCase{"Plus", "a+b", "a+b.json", "a%2Bb.json"},
                                         NameCase{"ClimbsOut", "../teskinals", "../teskinals.json",
                                                  "..%2Fteskinals.json"}),
                         vt_test::NameOf(&NameCase::label));

// A pool name with the characters of a path stays one bucket.
TEST_F(PoolClient, APoolNameIsOneBucketSegment) {
    StartStub({});
    // The first five hold characters that would split a path or a query; the last two are path
    // steps when they stand alone.
    const std::vector<std::string> pools = {"../pooltest", "a/b", "x?key", "key=1", "a#b", ".", ".."};
    for (const std::string& pool : pools) {
        Ref<c_HttpRequest> list = c_CreatureServer::m_SendGetAllNamesRequest(pool);
        ASSERT_TRUE(Finish(list));
        // No such bucket exists, so 404 is the right answer. A pool name that broke out of its
        // segment could have reached another resource.
        EXPECT_EQ(list->m_status, 404) << pool;
    }
    std::vector<Ref<c_JsonObject>> seen = stub->Entries("request");
    // Every name led to one request, so the entries can be matched to the pools by index.
    ASSERT_EQ(seen.size(), pools.size());
    // Covers the five names with separators. The two dot names are held only to the checks of the
    // loop below.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(seen[i]->p_GetString("bucket"), pools[i] + vt_test::kPoolTestSuffix);
    for (const auto& entry : seen) {
        // A slash or question mark that got through would change the path, and with it the kind of
        // request the stub sees.
        EXPECT_EQ(entry->p_GetString("kind"), "list");
        // "x?key" and "key=1" would disturb the key parameter if they were not encoded.
        EXPECT_TRUE(entry->p_GetBool("key_ok"));
    }
    // Without a suffix the dot names are encoded, never a path's "." or "..".
    EXPECT_EQ(c_CreatureServer::m_PercentEncode(".."), "%2E%2E");
    // Dots are encoded only when they make up the whole name; within a longer one they are
    // harmless and stay readable.
    EXPECT_EQ(c_CreatureServer::m_PercentEncode("..x"), "..x");
}

// ---------------------------------------------------------------------------
// The download cache

struct CacheCase {
    std::string label;
    // The name of the first download, which is never forced. It decides what the cache holds when
    // the second step runs.
    std::string first;
    // What happens after the first download answered.
    std::function<Ref<c_HttpRequest>()> then;
    // Whether the second call must hand back the very request of the first.
    bool reused;
};

void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.label; }

class PoolCache : public vt_test::PoolStubTest, public testing::WithParamInterface<CacheCase> {};

// The first download is finished before the second step, so reuse is tested on an answer already
// received. Reuse is judged by the identity of the request, by the number of GETs and by the log
// line.
TEST_P(PoolCache, ASecondDownloadIsReusedOnlyUnderItsRule) {
    const CacheCase& c = GetParam();
    StartStub(PoolStub::Options().Seeds(std::vector<std::string>{Bucket(kPool) + "/bob.json=[\"bob\"]"}));
    Ref<c_HttpRequest> first = c_CreatureServer::m_SendLoadCreatureRequest(c.first, kPool, false);
    ASSERT_TRUE(Finish(first));
    Ref<c_HttpRequest> second = c.then();
    ASSERT_TRUE(second);
    ASSERT_TRUE(Finish(second));
    size_t gets = 0;
    // Counts GETs alone, so the DELETE of AfterADelete does not disturb the total. The comparison
    // adds 1 or 0.
    for (const auto& entry : stub->Entries("request")) gets += entry->p_GetString("method") == "GET";
    if (c.reused) {
        // Compares the objects, not their contents: the caller gets the finished request back and
        // can read its answer at once.
        EXPECT_EQ(second, first);
        EXPECT_EQ(gets, 1u) << "nothing sent";
        EXPECT_EQ(Count("skipped sending GET for creature " + c.first + "; we had it cached.\n"), 1);
    } else {
        EXPECT_NE(second, first);
        EXPECT_EQ(Count("skipped sending"), 0);
        // The first and the second download both reached the stub.
        EXPECT_EQ(gets, 2u);
    }
}

// Shortens the parameter list below. Any name may be passed, and one case uses it for an object
// that does not exist.
Ref<c_HttpRequest> LoadBob(const std::string& name, bool force) {
    return c_CreatureServer::m_SendLoadCreatureRequest(name, "pooltest", force);
}

// Reuse needs the same pool, a name that already has its extension, no force, and an entry that
// neither a delete nor a clearing has removed. A bare name is sent again even after itself,
// although its download is stored under the full object name. A failed download is not reused, so
// a creature that appears later can still be found.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoolCache,
    testing::Values(CacheCase{"AgainWithoutForce", "bob.json", [] { return LoadBob("bob.json", false); }, true},
                    CacheCase{"AgainWithForce", "bob.json", [] { return LoadBob("bob.json", true); }, false},
                    CacheCase{"BareNameAfterTheObject", "bob.json", [] { return LoadBob("bob", false); }, false},
                    CacheCase{"BareNameAfterItself", "bob", [] { return LoadBob("bob", false); }, false},
                    CacheCase{"AnotherPool", "bob.json",
                              [] { return c_CreatureServer::m_SendLoadCreatureRequest("bob.json", "", false); }, false},
                    CacheCase{"AfterADelete", "bob.json",
                              [] {
                                  // Not waited for: the download follows at once, with no poll
                                  // between, so the cache entry has to go when the delete is sent.
                                  // Either request may reach the store first, which is why the
                                  // test compares no status of the second download.
                                  c_CreatureServer::m_SendDeleteCreatureRequest("bob.json", "pooltest");
                                  return LoadBob("bob.json", false);
                              },
                              false},
                    CacheCase{"AfterTheCacheIsCleared", "bob.json",
                              [] {
                                  // Runs inside the callable, so it empties the cache after the
                                  // first download has filled it and not while the parameters are
                                  // built.
                                  c_CreatureServer::m_ClearCache();
                                  return LoadBob("bob.json", false);
                              },
                              false},
                    CacheCase{"AfterAFailedDownload", "ghost.json", [] { return LoadBob("ghost.json", false); },
                              false}),
    vt_test::NameOf(&CacheCase::label));

TEST_F(PoolClient, TheCacheKeepsTheNewestDownloadsOnly) {
    StartStub({});
    const size_t limit = c_CreatureServer::m_MAX_CACHED;
    std::vector<Ref<c_HttpRequest>> loads;
    // One more than the limit, n0 up to n(limit), so exactly one entry has to give way. None is
    // forced, and the names all differ, so each call makes a new entry.
    for (size_t i = 0; i <= limit; ++i)
        loads.push_back(c_CreatureServer::m_SendLoadCreatureRequest("n" + std::to_string(i), kPool, false));
    // A reference, so the checks further down see the later changes. It is valid only as long as
    // m_main is not replaced.
    const auto& cache = c_CreatureServer::m_main->m_getCache;
    // Checked before any poll: entries are stored and pushed out when a download is sent, not when
    // it completes.
    EXPECT_EQ(cache.size(), limit);
    EXPECT_EQ(cache.count("pooltest-n0.json"), 0u) << "the oldest went first";
    EXPECT_EQ(cache.count("pooltest-n1.json"), 1u);
    EXPECT_EQ(cache.count("pooltest-n" + std::to_string(limit) + ".json"), 1u);
    // Storing a key again makes it the newest.
    c_CreatureServer::m_SendLoadCreatureRequest("n1", kPool, true);
    // After the loop the order is n1, n2 and so on. Storing n1 again moves it to the end and
    // leaves n2 the oldest, so this further entry pushes out n2 and not n1.
    c_CreatureServer::m_SendLoadCreatureRequest("extra", kPool, false);
    EXPECT_EQ(cache.count("pooltest-n1.json"), 1u);
    EXPECT_EQ(cache.count("pooltest-n2.json"), 0u);
    // Lets the transfers of the loop end while the stub still runs. They finish with or without an
    // object to find.
    EXPECT_TRUE(PollUntil(
        [&] { return std::all_of(loads.begin(), loads.end(), [](const auto& r) { return r->m_finished; }); }));
}

// ---------------------------------------------------------------------------
// Completion

TEST_F(PoolClient, CompletionsArriveInTheOrderTheTransfersEnded) {
    const std::string b = Bucket(kPool) + "/";
    // The stub holds the three calls until the test lets each go, so the
    // transfers end in the order the test chooses however slow the machine.
    StartStub(PoolStub::Options().InTurn(3).Seeds(
        std::vector<std::string>{b + "c-slow.json=[9]", b + "a-fast.json=[1]", b + "b-middle.json=[5]"}));
    // Sent first but let go last, so the order of sending and the order of ending differ and the
    // ring can be told apart from the list of sends.
    Ref<c_HttpRequest> slow = c_CreatureServer::m_SendLoadCreatureRequest("c-slow", kPool, false);
    Ref<c_HttpRequest> fast = c_CreatureServer::m_SendLoadCreatureRequest("a-fast", kPool, false);
    Ref<c_HttpRequest> middle = c_CreatureServer::m_SendLoadCreatureRequest("b-middle", kPool, false);
    // All three must be held by the stub before the first is let go; otherwise the order could
    // still depend on which arrived when.
    ASSERT_TRUE(stub->WaitForEntries("request", 3));
    // Each ends before the next is let go; none is delivered until all three
    // have ended, and then one poll delivers them all.
    int32_t ended = 0;
    for (const char* name : {"a-fast.json", "b-middle.json", "c-slow.json"}) {
        stub->Release(name);
        ++ended;
        // Taken anew for each name, so every transfer has the full waiting time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(vt_test::kPoolStubWaitSeconds);
        // Watches the count of ended transfers instead of calling m_Update, because an update
        // would deliver the completions one by one and hide the order under test.
        while (bb_httpclient_Ended() < ended && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Equality also catches a transfer that ended although the stub still held it.
        ASSERT_EQ(bb_httpclient_Ended(), ended) << "the transfers ended once " << name << " was let go";
    }
    // The single poll: it must deliver all three, in the order they ended and not in the order
    // they were sent.
    c_CreatureServer::m_Update();
    ASSERT_TRUE(slow->m_finished && fast->m_finished && middle->m_finished);
    const auto& ring = c_CreatureServer::m_main->m_finished;
    ASSERT_EQ(ring.size(), 3u);
    // New completions are added at the back, so index 0 is the transfer that ended first.
    EXPECT_EQ(ring[0], fast);
    EXPECT_EQ(ring[1], middle);
    EXPECT_EQ(ring[2], slow);
    EXPECT_EQ(Count("====== HTTP GET complete ======"), 3);
    // Delivery also takes a request off the pending list.
    EXPECT_TRUE(c_CreatureServer::m_main->m_pendingGets.empty());
}

// The stub writes part of the body, waits 700 ms and then writes the rest. Until then neither the
// status nor any part of the text may show in the request.
TEST_F(PoolClient, ASlowAnswerNeverReadsCompleteBeforeItsLastByte) {
    const std::string text = "[\"" + std::string(100000, 's') + "\"]";
    StartStub(PoolStub::Options()
                  .Mode("slowbody")
                  .DelayMs(700)
                  .Seeds(std::vector<std::string>{Bucket(kPool) + "/slow.json=" + text}));
    Ref<c_HttpRequest> load = c_CreatureServer::m_SendLoadCreatureRequest("slow", kPool, false);
    // Starts the polling only once part of the answer is out, so the loop watches a transfer that
    // is really under way.
    ASSERT_TRUE(stub->WaitForEntries("half", 1));
    int polls = 0;
    // Until the stub says it is writing the rest, the last byte cannot have
    // arrived; after that the client may finish at any moment.
    while (stub->Entries("rest").empty()) {
        // Without this poll nothing could be delivered, and the checks below would pass whatever
        // the client did.
        c_CreatureServer::m_Update();
        ASSERT_FALSE(c_CreatureServer::m_IsRequestComplete(load)) << "half an answer";
        // The status line has long arrived by now, but it is handed over only together with the
        // whole body.
        EXPECT_NE(load->m_status, 200);
        EXPECT_TRUE(load->m_response.empty());
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Makes sure the loop ran at least once; otherwise the test would have looked at no half
    // answer.
    EXPECT_GT(polls, 0);
    ASSERT_TRUE(PollUntil([&] { return c_CreatureServer::m_IsRequestComplete(load); }));
    EXPECT_EQ(load->m_status, 200);
    EXPECT_EQ(load->m_response, text);
}

// The ring of finished requests is bounded, so a caller that asks late must get its answer from
// the request and not from the ring.
TEST_F(PoolClient, AFailureThatLeftTheRingStillReadsComplete) {
    StartStub(PoolStub::Options().Seeds(std::vector<std::string>{Bucket(kPool) + "/bob.json=[\"bob\"]"}));
    Ref<c_HttpRequest> failed = c_CreatureServer::m_SendLoadCreatureRequest("ghost", kPool, false);
    // Finished before the others are sent, which makes it the oldest entry and so the first to be
    // pushed out.
    ASSERT_TRUE(Finish(failed));
    EXPECT_EQ(failed->m_status, 404);
    std::vector<Ref<c_HttpRequest>> later;
    // Together with the failed one these make 40 completions. Forced, so that each is a transfer
    // of its own and not a cached request.
    for (int i = 0; i < 39; ++i) later.push_back(c_CreatureServer::m_SendLoadCreatureRequest("bob", kPool, true));
    ASSERT_TRUE(PollUntil(
        [&] { return std::all_of(later.begin(), later.end(), [](const auto& r) { return r->m_finished; }); }));
    const auto& ring = c_CreatureServer::m_main->m_finished;
    // 40 completions less the 32 kept leave 8 pushed out, the failed one first among them.
    EXPECT_EQ(ring.size(), 32u);
    EXPECT_EQ(std::find(ring.begin(), ring.end(), failed), ring.end()) << "40 completions pushed it out";
    EXPECT_TRUE(c_CreatureServer::m_IsRequestComplete(failed));
    EXPECT_TRUE(c_CreatureServer::m_IsRequestComplete(later[0]));
    // Each completion is logged once, the failure included, whether or not the ring still holds
    // it.
    EXPECT_EQ(Count("HTTP request complete!   Status="), 40);
    // A caller may pass on the null of a send that did not start; it reads as not complete.
    EXPECT_FALSE(c_CreatureServer::m_IsRequestComplete(nullptr));
}

// ---------------------------------------------------------------------------
// Transport

struct TransportCase {
    // Most cases fill the fields by position, and designated initialisers must follow the declared
    // order as well. A new field therefore belongs at the end, with a default.
    std::string label;
    PoolStub::Options stub = {};
    // 0 where no usable answer came, even if the server had begun to send one.
    int status;
    // None for a redirect: the 302 is handed to the caller as an answer and is not followed.
    t_HttpFailure failure;
    // Whether the stub itself gets the request.
    bool reachesStub;
    // The cause the log gives for a failure ("" none).
    std::string cause;
    // The stub is stopped before the request, so nothing listens at its port.
    bool stopped = false;
    // The transfer's total time-out.
    int32_t totalMs = t_HttpLimits::m_TOTAL_TIMEOUT_MS;
    // The host setting ("" the stub's).
    std::string host = "";
};

// A name no resolver looks up: a label longer than a DNS name may hold (63
// characters) under the reserved ".invalid". The resolver refuses it before
// anything is sent, so the case needs no network and sends nothing out.
const std::string kUnresolvableHost = std::string(64, 'n') + ".invalid";

void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.label; }

class PoolTransport : public vt_test::PoolStubTest, public testing::WithParamInterface<TransportCase> {};

TEST_P(PoolTransport, AnAnswerTheTransportRefusesEndsTheRequestAsAFailure) {
    const TransportCase& c = GetParam();
    // Set before the request is sent. The cap of 256 KiB is far below the 256 MiB of the oversize
    // cases; the connect time-out keeps its normal value.
    c_HttpRequest::m_ShortenLimitsForTests(t_HttpLimits::m_CONNECT_TIMEOUT_MS, c.totalMs, 256 * 1024);
    StartStub(c.stub);
    // Stopping the stub after its start leaves the setting pointing at a port that was just in
    // use, so the connection is refused.
    if (c.stopped) stub->Stop();
    // Comes after StartStub so that the case's own host is the one the URL is built from.
    if (!c.host.empty()) c_Options::m_Set2(c_Options::m_POOL_HOST, c.host, false);
    Ref<c_HttpRequest> list = c_CreatureServer::m_SendGetAllNamesRequest(kPool);
    ASSERT_TRUE(Finish(list));
    EXPECT_EQ(list->m_status, c.status);
    EXPECT_EQ(list->m_failure, c.failure);
    // The cause in the game's words; neither the URL nor a text of the
    // transfer library reaches the log.
    EXPECT_EQ(Count("HTTP request failed: "), c.cause.empty() ? 0 : 1);
    if (!c.cause.empty()) {
        // Matches the complete line, so nothing may be added after the cause.
        EXPECT_EQ(Count("| HTTP request failed: " + c.cause + "\n"), 1) << Log();
    }
    EXPECT_EQ(Count(stub->Host()), 0);
    if (!c.host.empty()) {
        EXPECT_EQ(Count(c.host), 0);
    }
    for (const char* library : {"SSL", "curl", "Connection refused", "certificate problem", "resolve"})
        EXPECT_EQ(Count(library), 0) << library;
    // A failed transfer hands over no partial text, even when bytes arrived, as with an answer cut
    // short or too large.
    if (c.status == 0) {
        EXPECT_TRUE(list->m_response.empty());
    }
    // With a refused certificate the connection ends during the handshake, so the request with its
    // key never goes out.
    EXPECT_EQ(stub->Entries("request").empty(), !c.reachesStub);
    EXPECT_TRUE(stub->Entries("plain").empty()) << "nothing went out as plain http";
    if (c.failure == t_HttpFailure::TooLarge) {
        // The client stopped reading long before the stub ran out.
        ASSERT_TRUE(stub->WaitForEntries("answered", 1));
        // The limit of 32 MiB leaves ample room for what the sockets buffer beyond the 256 KiB
        // cap, yet is an eighth of the 256 MiB on offer.
        EXPECT_LT(stub->Entries("answered")[0]->p_GetFloat("sent"), 32.0f * 1024 * 1024);
    }
    // The closing line appears once for answers and failures alike; a failure shows Status=0.
    EXPECT_EQ(Count("HTTP request complete!   Status=" + std::to_string(c.status) + "\n"), 1);
}

// The designated case leaves out the stub options and takes their defaults. The "true" that ends
// NothingListens sets stopped; NoAnswerWithinTheTotalTime has to write that flag as false to reach
// the time-out after it. A certificate that is not valid yet shares its failure and its text with
// an expired one.
INSTANTIATE_TEST_SUITE_P(
    Faults, PoolTransport,
    testing::Values(
        TransportCase{"RedirectToPlainHttp", PoolStub::Options().Mode("redirect"), 302, t_HttpFailure::None, true, ""},
        TransportCase{"CertificateOfAnotherAuthority", PoolStub::Options().Certificate(PoolStub::Cert::OtherCa), 0,
                      t_HttpFailure::Untrusted, false, "the server's certificate could not be verified"},
        TransportCase{"CertificateOfAnotherHost", PoolStub::Options().Certificate(PoolStub::Cert::OtherName), 0,
                      t_HttpFailure::WrongHost, false, "the server's certificate is for another host"},
        TransportCase{"ExpiredCertificate", PoolStub::Options().Certificate(PoolStub::Cert::Expired), 0,
                      t_HttpFailure::Expired, false, "the server's certificate has expired or is not valid yet"},
        TransportCase{"CertificateNotValidYet", PoolStub::Options().Certificate(PoolStub::Cert::NotYetValid), 0,
                      t_HttpFailure::Expired, false, "the server's certificate has expired or is not valid yet"},
        TransportCase{.label = "NameNotFound",
                      .status = 0,
                      .failure = t_HttpFailure::NameNotFound,
                      .reachesStub = false,
                      .cause = "the server's name could not be found",
                      .host = kUnresolvableHost},
        TransportCase{"NothingListens", {}, 0, t_HttpFailure::ConnectionRefused, false, "connection refused", true},
        TransportCase{"AnswerCutShort", PoolStub::Options().Mode("cut"), 0, t_HttpFailure::CutShort, true,
                      "the answer was cut short"},
        TransportCase{"ClosedWithoutAnAnswer", PoolStub::Options().Mode("silent"), 0, t_HttpFailure::CutShort, true,
                      "the answer was cut short"},
        TransportCase{"AnswerLargerThanTheCap", PoolStub::Options().Mode("oversize").Size(256LL * 1024 * 1024), 0,
                      t_HttpFailure::TooLarge, true, "the answer was larger than the game takes"},
        TransportCase{"DeclaredLargerThanTheCap",
                      PoolStub::Options().Mode("oversize-declared").Size(256LL * 1024 * 1024), 0,
                      t_HttpFailure::TooLarge, true, "the answer was larger than the game takes"},
        TransportCase{"NoAnswerWithinTheTotalTime", PoolStub::Options().Mode("delay").DelayMs(vt_test::kHeldAnswerMs),
                      0, t_HttpFailure::TimedOut, true, "the server did not answer in time", false,
                      vt_test::kShortTotalMs}),
    vt_test::NameOf(&TransportCase::label));

// A host setting with one character a host name cannot hold, one a case.
struct HostCase {
    std::string label;
    // Shared by the refused and the accepted hosts; the fixture decides what is expected of it.
    std::string host;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.label; }

class PoolHostCheck : public vt_test::PoolStubTest, public testing::WithParamInterface<HostCase> {};

// No stub is started, as nothing may be sent. The URL comes back empty, and the request still
// exists and finishes, so callers meet this failure in the same way as any other.
TEST_P(PoolHostCheck, AHostSettingThatIsNoHostNameSendsNothing) {
    const HostCase& c = GetParam();
    c_Options::m_Set2(c_Options::m_POOL_HOST, c.host, false);
    EXPECT_EQ(c_CreatureServer::m_GetBucketCreatureListUrl(kPool), "");
    Ref<c_HttpRequest> list = c_CreatureServer::m_SendGetAllNamesRequest(kPool);
    ASSERT_TRUE(Finish(list));
    EXPECT_EQ(list->m_status, 0);
    EXPECT_EQ(list->m_failure, t_HttpFailure::Refused);
    // One line in all, though the URL was asked for directly before the request was sent.
    EXPECT_EQ(Count("ERROR: the setting 'pool_host' is not a host name"), 1);
}

// Several of these would move the end of the host within a URL: a slash, question mark or hash
// ends it, and an at sign turns the text before it into user information. Percent shows that an
// encoded dot is not accepted in place of a dot.
INSTANTIATE_TEST_SUITE_P(OneBadCharacter, PoolHostCheck,
                         testing::Values(HostCase{"Slash", "evil.example/x"}, HostCase{"Question", "evil.example?x"},
                                         HostCase{"Equals", "evil.example=x"}, HostCase{"Hash", "a#b"},
                                         HostCase{"Blank", "a b"}, HostCase{"At", "user@host"},
                                         HostCase{"Percent", "a%2eb"}, HostCase{"Backslash", "a\\b"},
                                         HostCase{"Ampersand", "a&b"}),
                         vt_test::NameOf(&HostCase::label));

// Host settings the check must let through, one form a case; nothing is
// sent to them.
class PoolHostAccepted : public vt_test::PoolStubTest, public testing::WithParamInterface<HostCase> {};

TEST_P(PoolHostAccepted, AHostNameWithItsPortMakesTheUrls) {
    const HostCase& c = GetParam();
    c_Options::m_Set2(c_Options::m_POOL_HOST, c.host, false);
    // rfind with position 0 tests the start of the text alone. The slash after the host makes sure
    // that the port is kept and nothing is added to it.
    EXPECT_EQ(c_CreatureServer::m_GetBucketCreatureListUrl(kPool).rfind("https://" + c.host + "/", 0), 0u);
}

// In the bracketed form the colons inside the brackets belong to the address, and only the one
// after them introduces the port.
INSTANTIATE_TEST_SUITE_P(Forms, PoolHostAccepted,
                         testing::Values(HostCase{"Hyphen", "my-pool.example.org"}, HostCase{"Port", "127.0.0.1:8443"},
                                         HostCase{"Bracketed", "[::1]:8443"}),
                         vt_test::NameOf(&HostCase::label));

TEST_F(PoolClient, WithoutAClientEverySendIsNull) {
    // The sends are static and look for the client in m_main, so after this reset each has to
    // notice that there is none.
    c_CreatureServer::m_main.reset();
    EXPECT_FALSE(c_CreatureServer::m_SendGetAllNamesRequest(kPool));
    EXPECT_FALSE(c_CreatureServer::m_SendLoadCreatureRequest("bob", kPool, false));
    EXPECT_FALSE(c_CreatureServer::m_SendSaveCreatureRequest("bob", "[]", kPool));
    EXPECT_FALSE(c_CreatureServer::m_SendBucketExistsRequest(kPool));
    EXPECT_FALSE(c_CreatureServer::m_SendDeleteCreatureRequest("bob", kPool));
    // Null alone would not show it: no transfer may have been started on the way either.
    EXPECT_EQ(bb_httpclient_InFlight(), 0);
}

// ---------------------------------------------------------------------------
// Quitting

struct QuitCase {
    std::string label;
    // Runs in the middle of the test, while all the transfers are waiting.
    std::function<void()> quit;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.label; }

class PoolQuit : public vt_test::PoolStubTest, public testing::WithParamInterface<QuitCase> {};

// One request of each of the five kinds is held open, so the way out is tried on uploads and
// deletes as well as on downloads.
TEST_P(PoolQuit, TransfersInFlightAreAbortedAndTheirWorkersJoined) {
    // 30 seconds, so no answer arrives by itself while the test is quitting.
    StartStub(PoolStub::Options().Mode("delay").DelayMs(30000));
    std::vector<Ref<c_HttpRequest>> running = {
        c_CreatureServer::m_SendGetAllNamesRequest(kPool),
        c_CreatureServer::m_SendLoadCreatureRequest("bob", kPool, false),
        c_CreatureServer::m_SendSaveCreatureRequest("bob", "[]", kPool),
        c_CreatureServer::m_SendBucketExistsRequest(kPool),
        c_CreatureServer::m_SendDeleteCreatureRequest("bob", kPool),
    };
    // Every transfer waits on the stub's answer.
    ASSERT_TRUE(stub->WaitForEntries("request", running.size()));
    // No poll follows, so the quit itself has to end the transfers, finish the requests and set
    // their failure before it returns.
    GetParam().quit();
    EXPECT_EQ(bb_httpclient_InFlight(), 0);
    // The vector holds its own references, so the requests can still be read after the client has
    // been dropped.
    for (const Ref<c_HttpRequest>& request : running) {
        EXPECT_TRUE(request->m_finished);
        EXPECT_EQ(request->m_status, 0);
        // Ended by the abort, not by a time-out.
        EXPECT_EQ(request->m_failure, t_HttpFailure::Aborted);
    }
}

// Quitting must work both by ending the transfers directly and by letting go of the client that
// started them.
INSTANTIATE_TEST_SUITE_P(Ends, PoolQuit,
                         testing::Values(QuitCase{"Quit", [] { bb_httpclient_AbortAll(); }},
                                         QuitCase{"ClientDropped", [] { c_CreatureServer::m_main.reset(); }}),
                         vt_test::NameOf(&QuitCase::label));

}  // namespace
