#include "App/ZKMSPDIImporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKDocumentTemplatesController.h"
#include "MicrosoftProject/FilterService/MppFilterServiceProtocol.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/XmlFilterServiceProtocol.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Service/ServiceBookmark.h"
#include "Platform/Service/ServiceConnection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

const char* const kZKImportLogKey = "ImportLog";

namespace {

std::atomic<double> importTimeLimit{600};

// The file name extensions of MS Project XML files, and of MPP plans and
// templates, which go to the MPP filter service.
const char* const kMSPDITypes[] = {"xml", "mspxml"};
const char* const kMPPTypes[] = {"mpp", "mpt"};

bool isMPPType(std::string type)
{
    for (char& c : type)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kMPPTypes), std::end(kMPPTypes), type) != std::end(kMPPTypes);
}

// The built template stays for the life of the process.
struct TemplateCache {
    std::mutex mutex;
    std::optional<fs::path> path;
} templateCache;

// A copy of the template whose actual scenario sits in "Actual.xml", as the
// MPP import reads it, made once per process beside the template cache.
std::optional<fs::path> templateWithActualFile(const fs::path& templateFolder, Error* error)
{
    static std::mutex mutex;
    static std::optional<fs::path> prepared;
    std::lock_guard lock(mutex);
    if (prepared && fs::exists(*prepared / "Actual.xml"))
        return prepared;
    if (fs::exists(templateFolder / "Actual.xml"))
        return templateFolder;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvik-mpp-template-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return fail(error, ZKErrorDomain, 0, "The import template cannot be prepared."), std::nullopt;
    fs::path folder = fs::path(pattern) / "Empty Plan.zklx";
    std::error_code code;
    fs::copy(templateFolder, folder, fs::copy_options::recursive, code);
    std::ifstream in(folder / "__TOC.xml");
    std::string toc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string marker = "name=\"Actual\" filename=\"";
    size_t at = toc.find(marker);
    if (code || at == std::string::npos)
        return fail(error, ZKErrorDomain, 0, "The import template names no actual scenario."), std::nullopt;
    size_t start = at + marker.size();
    size_t end = toc.find('"', start);
    std::string file = toc.substr(start, end - start);
    if (file.find('/') != std::string::npos || !fs::exists(folder / file))
        return fail(error, ZKErrorDomain, 0, "The import template names no actual scenario."), std::nullopt;
    fs::rename(folder / file, folder / "Actual.xml", code);
    toc.replace(start, end - start, "Actual.xml");
    std::ofstream(folder / "__TOC.xml", std::ios::trunc) << toc;
    prepared = folder;
    static const int registered = std::atexit([] {
        std::error_code ignored;
        if (prepared)
            fs::remove_all(prepared->parent_path(), ignored);
    });
    (void)registered;
    return folder;
}

} // namespace

void ZKMSPDIImporter::registerClass()
{
    for (const char* type : kMSPDITypes)
        registerImporterClass([] { return Ref<ZKImporter>(make<ZKMSPDIImporter>()); }, type);
    for (const char* type : kMPPTypes)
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
    return fs::path(programName == "MppFilterService" ? ZK_MPP_FILTER_SERVICE_DIR : ZK_XML_FILTER_SERVICE_DIR) /
           programName;
}

std::optional<fs::path> ZKMSPDIImporter::factoryTemplatePath(Error* error)
{
    fs::path builtIn = ZKDocumentTemplatesController::sharedController().factoryTemplateWithName("Empty Plan");
    std::error_code code;
    if (fs::is_directory(builtIn, code))
        return builtIn;
    // A template kept as a zip file, or none at all: the template (or an
    // empty plan) is written out once as a package folder.
    std::lock_guard lock(templateCache.mutex);
    if (templateCache.path && fs::exists(*templateCache.path / "__TOC.xml"))
        return templateCache.path;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvik-template-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return fail(error, ZKErrorDomain, 0, "The import template cannot be prepared."), std::nullopt;
    fs::path folder = fs::path(pattern) / "Empty Plan.zklx";
    Ref<ZKDocument> document;
    if (fs::exists(builtIn, code))
        document = ZKDocument::openDocument(builtIn, error);
    if (!document)
        document = make<ZKDocument>();
    if (!document->writeToPath(folder, ZKZarvik2DocumentType, error))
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

Ref<ZKDocument> ZKMSPDIImporter::documentFromLocation(const fs::path& url, const std::string& ofType, Error* error)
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
    const bool mpp = isMPPType(ofType);
    std::optional<fs::path> templatePath = factoryTemplatePath(error);
    if (templatePath && mpp)
        templatePath = templateWithActualFile(*templatePath, error);
    if (!templatePath)
        return failure(error ? error->localizedDescription : std::string("the import template is missing."));

    Ref<ServiceConnection> connection = make<ServiceConnection>(servicePath(mpp ? "MppFilterService" : "XmlFilterService"));
    connection->setOutputHandler([this](ServiceStream stream, const std::string& text) {
        if (stream == ServiceStream::StandardOutput)
            appendStdout(text);
        else
            appendStderr(text);
    });
    Error serviceError;
    if (!connection->resume(&serviceError))
        return failure(serviceError.localizedDescription);
    ValueDictionary request{{kXmlFilterServiceMessageKey, mpp ? kMppFilterImportMessage : kXmlFilterImportMessage},
                            {kXmlFilterInputBookmarkKey, bookmarkDataForPath(url)},
                            {kXmlFilterTemplateBookmarkKey, bookmarkDataForPath(*templatePath)}};
    // Files saved in an older format by a newer application are read.
    if (mpp)
        request[kMppFilterAcceptDowngradeKey] = true;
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
