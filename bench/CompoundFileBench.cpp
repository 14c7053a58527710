// Opening a compound file of about 50 MB (made by our writer) and reading
// every stream, beside a plain read of the file's bytes (the floor) and
// beside Python's olefile doing the same walk (run as a child process; its
// own timer measures the open and the reads, so the interpreter's start-up
// is not counted). The file: 5 storages of 10 streams of 1 MB and 40 small
// streams of 2 KB (in the mini stream) each.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zk;

namespace {

const std::string& benchFile()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "zk-cfb-bench.cfb").string();
        Ref<SSLRoot> root = SSLRoot::forWritingToFile(p.c_str());
        Ref<SSLStorage> top = root->rootStorage();
        std::vector<uint8_t> large(1 << 20), small(2048);
        for (size_t i = 0; i < large.size(); ++i)
            large[i] = uint8_t(i * 31);
        for (int s = 0; s < 5; ++s) {
            Ref<SSLStorage> storage = top->createChildStorageWithName(SSL::wstringFromNSString("Storage" + std::to_string(s)));
            for (int k = 0; k < 10; ++k)
                storage->createChildStreamWithName(SSL::wstringFromNSString("Large" + std::to_string(k)))
                    ->writeBuffer(large.data(), int32_t(large.size()));
            for (int k = 0; k < 40; ++k)
                storage->createChildStreamWithName(SSL::wstringFromNSString("Small" + std::to_string(k)))
                    ->writeBuffer(small.data(), int32_t(small.size()));
        }
        if (!root->finishWriting()) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            std::exit(1);
        }
        return p;
    }();
    return path;
}

uint64_t readEveryStream(const std::string& path, std::vector<uint8_t>& buffer)
{
    uint64_t total = 0;
    Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
    std::vector<Ref<SSLStorage>> pending{root->rootStorage()};
    while (!pending.empty()) {
        Ref<SSLStorage> storage = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < storage->childCount(); ++i) {
            std::u32string name = SSL::wstringFromNSString(*storage->childNameByIndex(i));
            if (storage->childTypeByIndex(i) == 0) {
                pending.push_back(storage->childStorageWithName(name));
                continue;
            }
            Ref<SSLStream> stream = storage->childStreamWithName(name);
            uint32_t size = stream->bytesAvailable();
            if (buffer.size() < size)
                buffer.resize(size);
            total += uint64_t(stream->readBytes(size, buffer.data()));
        }
    }
    return total;
}

void BM_ReadEveryStream(benchmark::State& state)
{
    const std::string& path = benchFile();
    std::vector<uint8_t> buffer;
    uint64_t bytes = 0;
    for (auto _ : state)
        bytes = readEveryStream(path, buffer);
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_ReadEveryStream)->Unit(benchmark::kMillisecond);

void BM_PlainReadOfTheFile(benchmark::State& state)
{
    const std::string& path = benchFile();
    std::vector<uint8_t> buffer(std::filesystem::file_size(path));
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        size_t done = 0;
        ssize_t n;
        while (done < buffer.size() && (n = ::read(fd, buffer.data() + done, buffer.size() - done)) > 0)
            done += size_t(n);
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(buffer.size()) * state.iterations());
}
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond);

// Runs olefile over the file once per iteration; the child reports the
// seconds its open and reads took.
void BM_OlefileReadEveryStream(benchmark::State& state)
{
    const std::string& path = benchFile();
    const char* script =
        "import sys, time, olefile\n"
        "t = time.perf_counter()\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "n = sum(len(ole.openstream(e).read()) for e in ole.listdir())\n"
        "print(time.perf_counter() - t)\n";
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::execl("/usr/bin/python3", "python3", "-c", script, path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        char chunk[256];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            out.append(chunk, size_t(n));
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (out.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("olefile (python3-olefile) is not available");
            return;
        }
        state.SetIterationTime(std::atof(out.c_str()));
    }
}
BENCHMARK(BM_OlefileReadEveryStream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
