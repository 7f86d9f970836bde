#include "pool/httpclient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// What one request shares with its worker. The worker reads the first group
// and writes the result; the main thread reads the result only after `done`
// reads true, so the status and the whole answer arrive together.
struct t_HttpTransfer {
    // Set before the worker starts, read-only afterwards.
    std::string method;
    std::string url;
    std::string body;
    bool hasBody = false;
    std::string contentType;
    std::string caFile;
    std::string userAgent;
    t_HttpLimits limits;

    // Main thread to worker: end the transfer at its next progress check.
    std::atomic<bool> abort{false};

    // Worker to main thread, written before `done` turns true.
    int32_t status = 0;
    std::string response;
    t_HttpFailure failure = t_HttpFailure::None;
    uint64_t finishOrder = 0;
    bool tooLarge = false;
    std::atomic<bool> done{false};

    // Main thread only.
    std::thread worker;
};

namespace {

// How long a waiting worker sleeps between two looks at its abort flag.
constexpr long kAbortCheckMs = 50;

// Counts finished transfers, so that completions are delivered in the order
// their transfers ended. The only thing workers share besides their own
// transfer.
std::atomic<uint64_t> g_finishCounter{0};

struct t_Entry {
    Ref<c_HttpRequest> request;
    std::shared_ptr<t_HttpTransfer> transfer;
    const c_IOnHttpRequestComplete* owner = nullptr;
};

// The requests sent and not yet delivered; main thread only. Made on first
// use and never destroyed, so that a pool client dropped late in the
// program's exit still finds it; its transfers are ended at exit.
std::vector<t_Entry>& inFlight() {
    static auto* entries = new std::vector<t_Entry>();
    return *entries;
}

void abortAtExit() { bb_httpclient_AbortAll(); }

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit(abortAtExit);
    });
}

void finish(t_HttpTransfer& t, int32_t status, t_HttpFailure failure) {
    t.status = status;
    t.failure = failure;
    if (failure != t_HttpFailure::None) std::string().swap(t.response);
    t.finishOrder = g_finishCounter.fetch_add(1) + 1;
    t.done.store(true, std::memory_order_release);
}

size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<t_HttpTransfer*>(user);
    const size_t n = size * count;
    // Above the cap the transfer ends here: the answer never grows past it.
    if (n > t->limits.m_maxBytes - t->response.size()) {
        t->tooLarge = true;
        return n == 0 ? 1 : 0;
    }
    t->response.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<t_HttpTransfer*>(user)->abort.load() ? 1 : 0;
}

// OpenSSL's verify results (the TLS library under Debian's libcurl4) that
// tell a certificate for another host from an expired one and from one of
// an unknown authority. A chain that verified leaves "ok"; when the library's
// own check of the host name then fails it reports "unspecified".
constexpr long kVerifyOk = 0;
constexpr long kVerifyUnspecified = 1;
constexpr long kVerifyNotYetValid = 9;
constexpr long kVerifyExpired = 10;

// What the transfer library reported beside its code: the verify result of
// the peer's certificate and the system's error of the connect.
struct t_FailureDetail {
    long verifyResult = kVerifyOk;
    long osErrno = 0;
};

t_HttpFailure failureOf(CURLcode code, const t_HttpTransfer& t, const t_FailureDetail& detail) {
    if (t.abort.load()) return t_HttpFailure::Aborted;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return t_HttpFailure::TooLarge;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return t_HttpFailure::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return t_HttpFailure::NameNotFound;
    case CURLE_COULDNT_CONNECT:
        return detail.osErrno == ECONNREFUSED ? t_HttpFailure::ConnectionRefused : t_HttpFailure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
        if (detail.verifyResult == kVerifyOk || detail.verifyResult == kVerifyUnspecified)
            return t_HttpFailure::WrongHost;
        if (detail.verifyResult == kVerifyExpired || detail.verifyResult == kVerifyNotYetValid)
            return t_HttpFailure::Expired;
        return t_HttpFailure::Untrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS: return t_HttpFailure::Tls;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return t_HttpFailure::CutShort;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return t_HttpFailure::Refused;
    default: return t_HttpFailure::Transfer;
    }
}

// Sets the transport up; false when the library refused an option.
bool configure(CURL* easy, t_HttpTransfer& t, curl_slist* headers) {
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str()));
#if LIBCURL_VERSION_NUM >= 0x075500
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
#else
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS)));
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS)));
#endif
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!t.caFile.empty()) {
        // Only the named authority: the system's folder of certificates is
        // not consulted beside it.
        set(curl_easy_setopt(easy, CURLOPT_CAINFO, t.caFile.c_str()));
        set(curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr)));
    }
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.limits.m_connectMs)));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.limits.m_totalMs)));
    set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limits.m_maxBytes)));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onWrite));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t));
    set(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress));
    set(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t));
    // Names are sent exactly as they were encoded, never squashed.
    set(curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L));
    // A proxy of the system's settings is used, but never for this machine.
    set(curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"));
    if (!t.userAgent.empty()) set(curl_easy_setopt(easy, CURLOPT_USERAGENT, t.userAgent.c_str()));
    if (t.method == "POST") {
        set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
        set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size())));
        set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data()));
    } else if (t.method == "DELETE") {
        set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"));
    } else {
        set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    }
    if (headers) set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers));
    return ok;
}

// The worker: one transfer from start to end. It touches only its transfer
// and never logs.
void runTransfer(std::shared_ptr<t_HttpTransfer> transfer) {
    t_HttpTransfer& t = *transfer;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    if (t.hasBody) {
        headers = curl_slist_append(headers, ("Content-Type: " + t.contentType).c_str());
        // No "100 Continue" round trip before the body.
        headers = curl_slist_append(headers, "Expect:");
    }
    if (!easy || !multi || (t.hasBody && !headers) || !configure(easy, t, headers) ||
        curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_slist_free_all(headers);
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
        finish(t, 0, t_HttpFailure::Refused);
        return;
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0 || t.abort.load()) break;
        curl_multi_poll(multi, nullptr, 0, kAbortCheckMs, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    t_FailureDetail detail;
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &detail.verifyResult);
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &detail.osErrno);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    if (result == CURLE_OK && code > 0 && !t.abort.load()) {
        finish(t, static_cast<int32_t>(code), t_HttpFailure::None);
    } else {
        finish(t, 0, result == CURLE_OK ? t_HttpFailure::Transfer : failureOf(result, t, detail));
    }
}

bool hasControlByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

void publish(const t_Entry& entry) {
    t_HttpTransfer& t = *entry.transfer;
    if (t.worker.joinable()) t.worker.join();
    c_HttpRequest& r = *entry.request;
    r.m_status = t.status;
    r.m_response = std::move(t.response);
    r.m_failure = t.failure;
    r.m_finished = true;
}

// Ends the chosen transfers and joins their workers; they read as aborted.
template <class Pick>
void abortWhere(Pick pick) {
    std::vector<t_Entry>& all = inFlight();
    std::vector<t_Entry> chosen;
    for (auto it = all.begin(); it != all.end();) {
        if (pick(*it)) {
            chosen.push_back(std::move(*it));
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<bool> ended;
    for (const t_Entry& entry : chosen) {
        ended.push_back(entry.transfer->done.load(std::memory_order_acquire));
        entry.transfer->abort.store(true);
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
        publish(chosen[i]);
        // A transfer that had ended already keeps its own result.
        if (ended[i]) continue;
        chosen[i].request->m_status = 0;
        chosen[i].request->m_response.clear();
        chosen[i].request->m_failure = t_HttpFailure::Aborted;
    }
}

}  // namespace

std::string bb_httpclient_FailureText(t_HttpFailure failure) {
    switch (failure) {
    case t_HttpFailure::None: return "";
    case t_HttpFailure::Refused: return "the request was not sent: it is not one the game makes";
    case t_HttpFailure::NameNotFound: return "the server's name could not be found";
    case t_HttpFailure::ConnectionRefused: return "connection refused";
    case t_HttpFailure::Connect: return "the server could not be reached";
    case t_HttpFailure::Untrusted: return "the server's certificate could not be verified";
    case t_HttpFailure::Expired: return "the server's certificate has expired or is not valid yet";
    case t_HttpFailure::WrongHost: return "the server's certificate is for another host";
    case t_HttpFailure::Tls: return "the secure connection failed";
    case t_HttpFailure::TimedOut: return "the server did not answer in time";
    case t_HttpFailure::TooLarge: return "the answer was larger than the game takes";
    case t_HttpFailure::CutShort: return "the answer was cut short";
    case t_HttpFailure::Aborted: return "the request was stopped";
    case t_HttpFailure::Transfer: return "the transfer failed";
    }
    return "the transfer failed";
}

Ref<c_HttpRequest> c_HttpRequest::m_new(const std::string& method, const std::string& url,
                                        const Ref<c_IOnHttpRequestComplete>& handler) {
    auto request = bb_New<c_HttpRequest>();
    request->m_method = method;
    request->m_url = url;
    request->m_handler = handler;
    request->m_owner = handler.get();
    return request;
}

void c_HttpRequest::p_Send() { start(nullptr, "", ""); }

void c_HttpRequest::p_Send2(const std::string& body, const std::string& contentType, const std::string& encoding) {
    start(&body, contentType, encoding);
}

void c_HttpRequest::start(const std::string* body, const std::string& contentType, const std::string& encoding) {
    if (m_sent) return;
    m_sent = true;
    initialiseOnce();
    auto t = std::make_shared<t_HttpTransfer>();
    t->method = m_method;
    t->url = m_url;
    t->hasBody = body != nullptr;
    if (body) t->body = *body;
    t->contentType = contentType;
    t->caFile = m_caFile;
    t->userAgent = m_userAgent;
    t->limits = m_limits;
    const bool knownMethod = m_method == "GET" || m_method == "DELETE" || (m_method == "POST" && body);
    // Every part of a URL is percent-encoded, so a blank or a control
    // character means it was not built by the pool client.
    const bool https =
        m_url.rfind("https://", 0) == 0 && !hasControlByte(m_url) && m_url.find(' ') == std::string::npos;
    const bool bodyOk = !body || (encoding == "utf8" && !contentType.empty() && !hasControlByte(contentType));
    const bool textsOk = !hasControlByte(m_caFile) && !hasControlByte(m_userAgent);
    if (!knownMethod || !https || !bodyOk || !textsOk) {
        finish(*t, 0, t_HttpFailure::Refused);
    } else {
        try {
            t->worker = std::thread(runTransfer, t);
        } catch (const std::system_error&) {
            finish(*t, 0, t_HttpFailure::Refused);
        }
    }
    inFlight().push_back({bb_Self(this), t, m_owner});
}

void c_HttpRequest::m_ShortenLimitsForTests(int32_t connectMs, int32_t totalMs, size_t maxBytes) {
    m_limits.m_connectMs = std::max(1, std::min(connectMs, t_HttpLimits::m_CONNECT_TIMEOUT_MS));
    m_limits.m_totalMs = std::max(1, std::min(totalMs, t_HttpLimits::m_TOTAL_TIMEOUT_MS));
    m_limits.m_maxBytes = std::min(maxBytes, t_HttpLimits::m_MAX_RESPONSE_BYTES);
}

void c_HttpRequest::m_RestoreLimits() { m_limits = t_HttpLimits(); }

void bb_httpclient_UpdateAsyncEvents() {
    std::vector<t_Entry>& all = inFlight();
    std::vector<t_Entry> ended;
    for (auto it = all.begin(); it != all.end();) {
        if (it->transfer->done.load(std::memory_order_acquire)) {
            ended.push_back(std::move(*it));
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(ended.begin(), ended.end(),
              [](const t_Entry& a, const t_Entry& b) { return a.transfer->finishOrder < b.transfer->finishOrder; });
    for (const t_Entry& entry : ended) publish(entry);
    // Handlers may send new requests; those wait for a later update.
    for (const t_Entry& entry : ended) {
        if (Ref<c_IOnHttpRequestComplete> handler = entry.request->m_handler.lock())
            handler->p_OnHttpRequestComplete(entry.request);
    }
}

void bb_httpclient_AbortAll() {
    abortWhere([](const t_Entry&) { return true; });
}

void bb_httpclient_AbortFor(const c_IOnHttpRequestComplete* handler) {
    if (!handler) return;
    abortWhere([handler](const t_Entry& entry) { return entry.owner == handler; });
}

int32_t bb_httpclient_InFlight() { return static_cast<int32_t>(inFlight().size()); }

int32_t bb_httpclient_Ended() {
    const std::vector<t_Entry>& all = inFlight();
    return static_cast<int32_t>(std::count_if(all.begin(), all.end(), [](const t_Entry& entry) {
        return entry.transfer->done.load(std::memory_order_acquire);
    }));
}
