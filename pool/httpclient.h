// The game's HTTP client: a thin layer over libcurl for the online pool.
//
// A request is made with a method, a URL and a completion handler and sent
// once, with or without a body. It runs on a worker thread of its own and
// never blocks the caller. The worker touches nothing but its transfer and
// never logs; when the transfer has ended it publishes the status and the
// whole answer together, and bb_httpclient_UpdateAsyncEvents, run once per
// update on the main thread, hands each finished request to its handler in
// the order the transfers finished. Only then do the handle's status and
// response change, so nobody sees a status of 200 before the whole answer.
//
// The transport is fixed, with no switch to loosen it: https only, no
// redirects followed (a 3xx answer is delivered as it is), peer and host
// name verification always on (against the CA file the caller names, or the
// system's trust store), no signals, a connect and a total time-out and a
// cap on the answer's size; a transfer that fails any of them ends with
// status 0, no answer and its cause (t_HttpFailure), which
// bb_httpclient_FailureText puts in words for the log. URLs, bodies and the
// library's error texts are never logged: a URL carries the pool's key.
//
// At quit bb_httpclient_AbortAll ends every transfer through its progress
// check and joins every worker; the same happens when the program exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/object.h"

class c_HttpRequest;

// Who is told when a request has finished (on the main thread).
class c_IOnHttpRequestComplete {
public:
    virtual ~c_IOnHttpRequestComplete() = default;
    virtual void p_OnHttpRequestComplete(const Ref<c_HttpRequest>& request) = 0;
};

// Why a transfer ended without an answer (status 0). Kept on the handle for
// callers and tests; never a text of the transfer library.
enum class t_HttpFailure {
    None,
    Refused,            // not an https URL, an unknown method, or no worker could start
    NameNotFound,       // the host's name could not be resolved
    ConnectionRefused,  // the host refused the connection
    Connect,            // the host could not be reached otherwise
    Untrusted,          // the server's certificate did not verify against the trusted authorities
    Expired,            // the server's certificate has expired or is not valid yet
    WrongHost,          // the server's certificate does not name the host
    Tls,                // the secure connection failed otherwise
    TimedOut,           // the connect or total time-out ran out
    TooLarge,           // the answer was larger than the cap
    CutShort,           // the connection ended before the whole answer came
    Aborted,            // ended by bb_httpclient_AbortAll
    Transfer,           // any other failure of the transfer
};

// The failure in the game's own words, for the log ("" for None). It never
// holds the URL, the key or a text of the transfer library.
std::string bb_httpclient_FailureText(t_HttpFailure failure);

// The transfer's limits. The game uses the constants; tests may shorten
// them (never lengthen) through m_ShortenLimitsForTests.
struct t_HttpLimits {
    static constexpr int32_t m_CONNECT_TIMEOUT_MS = 10000;
    static constexpr int32_t m_TOTAL_TIMEOUT_MS = 60000;
    static constexpr size_t m_MAX_RESPONSE_BYTES = size_t(16) * 1024 * 1024;

    int32_t m_connectMs = m_CONNECT_TIMEOUT_MS;
    int32_t m_totalMs = m_TOTAL_TIMEOUT_MS;
    size_t m_maxBytes = m_MAX_RESPONSE_BYTES;
};

class c_HttpRequest : public c_Object {
public:
    // Everything below is read and written on the main thread only.
    std::string m_method;
    // Never logged: it holds the key.
    std::string m_url;
    WeakRef<c_IOnHttpRequestComplete> m_handler;
    // The CA certificates to trust ("" the system's store) and the
    // User-Agent header; set before the request is sent.
    std::string m_caFile;
    std::string m_userAgent;
    // 0 until the request finished; then the answer's HTTP status, or 0
    // when the transfer failed without an answer.
    int32_t m_status = 0;
    std::string m_response;
    t_HttpFailure m_failure = t_HttpFailure::None;
    // Set for good when the completion was delivered.
    bool m_finished = false;

    static Ref<c_HttpRequest> m_new(const std::string& method, const std::string& url,
                                    const Ref<c_IOnHttpRequestComplete>& handler);

    // Starts the transfer without a body. A request is sent once; a second
    // send does nothing.
    void p_Send();
    // Starts it with the text as body under that content type. The game's
    // texts are UTF-8 and "utf8" sends their bytes as they are; any other
    // encoding, or a content type holding a control character, is refused
    // (the request ends with status 0).
    void p_Send2(const std::string& body, const std::string& contentType, const std::string& encoding);
    int32_t p_Status() const { return m_status; }
    const std::string& p_ResponseText() const { return m_response; }
    // Sent and not finished yet.
    bool p_IsRunning() const { return m_sent && !m_finished; }

    static const t_HttpLimits& m_Limits() { return m_limits; }
    // Tests only: each limit becomes the smaller of the given value and its
    // constant. m_RestoreLimits puts the constants back.
    static void m_ShortenLimitsForTests(int32_t connectMs, int32_t totalMs, size_t maxBytes);
    static void m_RestoreLimits();

private:
    void start(const std::string* body, const std::string& contentType, const std::string& encoding);

    // Identifies the handler for bb_httpclient_AbortFor, also once it is gone.
    const c_IOnHttpRequestComplete* m_owner = nullptr;
    bool m_sent = false;
    static inline t_HttpLimits m_limits;
};

// Delivers every request whose transfer has ended, in the order they ended:
// the handle takes its status and answer, then its handler (when it still
// exists) is called. Main thread, once per update.
void bb_httpclient_UpdateAsyncEvents();
// Ends every transfer in flight and joins its worker; the handles read as
// finished with status 0 (t_HttpFailure::Aborted) and no handler is called.
void bb_httpclient_AbortAll();
// The same for the requests of one handler (a pool client being dropped).
void bb_httpclient_AbortFor(const c_IOnHttpRequestComplete* handler);
// The number of requests sent and not yet delivered.
int32_t bb_httpclient_InFlight();
// How many of those have ended and wait for the next update to deliver them.
int32_t bb_httpclient_Ended();
