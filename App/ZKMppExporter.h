#pragma once
// Saving a plan as an MS Project MPP file. The plan is written as a package
// into a scratch folder, and MppFilterTool converts it there, run as a child
// process with an argument vector (never through a shell) and a time limit;
// the file it writes then takes the destination's place. On failure the
// tool's log is in the error's description.

#include "Platform/Foundation/Error.h"

#include <filesystem>

namespace zk {

class ZKDocument;

class ZKMppExporter {
public:
    // Whether the path names an MPP file (".mpp" in any case).
    static bool isMppPath(const std::filesystem::path& path);
    static bool exportDocument(ZKDocument& document, const std::filesystem::path& destination, Error* error);

    // Seconds the tool may run; 600 unless changed.
    static double timeLimitSeconds();
    static void setTimeLimitSeconds(double seconds);
    // The tool beside the running program, else the one of the build.
    static std::filesystem::path toolPath();
    static std::filesystem::path templatePath();
};

} // namespace zk
