#pragma once
// Reading a zip archive held in memory. Entry names are checked when the
// archive is opened: a name that is absolute, holds ".." or a NUL, or
// backslashes, is refused with the archive, so no caller can be led outside
// its folder by an entry. Sizes are bounded: an entry's data is inflated only
// up to its declared size and `maxEntryBytes`, and the declared sizes of all
// entries together up to `maxTotalBytes`.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

extern const char* const VUUnzipErrorDomain;

class VUUnzipArchive : public Object {
public:
    struct Entry {
        std::string name;
        uint64_t uncompressedSize = 0;
        bool isDirectory = false;
    };

    // Opens the archive in the data (copied); null with an error when the
    // data is no zip archive, or an entry's name or size is refused.
    static Ref<VUUnzipArchive> archiveWithData(Data data, Error* error, uint64_t maxEntryBytes = uint64_t(1) << 30,
                                               uint64_t maxTotalBytes = uint64_t(4) << 30);
    ~VUUnzipArchive() override;

    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of that exact name, or null.
    const Entry* entryNamed(std::string_view name) const;
    // The entry's inflated bytes; none with an error when it cannot be read
    // or its data does not match its declared size and checksum.
    std::optional<Data> dataForEntry(const Entry& entry, Error* error) const;
    std::optional<Data> dataForEntryNamed(std::string_view name, Error* error) const;

    VUUnzipArchive() = default;

private:
    Data data_;
    void* archive_ = nullptr;
    std::vector<Entry> entries_;
    uint64_t maxEntryBytes_ = 0;
};

} // namespace zk
