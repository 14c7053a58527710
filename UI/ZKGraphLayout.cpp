#include "UI/ZKGraphLayout.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zk {

namespace {

constexpr const char* domain = "ZKGraphLayout";
constexpr double pointsPerInch = 72;

// Splits a line of the plain format into its fields; quoted fields may hold
// blanks and escaped quotes.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size())
            break;
        std::string field;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                field += line[i];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ')
                field += line[i++];
        }
        result.push_back(field);
    }
    return result;
}

bool number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == 0 && !text.empty();
}

struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe() { closeAll(); }
    void closeAll()
    {
        for (int& f : fd)
            if (f >= 0) {
                close(f);
                f = -1;
            }
    }
};

} // namespace

const ZKGraphLayoutNode* ZKGraphLayout::nodeNamed(const std::string& name) const
{
    for (const ZKGraphLayoutNode& node : nodes)
        if (node.name == name)
            return &node;
    return nullptr;
}

std::string dotQuotedID(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::optional<ZKGraphLayout> parsePlainGraphLayout(const std::string& plain, Error* error)
{
    ZKGraphLayout layout;
    double scale = 1, heightInches = 0;
    bool sawGraph = false, sawStop = false;
    std::istringstream in(plain);
    std::string line;
    int lineNumber = 0;
    auto bad = [&](const std::string& what) {
        fail(error, domain, 2, "line " + std::to_string(lineNumber) + " of the layout: " + what);
        return std::nullopt;
    };
    // y grows upwards in the answer; ours grows downwards.
    auto point = [&](double x, double y) { return Point{x * scale * pointsPerInch, (heightInches - y) * scale * pointsPerInch}; };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> f = fields(line);
        if (f.empty())
            continue;
        if (f[0] == "graph") {
            double w = 0;
            if (f.size() < 4 || !number(f[1], scale) || !number(f[2], w) || !number(f[3], heightInches))
                return bad("a graph line needs a scale, a width and a height");
            layout.size = {w * scale * pointsPerInch, heightInches * scale * pointsPerInch};
            sawGraph = true;
        } else if (f[0] == "node") {
            double x, y, w, h;
            if (!sawGraph || f.size() < 6 || !number(f[2], x) || !number(f[3], y) || !number(f[4], w) || !number(f[5], h))
                return bad("a node line needs a name, a centre and a size");
            Point centre = point(x, y);
            double width = w * scale * pointsPerInch, height = h * scale * pointsPerInch;
            layout.nodes.push_back({f[1], Rect(centre.x - width / 2, centre.y - height / 2, width, height)});
        } else if (f[0] == "edge") {
            double count = 0;
            if (!sawGraph || f.size() < 4 || !number(f[3], count) || count < 0 || f.size() < 4 + 2 * size_t(count))
                return bad("an edge line needs its ends and its points");
            ZKGraphLayoutEdge edge{f[1], f[2], {}};
            for (size_t i = 0; i < size_t(count); ++i) {
                double x, y;
                if (!number(f[4 + 2 * i], x) || !number(f[5 + 2 * i], y))
                    return bad("an edge point is not a number");
                edge.points.push_back(point(x, y));
            }
            layout.edges.push_back(std::move(edge));
        } else if (f[0] == "stop") {
            sawStop = true;
            break;
        } else {
            return bad("unknown statement '" + f[0] + "'");
        }
    }
    if (!sawGraph || !sawStop) {
        fail(error, domain, 2, "the layout ended early");
        return std::nullopt;
    }
    return layout;
}

std::optional<ZKGraphLayout> layoutGraph(const std::string& dot, const std::string& engine, double timeLimitSeconds,
                                         Error* error)
{
    static const char* const engines[] = {"dot", "neato", "fdp", "sfdp", "circo", "twopi"};
    if (std::find(std::begin(engines), std::end(engines), engine) == std::end(engines)) {
        fail(error, domain, 1, "unknown layout engine '" + engine + "'");
        return std::nullopt;
    }
    Pipe input, output, errors;
    if (pipe2(input.fd, O_CLOEXEC) != 0 || pipe2(output.fd, O_CLOEXEC) != 0 || pipe2(errors.fd, O_CLOEXEC) != 0) {
        fail(error, domain, 3, std::string("cannot make pipes: ") + std::strerror(errno));
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors.fd[1], 2);
    std::string program = engine, format = "-Tplain";
    char* argv[] = {program.data(), format.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        fail(error, domain, 3, "cannot run '" + engine + "' (is Graphviz installed?): " + std::strerror(spawned));
        return std::nullopt;
    }
    close(input.fd[0]), input.fd[0] = -1;
    close(output.fd[1]), output.fd[1] = -1;
    close(errors.fd[1]), errors.fd[1] = -1;
    fcntl(input.fd[1], F_SETFL, O_NONBLOCK);

    // Write the text and read both answers at once, so that neither side
    // waits on a full pipe, until the program closes its output or time is up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(timeLimitSeconds, 0.0));
    std::string out, err;
    size_t written = 0;
    bool timedOut = false;
    while (output.fd[0] >= 0 || errors.fd[0] >= 0) {
        std::vector<pollfd> polls;
        if (input.fd[1] >= 0)
            polls.push_back({input.fd[1], POLLOUT, 0});
        if (output.fd[0] >= 0)
            polls.push_back({output.fd[0], POLLIN, 0});
        if (errors.fd[0] >= 0)
            polls.push_back({errors.fd[0], POLLIN, 0});
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        if (poll(polls.data(), polls.size(), static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (const pollfd& p : polls) {
            if (!p.revents)
                continue;
            if (p.fd == input.fd[1]) {
                ssize_t n = write(p.fd, dot.data() + written, dot.size() - written);
                if (n > 0)
                    written += size_t(n);
                if (n < 0 && errno != EAGAIN) {
                    close(input.fd[1]), input.fd[1] = -1;
                } else if (written == dot.size()) {
                    close(input.fd[1]), input.fd[1] = -1;
                }
                continue;
            }
            char buffer[8192];
            ssize_t n = read(p.fd, buffer, sizeof buffer);
            std::string& sink = p.fd == output.fd[0] ? out : err;
            if (n > 0) {
                sink.append(buffer, size_t(n));
                continue;
            }
            if (n == 0 || errno != EAGAIN) {
                int& fd = p.fd == output.fd[0] ? output.fd[0] : errors.fd[0];
                close(fd), fd = -1;
            }
        }
    }
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        fail(error, domain, 4, "the layout took longer than " + std::to_string(timeLimitSeconds) + " seconds and was stopped");
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(error, domain, 5, "the layout failed: " + err.substr(0, 500));
        return std::nullopt;
    }
    return parsePlainGraphLayout(out, error);
}

} // namespace zk
