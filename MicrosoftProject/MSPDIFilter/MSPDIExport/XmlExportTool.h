#pragma once
// The command line of XmlExportTool: plan packages into MS Project XML
// (MSPDI) files, one package or every package of a list.
//
//   XmlExportTool <input_ZKLX_bundle_path> [<output_path>]
//   XmlExportTool --input-list <input_list_path> [<output_path>]
//
// The output is an ".xml" file or a folder to write into; without one the
// file goes beside the package. Two settings are read from the defaults
// domain file "com.varoworks.Zarvik2.MSPExportMSPDI.plist" beside the user's
// defaults file: "IncludeInputExtension" (Plan.zklx gives Plan.zklx.xml) and
// "OverwriteFilterTarget" (an existing output is deleted first rather than a
// free name "Plan-1.xml" being chosen). Messages are lines of the process
// log (standard error).

#include <string>
#include <vector>

namespace zk {

// The exit status: 0 when the last export that ran succeeded, else 1.
int xmlExportToolMain(const std::vector<std::string>& arguments);

} // namespace zk
