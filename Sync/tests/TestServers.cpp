#include "TestServers.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zk::testing {

namespace {

constexpr const char* kApache = "/usr/sbin/apache2";
constexpr const char* kModules = "/usr/lib/apache2/modules";

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

std::string randomPassword()
{
    static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[20];
    RAND_bytes(bytes, sizeof bytes);
    std::string out;
    for (unsigned char b : bytes)
        out += letters[b % (sizeof letters - 1)];
    return out;
}

std::string digestHex(const EVP_MD* md, const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), out, &length, md, nullptr);
    std::string hex;
    char buffer[3];
    for (unsigned i = 0; i < length; ++i) {
        snprintf(buffer, sizeof buffer, "%02x", out[i]);
        hex += buffer;
    }
    return hex;
}

std::string sha1Base64(const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), out, &length, EVP_sha1(), nullptr);
    unsigned char encoded[64];
    int n = EVP_EncodeBlock(encoded, out, int(length));
    return std::string(reinterpret_cast<char*>(encoded), size_t(n));
}

// A self-signed certificate for 127.0.0.1 and localhost, valid from
// `notBeforeDays` to `notAfterDays` (days from now, may be negative).
bool makeCertificate(const std::string& certificateFile, const std::string& keyFile, long notBeforeDays,
                     long notAfterDays, std::string* pem)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        return false;
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), long(std::rand() % 100000) + 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), notBeforeDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), notAfterDays * 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (const char* ext : {"subjectAltName=IP:127.0.0.1,DNS:localhost", "basicConstraints=critical,CA:TRUE"}) {
        std::string text(ext);
        size_t eq = text.find('=');
        X509_EXTENSION* extension =
            X509V3_EXT_conf(nullptr, &context, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str());
        if (extension) {
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
    }
    X509_sign(certificate, key, EVP_sha256());
    FILE* out = fopen(certificateFile.c_str(), "w");
    PEM_write_X509(out, certificate);
    fclose(out);
    out = fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(out);
    chmod(keyFile.c_str(), 0600);
    X509_free(certificate);
    EVP_PKEY_free(key);
    *pem = readFile(certificateFile);
    return !pem->empty();
}

bool waitForPort(int port, int pid, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid)
            return false;
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (up)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

ApacheServer* theServer = nullptr;

void stopAtExit()
{
    if (theServer) {
        theServer->stop();
        std::error_code ignored;
        fs::remove_all(theServer->folder, ignored);
    }
}

} // namespace

int freePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

bool serversRequired()
{
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

bool ApacheServer::isInstalled()
{
    return access(kApache, X_OK) == 0 && fs::exists(std::string(kModules) + "/mod_dav_fs.so");
}

std::string ApacheServer::httpURL(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(httpPort) + path;
}

std::string ApacheServer::httpsURL(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(httpsPort) + path;
}

std::string ApacheServer::requestLog() const
{
    return readFile(folder + "/logs/requests.log");
}

std::string ApacheServer::requestLogOnce(const std::function<bool(const std::string&)>& holds) const
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string log = requestLog();
    while (!holds(log) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = requestLog();
    }
    return log;
}

void ApacheServer::setFault(const std::string& name, bool on) const
{
    std::string path = folder + "/faults/" + name;
    if (on)
        writeFile(path, "on\n");
    else
        fs::remove(path);
}

ApacheServer* ApacheServer::shared(std::string* reason)
{
    static bool failed = false;
    static std::string failure;
    if (theServer)
        return theServer;
    if (failed) {
        *reason = failure;
        return nullptr;
    }
    if (!isInstalled()) {
        failed = true;
        failure = "apache2 with mod_dav is not installed (scripts/install-deps.sh installs it)";
        *reason = failure;
        return nullptr;
    }
    auto* server = new ApacheServer;
    char folderTemplate[] = "/tmp/zarvik-apache-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        *reason = "cannot make a temporary folder";
        return nullptr;
    }
    server->folder = folderTemplate;
    chmod(server->folder.c_str(), 0755);
    const std::string& f = server->folder;
    for (const char* sub : {"/dav", "/digest", "/htdocs", "/logs", "/lock", "/run", "/faults", "/tls"})
        fs::create_directories(f + sub);
    server->password = randomPassword();
    server->otherPassword = randomPassword();
    server->httpPort = freePort();
    server->httpsPort = freePort();
    server->expiredPort = freePort();
    if (!makeCertificate(f + "/tls/server.pem", f + "/tls/server.key", -1, 30, &server->certificatePEM) ||
        !makeCertificate(f + "/tls/expired.pem", f + "/tls/expired.key", -30, -1, &server->expiredCertificatePEM)) {
        *reason = "cannot make the test certificates";
        return nullptr;
    }
    writeFile(f + "/htpasswd", server->user + ":{SHA}" + sha1Base64(server->password) + "\n" + server->otherUser +
                                   ":{SHA}" + sha1Base64(server->otherPassword) + "\n");
    const std::string realm = "zarvik-digest";
    writeFile(f + "/htdigest",
              server->user + ":" + realm + ":" + digestHex(EVP_md5(), server->user + ":" + realm + ":" + server->password) +
                  "\n");
    writeFile(f + "/htdocs/index.html", "hello\n");

    std::string runAs;
    if (geteuid() == 0) {
        runAs = getpwnam("www-data") ? "www-data" : "nobody";
        const passwd* user = getpwnam(runAs.c_str());
        for (const char* sub : {"/dav", "/digest", "/lock"})
            if (chown((f + sub).c_str(), user->pw_uid, user->pw_gid) != 0) {
                *reason = "cannot hand the data folders to " + runAs;
                return nullptr;
            }
    }
    std::ostringstream conf;
    std::string http = std::to_string(server->httpPort);
    conf << "ServerRoot \"" << f << "\"\n"
         << "ServerName 127.0.0.1\n"
         << "PidFile " << f << "/run/httpd.pid\n"
         << "DefaultRuntimeDir " << f << "/run\n"
         << "Listen 127.0.0.1:" << http << "\n"
         << "Listen 127.0.0.1:" << server->httpsPort << "\n"
         << "Listen 127.0.0.1:" << server->expiredPort << "\n";
    for (const char* module : {"mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic",
                               "auth_digest", "dav", "dav_fs", "alias", "rewrite", "ssl", "socache_shmcb", "mime",
                               "setenvif"})
        conf << "LoadModule " << module << "_module " << kModules << "/mod_" << module << ".so\n";
    if (!runAs.empty())
        conf << "User " << runAs << "\nGroup " << (runAs == "www-data" ? "www-data" : "nogroup") << "\n";
    conf << "ErrorLog " << f << "/logs/error.log\n"
         << "LogLevel warn\n"
         << "LogFormat \"%{Host}i %m %U %>s auth=%{Authorization}i\" requests\n"
         << "CustomLog " << f << "/logs/requests.log requests\n"
         << "TypesConfig /dev/null\n"
         << "Timeout 30\nKeepAlive On\nMaxKeepAliveRequests 0\n"
         << "StartServers 1\nServerLimit 4\nThreadsPerChild 25\nMaxRequestWorkers 100\n"
         << "DavLockDB " << f << "/lock/DavLock\n"
         << "DocumentRoot " << f << "/htdocs\n"
         << "<Directory />\n  Require all denied\n  AllowOverride None\n</Directory>\n"
         << "<Directory " << f << "/htdocs>\n  Require all granted\n</Directory>\n"
         << "RewriteEngine On\n"
         << "RewriteCond " << f << "/faults/fault-500 -f\n"
         << "RewriteRule ^/dav/ - [R=500,L]\n"
         << "RewriteCond " << f << "/faults/fault-500-put -f\n"
         << "RewriteCond %{REQUEST_METHOD} =PUT\n"
         << "RewriteRule ^/dav/ - [R=500,L]\n"
         << "Redirect 302 /away http://localhost:" << http << "/htdocs-echo\n"
         << "Redirect 302 /samehost http://127.0.0.1:" << http << "/dav/\n"
         << "Alias /htdocs-echo " << f << "/htdocs/index.html\n"
         << "Alias \"/*api/1/match\" " << f << "/htdocs/match.txt\n"
         << "Alias /dav " << f << "/dav\n"
         << "<Directory " << f << "/dav>\n  Dav On\n  AuthType Basic\n  AuthName \"zarvik\"\n"
         << "  AuthBasicProvider file\n  AuthUserFile " << f << "/htpasswd\n  Require valid-user\n</Directory>\n"
         << "Alias /digest " << f << "/digest\n"
         << "<Directory " << f << "/digest>\n  Dav On\n  AuthType Digest\n  AuthName \"" << realm << "\"\n"
         << "  AuthDigestProvider file\n  AuthUserFile " << f << "/htdigest\n  Require valid-user\n</Directory>\n"
         << "SSLSessionCache none\n"
         << "<VirtualHost 127.0.0.1:" << server->httpsPort << ">\n  SSLEngine on\n"
         << "  SSLCertificateFile " << f << "/tls/server.pem\n  SSLCertificateKeyFile " << f << "/tls/server.key\n"
         << "</VirtualHost>\n"
         << "<VirtualHost 127.0.0.1:" << server->expiredPort << ">\n  SSLEngine on\n"
         << "  SSLCertificateFile " << f << "/tls/expired.pem\n  SSLCertificateKeyFile " << f << "/tls/expired.key\n"
         << "</VirtualHost>\n";
    writeFile(f + "/httpd.conf", conf.str());
    if (!server->launch(reason))
        return nullptr;
    theServer = server;
    std::atexit(stopAtExit);
    return theServer;
}

bool ApacheServer::launch(std::string* reason)
{
    pid_t pid = fork();
    if (pid < 0) {
        *reason = "fork failed";
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        std::string out = folder + "/logs/stdout.log";
        FILE* log = fopen(out.c_str(), "a");
        if (log) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        std::string conf = folder + "/httpd.conf";
        execl(kApache, kApache, "-f", conf.c_str(), "-DFOREGROUND", static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = pid;
    bool up = waitForPort(httpPort, pid, 15) && waitForPort(httpsPort, pid, 5);
    if (!up) {
        *reason = "apache2 did not start:\n" + readFile(folder + "/logs/stdout.log") + readFile(folder + "/logs/error.log");
        stop();
        return false;
    }
    return true;
}

bool ApacheServer::stop()
{
    if (pid_ <= 0)
        return true;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return true;
}

bool ApacheServer::restart(std::string* reason)
{
    stop();
    return launch(reason);
}

// --- Radicale

namespace {

constexpr const char* kRadicale = "/usr/bin/radicale";
RadicaleServer* theRadicale = nullptr;

void stopRadicaleAtExit()
{
    if (theRadicale) {
        theRadicale->stop();
        std::error_code ignored;
        fs::remove_all(theRadicale->folder, ignored);
    }
}

} // namespace

bool RadicaleServer::isInstalled()
{
    return access(kRadicale, X_OK) == 0;
}

std::string RadicaleServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

RadicaleServer* RadicaleServer::shared(std::string* reason)
{
    static bool failed = false;
    static std::string failure;
    if (theRadicale)
        return theRadicale;
    if (failed || !isInstalled()) {
        failed = true;
        if (failure.empty())
            failure = "radicale is not installed (scripts/install-deps.sh installs it)";
        *reason = failure;
        return nullptr;
    }
    auto* server = new RadicaleServer;
    char folderTemplate[] = "/tmp/zarvik-radicale-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        *reason = "cannot make a temporary folder";
        return nullptr;
    }
    server->folder = folderTemplate;
    const std::string& f = server->folder;
    fs::create_directories(f + "/collections");
    server->password = randomPassword();
    server->port = freePort();
    writeFile(f + "/users", server->user + ":" + server->password + "\n");
    std::ostringstream conf;
    conf << "[server]\nhosts = 127.0.0.1:" << server->port << "\n"
         << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << f << "/users\nhtpasswd_encryption = plain\ndelay = 0\n"
         << "[rights]\ntype = owner_only\n"
         << "[storage]\nfilesystem_folder = " << f << "/collections\n"
         << "[logging]\nlevel = warning\n";
    writeFile(f + "/config", conf.str());
    if (!server->launch(reason)) {
        failed = true;
        failure = *reason;
        return nullptr;
    }
    theRadicale = server;
    std::atexit(stopRadicaleAtExit);
    return theRadicale;
}

bool RadicaleServer::launch(std::string* reason)
{
    pid_t pid = fork();
    if (pid < 0) {
        *reason = "fork failed";
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        std::string out = folder + "/radicale.log";
        FILE* log = fopen(out.c_str(), "a");
        if (log) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        std::string conf = folder + "/config";
        execl(kRadicale, kRadicale, "--config", conf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = pid;
    if (!waitForPort(port, pid, 20)) {
        *reason = "radicale did not start:\n" + readFile(folder + "/radicale.log");
        stop();
        return false;
    }
    return true;
}

bool RadicaleServer::stop()
{
    if (pid_ <= 0)
        return true;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return true;
}

bool RadicaleServer::restart(std::string* reason)
{
    stop();
    return launch(reason);
}

SchedulingResponder::SchedulingResponder()
{
#ifndef ZK_SYNC_TESTS_DIR
    // Only the sync tests carry the script's folder; elsewhere (the sync
    // benchmark shares this file) the responder never starts.
    return;
#else
    char pattern[] = "/tmp/zk-scheduling-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    folder_ = pattern;
    writeFile(folder_ + "/busy.txt", "");
    writeFile(folder_ + "/requests.log", "");
    port_ = freePort();
    const std::string script = std::string(ZK_SYNC_TESTS_DIR) + "/scheduling_responder.py";
    const std::string port = std::to_string(port_), busy = folder_ + "/busy.txt", log = folder_ + "/requests.log";
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execlp("python3", "python3", script.c_str(), port.c_str(), busy.c_str(), log.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = pid;
    if (pid_ > 0 && !waitForPort(port_, pid_, 20)) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
#endif
}

SchedulingResponder::~SchedulingResponder()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

std::string SchedulingResponder::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void SchedulingResponder::setBusyPeriods(const std::string& lines) const
{
    writeFile(folder_ + "/busy.txt", lines);
}

std::string SchedulingResponder::requestLog() const
{
    return readFile(folder_ + "/requests.log");
}

SilentServer::SilentServer()
{
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The kernel completes connections into the backlog; nobody reads them.
    listen(socket_, 16);
}

SilentServer::~SilentServer()
{
    close(socket_);
}

} // namespace zk::testing

namespace zk::testing {
namespace {

// The tests keep their defaults and secrets in a folder of their own, never
// in the user's.
struct PrivateHome {
    std::string folder;
    PrivateHome()
    {
        char folderTemplate[] = "/tmp/zarvik-sync-home-XXXXXX";
        if (mkdtemp(folderTemplate)) {
            folder = folderTemplate;
            setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        }
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
};
PrivateHome privateHome;

} // namespace
} // namespace zk::testing
