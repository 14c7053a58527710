#pragma once
// Exports a plan as an MS Project file through a filter program: the plan is
// written as a native package into a scratch folder (with the schedule
// flattened into it), the filter (XmlExportTool for MS Project XML) is run
// on it as a child process with a time limit, and the bytes of the file it
// wrote are the export. The filter's transcript goes to the log, and into
// the error (under kZKExportLogKey) when the export fails.

#include "App/ZKExporter.h"

#include <filesystem>
#include <string>

namespace zk {

// The MS Project XML type.
extern const char* const ZKMSPDIDocumentType;
// The filter's transcript in the userInfo of a failed export's error.
extern const char* const kZKExportLogKey;

class ZKMSPExporter : public ZKExporter {
public:
    static void registerClass();

    std::optional<Data> dataForWindowController(ZKWindowController& windowController, Error* error) override;

    // The longest a filter may run.
    static double timeLimitSeconds();
    static void setTimeLimitSeconds(double seconds);
    // A filter program, looked for beside the running program first.
    static std::filesystem::path toolPath(const std::string& programName);

    const std::string& standardOutput() const { return stdout_; }
    const std::string& standardError() const { return stderr_; }

private:
    std::string stdout_;
    std::string stderr_;
};

} // namespace zk
