#pragma once
// Turns one plan package (a ".zklx" folder) into one MS Project XML (MSPDI)
// file: the scenario the package's first window edits becomes the plan, the
// scenario it compares with becomes baseline 0, and every other scenario is
// left out with a log line.
//
// The file is written under a temporary name beside the destination and
// renamed into place; the export succeeds only when that rename did. A
// destination that exists is never overwritten: "-1", "-2" ... go before the
// extension.

#include <filesystem>
#include <map>
#include <string>

namespace zk {

class MSPEXMLExporter {
public:
    using Info = std::map<std::string, std::string>;

    explicit MSPEXMLExporter(const Info& info) : info_(info) {}

    // True when the file was fully written. Failures are logged
    // ("Exception: <name>\n<reason>\n").
    bool exportZKLXBundle(const std::filesystem::path& bundle, const std::filesystem::path& toURL);
    // Where the file went (or was to go).
    const std::filesystem::path& destination() const { return destination_; }

private:
    void run(const std::filesystem::path& bundle);

    [[maybe_unused]] const Info& info_;  // no member reads it yet
    std::filesystem::path destination_;
};

} // namespace zk
