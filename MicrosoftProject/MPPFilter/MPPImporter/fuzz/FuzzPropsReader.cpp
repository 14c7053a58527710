// Indexes an arbitrary stream with the props reader (as a props list or as
// a property set) and reads every property it found with every type.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIPropsReader.h"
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
    fuzz::MemoryCompoundFile file({{U"Props", fuzz::Bytes(bytes, bytes + size)}});
    Ref<SSLStream> stream = file.stream(U"Props");
    if (!stream)
        return 0;
    try {
        auto reader = make<HNMSPIPropsReader>(stream);
        uint8_t buffer[32];
        for (int32_t property : {0, 1, 2, 3, 4, 5, 6, 8, 0x0240000E, 0x02400003, 0x024013BB}) {
            for (bool custom : {false, true}) {
                int32_t i;
                int16_t s;
                double d;
                std::optional<SystemDate> date;
                std::string text;
                reader->readPropertyInt(&i, property, custom);
                reader->readPropertyShort(&s, property, custom);
                reader->readPropertyDouble(&d, property, custom);
                reader->readPropertyTimestamp(&date, property, custom);
                reader->readPropertyByteArray(buffer, sizeof buffer, property, custom);
                reader->readPropertyUTF8(&text, property, custom);
                reader->readPropertyUnicode(&text, property, custom);
                reader->readPropertyLPWSTR(&text, property, custom);
                for (int codepage : {1252, 65001, 1200, 932})
                    reader->readPropertyLPSTR(&text, property, custom, int16_t(codepage));
            }
        }
        int32_t id;
        reader->getCustomProperty(&id, "Client");
    } catch (const std::logic_error&) {
        // Malformed property sets end an import; they are not crashes.
    }
    return 0;
}
