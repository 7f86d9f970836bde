// The pool's HTTPS stand-in (tests/pool/pool_stub.py) for tests: a
// throw-away certificate authority and certificates made with openssl once
// per test program, one stub process per test program that opens a listener
// in a fault mode on a free port of 127.0.0.1 for each test, and each
// listener's request log read back as JSON lines.
//
// Nothing here fails because the machine is slow: the stub's start and its
// answers are waited for as long as the process lives and keeps telling of
// progress, and only a stub that ended or has made no progress for minutes
// is a failure, with a message that says which.
//
// Without python3 (with its ssl module) or openssl, PoolStubMissing says
// why and the tests skip.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"

namespace vt_test {

// The key the stub expects; 39 letters, digits and "_" like the real one.
inline const std::string kPoolTestKey = "Stub_Test_Key_0123456789_abcdefghijklmn";
// The bucket-name suffix the tests set.
inline const std::string kPoolTestSuffix = ".stub.test";
// How long the stub may go without a word of progress before it counts as
// stuck. Loading python's ssl takes a fifth of a second on a quiet machine
// and has taken half a minute on two cores busy with other work; a stub
// that still says nothing after this has stopped, however busy the machine.
inline constexpr int kPoolStubStallSeconds = 300;
// How long a test waits for what the stub or a transfer surely does (an
// entry in the stub's log, a request that ends). A transfer ends by its own
// time-outs long before this; it only bounds a test whose code hangs.
inline constexpr int kPoolStubWaitSeconds = 180;

inline std::string PoolStubRead(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "" when python3 with ssl and openssl can run, else what is missing.
inline const std::string& PoolStubMissing() {
    static const std::string missing = [] {
        std::string why;
        if (std::system("python3 -c 'import ssl, http.server' >/dev/null 2>&1") != 0)
            why += "python3 with its ssl module";
        if (std::system("openssl version >/dev/null 2>&1") != 0)
            why += std::string(why.empty() ? "" : " and ") + "openssl";
        if (!why.empty())
            why = "the pool's HTTPS stub needs " + why + " (tools/install-deps.sh test installs them); skipped";
        return why;
    }();
    return missing;
}

// The throw-away certificates: a CA the tests trust, a certificate for
// 127.0.0.1 signed by it, the same host's certificate signed by another CA,
// the same host's certificates of the trusted CA that expired a day before
// they were made and that become valid only a day after, and one of the
// trusted CA for another host name. Made once per program in a temporary
// folder, removed at exit.
struct PoolStubCerts {
    std::filesystem::path dir;
    std::filesystem::path ca, hostKey, host, hostOtherCa, hostExpired, hostNotYetValid, otherNameKey, otherName;
    std::string error;

    // The time in openssl's short form, seconds from now.
    static std::string Stamp(long fromNow) {
        const std::time_t at = std::time(nullptr) + fromNow;
        std::tm tm{};
        gmtime_r(&at, &tm);
        char text[32];
        std::strftime(text, sizeof text, "%y%m%d%H%M%SZ", &tm);
        return text;
    }

    PoolStubCerts() {
        dir = std::filesystem::temp_directory_path() / ("vt_poolcerts_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ca = dir / "ca.pem";
        hostKey = dir / "host.key";
        host = dir / "host.pem";
        hostOtherCa = dir / "host-other-ca.pem";
        hostExpired = dir / "host-expired.pem";
        hostNotYetValid = dir / "host-not-yet-valid.pem";
        otherNameKey = dir / "other-name.key";
        otherName = dir / "other-name.pem";
        std::ofstream(dir / "openssl.cnf") << "[req]\n"
                                              "distinguished_name = dn\n"
                                              "prompt = no\n"
                                              "[dn]\n"
                                              "CN = Pool Stub\n"
                                              "[ca_ext]\n"
                                              "basicConstraints = critical,CA:TRUE\n"
                                              "keyUsage = critical,keyCertSign,cRLSign\n"
                                              "subjectKeyIdentifier = hash\n"
                                              "[host_ext]\n"
                                              "basicConstraints = CA:FALSE\n"
                                              "keyUsage = critical,digitalSignature\n"
                                              "extendedKeyUsage = serverAuth\n"
                                              "subjectAltName = IP:127.0.0.1\n"
                                              "[other_name_ext]\n"
                                              "basicConstraints = CA:FALSE\n"
                                              "keyUsage = critical,digitalSignature\n"
                                              "extendedKeyUsage = serverAuth\n"
                                              "subjectAltName = DNS:elsewhere.invalid\n"
                                              // Only "openssl ca" takes a start date.
                                              "[later_ca]\n"
                                              "database = later-index.txt\n"
                                              "new_certs_dir = .\n"
                                              "serial = later.srl\n"
                                              "default_md = sha256\n"
                                              "policy = later_policy\n"
                                              "unique_subject = no\n"
                                              "[later_policy]\n"
                                              "commonName = supplied\n";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -config openssl.cnf";
        const std::string script =
            "cd '" + dir.string() + "' && ( " +
            "openssl req -x509 -days 2 -extensions ca_ext -subj '/CN=Pool Stub CA'" + ec +
            " -keyout ca.key -out ca.pem && " + "openssl req -x509 -days 2 -extensions ca_ext -subj '/CN=Another CA'" +
            ec + " -keyout other-ca.key -out other-ca.pem && " + "openssl req -new -subj '/CN=127.0.0.1'" + ec +
            " -keyout host.key -out host.csr && " + "openssl req -new -subj '/CN=elsewhere.invalid'" + ec +
            " -keyout other-name.key -out other-name.csr && " +
            "openssl x509 -req -days 2 -in host.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-extfile openssl.cnf -extensions host_ext -out host.pem && " +
            "openssl x509 -req -days 2 -in host.csr -CA other-ca.pem -CAkey other-ca.key -CAcreateserial "
            "-extfile openssl.cnf -extensions host_ext -out host-other-ca.pem && " +
            "openssl x509 -req -days -1 -in host.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-extfile openssl.cnf -extensions host_ext -out host-expired.pem && " +
            "touch later-index.txt && echo 01 >later.srl && "
            "openssl ca -batch -notext -config openssl.cnf -name later_ca -cert ca.pem -keyfile ca.key "
            "-in host.csr -startdate " +
            Stamp(24 * 3600) + " -enddate " + Stamp(2 * 24 * 3600) +
            " -extfile openssl.cnf -extensions host_ext -out host-not-yet-valid.pem && " +
            "openssl x509 -req -days 2 -in other-name.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-extfile openssl.cnf -extensions other_name_ext -out other-name.pem" +
            " ) >openssl.out 2>&1";
        if (std::system(script.c_str()) != 0)
            error = "openssl could not make the test certificates: " + PoolStubRead(dir / "openssl.out");
    }
    ~PoolStubCerts() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static const PoolStubCerts& Get() {
        static PoolStubCerts certs;
        return certs;
    }
};

// The one stub process of a test program, started on first use and ended
// when the program ends (or when its input closes, should the program die).
// It is asked by a line and answers with a line; every "progress" line it
// writes in between shows it is still on its way.
class PoolStubProcess {
public:
    static PoolStubProcess& Get() {
        static PoolStubProcess process;
        return process;
    }
    ~PoolStubProcess() {
        if (fd_ >= 0) ::close(fd_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PoolStubProcess(const PoolStubProcess&) = delete;
    PoolStubProcess& operator=(const PoolStubProcess&) = delete;

    // Sends the command and waits for its answer: "" and the answer, or
    // why none came.
    std::string Ask(const std::string& command, std::string& answer) {
        if (!failure_.empty()) return failure_;
        const std::string line = command + "\n";
        for (size_t sent = 0; sent < line.size();) {
            const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return failure_ = "the stub took no command: " + Ended();
            sent += size_t(n);
        }
        for (;;) {
            if (!Next(answer)) return failure_;
            if (answer.rfind("progress ", 0) != 0) return "";
        }
    }

private:
    PoolStubProcess() {
        dir_ = std::filesystem::temp_directory_path() / ("vt_poolstub_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::string errPath = (dir_ / "stub.err").string();
        std::string script = std::string(VT_SOURCE_DIR) + "/tests/pool/pool_stub.py";
        std::string python = "python3";
        char* argv[] = {python.data(), script.data(), nullptr};
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            failure_ = "could not make the stub's line";
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The stub reads and answers on one line; what it says otherwise
            // goes to a file, never into the test's captured output.
            ::dup2(ends[1], 0);
            ::dup2(ends[1], 1);
            if (FILE* err = std::fopen(errPath.c_str(), "w")) ::dup2(fileno(err), 2);
            ::execvp("python3", argv);
            ::_exit(99);
        }
        ::close(ends[1]);
        fd_ = ends[0];
        if (pid_ < 0) {
            failure_ = "could not start the stub";
            return;
        }
        for (std::string line; line != "progress ready";) {
            if (!Next(line)) return;
        }
    }

    // The next line of the stub. While none is complete the stub may take
    // as long as it likes as long as it lives; false (with failure_ set) when
    // it ended or went kPoolStubStallSeconds without a line.
    bool Next(std::string& line) {
        auto heard = std::chrono::steady_clock::now();
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (line.rfind("progress ", 0) == 0) last_ = line.substr(9);
                return true;
            }
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 100) > 0) {
                char chunk[4096];
                const ssize_t n = ::read(fd_, chunk, sizeof chunk);
                if (n <= 0) {
                    failure_ = "the stub ended: " + Ended();
                    return false;
                }
                buffer_.append(chunk, size_t(n));
                heard = std::chrono::steady_clock::now();
                continue;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                failure_ = "the stub ended (" +
                           (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status))) +
                           "): " + PoolStubRead(dir_ / "stub.err");
                return false;
            }
            if (std::chrono::steady_clock::now() - heard > std::chrono::seconds(kPoolStubStallSeconds)) {
                failure_ = "the stub made no progress for " + std::to_string(kPoolStubStallSeconds) +
                           " s (the last it told: " + (last_.empty() ? "nothing" : last_) + ")";
                return false;
            }
        }
    }
    // What the stub left on its error output once it ended.
    std::string Ended() {
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return PoolStubRead(dir_ / "stub.err");
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    std::string last_;
    // Set for good once the stub failed: every later test says why at once.
    std::string failure_;
};

// A text as a JSON string.
inline std::string PoolStubQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The lines of a game's settings file that point its pool at the stub at
// host: the host, the test key and suffix, and the stub's authority.
inline std::string PoolStubSettings(const std::string& host) {
    return "pool_host\t" + host + "\npool_key\t" + kPoolTestKey + "\npool_suffix\t" + kPoolTestSuffix +
           "\npool_ca_file\t" + PoolStubCerts::Get().ca.string() + "\n";
}

// One listener of the stub, closed when this is dropped.
class PoolStub {
public:
    enum class Cert { Trusted, OtherCa, Expired, NotYetValid, OtherName };
    struct Options {
        std::string mode = "store";
        int status = 500;
        int delayMs = 0;
        std::string listBody;
        long long size = 0;
        std::vector<std::string> buckets;
        // "bucket/name=text"
        std::vector<std::string> seeds;
        Cert cert = Cert::Trusted;
        // The first calls held until all have come and each is released.
        int inTurn = 0;

        Options& Mode(const std::string& m) { return mode = m, *this; }
        Options& Status(int s) { return status = s, *this; }
        Options& DelayMs(int ms) { return delayMs = ms, *this; }
        Options& ListBody(const std::string& text) { return listBody = text, *this; }
        Options& Size(long long bytes) { return size = bytes, *this; }
        Options& Seeds(const std::vector<std::string>& s) { return seeds = s, *this; }
        Options& Certificate(Cert c) { return cert = c, *this; }
        Options& InTurn(int calls) { return inTurn = calls, *this; }
    };

    std::filesystem::path dir;
    int port = 0;

    PoolStub() {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("vt_poolstub_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~PoolStub() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    PoolStub(const PoolStub&) = delete;
    PoolStub& operator=(const PoolStub&) = delete;

    // "" once it listens, else why not.
    std::string Start(const Options& options) {
        const PoolStubCerts& certs = PoolStubCerts::Get();
        if (!certs.error.empty()) return certs.error;
        const std::filesystem::path cert = options.cert == Cert::OtherCa       ? certs.hostOtherCa
                                           : options.cert == Cert::Expired     ? certs.hostExpired
                                           : options.cert == Cert::NotYetValid ? certs.hostNotYetValid
                                           : options.cert == Cert::OtherName   ? certs.otherName
                                                                               : certs.host;
        const std::filesystem::path key = options.cert == Cert::OtherName ? certs.otherNameKey : certs.hostKey;
        std::vector<std::string> args = {"--dir",       dir.string(),
                                         "--cert",      cert.string(),
                                         "--certkey",   key.string(),
                                         "--key",       kPoolTestKey,
                                         "--mode",      options.mode,
                                         "--status",    std::to_string(options.status),
                                         "--delay-ms",  std::to_string(options.delayMs),
                                         "--list-body", options.listBody};
        if (options.size > 0) args.insert(args.end(), {"--size", std::to_string(options.size)});
        if (options.inTurn > 0) args.insert(args.end(), {"--in-turn", std::to_string(options.inTurn)});
        for (const std::string& b : options.buckets) args.insert(args.end(), {"--bucket", b});
        for (const std::string& s : options.seeds) args.insert(args.end(), {"--seed", s});
        std::string command = "start [";
        for (size_t i = 0; i < args.size(); ++i) command += (i ? "," : "") + PoolStubQuoted(args[i]);
        std::string answer;
        const std::string why = PoolStubProcess::Get().Ask(command + "]", answer);
        if (!why.empty()) return why;
        if (answer.rfind("listening ", 0) != 0) return "the stub did not listen: " + answer;
        port = std::atoi(answer.c_str() + 10);
        listening_ = true;
        return "";
    }
    // Closes the listener: nothing listens at its port any more and the
    // connections it had are dropped.
    void Stop() {
        if (!listening_) return;
        listening_ = false;
        std::string answer;
        const std::string why = PoolStubProcess::Get().Ask("stop " + std::to_string(port), answer);
        if (!why.empty()) ADD_FAILURE() << why;
        else if (answer != "stopped " + std::to_string(port)) ADD_FAILURE() << "the stub did not stop: " << answer;
    }
    // Lets the listener answer the held call for the object name (InTurn).
    void Release(const std::string& name) {
        std::string answer;
        const std::string why = PoolStubProcess::Get().Ask("release " + std::to_string(port) + " " + name, answer);
        if (!why.empty()) ADD_FAILURE() << why;
        else if (answer != "released " + name) ADD_FAILURE() << "the stub did not release " << name << ": " << answer;
    }
    // The listener's address; it stays known after Stop.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }

    // The logged entries of one event ("request", "answered", "half",
    // "rest", "plain"), oldest first.
    std::vector<Ref<c_JsonObject>> Entries(const std::string& event) const {
        std::vector<Ref<c_JsonObject>> out;
        const std::string text = PoolStubRead(dir / "requests.log");
        size_t from = 0;
        while (from < text.size()) {
            size_t end = text.find('\n', from);
            // A line still being written is read next time.
            if (end == std::string::npos) break;
            Ref<c_JsonValue> value = bb_json_Parse(text.substr(from, end - from));
            Ref<c_JsonObject> entry = value ? value->p_AsObject() : nullptr;
            if (entry && entry->p_GetString("event") == event) out.push_back(entry);
            from = end + 1;
        }
        return out;
    }
    // Waits (at most seconds) until at least n entries of the event are logged.
    bool WaitForEntries(const std::string& event, size_t n, int seconds = kPoolStubWaitSeconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Entries(event).size() < n) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    bool listening_ = false;
};

}  // namespace vt_test
