#include "PostgresCluster.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <pwd.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk::testing {

namespace {

struct State {
    bool started = false;
    bool failed = false;
    std::string reason;
    std::string folder, socketFolder, binFolder;
    std::string adminPassword, appPassword;
    std::string runAs; // user name the server runs as, empty when not root
    pid_t watchdog = -1;
    int watchdogPipe = -1;
};

State& state()
{
    static State s;
    return s;
}

std::string randomPassword()
{
    static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string out;
    for (int i = 0; i < 24; ++i)
        out += letters[device() % (sizeof letters - 1)];
    return out;
}

std::string findBinFolder()
{
    if (const char* env = std::getenv("MENDRICK_PG_BINDIR"); env && *env)
        return env;
    glob_t found{};
    std::string best;
    if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            std::string path = found.gl_pathv[i];
            std::string folder = path.substr(0, path.size() - std::strlen("/initdb"));
            if (folder > best)
                best = folder;
        }
    }
    globfree(&found);
    return best;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's arguments, prefixed so that it runs as the server's user.
std::vector<std::string> asServerUser(std::vector<std::string> arguments)
{
    if (state().runAs.empty())
        return arguments;
    std::vector<std::string> out{"/usr/sbin/runuser", "-u", state().runAs, "--"};
    out.insert(out.end(), arguments.begin(), arguments.end());
    return out;
}

bool failWith(std::string* reason, std::string text)
{
    state().failed = true;
    state().reason = std::move(text);
    if (reason)
        *reason = state().reason;
    return false;
}

} // namespace

int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PostgresCluster::start(std::string* reason)
{
    State& s = state();
    if (s.started)
        return true;
    if (s.failed)
        return failWith(reason, s.reason);
    s.binFolder = findBinFolder();
    if (s.binFolder.empty())
        return failWith(reason, "No PostgreSQL server programs found (install Debian's postgresql package, or set "
                                "MENDRICK_PG_BINDIR to the folder holding initdb and pg_ctl).");
    char folderTemplate[] = "/tmp/mendrick-pg-XXXXXX";
    if (!mkdtemp(folderTemplate))
        return failWith(reason, "Cannot make a temporary folder for the test cluster.");
    s.folder = folderTemplate;
    s.socketFolder = s.folder + "/socket";
    std::filesystem::create_directory(s.socketFolder);
    if (geteuid() == 0) {
        s.runAs = getpwnam("postgres") ? "postgres" : "nobody";
        const passwd* user = getpwnam(s.runAs.c_str());
        if (!user)
            return failWith(reason, "Running as root, and there is no unprivileged user to run the server as.");
        for (const auto& path : {s.folder, s.socketFolder})
            if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0)
                return failWith(reason, "Cannot give the test cluster's folder to " + s.runAs + ".");
    }
    chmod(s.folder.c_str(), 0700);
    chmod(s.socketFolder.c_str(), 0700);

    // The watchdog waits for this process to end (its pipe closes) and then
    // stops the server and removes the folder. It runs in its own session so
    // that a signal to the test's process group does not take it along.
    int fds[2];
    if (pipe(fds) != 0)
        return failWith(reason, "Cannot make the watchdog's pipe.");
    std::string pgctl = s.binFolder + "/pg_ctl";
    pid_t watchdog = fork();
    if (watchdog == 0) {
        setsid();
        dup2(fds[0], 0);
        close(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const char* script = "while read -r _; do :; done; "
                             "if [ -n \"$3\" ]; then /usr/sbin/runuser -u \"$3\" -- \"$1\" -D \"$2/data\" stop -m immediate -w; "
                             "else \"$1\" -D \"$2/data\" stop -m immediate -w; fi; rm -rf -- \"$2\"";
        execl("/bin/sh", "sh", "-c", script, "watchdog", pgctl.c_str(), s.folder.c_str(), s.runAs.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    s.watchdog = watchdog;
    s.watchdogPipe = fds[1];

    s.adminPassword = randomPassword();
    s.appPassword = randomPassword();
    std::string passwordFile = s.folder + "/admin-password";
    {
        std::ofstream out(passwordFile);
        out << s.adminPassword << "\n";
    }
    if (!s.runAs.empty()) {
        const passwd* user = getpwnam(s.runAs.c_str());
        if (chown(passwordFile.c_str(), user->pw_uid, user->pw_gid) != 0)
            return failWith(reason, "Cannot hand the password file to " + s.runAs + ".");
    }
    chmod(passwordFile.c_str(), 0600);
    std::string log = s.folder + "/setup.log";
    int status = runProgram(asServerUser({s.binFolder + "/initdb", "-D", s.folder + "/data", "-U", adminUser(),
                                          "--pwfile=" + passwordFile, "-A", "scram-sha-256", "--no-sync",
                                          "--encoding=UTF8", "--locale=C"}),
                            log);
    if (status != 0)
        return failWith(reason, "initdb failed (status " + std::to_string(status) + "):\n" + readFile(log));
    std::string serverLog = s.folder + "/server.log";
    if (!s.runAs.empty()) {
        int fd = open(serverLog.c_str(), O_WRONLY | O_CREAT, 0644);
        close(fd);
        const passwd* user = getpwnam(s.runAs.c_str());
        if (chown(serverLog.c_str(), user->pw_uid, user->pw_gid) != 0)
            return failWith(reason, "Cannot hand the server log to " + s.runAs + ".");
    }
    status = runProgram(asServerUser({pgctl, "-D", s.folder + "/data", "-l", serverLog, "-w", "-t", "60", "-o",
                                      "-c listen_addresses='' -c unix_socket_directories='" + s.socketFolder +
                                          "' -c fsync=off -c full_page_writes=off -c synchronous_commit=off "
                                          "-c max_connections=60",
                                      "start"}),
                        log);
    if (status != 0)
        return failWith(reason, "The test cluster did not start (status " + std::to_string(status) + "):\n" +
                                    readFile(log) + "\n" + readFile(serverLog));
    s.started = true;
    return true;
}

void PostgresCluster::stop()
{
    State& s = state();
    if (s.watchdogPipe >= 0) {
        close(s.watchdogPipe);
        s.watchdogPipe = -1;
        int status = 0;
        waitpid(s.watchdog, &status, 0);
    }
    s.started = false;
}

const std::string& PostgresCluster::socketFolder() { return state().socketFolder; }
const std::string& PostgresCluster::adminUser()
{
    static const std::string name = "zarvik_admin";
    return name;
}
const std::string& PostgresCluster::adminPassword() { return state().adminPassword; }
const std::string& PostgresCluster::appUser()
{
    static const std::string name = "mendrick_app";
    return name;
}
const std::string& PostgresCluster::appPassword() { return state().appPassword; }
const std::string& PostgresCluster::binFolder() { return state().binFolder; }
const std::string& PostgresCluster::folder() { return state().folder; }

} // namespace zk::testing
