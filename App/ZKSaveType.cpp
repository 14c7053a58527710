#include "App/ZKSaveType.h"

#include "App/ZKDocumentTypes.h"
#include "App/ZKDocument.h"
#include "App/ZKMSPExporter.h"
#include "App/ZKMppExporter.h"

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
        return fail(error, ZKErrorDomain, 0, "MS Project plans (.mpp) are written by the MPP exporter."),
               std::nullopt;
    return std::string(ZKZarvik2DocumentType);
}

bool saveDocumentToPath(ZKDocument& document, const std::filesystem::path& path, Error* error)
{
    if (ZKMppExporter::isMppPath(path))
        return ZKMppExporter::exportDocument(document, path, error);
    const std::optional<std::string> type = documentTypeForSavePath(path, error);
    return type && document.writeToPath(path, *type, error);
}

} // namespace zk
