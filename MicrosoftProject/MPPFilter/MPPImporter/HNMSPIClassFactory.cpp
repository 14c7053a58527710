#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIClassFactory.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP15PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP16PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPNewerLayoutPropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"

#include <map>

namespace zk {

int32_t HNMSPIClassFactory::appVersionFromApplicationName(std::string_view applicationName)
{
    // Compared exactly: the newer applications write a dot where the older
    // ones wrote a space.
    if (applicationName == "Microsoft.Project 16.0")
        return 16;
    if (applicationName == "Microsoft.Project 15.0")
        return 15;
    if (applicationName == "Microsoft.Project 14.0")
        return 14;
    if (applicationName == "Microsoft Project 12.0")
        return 12;
    if (applicationName == "Microsoft Project 9.0")
        return 9;
    return 0;
}

const HNMSPIMPPPropertyList* HNMSPIClassFactory::propertyListForFormat(std::string_view format)
{
    static const std::map<std::string, const HNMSPIMPPPropertyList*, std::less<>> formats = {
        {"MSProject.MPP9", &HNMSPIMPP9PropertyList::shared()},
        {"MSProject.MPT9", &HNMSPIMPP9PropertyList::shared()},
        {"MSProject.GLOBAL9", &HNMSPIMPP9PropertyList::shared()},
        {"MSProject.MPP12", &HNMSPIMPP12PropertyList::shared()},
        {"MSProject.MPT12", &HNMSPIMPP12PropertyList::shared()},
        {"MSProject.GLOBAL12", &HNMSPIMPP12PropertyList::shared()},
        {"MSProject.MPP14", &HNMSPIMPP14PropertyList::shared()},
        {"MSProject.MPT14", &HNMSPIMPP14PropertyList::shared()},
        {"MSProject.GLOBAL14", &HNMSPIMPP14PropertyList::shared()},
    };
    auto found = formats.find(format);
    return found == formats.end() ? nullptr : found->second;
}

static Ref<HNMSPIMPPReader> unsupported(const std::string& msProjectApp, Error* error)
{
    fail(error, kZKMSPGeneralErrorDomain, kZKMSPUnsupportedApplicationError,
         "UNSUPPORTED APPLICATION DETECTED: File was saved by '" + msProjectApp + "' app.");
    return nullptr;
}

// The byte of the root props stream that is non-zero when the file was saved
// with a password (formats 9, 12 and 14 alike).
constexpr int32_t kPasswordFlagProperty = 0x35400000;

static bool isPasswordProtected(SSLStorage& root, const HNMSPIMPPPropertyList& list)
{
    Ref<SSLStream> stream = root.childStreamWithName(list.ole2PropsName());
    if (!stream)
        return false;
    uint8_t flag = 0;
    return make<HNMSPIPropsReader>(stream)->readPropertyUByte(&flag, kPasswordFlagProperty, false) && flag != 0;
}

static Ref<HNMSPIMPPReader> readerFor(Ref<SSLStorage> root, const HNMSPIMPPPropertyList& list, int32_t appVersion,
                                      Error* error)
{
    // A protected file's objects are not readable; refusing it here keeps
    // the readers from answering an empty or broken plan as if it were read.
    if (isPasswordProtected(*root, list)) {
        fail(error, kZKMSPGeneralErrorDomain, kZKMSPPasswordProtectedError,
             "PASSWORD PROTECTED: File is protected by a password and cannot be read.");
        return nullptr;
    }
    return make<HNMSPIMPPReader>(std::move(root), &list, appVersion);
}

Ref<HNMSPIMPPReader> HNMSPIClassFactory::createReaderWithMSProjectFormat(const std::string& format,
                                                                         const std::string& msProjectApp,
                                                                         Ref<SSLStorage> OLE2Root,
                                                                         bool acceptDowngradedMPP, Error* error)
{
    const HNMSPIMPPPropertyList* list = propertyListForFormat(format);
    if (!list)
        return unsupported(msProjectApp, error);
    int32_t appVersion = appVersionFromApplicationName(msProjectApp);
    int32_t formatVersion = list->mppVersion();
    if (appVersion == 0)
        return unsupported(msProjectApp, error);
    // Format 14 as the applications 15 and 16 write it has layouts of its own.
    if (formatVersion == 14 && appVersion == 15)
        return readerFor(std::move(OLE2Root), HNMSPIMPP15PropertyList::shared(), 15, error);
    if (formatVersion == 14 && appVersion == 16)
        return readerFor(std::move(OLE2Root), HNMSPIMPP16PropertyList::shared(), 16, error);
    if (acceptDowngradedMPP || appVersion == formatVersion) {
        // The application 14 saves some files of the older formats with the
        // record layouts of its own format; their task items tell.
        if (appVersion == 14 && (formatVersion == 9 || formatVersion == 12) &&
            HNMSPIMPPNewerLayoutPropertyList::fileUsesNewerLayouts(*OLE2Root, *list))
            return readerFor(std::move(OLE2Root), HNMSPIMPPNewerLayoutPropertyList::shared(formatVersion), appVersion,
                             error);
        return readerFor(std::move(OLE2Root), *list, appVersion, error);
    }
    fail(error, kZKMSPGeneralErrorDomain, kZKMSPFormatDowngradeError,
         "FORMAT DOWNGRADE: File in '" + format + "' format was saved by '" + msProjectApp + "' app.");
    return nullptr;
}

} // namespace zk
