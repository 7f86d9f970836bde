// The pool's HTTPS stand-in (tests/pool/pool_stub.py) for tests: a
// throw-away certificate authority and certificates made with openssl once
// per test program, the stub started in a fault mode on a free port of
// 127.0.0.1, and its request log read back as JSON lines.
//
// Without python3 (with its ssl module) or openssl, PoolStubMissing says
// why and the tests skip.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"

namespace vt_test {

// The key the stub expects; 39 letters, digits and "_" like the real one.
inline const std::string kPoolTestKey = "Stub_Test_Key_0123456789_abcdefghijklmn";
// The bucket-name suffix the tests set.
inline const std::string kPoolTestSuffix = ".stub.test";
// How long a test waits for the stub to listen. Starting python with ssl
// takes well under a second on a quiet machine, but a CI machine running
// every test at once has been seen to need more than ten.
inline constexpr int kPoolStubListenSeconds = 30;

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
// the same host's certificate of the trusted CA that expired a day before it
// was made, and one of the trusted CA for another host name. Made once per
// program in a temporary folder, removed at exit.
struct PoolStubCerts {
    std::filesystem::path dir;
    std::filesystem::path ca, hostKey, host, hostOtherCa, hostExpired, otherNameKey, otherName;
    std::string error;

    PoolStubCerts() {
        dir = std::filesystem::temp_directory_path() / ("vt_poolcerts_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ca = dir / "ca.pem";
        hostKey = dir / "host.key";
        host = dir / "host.pem";
        hostOtherCa = dir / "host-other-ca.pem";
        hostExpired = dir / "host-expired.pem";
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
                                              "subjectAltName = DNS:elsewhere.invalid\n";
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

// The lines of a game's settings file that point its pool at the stub at
// host: the host, the test key and suffix, and the stub's authority.
inline std::string PoolStubSettings(const std::string& host) {
    return "pool_host\t" + host + "\npool_key\t" + kPoolTestKey + "\npool_suffix\t" + kPoolTestSuffix +
           "\npool_ca_file\t" + PoolStubCerts::Get().ca.string() + "\n";
}

// One run of the stub, stopped when this is dropped.
class PoolStub {
public:
    enum class Cert { Trusted, OtherCa, Expired, OtherName };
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

        Options& Mode(const std::string& m) { return mode = m, *this; }
        Options& Status(int s) { return status = s, *this; }
        Options& DelayMs(int ms) { return delayMs = ms, *this; }
        Options& ListBody(const std::string& text) { return listBody = text, *this; }
        Options& Size(long long bytes) { return size = bytes, *this; }
        Options& Seeds(const std::vector<std::string>& s) { return seeds = s, *this; }
        Options& Certificate(Cert c) { return cert = c, *this; }
    };

    std::filesystem::path dir;
    int port = 0;
    pid_t pid = -1;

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
        const std::filesystem::path cert = options.cert == Cert::OtherCa     ? certs.hostOtherCa
                                           : options.cert == Cert::Expired   ? certs.hostExpired
                                           : options.cert == Cert::OtherName ? certs.otherName
                                                                             : certs.host;
        const std::filesystem::path key = options.cert == Cert::OtherName ? certs.otherNameKey : certs.hostKey;
        std::vector<std::string> args = {"python3",     std::string(VT_SOURCE_DIR) + "/tests/pool/pool_stub.py",
                                         "--dir",       dir.string(),
                                         "--cert",      cert.string(),
                                         "--certkey",   key.string(),
                                         "--key",       kPoolTestKey,
                                         "--mode",      options.mode,
                                         "--status",    std::to_string(options.status),
                                         "--delay-ms",  std::to_string(options.delayMs),
                                         "--list-body", options.listBody};
        if (options.size > 0) args.insert(args.end(), {"--size", std::to_string(options.size)});
        for (const std::string& b : options.buckets) args.insert(args.end(), {"--bucket", b});
        for (const std::string& s : options.seeds) args.insert(args.end(), {"--seed", s});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errPath = (dir / "stub.err").string();
        std::fflush(stdout);
        pid = fork();
        if (pid == 0) {
            // Nothing of the stub reaches the test's captured output.
            FILE* err = std::fopen(errPath.c_str(), "w");
            if (err) {
                dup2(fileno(err), 1);
                dup2(fileno(err), 2);
            }
            FILE* none = std::fopen("/dev/null", "r");
            if (none) dup2(fileno(none), 0);
            execvp("python3", argv.data());
            _exit(99);
        }
        if (pid < 0) return "could not start the stub";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPoolStubListenSeconds);
        while (std::chrono::steady_clock::now() < until) {
            const std::string text = PoolStubRead(dir / "port");
            if (!text.empty()) {
                port = std::atoi(text.c_str());
                return "";
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return "the stub ended at start: " + PoolStubRead(dir / "stub.err");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "the stub did not listen within " + std::to_string(kPoolStubListenSeconds) + " s";
    }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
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
    bool WaitForEntries(const std::string& event, size_t n, int seconds = 5) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Entries(event).size() < n) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

}  // namespace vt_test
