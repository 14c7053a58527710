#include "App/ZKMSPExporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKFilterProcess.h"
#include "App/ZKWindowController.h"
#include "App/ZKZarvik2Exporter.h"
#include "Model/Plan/ZKProject.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

const char* const ZKMSPDIDocumentType = "com.microsoft.project.mspdi";
const char* const kZKExportLogKey = "ExportLog";

namespace {

std::atomic<double> exportTimeLimit{600};

struct Tool {
    const char* program;
    const char* extension;
    const char* formatName;
};

// The filter of an export type; null for a type no filter writes.
const Tool* toolForExportType(const std::string& type)
{
    static const Tool mspdi{"XmlExportTool", "xml", "Microsoft Project XML Data Interchange"};
    if (type == ZKMSPDIDocumentType)
        return &mspdi;
    return nullptr;
}

std::string transcript(const Error* error, const std::string& standardError, const std::string& standardOutput)
{
    std::string text;
    if (error && error->isSet())
        text += error->localizedDescription + "\n\n";
    if (!standardError.empty())
        text += standardError + "\n\n";
    if (!standardOutput.empty())
        text += standardOutput + "\n\n";
    return text;
}

} // namespace

void ZKMSPExporter::registerClass()
{
    auto factory = [] { return Ref<ZKExporter>(make<ZKMSPExporter>()); };
    registerExporterClass(factory, ZKMSPDIDocumentType);
    registerExporterClass(factory, "MSPDI");
}

double ZKMSPExporter::timeLimitSeconds() { return exportTimeLimit.load(); }

void ZKMSPExporter::setTimeLimitSeconds(double seconds) { exportTimeLimit.store(seconds); }

fs::path ZKMSPExporter::toolPath(const std::string& programName)
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error && fs::exists(self.parent_path() / programName))
        return self.parent_path() / programName;
    return fs::path(ZK_XML_EXPORT_TOOL_DIR) / programName;
}

std::optional<Data> ZKMSPExporter::dataForWindowController(ZKWindowController& windowController, Error* error)
{
    ZKDocument* document = windowController.document();
    if (!document || !document->project())
        return fail(error, ZKErrorDomain, 0, "There is no plan to export."), std::nullopt;
    // The export asked for as "MSPDI" is MS Project XML.
    const std::string type = exportType() == "MSPDI" ? std::string(ZKMSPDIDocumentType) : exportType();
    const Tool* tool = toolForExportType(type);
    if (!tool)
        return fail(error, ZKErrorDomain, 0, "Could not determine file extension for file type " + type),
               std::nullopt;

    // The scratch package: the document's name with the package extension.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvik-export-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return fail(error, ZKErrorDomain, 0, "A scratch folder for the export cannot be made."), std::nullopt;
    const fs::path scratch = pattern;
    std::string name = document->fileURL() ? document->fileURL()->stem().string()
                                           : document->displayNameSansFilenameExtension();
    if (name.empty() || name == "." || name == "..")
        name = "Untitled";
    const fs::path package = scratch / (name + ".zklx");
    const fs::path output = scratch / (name + "." + tool->extension);

    ZKProject& project = *document->project();
    const bool skipQuickLook = project.skipQuickLook();
    project.setSkipQuickLook(true);
    project.setWriteExtendedXML(true);
    Ref<ZKExporter> native = ZKExporter::exporterForFileType(ZKZarvik2DocumentType);
    Ref<VFFileWrapper> wrapper = native ? native->fileWrapperForWindowController(windowController) : nullptr;
    project.setSkipQuickLook(skipQuickLook);
    project.setWriteExtendedXML(false);
    Error writeError;
    if (!wrapper || !wrapper->writeToPath(package, &writeError)) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        if (error)
            *error = writeError.isSet() ? writeError
                                        : Error(ZKErrorDomain, 0, "The plan could not be written for the export.");
        return std::nullopt;
    }

    ZKFilterProcessResult run;
    Error runError;
    const bool ran = runFilterProcess({toolPath(tool->program).string(), package.string(), output.string()},
                                      timeLimitSeconds(), run, &runError);
    stdout_ = run.standardOutput;
    stderr_ = run.standardError;
    std::optional<Data> bytes;
    if (ran) {
        std::ifstream in(output, std::ios::binary);
        if (in)
            bytes = Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            bytes.reset();
    }
    if (!bytes) {
        Error failure(ZKErrorDomain, 0,
                      std::string("There was an error exporting this file to ") + tool->formatName + ".");
        failure.userInfo[kZKExportLogKey] = transcript(&runError, stderr_, stdout_);
        logError(failure.localizedDescription + "\n" + transcript(&runError, stderr_, stdout_) +
                 "The scratch package stays at " + package.string());
        if (error)
            *error = failure;
        return std::nullopt;
    }
    std::string log = transcript(nullptr, stderr_, stdout_);
    if (!log.empty())
        logDebug("Transcript of export from Microsoft Project XML Data Interchage format follows: " + log);
    if (!UserDefaults::standardUserDefaults().boolForKey("MSPExporterKeepDebugCopy")) {
        std::error_code removal;
        fs::remove_all(scratch, removal);
        if (removal)
            logWarning("The export's scratch folder " + scratch.string() + " cannot be removed: " + removal.message());
    }
    return bytes;
}

} // namespace zk
