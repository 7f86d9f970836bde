// The online creature pool: the client and the list of the current pool's
// creature names.
//
// A pool is a bucket of creature files in a cloud object store, reached over
// HTTPS through the store's JSON API (pool/httpclient.h). The client sends
// five requests, each returning at once with its handle (null while there is
// no client): list a pool's objects, get one creature file, upload one,
// ask whether a pool exists, delete one. Callers keep the handle and ask
// m_IsRequestComplete once per update, then read its status (200 is success)
// and its answer. The client remembers creature downloads (at most
// m_MAX_CACHED, the oldest going first), keeps a ring of the last 32
// finished requests and logs every step by request kind, pool and creature
// name only, and a failed transfer's cause in words: the key, which every
// URL carries, never reaches the log.
//
// Host, bucket-name suffix, key, contact and CA file come from the settings
// (shell/options.h) at each send. Every bucket, object name and key is
// percent-encoded into its URL, so a name holding "/", "?", "#", "%" or ".."
// stays one object of its own bucket.
//
// The five sends and the completion check pass through virtual operations
// of the instance, so tests put a fake client in m_main.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "pool/httpclient.h"

class c_Timer;

class c_CreatureServer : public c_Object, public c_IOnHttpRequestComplete {
public:
    static constexpr int32_t m_FINISHED_RING = 32;
    // Creature downloads kept; beyond it the oldest is dropped.
    static constexpr size_t m_MAX_CACHED = 32;
    static inline const std::string m_OBJECT_EXTENSION = ".json";
    static inline const std::string m_UPLOAD_CONTENT_TYPE = "application/json";
    static inline const std::string m_UPLOAD_ENCODING = "utf8";
    // The status of a request the pool carried out.
    static constexpr int32_t m_STATUS_OK = 200;

    // GET requests (name lists, downloads, pool checks) and uploads in send
    // order until their completion arrives; deletes are in neither list.
    std::vector<Ref<c_HttpRequest>> m_pendingGets;
    std::vector<Ref<c_HttpRequest>> m_pendingPosts;
    // The last m_FINISHED_RING finished requests, oldest first.
    std::deque<Ref<c_HttpRequest>> m_finished;
    // Downloads by cache key (m_GetCreatureCacheName), and the keys from
    // the oldest stored to the newest.
    std::map<std::string, Ref<c_HttpRequest>> m_getCache;
    std::deque<std::string> m_cacheOrder;

    static inline Ref<c_CreatureServer> m_main;

    ~c_CreatureServer() override;

    static void m_Initialize();

    // pool + the suffix setting; "" is the public pool.
    static std::string m_BucketName(const std::string& pool);
    // The URLs of the five requests (https, host and key from the settings);
    // "" when the host setting is not a host name.
    static std::string m_GetBucketCreatureListUrl(const std::string& pool);
    static std::string m_GetCreatureObjectUrl(const std::string& object, const std::string& pool);
    static std::string m_GetCreatureJsonUrl(const std::string& object, const std::string& pool);
    static std::string m_GetCreaturePostUrl(const std::string& object, const std::string& pool);
    static std::string m_GetBucketMetadataUrl(const std::string& pool);
    // pool + "-" + name, both as given.
    static std::string m_GetCreatureCacheName(const std::string& name, const std::string& pool);
    // The name with ".json" appended unless it already ends so.
    static std::string m_ObjectName(const std::string& name);
    // Every byte but letters, digits and "-._~" as %XX; a text of dots only
    // has its dots encoded too, so it never reads as "." or "..".
    static std::string m_PercentEncode(const std::string& text);

    static Ref<c_HttpRequest> m_SendGetAllNamesRequest(const std::string& pool);
    // Reuses an earlier download stored under exactly this name (as passed)
    // when it answered 200 and force is false.
    static Ref<c_HttpRequest> m_SendLoadCreatureRequest(const std::string& name, const std::string& pool, bool force);
    static Ref<c_HttpRequest> m_SendSaveCreatureRequest(const std::string& name, const std::string& json,
                                                        const std::string& pool);
    static Ref<c_HttpRequest> m_SendBucketExistsRequest(const std::string& pool);
    // Also drops the download cached under the name as passed.
    static Ref<c_HttpRequest> m_SendDeleteCreatureRequest(const std::string& name, const std::string& pool);
    // A null handle never completes; a finished one stays complete.
    static bool m_IsRequestComplete(const Ref<c_HttpRequest>& request);
    static void m_ClearCache();
    // The per-update completion poll.
    static void m_Update();

    virtual Ref<c_HttpRequest> p_SendGetAllNames(const std::string& pool);
    virtual Ref<c_HttpRequest> p_SendLoad(const std::string& name, const std::string& pool, bool force);
    virtual Ref<c_HttpRequest> p_SendSave(const std::string& name, const std::string& json, const std::string& pool);
    virtual Ref<c_HttpRequest> p_SendBucketExists(const std::string& pool);
    virtual Ref<c_HttpRequest> p_SendDelete(const std::string& name, const std::string& pool);
    virtual bool p_IsComplete(const c_HttpRequest& request);

    // Main thread, once per finished request: the status line, the pending
    // lists and the ring.
    void p_OnHttpRequestComplete(const Ref<c_HttpRequest>& request) override;

private:
    Ref<c_HttpRequest> send(const std::string& method, const std::string& url, const std::string* body);
    void cache(const std::string& key, const Ref<c_HttpRequest>& request);
    void uncache(const std::string& key);
};

// The names of the current pool's creatures, fetched at start and whenever
// the file dialog asks (m_Refetch). One step per update (m_Update): state 0
// sends the list request for the setting "pool", 1 waits for it (at most
// m_TIMEOUT_MS of the frame clock), 2 holds the names of an accepted
// answer, 3 is a failure; 2 and 3 stay until the next refetch. Only the
// first page of a long listing is read.
class c_CreatureEntryHelper : public c_Object {
public:
    static constexpr int32_t m_STATE_SEND = 0;
    static constexpr int32_t m_STATE_WAITING = 1;
    static constexpr int32_t m_STATE_SUCCEEDED = 2;
    static constexpr int32_t m_STATE_FAILED = 3;
    static constexpr int32_t m_TIMEOUT_MS = 10000;
    // Listed names longer than this (in bytes), empty or holding a control
    // character are dropped.
    static constexpr size_t m_MAX_NAME_BYTES = 256;
    // Characters of a refused answer that its log line shows.
    static constexpr int32_t m_LOGGED_ANSWER_CHARS = 80;

    int32_t m_state = m_STATE_SEND;
    std::vector<std::string> m_names;
    Ref<c_HttpRequest> m_request;
    Ref<c_Timer> m_timeout;

    static inline Ref<c_CreatureEntryHelper> m_main;

    static void m_Initialize();
    static void m_Update();
    // The next update sends a new list request; a running one is abandoned.
    static void m_Refetch();
    static bool m_IsFetchSuccessful();
    static bool m_IsFetchFailure();
    static bool m_IsFetchWaiting();
    // The text cut to m_LOGGED_ANSWER_CHARS characters ("..." when cut),
    // control characters written as \n, \r, \t or \xNN.
    static std::string m_LogSafe(const std::string& text);

    void p_SendFetch();
    void p_ProcessResponse(const std::string& text);
    void p_Fail();
};
