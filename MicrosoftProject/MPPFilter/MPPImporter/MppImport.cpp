#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPImporter.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "Platform/Foundation/Diagnostics.h"

namespace zk {
namespace fs = std::filesystem;

namespace {

// Forwards the process log to the request's sink while it lives.
class LogForwarding {
public:
    explicit LogForwarding(const std::function<void(const std::string&)>& sink)
    {
        if (sink)
            previous_ = setLogSink([sink](LogLevel, const std::string& message) { sink(message); });
        active_ = bool(sink);
    }
    ~LogForwarding()
    {
        if (active_)
            setLogSink(previous_);
    }
    LogForwarding(const LogForwarding&) = delete;
    LogForwarding& operator=(const LogForwarding&) = delete;

private:
    LogSink previous_;
    bool active_ = false;
};

} // namespace

std::optional<fs::path> importMppFile(const MppImportRequest& request, Error* error)
{
    std::error_code code;
    if (!fs::is_directory(request.outputFolder, code)) {
        fail(error, kZKMSPGeneralErrorDomain, kZKMSPExceptionError,
             "Output folder not found: " + request.outputFolder.string());
        return std::nullopt;
    }
    LogForwarding forwarding(request.log);
    ValueDictionary info;
    info[kInfoZKLXTemplateUrl] = Value(request.templateBundle.string());
    info[kInfoMSPProjectName] = Value(request.input.stem().string());
    HNMSPIMPPImporter importer(info, request.log);
    fs::path destination = request.outputFolder / (request.input.stem().string() + ".zklx");
    Error failure;
    if (importer.importFromMppURL(request.input, destination, request.acceptDowngraded, &failure))
        return importer.writtenBundlePath();
    if (!importer.writtenBundlePath().empty() && importer.writtenBundlePath() != request.templateBundle)
        fs::remove_all(importer.writtenBundlePath(), code);
    if (error)
        *error = failure.isSet() ? failure : Error(kZKMSPGeneralErrorDomain, kZKMSPExceptionError, "The import failed.");
    return std::nullopt;
}

} // namespace zk
