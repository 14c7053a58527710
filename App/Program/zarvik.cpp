// The application program. Until its window exists it runs without one:
// it opens the plan given, schedules it and prints every task's start, end,
// total slack and whether it is critical, then the critical path; given a
// second path it saves the plan there.
//
//   zarvik PLAN [--save OUT] [--report FOLDER] [--gantt IMAGE.png] [--network IMAGE.png]
//
// and the plug-in commands of ZKPlugInCommand.h.
//
// PLAN is a native plan package (".zklx", a folder or a zip file), a
// legacy plan (".zarvik") or an MS Project file (".mpp", or MS Project XML
// ".xml"), which a filter service converts first; OUT is written as the
// type its extension names (".xml" as MS Project XML, through its filter
// program). FOLDER receives the plan's HTML report
// ("report.html") and its status-board document ("status-board.json").
// IMAGE.png after --gantt receives the plan's Gantt chart, after --network its
// network diagram laid out by Graphviz. Dates are shown in UTC.

#include "App/Program/GanttImage.h"
#include "App/Program/PlanFileTypes.h"
#include "App/Program/ProgramPlan.h"
#include "App/Program/ZKPlugInCommand.h"
#include "App/ZKWebDAVMacDelegate.h"
#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKHTMLExporter.h"
#include "App/ZKMSPExporter.h"
#include "App/ZKSaveType.h"
#include "App/ZKSchedulePrinter.h"
#include "App/ZKStatusBoardExporter.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Secrets/SystemSecretStore.h"
#include "UI/ZKNetworkDiagram.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace zk;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zarvik PLAN [--save OUT] [--report FOLDER] [--gantt IMAGE.png] [--network IMAGE.png]\n");
    return 2;
}

// Exports the plan as an HTML report and a status-board document into the
// folder, through the exporters of the registry.
bool writeReports(ZKDocument& document, const std::filesystem::path& folder)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    const std::pair<const char*, const char*> reports[] = {{"report.html", ZKHTML},
                                                           {"status-board.json", ZKStatusBoardType}};
    for (const auto& [name, type] : reports) {
        Error error;
        std::filesystem::path path = folder / name;
        if (!document.saveToURL(path, type, ZKDocument::SaveOperation::Export, &error)) {
            std::fprintf(stderr, "zarvik: %s: %s\n", path.c_str(), error.localizedDescription.c_str());
            return false;
        }
        std::printf("\nWrote %s.", path.c_str());
    }
    std::printf("\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    registerPlanFileTypesForScripts();
    // Account passwords live in the desktop's secret service where one runs.
    zk::useSystemSecretStoreWhenAnswering();
    if (int status = runPlugInCommand(argc, argv); status >= 0)
        return status;
    // Plans kept in a WebDAV repository keep their sync action.
    zk::ZKWebDAVMacDelegate::install();
    std::string planPath;
    std::string savePath;
    std::string reportFolder;
    std::string ganttPath;
    std::string networkImage;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
            savePath = argv[++i];
        else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc)
            reportFolder = argv[++i];
        else if (std::strcmp(argv[i], "--gantt") == 0 && i + 1 < argc)
            ganttPath = argv[++i];
        else if (std::strcmp(argv[i], "--network") == 0 && i + 1 < argc)
            networkImage = argv[++i];
        else if (argv[i][0] == '-' || !planPath.empty())
            return usage();
        else
            planPath = argv[i];
    }
    if (planPath.empty())
        return usage();

    const ProgramPlan plan = openProgramPlan(planPath);
    if (!plan.document)
        return 1;
    ZKDocument* document = plan.document.get();
    const Ref<ZKScenario>& actual = plan.actual;
    Error error;
    printSchedule(*document->project(), *actual, stdout);

    if (!savePath.empty()) {
        if (!saveDocumentToPath(*document, savePath, &error)) {
            std::fprintf(stderr, "zarvik: %s\n", error.localizedDescription.c_str());
            if (auto log = error.userInfo.find(kZKExportLogKey); log != error.userInfo.end())
                std::fprintf(stderr, "%s", log->second.c_str());
            return 1;
        }
        std::printf("\nSaved to %s.\n", savePath.c_str());
    }
    if (!reportFolder.empty() && !writeReports(*document, reportFolder))
        return 1;
    if (!ganttPath.empty()) {
        if (!writeGanttImage(*actual, ganttPath))
            return 1;
        std::printf("\nGantt chart written to %s.\n", ganttPath.c_str());
    }
    if (!networkImage.empty()) {
        if (!writeNetworkDiagramPNG(*actual, networkImage, 1, &error)) {
            std::fprintf(stderr, "zarvik: %s\n", error.localizedDescription.c_str());
            return 1;
        }
        std::printf("\nNetwork diagram written to %s.\n", networkImage.c_str());
    }
    return 0;
}
