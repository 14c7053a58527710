#include "App/ZKFilterProcess.h"

#include "App/ZKDocumentTypes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zk {

namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void closeEnd(int index)
    {
        if (fds[index] >= 0)
            ::close(fds[index]);
        fds[index] = -1;
    }
};

} // namespace

bool runFilterProcess(const std::vector<std::string>& arguments, double timeLimitSeconds,
                      ZKFilterProcessResult& result, Error* error)
{
    if (arguments.empty())
        return fail(error, ZKErrorDomain, 0, "No program to run.");
    Pipe out;
    Pipe err;
    if (::pipe2(out.fds, O_CLOEXEC) != 0 || ::pipe2(err.fds, O_CLOEXEC) != 0)
        return fail(error, ZKErrorDomain, 0, std::string("The filter cannot be started: ") + std::strerror(errno));
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return fail(error, ZKErrorDomain, 0,
                    "The filter " + arguments[0] + " cannot be started: " + std::strerror(spawned));
    out.closeEnd(1);
    err.closeEnd(1);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(int64_t(timeLimitSeconds * 1000.0));
    bool timedOut = false;
    pollfd fds[2] = {{out.fds[0], POLLIN, 0}, {err.fds[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.standardOutput, &result.standardError};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        int ready = ::poll(fds, 2, int(std::min<int64_t>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (int index = 0; index < 2; ++index) {
            if (fds[index].fd < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            ssize_t count = ::read(fds[index].fd, buffer, sizeof buffer);
            if (count > 0)
                sinks[index]->append(buffer, size_t(count));
            else if (count == 0 || errno != EINTR)
                fds[index].fd = -1;
        }
    }
    int status = 0;
    if (timedOut) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return fail(error, ZKErrorDomain, 0,
                    "The filter " + arguments[0] + " was stopped after running longer than " +
                        std::to_string(int64_t(timeLimitSeconds)) + " seconds.");
    }
    // The streams are closed; the program may still be ending.
    while (true) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return fail(error, ZKErrorDomain, 0, "The filter " + arguments[0] + " could not be waited for.");
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return fail(error, ZKErrorDomain, 0,
                        "The filter " + arguments[0] + " was stopped after running longer than " +
                            std::to_string(int64_t(timeLimitSeconds)) + " seconds.");
        }
        ::usleep(10000);
    }
    if (WIFSIGNALED(status))
        return fail(error, ZKErrorDomain, 0,
                    "The filter " + arguments[0] + " ended by signal " + std::to_string(WTERMSIG(status)) + ".");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail(error, ZKErrorDomain, 0,
                    "The filter " + arguments[0] + " failed with status " + std::to_string(WEXITSTATUS(status)) + ".");
    return true;
}

} // namespace zk
