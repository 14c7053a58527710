#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPCompObjReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIClassFactory.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "Platform/Foundation/Diagnostics.h"

#include <stdexcept>

namespace zk {

HNMSPIMPPVersionReader::HNMSPIMPPVersionReader(std::string mppUrl) : mppUrl_(std::move(mppUrl)) {}

Ref<HNMSPIMPPReader> HNMSPIMPPVersionReader::getMppReader(SSLRoot& root, bool acceptDowngradedMPP, Error* error) const
{
    Ref<SSLStorage> rootStorage = root.rootStorage();
    if (!rootStorage || root.lastError() != 0)
        throw std::logic_error("Error " + std::to_string(root.lastError()) + " getting root storage");
    if (rootStorage->childCount() < 0)
        throw std::logic_error("OLE2CDF Root is not a directory.");
    Ref<SSLStream> stream = rootStorage->childStreamWithName(kCompObjFileName);
    if (!stream || rootStorage->lastError() != 0)
        throw std::logic_error("Error " + std::to_string(rootStorage->lastError()) + " getting \x01" "CompObj stream");

    HNMPPCompObjReader compObj(stream);
    std::string format = compObj.fileFormat().value_or("");
    std::string application = compObj.applicationName().value_or("");
    logInfo("  Importing MS Project binary document in '" + format + "' format created by '" + application +
            "' app.");
    // A stream without a format is refused like an unknown format, so that
    // the caller has a reason to show.
    if (!compObj.fileFormat()) {
        fail(error, kZKMSPGeneralErrorDomain, kZKMSPUnsupportedApplicationError,
             "UNSUPPORTED APPLICATION DETECTED: File was saved by '" + application + "' app.");
        return nullptr;
    }
    return HNMSPIClassFactory::createReaderWithMSProjectFormat(format, application, rootStorage, acceptDowngradedMPP,
                                                               error);
}

} // namespace zk
