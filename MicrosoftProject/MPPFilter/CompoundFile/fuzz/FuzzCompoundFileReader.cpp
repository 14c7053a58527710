// Opens arbitrary bytes as a compound file and walks every storage and
// stream, reading each stream whole and in small pieces. Whatever opens must
// be walked without a crash, a leak or unbounded work.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    int fd = ::memfd_create("cfb", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size > 0 && ::write(fd, bytes, size) != ssize_t(size)) {
        ::close(fd);
        return 0;
    }
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        Ref<SSLRoot> root = make<SSLRoot>(path.c_str());
        std::vector<Ref<SSLStorage>> pending;
        if (Ref<SSLStorage> top = root->rootStorage())
            pending.push_back(top);
        std::vector<uint8_t> buffer;
        while (!pending.empty()) {
            Ref<SSLStorage> storage = pending.back();
            pending.pop_back();
            storage->storageName();
            int32_t count = storage->childCount();
            for (int32_t i = 0; i < count; ++i) {
                std::optional<std::string> name = storage->childNameByIndex(i);
                if (!name)
                    continue;
                std::u32string wide = SSL::wstringFromNSString(*name);
                if (storage->childTypeByIndex(i) == 0) {
                    if (Ref<SSLStorage> child = storage->childStorageWithName(wide))
                        pending.push_back(child);
                    continue;
                }
                Ref<SSLStream> stream = storage->childStreamWithName(wide);
                if (!stream)
                    continue;
                buffer.resize(std::min<uint32_t>(stream->bytesAvailable(), 1 << 20));
                stream->readBytes(uint32_t(buffer.size()), buffer.data());
                stream->seekFromStart(1);
                stream->readStringWithLength(40);
                stream->readULong();
                stream->readDateTime();
            }
        }
    }
    ::close(fd);
    return 0;
}
