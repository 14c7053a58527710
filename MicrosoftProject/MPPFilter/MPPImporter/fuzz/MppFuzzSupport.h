#pragma once
// Helpers of the fuzz targets: a compound file in memory (a memfd) with the
// given root streams, reopened for reading, and a splitter of the input.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <cstdint>
#include <map>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace zk::fuzz {

using Bytes = std::vector<uint8_t>;

class MemoryCompoundFile {
public:
    // The streams go into the storages of `storagePath`, nested in order
    // (the root's own when empty).
    explicit MemoryCompoundFile(const std::map<std::u32string, Bytes>& streams,
                                const std::vector<std::u32string>& storagePath = {})
    {
        fd_ = ::memfd_create("mpp", MFD_CLOEXEC);
        if (fd_ < 0)
            return;
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        {
            Ref<SSLRoot> writing = SSLRoot::forWritingToFile(path_.c_str());
            if (!writing)
                return;
            Ref<SSLStorage> top = writing->rootStorage();
            for (const std::u32string& storage : storagePath)
                if (top)
                    top = top->createChildStorageWithName(storage);
            if (!top)
                return;
            for (const auto& [name, bytes] : streams)
                top->createChildStreamWithName(name)->writeBuffer(bytes.data(), int32_t(bytes.size()));
            if (!writing->finishWriting())
                return;
        }
        root_ = make<SSLRoot>(path_.c_str());
        if (root_->lastError() != 0)
            root_.reset();
    }
    ~MemoryCompoundFile()
    {
        root_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }
    Ref<SSLStorage> rootStorage() { return root_ ? root_->rootStorage() : nullptr; }
    Ref<SSLStream> stream(const std::u32string& name)
    {
        return root_ ? root_->rootStorage()->childStreamWithName(name) : nullptr;
    }

private:
    int fd_ = -1;
    std::string path_;
    Ref<SSLRoot> root_;
};

// Takes leading control bytes, then splits the rest in two at a point the
// input chooses.
struct Input {
    const uint8_t* bytes;
    size_t size;

    uint8_t take()
    {
        if (size == 0)
            return 0;
        --size;
        return *bytes++;
    }
    std::pair<Bytes, Bytes> split()
    {
        size_t at = size == 0 ? 0 : ((size_t(take()) << 8) | take()) % (size + 1);
        Bytes first(bytes, bytes + std::min(at, size));
        Bytes second(bytes + std::min(at, size), bytes + size);
        return {first, second};
    }
};

} // namespace zk::fuzz
