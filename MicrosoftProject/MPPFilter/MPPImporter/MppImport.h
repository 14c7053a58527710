#pragma once
// The MPP import as one call, for the filter service and the command line:
// an MPP or MPT file in, a plan package out in the output folder, named
// after the input (Plan.mpp gives Plan.zklx, or Plan-1.zklx when that is
// taken). The package starts as a copy of the template package.
//
// Progress lines go to the log sink, also those of the MPP reader while the
// import runs. A failed import leaves no package behind.
#include "Platform/Foundation/Error.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zk {

struct MppImportRequest {
    std::filesystem::path input;
    std::filesystem::path templateBundle;
    std::filesystem::path outputFolder;
    // Accept a file saved in an older format by a newer application.
    bool acceptDowngraded = false;
    std::function<void(const std::string& line)> log;
};

// The path of the written package, or none with the error (domain
// kZKMSPGeneralErrorDomain, codes as HNMSPIMPPImporter's, and 5 for an
// output folder that does not exist).
std::optional<std::filesystem::path> importMppFile(const MppImportRequest& request, Error* error);

} // namespace zk
