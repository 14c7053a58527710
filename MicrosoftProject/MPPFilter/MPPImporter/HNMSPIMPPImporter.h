#pragma once
// The MPP import driver: turns one MPP (or MPT) file into one plan package
// (a ".zklx" folder). It copies a template package to the destination,
// maps the actual plan and every baseline that has data into scenario files,
// and writes the table of contents last.
//
// Failures come back as errors of kZKMSPGeneralErrorDomain: 1 unsupported
// application, 3 format downgrade not accepted, 4 not a readable compound
// file, 5 any failure during the import ("assertion was raised" for a broken
// consistency check), 6 password-protected file. The destination package,
// once copied, stays after a failure; removing it is the caller's business.
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <string>

namespace zk {

class HNMSPIMPPImporter {
public:
    // The info dictionary holds the template package's path under
    // kInfoZKLXTemplateUrl and, optionally, the project name.
    HNMSPIMPPImporter(const ValueDictionary& info, MSPILog log);

    // True when the package was written. `destination` is the package path
    // asked for; the package goes to the first free name made from it
    // (Plan.zklx, Plan-1.zklx, ...), which writtenBundlePath() answers.
    bool importFromMppURL(const std::filesystem::path& source, const std::filesystem::path& destination,
                          bool acceptDowngradedMPP, Error* error);

    const std::filesystem::path& writtenBundlePath() const { return bundlePath_; }

    // The first path that does not exist: the path itself, else the path
    // with "-1", "-2", ... before its extension.
    static std::filesystem::path freePath(const std::filesystem::path& path);

private:
    bool runImport(const std::filesystem::path& source, const std::filesystem::path& destination,
                   bool acceptDowngradedMPP, Error* error);
    void log(const std::string& line) const;

    ValueDictionary info_;
    MSPILog log_;
    std::filesystem::path bundlePath_;
};

} // namespace zk
