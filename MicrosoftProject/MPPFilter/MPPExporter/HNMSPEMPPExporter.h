#pragma once
// The MPP export of one plan package: the table of contents names the
// editing scenario and the baselines, the mapping builds the MPP object
// model, the version-15 writer writes it from the template into a scratch
// file beside the destination, the file is read back, and only then does it
// take the destination's name. An existing file is never overwritten: the
// destination then becomes Plan-1.mpp, Plan-2.mpp and so on.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zk {

class HNMPPProject;

struct MppExportRequest {
    std::filesystem::path bundle;      // the .zklx folder
    std::filesystem::path destination; // the .mpp file
    std::filesystem::path mppTemplate; // the template .mpp file, only read
    std::function<void(const std::string& line)> log;
};

// The path written, or none; the reasons are in the log.
std::optional<std::filesystem::path> exportZklxBundle(const MppExportRequest& request);

// Opens a written file with the MPP reader and checks that every task of the
// project is there under its ID with its name. False, with the reason, when
// the file cannot be read or differs.
bool verifyWrittenMppFile(const std::filesystem::path& file, const HNMPPProject& project, std::string* reason);

} // namespace zk
