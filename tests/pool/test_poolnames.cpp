// The pool's name list against the HTTPS stub: the fetch at start, the
// answers it accepts and the names it keeps, every fault the network can
// produce, the time-out on the frame clock, a refetch while a fetch runs,
// and no client at all.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "pool_stub_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::PoolStub;

// Adds nothing to the stub fixture; the subclass gives the tests written out one by one their own
// suite name, apart from the table-driven PoolFetch.
class PoolNameList : public vt_test::PoolStubTest {};

// Start of the line logged for a refused answer, up to the point where the answer's text follows.
// PoolFetch also uses it to tell from a case's expected line whether a refusal is due, so those
// cases must build their line from this constant.
const std::string kInvalid = "ERROR: invalid response for listing creature names : ";

TEST_F(PoolNameList, TheFirstUpdateSendsOneListRequestForThePublicPool) {
    StartStub(PoolStub::Options().Seeds(std::vector<std::string>{Bucket("teskinals") + "/jetter.json=[]"}));
    // An empty pool option has to reach the same bucket as "teskinals", while the log quotes the
    // option as it was set: '' in the first pass, 'teskinals' in the second.
    for (const std::string pool : {"", "teskinals"}) {
        c_Options::m_Set2(c_Options::m_POOL, pool, false);
        // The first pass leaves a finished fetch behind. The second needs the list set up again,
        // or the update below would have no reason to send.
        c_CreatureEntryHelper::m_Initialize();
        // The stub's record grows over both passes, so each pass is measured against the count it
        // started with.
        const size_t before = stub->Entries("request").size();
        Update(16);
        EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchWaiting());
        // This count covers the log of both passes and is still 1 each time, because the quoted
        // pool name differs.
        EXPECT_EQ(Count("sending get for all creature names in '" + pool + "'\n"), 1);
        ASSERT_TRUE(FetchEnds());
        EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchSuccessful());
        EXPECT_EQ(c_CreatureEntryHelper::m_main->m_names, std::vector<std::string>{"jetter"});
        std::vector<Ref<c_JsonObject>> seen = stub->Entries("request");
        ASSERT_EQ(seen.size(), before + 1) << "one request, pool '" << pool << "'";
        EXPECT_EQ(seen.back()->p_GetString("kind"), "list");
        EXPECT_EQ(seen.back()->p_GetString("bucket"), "teskinals" + vt_test::kPoolTestSuffix);
    }
    // Totals over both passes, one each. The second text spans two log lines, so it also proves
    // that parsing follows directly on the success line.
    EXPECT_EQ(Count("Attempting to send fetch request..."), 2);
    EXPECT_EQ(Count("Successfully received creatures from server.\n| Parsing creatures from server..."), 2);
}

// ---------------------------------------------------------------------------
// Answers and faults

struct FetchCase {
    // Becomes the test's name through NameOf and stands for the whole case in failure output.
    std::string label;
    PoolStub::Options stub;
    // Compared with the list's m_state once the fetch has ended. The cases expect 2 where the
    // answer was accepted, even with no names in it, and 3 where it was refused or never came.
    int state;
    // The names the list must hold, in the order the answer gave them; empty in each case that
    // expects state 3.
    std::vector<std::string> names;
    // A line the log holds exactly once.
    std::string line;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FetchCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.label; }

class PoolFetch : public vt_test::PoolStubTest, public testing::WithParamInterface<FetchCase> {};

// One update sends the request, FetchEnds() waits for the outcome, and then state, names and log
// are compared with the case. A case that expects an invalid-response line must find exactly one;
// for the others the count of kInvalid must be 0.
TEST_P(PoolFetch, TheAnswerDecidesTheStateAndTheNames) {
    const FetchCase& c = GetParam();
    // Both time limits keep their normal values and just the size cap drops, to 256 KiB. The 64
    // MiB answer of the oversize case is 256 times that, while the other answers stay far below
    // it.
    c_HttpRequest::m_ShortenLimitsForTests(t_HttpLimits::m_CONNECT_TIMEOUT_MS, t_HttpLimits::m_TOTAL_TIMEOUT_MS,
                                           256 * 1024);
    StartStub(c.stub);
    c_Options::m_Set2(c_Options::m_POOL, kPool, false);
    Update(16);
    ASSERT_TRUE(FetchEnds());
    EXPECT_EQ(c_CreatureEntryHelper::m_main->m_state, c.state);
    EXPECT_EQ(c_CreatureEntryHelper::m_main->m_names, c.names);
    EXPECT_EQ(Count(c.line), 1) << c.line;
    // A time-out would end the fetch as failed too, so without this check a refusal case could
    // pass although its answer was never judged.
    EXPECT_EQ(Count("Fetch request timed out."), 0);
    // Anything the list logs stays on one line each.
    EXPECT_EQ(Count(kInvalid), c.line.rfind(kInvalid, 0) == 0 ? 1 : 0);
    // Matters for the redirect case: the status stays 302 and the stub has no "plain" entry, so
    // the redirect was not followed.
    EXPECT_TRUE(stub->Entries("plain").empty());
}

// Joins the items unquoted, so each must be a complete JSON value. That lets a case put a bare 7
// or null among the objects.
std::string Listing(const std::vector<std::string>& items) {
    std::string out = "{\"kind\":\"storage#objects\",\"items\":[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]}";
}

// Neither an object nor short. The expected line keeps the first 80 characters, counted before
// escaping: bracket, newline, tab and quote make 4, and 76 of the 300 y's follow. Newline and tab
// are then logged as two characters each.
const std::string kLongBad = "[\n\t\"" + std::string(300, 'y') + "\"]";

// Some cases fix rules that are easy to break. Each ".json" in a name goes, not just a final one:
// "a.json.json" gives "a" and "old.jsonx" gives "oldx". Of ten listed items two are kept and eight
// counted as left out, among them ".json", which is empty once stripped, and the entries that are
// no object or have no text as name. An object without "items" is an empty list, yet "{}" is
// refused, and so is valid JSON behind a leading blank. Status 0 stands for a transfer that gave
// no usable answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, PoolFetch,
    testing::Values(
        FetchCase{"Listing",
                  PoolStub::Options().Seeds(std::vector<std::string>{"pooltest.stub.test/bob.json=[]",
                                                                     "pooltest.stub.test/fin.json=[]"}),
                  2,
                  {"bob", "fin"},
                  "Successfully received creatures from server.\n"},
        FetchCase{"EmptyPoolHasNoItems", {}, 2, {}, "Parsing creatures from server...\n"},
        FetchCase{"NoItemsMember",
                  PoolStub::Options().Mode("list").ListBody("{\"kind\": \"x\"}"),
                  2,
                  {},
                  "Parsing creatures"},
        FetchCase{"ExtensionsRemoved",
                  PoolStub::Options().Mode("list").ListBody(Listing({"{\"name\":\"a.json.json\"}",
                                                                     "{\"name\":\"old.jsonx\"}"})),
                  2,
                  {"a", "oldx"},
                  "Successfully received"},
        FetchCase{"UnusableNamesLeftOut",
                  PoolStub::Options().Mode("list").ListBody(Listing(
                      {"{\"name\":\"ok\"}", "{\"name\":\"\"}", "{\"name\":\".json\"}",
                       "{\"name\":\"" + std::string(300, 'n') + "\"}", "{\"name\":\"tab\\there\"}",
                       "{\"name\":\"bell\\u0007\"}", "{\"name\":5}", "7", "null", "{\"name\":\"also ok.json\"}"})),
                  2,
                  {"ok", "also ok"},
                  "left out 8 listed creature names that are empty, too long or hold control characters\n"},
        FetchCase{"NotFound",
                  PoolStub::Options().Mode("status").Status(404),
                  3,
                  {},
                  "Fetch request for creatures failed, status: 404\n"},
        FetchCase{"ServerError",
                  PoolStub::Options().Mode("status").Status(500),
                  3,
                  {},
                  "Fetch request for creatures failed, status: 500\n"},
        FetchCase{"EmptyObject", PoolStub::Options().Mode("list").ListBody("{}"), 3, {}, kInvalid + "{}\n"},
        FetchCase{"Array", PoolStub::Options().Mode("list").ListBody("[1]"), 3, {}, kInvalid + "[1]\n"},
        FetchCase{"ShortBad", PoolStub::Options().Mode("list").ListBody("{bad"), 3, {}, kInvalid + "{bad\n"},
        FetchCase{"LeadingBlank",
                  PoolStub::Options().Mode("list").ListBody(" {\"items\":[]}"),
                  3,
                  {},
                  kInvalid + " {\"items\":[]}\n"},
        FetchCase{"NotJson", PoolStub::Options().Mode("list").ListBody("{bad json"), 3, {}, kInvalid + "{bad json\n"},
        FetchCase{"LongAnswerCutAndEscaped",
                  PoolStub::Options().Mode("list").ListBody(kLongBad),
                  3,
                  {},
                  kInvalid + "[\\n\\t\"" + std::string(76, 'y') + "...\n"},
        FetchCase{"RedirectToPlainHttp",
                  PoolStub::Options().Mode("redirect"),
                  3,
                  {},
                  "Fetch request for creatures failed, status: 302\n"},
        FetchCase{"CertificateOfAnotherAuthority",
                  PoolStub::Options().Certificate(PoolStub::Cert::OtherCa),
                  3,
                  {},
                  "Fetch request for creatures failed, status: 0\n"},
        FetchCase{"CertificateOfAnotherHost",
                  PoolStub::Options().Certificate(PoolStub::Cert::OtherName),
                  3,
                  {},
                  "Fetch request for creatures failed, status: 0\n"},
        FetchCase{"AnswerLargerThanTheCap",
                  PoolStub::Options().Mode("oversize").Size(64LL * 1024 * 1024),
                  3,
                  {},
                  "Fetch request for creatures failed, status: 0\n"}),
    vt_test::NameOf(&FetchCase::label));

// ---------------------------------------------------------------------------
// Time

TEST_F(PoolNameList, AFetchWithoutAnAnswerFailsAfterTenSecondsOfTheFrameClock) {
    // The transfer gets a short total time-out of its own, so its worker ends soon in real time.
    // The list's ten seconds pass separately, through the milliseconds handed to Update().
    c_HttpRequest::m_ShortenLimitsForTests(t_HttpLimits::m_CONNECT_TIMEOUT_MS, vt_test::kShortTotalMs,
                                           t_HttpLimits::m_MAX_RESPONSE_BYTES);
    StartStub(PoolStub::Options().Mode("delay").DelayMs(vt_test::kHeldAnswerMs));
    Update(16);
    ASSERT_TRUE(c_CreatureEntryHelper::m_IsFetchWaiting());
    // Keeps the request alive and reachable, since its end is checked after the list has given up
    // on it.
    Ref<c_HttpRequest> request = c_CreatureEntryHelper::m_main->m_request;
    // 9.5 s of updates: still waiting.
    for (int i = 0; i < 19; ++i) Update(500);
    // 19 steps of 500 ms make 9500 ms, or 9516 with the update that sent the request: below ten
    // seconds either way.
    EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchWaiting());
    // The twentieth step brings the total to 10000 ms, or 10016 with the sending update.
    Update(500);
    EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchFailure());
    EXPECT_EQ(Count("Fetch request timed out.\n"), 1);
    // The transfer's own time-out ends its worker; the late completion
    // reaches the client and leaves the list failed.
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->m_failure, t_HttpFailure::TimedOut);
    EXPECT_EQ(request->m_status, 0);
    Update(16);
    EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchFailure());
    // The client reports the late completion, but the list must not log a second failure for a
    // fetch it has already failed.
    EXPECT_EQ(Count("HTTP request complete!   Status=0\n"), 1);
    EXPECT_EQ(Count("Fetch request for creatures failed"), 0);
    EXPECT_EQ(bb_httpclient_InFlight(), 0);
}

// With no client there is no request to complete, yet the list still goes into waiting. The frame
// clock is then its one way out, after the same 20 steps of 500 ms.
TEST_F(PoolNameList, WithoutAClientTheFetchFailsAfterTenSeconds) {
    c_CreatureServer::m_main.reset();
    Update(16);
    EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchWaiting());
    EXPECT_FALSE(c_CreatureEntryHelper::m_main->m_request);
    for (int i = 0; i < 19; ++i) Update(500);
    EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchWaiting());
    Update(500);
    EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchFailure());
    EXPECT_EQ(Count("Fetch request timed out.\n"), 1);
}

TEST_F(PoolNameList, ARefetchWhileOneRunsSendsANewRequest) {
    // The 400 ms delay keeps the first list on its way while the pool changes and the second
    // request goes out.
    StartStub(PoolStub::Options().Mode("delay").DelayMs(400).Seeds(
        std::vector<std::string>{"pooltest.stub.test/bob.json=[]"}));
    c_Options::m_Set2(c_Options::m_POOL, "", false);
    Update(16);
    // Holding the first request also keeps its address from being reused, so the comparison with
    // the second one below is meaningful.
    Ref<c_HttpRequest> first = c_CreatureEntryHelper::m_main->m_request;
    // The player switched pools while the first list was on its way.
    c_Options::m_Set2(c_Options::m_POOL, kPool, false);
    // A refetch just puts the state back to sending; the request itself goes out with the next
    // update.
    c_CreatureEntryHelper::m_Refetch();
    EXPECT_EQ(c_CreatureEntryHelper::m_main->m_state, c_CreatureEntryHelper::m_STATE_SEND);
    Update(16);
    EXPECT_EQ(Count("Attempting to send fetch request..."), 2);
    Ref<c_HttpRequest> second = c_CreatureEntryHelper::m_main->m_request;
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(c_CreatureEntryHelper::m_main->m_names.empty());
    ASSERT_TRUE(FetchEnds());
    EXPECT_TRUE(c_CreatureEntryHelper::m_IsFetchSuccessful());
    // The seed lies in the second pool's bucket, so "bob" shows that the names come from the
    // second request.
    EXPECT_EQ(c_CreatureEntryHelper::m_main->m_names, std::vector<std::string>{"bob"});
    // The abandoned list still reached the client.
    ASSERT_TRUE(Finish(first));
    // The two transfers overlap, so their order at the stub is not fixed. A multiset ignores the
    // order but still notices a bucket asked twice.
    std::multiset<std::string> buckets;
    for (const auto& entry : stub->Entries("request")) buckets.insert(entry->p_GetString("bucket"));
    EXPECT_EQ(buckets, (std::multiset<std::string>{Bucket("teskinals"), Bucket(kPool)}));
}

}  // namespace
