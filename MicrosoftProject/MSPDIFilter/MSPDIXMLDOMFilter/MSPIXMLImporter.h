#pragma once
// Turns one MS Project XML (MSPDI) file into one plan package (a ".zklx"
// folder): copies the template package to the destination, maps the actual
// plan and each baseline that has data into scenario files, and writes the
// updated table of contents last.

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"

#include <cstdint>
#include <filesystem>

namespace zk {

class MSPIXMLImporter {
public:
    static constexpr uintmax_t kMaximumSourceSize = uintmax_t(1) << 30;

    // The info holds kInfoZKLXTemplateUrl (the template package's path) and,
    // optionally, kInfoMSPProjectName.
    explicit MSPIXMLImporter(const MSPIInfo& info) : info_(info) {}

    // True when the package was written. A destination that exists is never
    // overwritten: "-1", "-2" ... go before the extension. On failure the
    // reason is logged and the destination stays as far as it was written.
    bool importFromMspdiURL(const std::filesystem::path& source, const std::filesystem::path& toZklxBundleURL);
    // Where the package was written (or was being written).
    const std::filesystem::path& destination() const { return destination_; }

private:
    void run(const std::filesystem::path& source);

    MSPIInfo info_;
    std::filesystem::path destination_;
};

// The first of path, path-1.ext, path-2.ext ... at which nothing exists.
std::filesystem::path mspFreeDestination(const std::filesystem::path& path);

} // namespace zk
