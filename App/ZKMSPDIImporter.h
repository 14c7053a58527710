#pragma once
// Opens MS Project files: a filter service converts the file into a native
// plan package, starting from the "Empty Plan" template, and the package is
// read into a new document. The service's output (its import log) is
// collected while it works; when the conversion fails the error says so and
// carries the log under kZKImportLogKey.
//
// MS Project XML (MSPDI) files go to the XML filter service, MPP files to
// the MPP filter service.

#include "App/ZKImporter.h"

#include <filesystem>
#include <string>

namespace zk {

// The import log in the userInfo of an import's error.
extern const char* const kZKImportLogKey;

class ZKMSPDIImporter : public ZKImporter {
public:
    static void registerClass();

    ZKMSPDIImporter() = default;

    bool shouldLoadDefaultTemplate() const override { return false; }
    // This importer never fills an existing document from a file wrapper.
    bool loadIntoDocument(ZKDocument&, const VFFileWrapper&, Error* error) override;
    // Converts the file through the service and answers the new, untitled
    // document; null with the error (and the import log) when it fails.
    Ref<ZKDocument> documentFromLocation(const std::filesystem::path& url, const std::string& ofType,
                                         Error* error) override;

    // MSPFilterAppProtocol: the service's output, in the order of arrival.
    void appendStdout(const std::string& text) { appendOutput(text); }
    void appendStderr(const std::string& text) { appendOutput(text); }
    const std::string& output() const { return output_; }

    // The longest a conversion may take before the service is stopped.
    static double timeLimitSeconds();
    static void setTimeLimitSeconds(double seconds);
    // The service programs, looked for beside the running program first.
    static std::filesystem::path servicePath(const std::string& programName);
    // The folder of the factory template "Empty Plan" as the services read
    // it; written out from the built-in template (or, without one, from an
    // empty plan) when that is no folder.
    static std::optional<std::filesystem::path> factoryTemplatePath(Error* error);

private:
    void appendOutput(const std::string& text) { output_ += text; }

    std::string output_;
};

} // namespace zk
