/*
 * Talks to the creature pool over HTTPS and fetches the list of names in it. The static send calls
 * forward to the single client in m_main, which builds a URL from the options, starts the request
 * and returns a handle that callers poll with m_IsRequestComplete. Completions arrive in
 * p_OnHttpRequestComplete, which takes the request off its pending list and puts it in a bounded
 * ring of finished ones. c_CreatureEntryHelper is a small state machine on top of the client:
 * send, waiting, then succeeded or failed. Both m_Initialize calls must come first, and both
 * m_Update calls must keep running for a fetch to move on.
 */
#include "pool/creatureserver.h"

#include <algorithm>
#include <cctype>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "geom/timer.h"
#include "shell/options.h"

namespace {

// Letters, digits, ".", "-", ":" and the brackets of an IPv6 address: a
// host name with an optional port, nothing that could end the URL's
// authority early.
bool isHostName(const std::string& host) {
    if (host.empty() || host.size() > 270) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        // The cast matters: std::isalnum is undefined for a negative char. "pool.example:443"
        // passes, while "host/path" and "user@host" fail on "/" and "@".
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// "https://" + the host setting, or "" when it is not a host name.
std::string urlBase() {
    // An empty result passes through the URL builders below as "", which send reports as a bad
    // host setting.
    const std::string host = c_Options::m_CheckStringOr(c_Options::m_POOL_HOST, c_Options::m_DEFAULT_POOL_HOST);
    return isHostName(host) ? "https://" + host : "";
}

// Encoded because it lands in a query string, where a raw "&" would begin another parameter; it
// becomes "%26".
std::string encodedKey() {
    return c_CreatureServer::m_PercentEncode(
        c_Options::m_CheckStringOr(c_Options::m_POOL_KEY, c_Options::m_DEFAULT_POOL_KEY));
}

// The URL of the bucket's JSON API path, or "" without a usable host.
std::string bucketUrl(const std::string& prefix, const std::string& pool) {
    // The base has no trailing slash, so the prefix must begin and end with one.
    const std::string base = urlBase();
    if (base.empty()) return "";
    return base + prefix + c_CreatureServer::m_PercentEncode(c_CreatureServer::m_BucketName(pool));
}

// Used on the contact setting, where a line break could otherwise split the User-Agent header.
// Bytes from 0x80 up stay, so UTF-8 text survives.
std::string withoutControls(const std::string& text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    return out;
}

// Tests for the same bytes that withoutControls drops. Listed names are refused rather than
// stripped, because a stripped name would point to another object.
bool holdsControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Works in one pass from left to right and does not look again at text joined by a removal: taking
// ".json" out of "a.js.jsonon" leaves "a.json". The part must not be empty, or the search would
// never advance.
std::string removeAll(std::string text, const std::string& part) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        out.append(text, from, at - from);
        from = at + part.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The client

c_CreatureServer::~c_CreatureServer() {
    // No worker of this client's requests outlives it.
    bb_httpclient_AbortFor(static_cast<const c_IOnHttpRequestComplete*>(this));
}

void c_CreatureServer::m_Initialize() { m_main = bb_New<c_CreatureServer>(); }

std::string c_CreatureServer::m_BucketName(const std::string& pool) {
    // An empty pool name means the default pool; the suffix is appended in both cases.
    const std::string name = pool.empty() ? c_Options::m_DEFAULT_POOL : pool;
    return name + c_Options::m_CheckStringOr(c_Options::m_POOL_SUFFIX, c_Options::m_DEFAULT_POOL_SUFFIX);
}

std::string c_CreatureServer::m_PercentEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    // A text of dots alone, such as "..", would read as a path step, so it becomes "%2E%2E"; the
    // dot in "a.b" stays.
    const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string::npos;
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = std::isalnum(byte) || c == '-' || c == '_' || c == '~' || (c == '.' && !onlyDots);
        // The range test keeps bytes of a multi-byte character encoded even if the locale counts
        // them as letters.
        if (plain && byte < 0x80) {
            out += c;
        } else {
            out += '%';
            // The high half of the byte comes first: a space, 0x20, gives "%20", and "/" gives
            // "%2F", so a name with a slash stays one path segment.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string c_CreatureServer::m_GetBucketCreatureListUrl(const std::string& pool) {
    const std::string bucket = bucketUrl("/storage/v1/b/", pool);
    return bucket.empty() ? "" : bucket + "/o?key=" + encodedKey();
}

std::string c_CreatureServer::m_GetCreatureObjectUrl(const std::string& object, const std::string& pool) {
    const std::string bucket = bucketUrl("/storage/v1/b/", pool);
    return bucket.empty() ? "" : bucket + "/o/" + m_PercentEncode(object) + "?key=" + encodedKey();
}

std::string c_CreatureServer::m_GetCreatureJsonUrl(const std::string& object, const std::string& pool) {
    const std::string url = m_GetCreatureObjectUrl(object, pool);
    // Can begin with "&" because the object URL already carries a query. "alt=media" asks for the
    // object's content instead of its metadata.
    return url.empty() ? "" : url + "&alt=media";
}

std::string c_CreatureServer::m_GetCreaturePostUrl(const std::string& object, const std::string& pool) {
    // Uploads use their own path prefix, and the object's name travels in the query, not in the
    // path.
    const std::string bucket = bucketUrl("/upload/storage/v1/b/", pool);
    return bucket.empty() ? ""
                          : bucket + "/o?uploadType=media&name=" + m_PercentEncode(object) + "&key=" + encodedKey();
}

std::string c_CreatureServer::m_GetBucketMetadataUrl(const std::string& pool) {
    const std::string bucket = bucketUrl("/storage/v1/b/", pool);
    return bucket.empty() ? "" : bucket + "?key=" + encodedKey();
}

// Uses the pool name as passed, not the bucket name, so "" and the default pool's own name make
// different keys.
std::string c_CreatureServer::m_GetCreatureCacheName(const std::string& name, const std::string& pool) {
    return pool + "-" + name;
}

std::string c_CreatureServer::m_ObjectName(const std::string& name) {
    const size_t n = m_OBJECT_EXTENSION.size();
    // The length is tested first because size() - n would wrap around for a shorter name. The
    // match is case-sensitive: "bob.json" stays as it is, but "bob.JSON" gets the extension added.
    const bool ends = name.size() >= n && name.compare(name.size() - n, n, m_OBJECT_EXTENSION) == 0;
    return ends ? name : name + m_OBJECT_EXTENSION;
}

// This and the four send calls below return null while there is no client, so callers must be
// ready for a null handle.
Ref<c_HttpRequest> c_CreatureServer::m_SendGetAllNamesRequest(const std::string& pool) {
    return m_main ? m_main->p_SendGetAllNames(pool) : nullptr;
}

Ref<c_HttpRequest> c_CreatureServer::m_SendLoadCreatureRequest(const std::string& name, const std::string& pool,
                                                               bool force) {
    return m_main ? m_main->p_SendLoad(name, pool, force) : nullptr;
}

Ref<c_HttpRequest> c_CreatureServer::m_SendSaveCreatureRequest(const std::string& name, const std::string& json,
                                                               const std::string& pool) {
    return m_main ? m_main->p_SendSave(name, json, pool) : nullptr;
}

Ref<c_HttpRequest> c_CreatureServer::m_SendBucketExistsRequest(const std::string& pool) {
    return m_main ? m_main->p_SendBucketExists(pool) : nullptr;
}

Ref<c_HttpRequest> c_CreatureServer::m_SendDeleteCreatureRequest(const std::string& name, const std::string& pool) {
    return m_main ? m_main->p_SendDelete(name, pool) : nullptr;
}

// Also false for a null request or without a client, so a caller that only waits for true needs a
// null check or a timeout of its own.
bool c_CreatureServer::m_IsRequestComplete(const Ref<c_HttpRequest>& request) {
    return request && m_main && m_main->p_IsComplete(*request);
}

void c_CreatureServer::m_ClearCache() {
    if (!m_main) return;
    // The map and the order list hold the same keys and must be emptied together. Running requests
    // stay in the pending lists.
    m_main->m_getCache.clear();
    m_main->m_cacheOrder.clear();
}

void c_CreatureServer::m_Update() { bb_httpclient_UpdateAsyncEvents(); }

Ref<c_HttpRequest> c_CreatureServer::send(const std::string& method, const std::string& url, const std::string* body) {
    // The request then ends with status 0 at the next update.
    if (url.empty()) bb_printlog_PrintError(true, "the setting '" + c_Options::m_POOL_HOST + "' is not a host name");
    // The client is its own completion handler, which is how the answer gets to
    // p_OnHttpRequestComplete.
    Ref<c_IOnHttpRequestComplete> handler = bb_Self(this);
    Ref<c_HttpRequest> request = c_HttpRequest::m_new(method, url, handler);
    request->m_caFile = c_Options::m_CheckString(c_Options::m_POOL_CA_FILE);
    request->m_userAgent =
        "VellamarTesk (" +
        withoutControls(c_Options::m_CheckStringOr(c_Options::m_POOL_CONTACT, c_Options::m_DEFAULT_POOL_CONTACT)) + ")";
    // The pointer, not the length, decides: an empty body is still sent as an upload, while null
    // means a request without one.
    if (body) {
        request->p_Send2(*body, m_UPLOAD_CONTENT_TYPE, m_UPLOAD_ENCODING);
    } else {
        request->p_Send();
    }
    return request;
}

void c_CreatureServer::cache(const std::string& key, const Ref<c_HttpRequest>& request) {
    // Removing an old entry first keeps each key once in m_cacheOrder and makes the renewed one
    // the newest.
    uncache(key);
    m_getCache[key] = request;
    m_cacheOrder.push_back(key);
    // Evicts in the order of storing; a cache hit does not move an entry back. An evicted request
    // lives on for whoever still holds its handle.
    while (m_getCache.size() > m_MAX_CACHED && !m_cacheOrder.empty()) {
        m_getCache.erase(m_cacheOrder.front());
        m_cacheOrder.pop_front();
    }
}

void c_CreatureServer::uncache(const std::string& key) {
    // A key missing from the map is missing from the order list too, so the list need not be
    // searched.
    if (m_getCache.erase(key) == 0) return;
    m_cacheOrder.erase(std::remove(m_cacheOrder.begin(), m_cacheOrder.end(), key), m_cacheOrder.end());
}

Ref<c_HttpRequest> c_CreatureServer::p_SendGetAllNames(const std::string& pool) {
    bb_printlog_PrintLog("sending get for all creature names in '" + pool + "'");
    Ref<c_HttpRequest> request = send("GET", m_GetBucketCreatureListUrl(pool), nullptr);
    // The list a request waits in is how p_OnHttpRequestComplete later tells a GET from a POST.
    m_pendingGets.push_back(request);
    bb_printlog_PrintLog("     >> sent GET for creature names");
    return request;
}

Ref<c_HttpRequest> c_CreatureServer::p_SendLoad(const std::string& name, const std::string& pool, bool force) {
    // Looked up under the name as passed, stored under the object name: a
    // caller passing "bob.json" finds its earlier download, one passing
    // "bob" always sends anew.
    auto cached = m_getCache.find(m_GetCreatureCacheName(name, pool));
    // Only a download that ended with 200 is reused; one that is still running or has failed is
    // sent again, and its entry replaced.
    if (cached != m_getCache.end() && !force && cached->second && cached->second->m_status == 200) {
        bb_printlog_PrintLog("skipped sending GET for creature " + name + "; we had it cached.");
        return cached->second;
    }
    bb_printlog_PrintLog("sending GET for creature " + name);
    const std::string object = m_ObjectName(name);
    Ref<c_HttpRequest> request = send("GET", m_GetCreatureJsonUrl(object, pool), nullptr);
    m_pendingGets.push_back(request);
    // Stored while still running, with no status known yet; the test for 200 at lookup keeps it
    // from being handed out too early.
    cache(m_GetCreatureCacheName(object, pool), request);
    bb_printlog_PrintLog("     >> sent GET");
    return request;
}

Ref<c_HttpRequest> c_CreatureServer::p_SendSave(const std::string& name, const std::string& json,
                                                const std::string& pool) {
    bb_printlog_PrintLog("sending post of creature " + name);
    const std::string object = m_ObjectName(name);
    Ref<c_HttpRequest> request = send("POST", m_GetCreaturePostUrl(object, pool), &json);
    m_pendingPosts.push_back(request);
    bb_printlog_PrintLog("     >> sent POST ");
    bb_printlog_PrintLog("         with data of length : " + bb_text_FromInt(bb_text_Length(json)));
    return request;
}

Ref<c_HttpRequest> c_CreatureServer::p_SendBucketExists(const std::string& pool) {
    bb_printlog_PrintLog("sending get to see if bucket exists: '" + pool + "'");
    Ref<c_HttpRequest> request = send("GET", m_GetBucketMetadataUrl(pool), nullptr);
    m_pendingGets.push_back(request);
    bb_printlog_PrintLog("     >> sent GET for bucket metadata");
    return request;
}

Ref<c_HttpRequest> c_CreatureServer::p_SendDelete(const std::string& name, const std::string& pool) {
    bb_printlog_PrintLog("sending delete request for creature " + name);
    uncache(m_GetCreatureCacheName(name, pool));
    // A delete joins neither pending list. Its completion still enters the finished ring, so
    // callers can poll it like the others.
    Ref<c_HttpRequest> request = send("DELETE", m_GetCreatureObjectUrl(m_ObjectName(name), pool), nullptr);
    bb_printlog_PrintLog("     >> sent DELETE ");
    return request;
}

bool c_CreatureServer::p_IsComplete(const c_HttpRequest& request) {
    // The handle remembers its delivery, so a failure that has left the ring
    // still reads complete and nobody waits for it forever.
    if (request.m_finished) return true;
    // Compares by identity, so another request for the same URL does not count as this one.
    for (const Ref<c_HttpRequest>& done : m_finished)
        if (done.get() == &request) return true;
    return request.m_status == 200;
}

void c_CreatureServer::p_OnHttpRequestComplete(const Ref<c_HttpRequest>& request) {
    bb_printlog_PrintLog("HTTP request complete!   Status=" + bb_text_FromInt(request->m_status));
    // A transfer that failed says why, in the game's words: the library's
    // texts may hold the URL, and the URL holds the key.
    if (request->m_failure != t_HttpFailure::None)
        bb_printlog_PrintLog("HTTP request failed: " + bb_httpclient_FailureText(request->m_failure));
    // A request found in neither list, such as a delete, skips both branches and goes straight to
    // the ring.
    if (std::find(m_pendingGets.begin(), m_pendingGets.end(), request) != m_pendingGets.end()) {
        bb_printlog_PrintLog("====== HTTP GET complete ======");
        m_pendingGets.erase(std::remove(m_pendingGets.begin(), m_pendingGets.end(), request), m_pendingGets.end());
    } else if (std::find(m_pendingPosts.begin(), m_pendingPosts.end(), request) != m_pendingPosts.end()) {
        bb_printlog_PrintLog("====== HTTP POST complete ======");
        m_pendingPosts.erase(std::remove(m_pendingPosts.begin(), m_pendingPosts.end(), request), m_pendingPosts.end());
    }
    // Makes room before adding, so the ring never exceeds its size: with a size of 8, a ring
    // holding 8 is above 7, drops its oldest and ends at 8 again.
    if (m_finished.size() > static_cast<size_t>(m_FINISHED_RING - 1)) m_finished.pop_front();
    m_finished.push_back(request);
}

// ---------------------------------------------------------------------------
// The name list

void c_CreatureEntryHelper::m_Initialize() { m_main = bb_New<c_CreatureEntryHelper>(); }

// Takes at most one step per call: the call that sends the fetch does not look for its answer. In
// the succeeded and failed states it does nothing.
void c_CreatureEntryHelper::m_Update() {
    if (!m_main) return;
    c_CreatureEntryHelper& helper = *m_main;
    if (helper.m_state == m_STATE_SEND) {
        bb_printlog_PrintLog("Attempting to send fetch request...");
        helper.p_SendFetch();
    } else if (helper.m_state == m_STATE_WAITING) {
        // The answer is checked before the timer, so one that arrives in the same update as the
        // timeout still counts.
        if (c_CreatureServer::m_IsRequestComplete(helper.m_request)) {
            if (helper.m_request->m_status == 200) {
                bb_printlog_PrintLog("Successfully received creatures from server.");
                helper.p_ProcessResponse(helper.m_request->m_response);
            } else {
                bb_printlog_PrintLog("Fetch request for creatures failed, status: " +
                                     bb_text_FromInt(helper.m_request->m_status));
                helper.p_Fail();
            }
        } else if (helper.m_timeout && helper.m_timeout->p_Tick(-1)) {
            bb_printlog_PrintLog("Fetch request timed out.");
            // The request itself is not stopped here; a late answer goes unread because the state
            // is no longer waiting.
            helper.p_Fail();
        }
    }
}

// Sends nothing itself; the next m_Update does, so several calls before it make one fetch. The
// answer to an earlier fetch is ignored, and the old names stay until the new one goes out.
void c_CreatureEntryHelper::m_Refetch() {
    if (!m_main) return;
    m_main->m_request = nullptr;
    m_main->m_state = m_STATE_SEND;
}

bool c_CreatureEntryHelper::m_IsFetchSuccessful() { return m_main && m_main->m_state == m_STATE_SUCCEEDED; }

bool c_CreatureEntryHelper::m_IsFetchFailure() { return m_main && m_main->m_state == m_STATE_FAILED; }

// Between m_Refetch and the next m_Update, the success, failure and waiting queries all return
// false, as they do without a helper.
bool c_CreatureEntryHelper::m_IsFetchWaiting() { return m_main && m_main->m_state == m_STATE_WAITING; }

// Keeps a server's answer on one log line by spelling out its control characters. It decodes
// first, so the limit counts characters and cannot cut one in half.
std::string c_CreatureEntryHelper::m_LogSafe(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    const std::vector<uint32_t> chars = bb_text_Decode(text);
    std::string out;
    const size_t shown = std::min(chars.size(), static_cast<size_t>(m_LOGGED_ANSWER_CHARS));
    for (size_t i = 0; i < shown; ++i) {
        const uint32_t c = chars[i];
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Both digits stay within the table because the value is below 0x80 here: 27 gives 1
            // and 11, written as "1B".
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            bb_text_AppendChar(out, c);
        }
    }
    if (chars.size() > shown) out += "...";
    return out;
}

void c_CreatureEntryHelper::p_SendFetch() {
    // Cleared before sending, so a failed fetch leaves an empty list, not the names of an earlier
    // one.
    m_names.clear();
    m_request = c_CreatureServer::m_SendGetAllNamesRequest(c_Options::m_CheckString(c_Options::m_POOL));
    m_timeout = c_Timer::m_Create2(m_TIMEOUT_MS, false);
    m_state = m_STATE_WAITING;
}

void c_CreatureEntryHelper::p_ProcessResponse(const std::string& text) {
    const std::string invalid = "invalid response for listing creature names : ";
    // The length test runs first and so also guards text[0] against an empty answer.
    if (bb_text_Length(text) <= 4 || text[0] != '{') {
        bb_printlog_PrintError(true, invalid + m_LogSafe(text));
        p_Fail();
        return;
    }
    bb_printlog_PrintLog("Parsing creatures from server...");
    Ref<c_JsonValue> value = bb_json_Parse(text);
    // Text that does not parse and JSON that is not an object both end up as null here and fail
    // alike.
    Ref<c_JsonObject> answer = value ? value->p_AsObject() : nullptr;
    if (!answer) {
        bb_printlog_PrintError(true, invalid + m_LogSafe(text));
        p_Fail();
        return;
    }
    // The answer of an empty pool has no "items": a success with no names.
    int32_t dropped = 0;
    if (Ref<c_JsonArray> items = answer->p_GetArray("items")) {
        // An entry that is not an object yields an empty name and is dropped below, so one bad
        // entry does not fail the whole list.
        for (int32_t i = 0; i < items->p_Length(); ++i) {
            Ref<c_JsonObject> item = items->p_GetObject(i);
            const std::string name =
                item ? removeAll(item->p_GetString("name", ""), c_CreatureServer::m_OBJECT_EXTENSION) : "";
            if (name.empty() || name.size() > m_MAX_NAME_BYTES || holdsControl(name)) {
                ++dropped;
                continue;
            }
            m_names.push_back(name);
        }
    }
    // Logs the count and not the names, which may hold the very control characters they were
    // dropped for.
    if (dropped > 0)
        bb_printlog_PrintLog("left out " + bb_text_FromInt(dropped) +
                             " listed creature names that are empty, too long or hold control characters");
    // Reached even when every listed name was dropped, so success does not promise a non-empty
    // list.
    m_state = m_STATE_SUCCEEDED;
}

// There is no automatic retry: the state stays failed until m_Refetch is called.
void c_CreatureEntryHelper::p_Fail() { m_state = m_STATE_FAILED; }
