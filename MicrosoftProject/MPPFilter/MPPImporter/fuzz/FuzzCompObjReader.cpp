// Reads an arbitrary CompObj stream and maps what it names to a reader
// version, as the version reader does for every file it opens.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPCompObjReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIClassFactory.h"
#include "MppFuzzSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <stdexcept>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool quiet = [] {
        setLogSink([](LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fuzz::MemoryCompoundFile file({{U"\x01" "CompObj", fuzz::Bytes(bytes, bytes + size)}});
    Ref<SSLStream> stream = file.stream(U"\x01" "CompObj");
    if (!stream)
        return 0;
    try {
        HNMPPCompObjReader reader(stream);
        (void)reader.name();
        (void)reader.applicationID();
        if (reader.applicationName())
            (void)HNMSPIClassFactory::appVersionFromApplicationName(*reader.applicationName());
        if (reader.fileFormat())
            (void)HNMSPIClassFactory::propertyListForFormat(*reader.fileFormat());
    } catch (const std::logic_error&) {
        // A malformed CompObj stream ends the import; it is not a crash.
    }
    return 0;
}
