#pragma once
// Helpers of the compound-file tests: a scratch folder, whole-file reads and
// writes, stream contents by a fixed pattern, and child programs run with an
// argument vector.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zk::test {

using Bytes = std::vector<uint8_t>;

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cfbtest-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Byte i of a stream named `name` (the same rule as tests/data/make_cfb.py).
inline Bytes pattern(const std::string& name, size_t size)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t((i * 7 + name.size()) & 0xFF);
    return b;
}

inline uint32_t le32At(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t le16At(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline void put32At(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline std::u32string W(const std::string& s) { return std::u32string(s.begin(), s.end()); }

// Runs a program with an argument vector; answers its exit status (−1 when
// it could not run) and its standard output.
inline int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output)
        *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A Python 3 that has olefile, or an empty string.
inline std::string pythonWithOlefile()
{
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (runProgram({python, "-c", "import olefile"}) == 0)
            return python;
    return {};
}

inline bool gsfAvailable()
{
    std::string out;
    return runProgram({"gsf", "--help"}, &out) == 0 || !out.empty();
}

// Reads a whole stream through the wrappers.
inline Bytes readAll(SSLStream& stream)
{
    Bytes b(stream.bytesAvailable());
    int64_t n = b.empty() ? 0 : stream.readBytes(uint32_t(b.size()), b.data());
    b.resize(n < 0 ? 0 : size_t(n));
    return b;
}

} // namespace zk::test
