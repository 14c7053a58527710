#include "App/ZKSaveType.h"

#include "App/ZKDocumentTypes.h"
#include "App/ZKMSPExporter.h"

#include <algorithm>
#include <cctype>

namespace zk {

std::optional<std::string> documentTypeForSavePath(const std::filesystem::path& path, Error* error)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == std::string(".") + ZKZarvikFileExtension)
        return std::string(ZKZarvikDocumentType);
    if (extension == ".xml")
        return std::string(ZKMSPDIDocumentType);
    if (extension == ".mpp")
        return fail(error, ZKErrorDomain, 0, "Saving as an MS Project plan (.mpp) is not available yet."),
               std::nullopt;
    return std::string(ZKZarvik2DocumentType);
}

} // namespace zk
