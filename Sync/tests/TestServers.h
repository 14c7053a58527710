#pragma once
// Servers the sync tests talk to, started on loopback on free ports under a
// temporary folder, once per test process, and stopped when it ends:
//
// Apache 2 with mod_dav: "/dav/" (basic authentication) and "/digest/"
// (digest authentication) over plain HTTP, "/dav/" over TLS with a
// self-signed certificate made here, and a second TLS port whose
// certificate has expired. "/away" redirects to the same server under the
// host name "localhost" (another host for the client), and every request
// is logged with its Host and Authorization headers. Flag files switch on
// faults: "fault-500" (every /dav request answers 500) and "fault-500-put"
// (every PUT answers 500). "/*api/1/match" answers the text of the file
// "htdocs/match.txt" (the sync service's user-name check).
//
// Under root the server's children run as www-data (or nobody), which owns
// the data folders.

#include <functional>
#include <string>

namespace zk::testing {

class ApacheServer {
public:
    // The one server of the process, started on first call; null with the
    // reason when it cannot start.
    static ApacheServer* shared(std::string* reason);
    // True when the program is missing on this machine (a developer
    // machine may skip; CI installs it).
    static bool isInstalled();

    int httpPort = 0;
    int httpsPort = 0;
    int expiredPort = 0;
    std::string folder;
    std::string certificatePEM;         // of the TLS port
    std::string expiredCertificatePEM;  // of the expired port
    std::string user = "alice", password;
    std::string otherUser = "bob", otherPassword;

    std::string httpURL(const std::string& path) const;
    std::string httpsURL(const std::string& path) const;
    std::string davFolder() const { return folder + "/dav"; }
    std::string requestLog() const;
    // The request log once `holds` is true of it, or as it stands after two
    // seconds: Apache writes a request's line after it has sent the answer,
    // so a client can read the log before its own request is in it.
    std::string requestLogOnce(const std::function<bool(const std::string&)>& holds) const;
    void setFault(const std::string& name, bool on) const;

    // Stops and restarts the server on the same ports (a server going away
    // in the middle of a conversation).
    bool stop();
    bool restart(std::string* reason);

private:
    bool launch(std::string* reason);
    int pid_ = -1;
};

// Radicale, a CalDAV server, on a free loopback port with its collections
// in a temporary folder and one user ("alice") with a password checked
// against a password file.
class RadicaleServer {
public:
    static RadicaleServer* shared(std::string* reason);
    static bool isInstalled();

    int port = 0;
    std::string folder;
    std::string user = "alice", password;

    std::string url(const std::string& path) const;
    bool stop();
    bool restart(std::string* reason);

private:
    bool launch(std::string* reason);
    int pid_ = -1;
};

// The scheduling peer of scheduling_responder.py (principal search and a
// free/busy outbox, which Radicale lacks) on a free loopback port, for one
// test: busy periods come from `busyFile()`, each request is logged to
// `requestLog()`.
class SchedulingResponder {
public:
    SchedulingResponder();
    ~SchedulingResponder();
    bool started() const { return pid_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    void setBusyPeriods(const std::string& lines) const;
    std::string requestLog() const;

private:
    std::string folder_;
    int port_ = 0;
    int pid_ = -1;
};

// A TCP listener on loopback that accepts connections and never answers.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

int freePort();

// True when a skipped server must fail the test instead (CI).
bool serversRequired();

} // namespace zk::testing

// Skips the test with a message when Apache is not installed here, and
// fails it in CI; otherwise makes `apache` point at the running server.
#define ZK_REQUIRE_RADICALE(radicale)                                                             \
    ::zk::testing::RadicaleServer* radicale = nullptr;                                            \
    do {                                                                                          \
        if (!::zk::testing::RadicaleServer::isInstalled() && !::zk::testing::serversRequired())   \
            GTEST_SKIP() << "radicale is not installed (scripts/install-deps.sh installs it)";     \
        std::string reason_;                                                                      \
        radicale = ::zk::testing::RadicaleServer::shared(&reason_);                               \
        ASSERT_NE(radicale, nullptr) << reason_;                                                  \
    } while (0)

#define ZK_REQUIRE_APACHE(apache)                                                                 \
    ::zk::testing::ApacheServer* apache = nullptr;                                                \
    do {                                                                                          \
        if (!::zk::testing::ApacheServer::isInstalled() && !::zk::testing::serversRequired())     \
            GTEST_SKIP() << "apache2 is not installed (scripts/install-deps.sh installs it)";      \
        std::string reason_;                                                                      \
        apache = ::zk::testing::ApacheServer::shared(&reason_);                                   \
        ASSERT_NE(apache, nullptr) << reason_;                                                    \
    } while (0)
