// Opens arbitrary "VarMeta" and "Var2Data" streams with the var data reader
// in the layouts of versions 9 and 12 and reads every value it indexed.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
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
    fuzz::Input input{bytes, size};
    bool version9 = input.take() & 1;
    auto [meta, data] = input.split();
    fuzz::MemoryCompoundFile file({{U"VarMeta", meta}, {U"Var2Data", data}});
    Ref<SSLStream> metaStream = file.stream(U"VarMeta"), dataStream = file.stream(U"Var2Data");
    if (!metaStream || !dataStream)
        return 0;
    const HNMSPIMPPPropertyList* list = version9 ? static_cast<const HNMSPIMPPPropertyList*>(&HNMSPIMPP9PropertyList::shared())
                                                 : &HNMSPIMPP12PropertyList::shared();
    HNMSPIMPPDataDirectoryReader directory(list, list->mppVersion());
    try {
        auto reader = make<HNMPPVarDataReader>(metaStream, "VarMeta", version9 ? 8 : 12, int32_t(0xFADFADBA),
                                               dataStream, "Var2Data", &directory);
        if (!reader->open())
            return 0;
        uint8_t buffer[64];
        for (int32_t uid : reader->uidArray()) {
            for (int32_t property : {-2, 0, 1, 11, 14, 144, 255}) {
                int32_t size = 0;
                if (!reader->getDataSize(&size, uid, property))
                    continue;
                for (int32_t offset : {-1, 0, 2, size - 8, size - 4, size}) {
                    int32_t i;
                    double d;
                    SystemDate date;
                    reader->readDataInt(&i, uid, property, offset);
                    reader->readDataDouble(&d, uid, property, offset);
                    reader->readDataAsDouble(&d, uid, property, offset);
                    reader->readDataTimestamp(&date, uid, property, offset);
                    reader->readDataByteArray(buffer, sizeof buffer, uid, property, offset);
                    std::string text;
                    reader->readDataUnicode(&text, uid, property, offset);
                }
            }
        }
        reader->readDataRawByteArray(buffer, sizeof buffer, 0);
    } catch (const std::logic_error&) {
        // Broken invariants end an import; they are not crashes.
    }
    return 0;
}
