#include "Platform/Service/ServiceConnection.h"

#include "Platform/Service/ServiceMessage.h"
#include "Platform/Service/ServiceOutputDecoder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zk {

struct ServiceConnection::Decoders {
    ServiceOutputDecoder out;
    ServiceOutputDecoder err;
};

namespace {

using Clock = std::chrono::steady_clock;

void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ServiceConnection::ServiceConnection(std::filesystem::path program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)), decoders_(std::make_unique<Decoders>())
{
}

ServiceConnection::~ServiceConnection() { invalidate(); }

bool ServiceConnection::resume(Error* error)
{
    if (pid_ > 0)
        return true;
    int sockets[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* fd : {&sockets[0], &sockets[1], &out[0], &out[1], &err[0], &err[1]})
            closeDescriptor(*fd);
    };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        closeAll();
        return fail(error, ServiceErrorDomain, ServiceLaunchError,
                    std::string("The service cannot be connected: ") + std::strerror(errno));
    }
    // The child gets the pipes' write ends as its standard output and error
    // and its end of the socket at a fixed descriptor; everything else of
    // ours is closed on exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], kServiceSocketDescriptor);
    std::string path = program_.string();
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (std::string& argument : arguments_)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    closeDescriptor(sockets[1]);
    closeDescriptor(out[1]);
    closeDescriptor(err[1]);
    if (spawned != 0) {
        closeAll();
        return fail(error, ServiceErrorDomain, ServiceLaunchError,
                    "The service \"" + path + "\" cannot be started: " + std::strerror(spawned));
    }
    pid_ = pid;
    reaped_ = false;
    socket_ = sockets[0];
    stdout_ = out[0];
    stderr_ = err[0];
    return true;
}

void ServiceConnection::readOutput(int fd, ServiceStream stream)
{
    char buffer[kServiceOutputChunkSize];
    ssize_t count;
    do
        count = ::read(fd, buffer, sizeof buffer);
    while (count < 0 && errno == EINTR);
    int& owned = stream == ServiceStream::StandardOutput ? stdout_ : stderr_;
    if (count <= 0) {
        closeOutput(owned, stream);
        return;
    }
    ServiceOutputDecoder& decoder = stream == ServiceStream::StandardOutput ? decoders_->out : decoders_->err;
    std::string text = decoder.decode(std::string_view(buffer, size_t(count)));
    if (!text.empty() && outputHandler_)
        outputHandler_(stream, text);
}

void ServiceConnection::closeOutput(int& fd, ServiceStream stream)
{
    closeDescriptor(fd);
    ServiceOutputDecoder& decoder = stream == ServiceStream::StandardOutput ? decoders_->out : decoders_->err;
    std::string rest = decoder.finish();
    if (!rest.empty() && outputHandler_)
        outputHandler_(stream, rest);
}

std::string ServiceConnection::describeEnd()
{
    if (!reaped_ && pid_ > 0) {
        int status = 0;
        pid_t result;
        do
            result = ::waitpid(pid_, &status, 0);
        while (result < 0 && errno == EINTR);
        reaped_ = true;
        exitStatus_ = status;
    }
    if (WIFSIGNALED(exitStatus_))
        return "it was ended by signal " + std::to_string(WTERMSIG(exitStatus_)) + " (" +
               std::string(strsignal(WTERMSIG(exitStatus_))) + ")";
    if (WIFEXITED(exitStatus_))
        return "it exited with status " + std::to_string(WEXITSTATUS(exitStatus_));
    return "it ended";
}

std::optional<Value> ServiceConnection::sendRequest(const Value& request, double timeLimitSeconds, Error* error)
{
    if (socket_ < 0)
        return fail(error, ServiceErrorDomain, ServiceInterruptedError, "The service is not connected."), std::nullopt;
    if (!writeServiceMessage(socket_, request, error))
        return std::nullopt;
    Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeLimitSeconds));
    ServiceMessageReader reader;
    while (true) {
        Error readError;
        if (std::optional<Value> reply = reader.next(&readError)) {
            // Output written before the reply is already in the pipes.
            for (int* fd : {&stdout_, &stderr_}) {
                pollfd ready{*fd, POLLIN, 0};
                while (*fd >= 0 && (ready.fd = *fd, ::poll(&ready, 1, 0) > 0))
                    readOutput(*fd, fd == &stdout_ ? ServiceStream::StandardOutput : ServiceStream::StandardError);
            }
            return reply;
        }
        if (readError.isSet()) {
            if (error)
                *error = readError;
            return std::nullopt;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ::kill(pid_, SIGKILL);
            invalidate();
            return fail(error, ServiceErrorDomain, ServiceTimeoutError,
                        "The service did not answer within " + std::to_string(long(timeLimitSeconds)) +
                            " seconds and was stopped."),
                   std::nullopt;
        }
        pollfd fds[3] = {{socket_, POLLIN, 0}, {stdout_, POLLIN, 0}, {stderr_, POLLIN, 0}};
        int count = ::poll(fds, 3, int(std::min<long long>(left, 1000)));
        if (count < 0 && errno != EINTR)
            return fail(error, ServiceErrorDomain, ServiceInterruptedError, std::strerror(errno)), std::nullopt;
        if (count <= 0)
            continue;
        if (fds[1].revents)
            readOutput(stdout_, ServiceStream::StandardOutput);
        if (fds[2].revents)
            readOutput(stderr_, ServiceStream::StandardError);
        if (fds[0].revents) {
            char buffer[65536];
            ssize_t got;
            do
                got = ::read(socket_, buffer, sizeof buffer);
            while (got < 0 && errno == EINTR);
            if (got <= 0) {
                // The service is gone: collect its last words, then say how it ended.
                while (stdout_ >= 0)
                    readOutput(stdout_, ServiceStream::StandardOutput);
                while (stderr_ >= 0)
                    readOutput(stderr_, ServiceStream::StandardError);
                std::string end = describeEnd();
                invalidate();
                return fail(error, ServiceErrorDomain, ServiceInterruptedError,
                            "The service ended before it answered: " + end + "."),
                       std::nullopt;
            }
            if (!reader.append(buffer, size_t(got))) {
                invalidate();
                return fail(error, ServiceErrorDomain, ServiceProtocolError, "The service sent a message too long to read."),
                       std::nullopt;
            }
        }
    }
}

void ServiceConnection::invalidate()
{
    closeDescriptor(socket_);
    if (pid_ <= 0) {
        closeDescriptor(stdout_);
        closeDescriptor(stderr_);
        return;
    }
    // The service ends when its socket closes; its last output is read for
    // a few seconds, then it is stopped.
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (stdout_ >= 0 || stderr_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd fds[2] = {{stdout_, POLLIN, 0}, {stderr_, POLLIN, 0}};
        int count = ::poll(fds, 2, int(left));
        if (count < 0 && errno != EINTR)
            break;
        if (count > 0 && fds[0].revents)
            readOutput(stdout_, ServiceStream::StandardOutput);
        if (count > 0 && fds[1].revents)
            readOutput(stderr_, ServiceStream::StandardError);
    }
    if (stdout_ >= 0 || stderr_ >= 0)
        ::kill(pid_, SIGKILL);
    closeDescriptor(stdout_);
    closeDescriptor(stderr_);
    if (!reaped_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitStatus_ = status;
        reaped_ = true;
    }
    pid_ = -1;
}

} // namespace zk
