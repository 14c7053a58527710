#pragma once
// Helpers of the document tests: a scratch folder, the program's data and
// configuration folders pointed into it, and running outside programs.

#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zk::test {

// Runs a program with an argument vector; its exit status, or -1 when it
// could not run.
inline int runProgram(const std::vector<std::string>& arguments)
{
    pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool hasPython()
{
    return runProgram({"sh", "-c", "command -v python3 >/dev/null"}) == 0;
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
