#pragma once
// Writing a zip archive in memory: entries are appended in order and the
// archive's bytes are answered when it is closed. Nothing touches the disk.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string_view>

namespace zk {

class VFFileWrapper;

extern const char* const VUZipErrorDomain;

class VUZipArchive : public Object {
public:
    VUZipArchive();
    ~VUZipArchive() override;

    // Appends a regular file under the name (a relative path of single
    // components joined by "/"), compressed, with the given modification
    // time. Fails for a refused name, a name already used, or after close.
    bool appendData(const Data& data, std::string_view name, SystemDate modified, Error* error);
    // Appends every regular file of the folder wrapper under `prefix` plus
    // its path inside the folder.
    bool appendFolder(const VFFileWrapper& folder, std::string_view prefix, SystemDate modified, Error* error);
    // Ends the archive and answers its bytes.
    std::optional<Data> close(Error* error);

private:
    void* source_ = nullptr;
    void* archive_ = nullptr;
};

} // namespace zk
