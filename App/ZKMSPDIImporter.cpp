#include "App/ZKMSPDIImporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/XmlFilterServiceProtocol.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Service/ServiceBookmark.h"
#include "Platform/Service/ServiceConnection.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

const char* const kZKImportLogKey = "ImportLog";

namespace {

std::atomic<double> importTimeLimit{600};

// The file name extensions of MS Project XML files.
const char* const kMSPDITypes[] = {"xml", "mspxml"};

// The built template stays for the life of the process.
struct TemplateCache {
    std::mutex mutex;
    std::optional<fs::path> path;
} templateCache;

// Makes `folder` the template layout the filters expect: the actual
// scenario in "Actual.xml" and named so in the table of contents.
bool normalizeTemplate(const fs::path& folder, Error* error)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".xml" || name == "__TOC.xml" || name == "__changelog.xml" ||
            name == "Actual.xml")
            continue;
        std::error_code ignored;
        fs::rename(entry.path(), folder / "Actual.xml", ignored);
        break;
    }
    if (!fs::exists(folder / "Actual.xml"))
        return fail(error, ZKErrorDomain, 0, "The import template holds no plan.");
    return true;
}

} // namespace

void ZKMSPDIImporter::registerClass()
{
    for (const char* type : kMSPDITypes)
        registerImporterClass([] { return Ref<ZKImporter>(make<ZKMSPDIImporter>()); }, type);
}

bool ZKMSPDIImporter::loadIntoDocument(ZKDocument&, const VFFileWrapper&, Error* error)
{
    return fail(error, ZKErrorDomain, 0, "MS Project files are opened through their filter service.");
}

double ZKMSPDIImporter::timeLimitSeconds() { return importTimeLimit.load(); }

void ZKMSPDIImporter::setTimeLimitSeconds(double seconds) { importTimeLimit.store(seconds); }

fs::path ZKMSPDIImporter::servicePath(const std::string& programName)
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error && fs::exists(self.parent_path() / programName))
        return self.parent_path() / programName;
    return fs::path(ZK_SERVICE_BUILD_DIR) / programName;
}

std::optional<fs::path> ZKMSPDIImporter::factoryTemplatePath(Error* error)
{
    std::lock_guard lock(templateCache.mutex);
    if (templateCache.path && fs::exists(*templateCache.path / "Actual.xml"))
        return templateCache.path;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvik-template-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return fail(error, ZKErrorDomain, 0, "The import template cannot be prepared."), std::nullopt;
    fs::path folder = fs::path(pattern) / "Empty Plan.zklx";
    // The built-in template when there is one (a folder or a zip file),
    // else an empty plan; either is written out as a package folder.
    fs::path builtIn = fs::path(ZK_APP_RESOURCE_DIR) / "Templates" / "Empty Plan.zklx";
    Ref<ZKDocument> document;
    if (fs::exists(builtIn))
        document = ZKDocument::openDocument(builtIn, error);
    if (!document)
        document = make<ZKDocument>();
    if (!document->writeToPath(folder, ZKZarvik2DocumentType, error) || !normalizeTemplate(folder, error))
        return std::nullopt;
    templateCache.path = folder;
    // The prepared template goes with the process.
    static const int registered = std::atexit([] {
        std::error_code ignored;
        if (templateCache.path)
            fs::remove_all(templateCache.path->parent_path(), ignored);
    });
    (void)registered;
    return folder;
}

Ref<ZKDocument> ZKMSPDIImporter::documentFromLocation(const fs::path& url, const std::string&, Error* error)
{
    output_.clear();
    const std::string fileName = url.filename().string();
    auto failure = [&](const std::string& reason) -> Ref<ZKDocument> {
        if (error) {
            *error = Error(ZKErrorDomain, 0,
                           "The document \"" + fileName + "\" could not be imported: " + reason);
            error->userInfo[kZKImportLogKey] = output_;
        }
        return nullptr;
    };
    std::optional<fs::path> templatePath = factoryTemplatePath(error);
    if (!templatePath)
        return failure(error ? error->localizedDescription : std::string("the import template is missing."));

    Ref<ServiceConnection> connection = make<ServiceConnection>(servicePath("XmlFilterService"));
    connection->setOutputHandler([this](ServiceStream stream, const std::string& text) {
        if (stream == ServiceStream::StandardOutput)
            appendStdout(text);
        else
            appendStderr(text);
    });
    Error serviceError;
    if (!connection->resume(&serviceError))
        return failure(serviceError.localizedDescription);
    ValueDictionary request{{kXmlFilterServiceMessageKey, kXmlFilterImportMessage},
                            {kXmlFilterInputBookmarkKey, bookmarkDataForPath(url)},
                            {kXmlFilterTemplateBookmarkKey, bookmarkDataForPath(*templatePath)}};
    std::optional<Value> reply = connection->sendRequest(request, timeLimitSeconds(), &serviceError);
    connection->invalidate();
    if (!reply)
        return failure(serviceError.localizedDescription);
    std::optional<fs::path> package;
    if ((*reply)[kXmlFilterResultBookmarkKey].isData())
        package = pathByResolvingBookmarkData((*reply)[kXmlFilterResultBookmarkKey].dataValue());
    if (!package)
        return failure("See import log for details.");

    Error readError;
    Ref<ZKDocument> document = ZKDocument::openDocument(*package, &readError);
    // The converted package was only a vehicle; the document now holds it.
    std::error_code ignored;
    fs::remove_all(*package, ignored);
    fs::remove(package->parent_path(), ignored);
    if (!document) {
        logError("error: " + readError.localizedDescription);
        return failure(readError.localizedDescription);
    }
    document->setFileURL(std::nullopt);
    return document;
}

} // namespace zk
