#pragma once
// The command line of MppFilterTool: MPP (or MPT) files into plan packages,
// one file or every file of a list, from a template package; with "-export"
// first, plan packages into MPP files written from a template MPP file.
//
// Arguments go by position (the first is the program path). Every message is
// a line of the process log (standard error). Two settings per direction,
// read from the defaults domain files "com.varoworks.Zarvik2.MSPImportMPP.plist"
// and "com.varoworks.Zarvik2.MSPExportMPP.plist" beside the user's defaults
// file: "IncludeInputExtension" (Plan.mpp gives Plan.mpp.zklx) and
// "OverwriteFilterTarget" (an existing output is deleted first rather than a
// free name "Plan-1.zklx" being chosen).
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// The exit status: 0 after the last input was imported, the import's error
// code when it failed, -1 when nothing was imported or on a usage failure.
int mppFilterMain(const std::vector<std::string>& arguments);

bool runExportCommandLine(const std::vector<std::string>& arguments, const std::string& processName);
int32_t runImportCommandLine(const std::vector<std::string>& arguments, const std::string& processName);

} // namespace zk
