#pragma once
// Helpers of the document tests: a scratch folder, the program's data and
// configuration folders pointed into it, and running outside programs.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zk::test {

// The bytes of a text, as files and archives hold them.
inline Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

// A file's bytes; empty when it cannot be read.
inline std::string fileContents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In a child process: runs the program of the argument vector (looked up on
// the path unless it names a file), leaving with 127 when it cannot.
[[noreturn]] inline void execArguments(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// The exit status of a child; -1 when it could not start or did not exit.
inline int exitStatusOf(pid_t child)
{
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program with an argument vector; its exit status, or -1 when it
// could not run.
inline int runProgram(const std::vector<std::string>& arguments)
{
    pid_t child = ::fork();
    if (child == 0)
        execArguments(arguments);
    return exitStatusOf(child);
}

inline bool hasProgram(const std::string& name)
{
    return runProgram({"sh", "-c", "command -v " + name + " >/dev/null"}) == 0;
}

inline bool hasPython()
{
    return hasProgram("python3");
}

struct ProgramOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A change of a program's environment: the variable and its value, or none
// to remove it.
using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

// Runs a program with nothing on its standard input, its output and its
// errors kept apart in files of the scratch folder; the environment changes
// apply to the program only.
inline ProgramOutcome runCapturingOutput(const std::vector<std::string>& arguments,
                                         const std::filesystem::path& scratch,
                                         const std::vector<EnvironmentChange>& environment = {})
{
    const std::filesystem::path out = scratch / "stdout.txt";
    const std::filesystem::path err = scratch / "stderr.txt";
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        for (const auto& [name, value] : environment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        execArguments(arguments);
    }
    ProgramOutcome outcome;
    outcome.status = exitStatusOf(child);
    outcome.out = fileContents(out);
    outcome.err = fileContents(err);
    return outcome;
}

// Runs a program; its exit status and its output and errors as one text, in
// the order it wrote them.
inline std::pair<int, std::string> runMergingOutput(const std::vector<std::string>& arguments)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {-1, "pipe failed"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(channel[1], STDOUT_FILENO);
        ::dup2(channel[1], STDERR_FILENO);
        ::close(channel[0]);
        ::close(channel[1]);
        execArguments(arguments);
    }
    ::close(channel[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(count));
    ::close(channel[0]);
    return {exitStatusOf(child), output};
}

// A scratch folder that is also the user's data and configuration home, so
// that templates and defaults the tests write stay inside it.
class ScratchHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-document-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        RunLoop::main().runUntilIdle();
        std::error_code code;
        std::filesystem::remove_all(folder_, code);
    }
    std::filesystem::path folder_;
};

} // namespace zk::test
