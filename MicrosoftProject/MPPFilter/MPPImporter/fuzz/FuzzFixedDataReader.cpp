// Opens arbitrary meta and data streams with the fixed data reader, first
// and second pair, and reads every object's fields; with bit 6 of the control
// byte set, puts them in the task storage of a format-9 or format-12 file
// (bit 7) and asks whether its task items have the format-14 layout instead.
// Whatever the bytes, the readers must not crash, leak or read outside their
// items.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPNewerLayoutPropertyList.h"
#include "MppFuzzSupport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <stdexcept>

using namespace zk;

namespace {

class TaskDirectory : public HNMSPIMPPDataDirectoryReader {
public:
    TaskDirectory() : HNMSPIMPPDataDirectoryReader(&HNMSPIMPP14PropertyList::shared(), 14) {}
    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                HNMPPDataReader* caller) override
    {
        return MPPPropertyList()->taskUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize,
                                                    appVersion(), objectID, isNull, caller);
    }
};

void readAll(HNMPPFixedDataReader& reader)
{
    std::optional<std::vector<int32_t>> uids = reader.uniqueIDs();
    if (!uids)
        return;
    uint8_t buffer[64];
    for (int32_t uid : *uids) {
        MPPFixedDataItemInfo info;
        reader.dataItemInfo(&info, uid);
        for (int32_t offset : {-1, 0, 4, 8, 45, 90, info.dataSize - 4, info.dataSize}) {
            int32_t i;
            double d;
            SystemDate date;
            reader.readMetaInt(&i, uid, offset);
            reader.readMetaDouble(&d, uid, offset);
            reader.readDataInt(&i, uid, offset);
            reader.readDataDouble(&d, uid, offset);
            reader.readDataTimestamp(&date, uid, offset);
            reader.readDataByteArray(buffer, sizeof buffer, uid, offset);
            std::string text;
            reader.readDataUnicode(&text, uid, offset);
        }
        reader.readMetaRawByteArray(buffer, sizeof buffer, info.metaOffset);
        reader.readDataRawByteArray(buffer, sizeof buffer, info.dataOffset);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool quiet = [] {
        setLogSink([](LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fuzz::Input input{bytes, size};
    uint8_t control = input.take();
    const int32_t itemSizes[] = {12, 47, 93, 8};
    int32_t itemSize = itemSizes[control & 3];
    int64_t firstIndex = (control >> 2) & 3;
    int32_t minSize = (control & 0x10) ? 206 : 0, maxSize = (control & 0x20) ? 768 : 0;
    auto [meta, data] = input.split();
    if (control & 0x40) {
        const HNMSPIMPPPropertyList& list = (control & 0x80)
            ? static_cast<const HNMSPIMPPPropertyList&>(HNMSPIMPP12PropertyList::shared())
            : HNMSPIMPP9PropertyList::shared();
        fuzz::MemoryCompoundFile file({{U"FixedMeta", meta}, {U"FixedData", data}},
                                      {std::u32string(list.ole2DataDirectoryName()), U"TBkndTask"});
        if (Ref<SSLStorage> root = file.rootStorage())
            HNMSPIMPPNewerLayoutPropertyList::fileUsesNewerLayouts(*root, list);
        return 0;
    }
    fuzz::MemoryCompoundFile file({{U"FixedMeta", meta}, {U"FixedData", data}});
    Ref<SSLStream> metaStream = file.stream(U"FixedMeta"), dataStream = file.stream(U"FixedData");
    if (!metaStream || !dataStream)
        return 0;
    try {
        TaskDirectory directory;
        auto first = make<HNMPPFixedDataReader>(metaStream, "FixedMeta", itemSize, int32_t(0xFADFADBA), nullptr,
                                                firstIndex, dataStream, "FixedData", minSize, maxSize, &directory);
        first->open();
        readAll(*first);
        auto second = make<HNMPPFixedDataReader>(metaStream, "Fixed2Meta", 93, int32_t(0xFADFADBA),
                                                 first->indexMap(), firstIndex, dataStream, "Fixed2Data", 0, 0,
                                                 &directory);
        second->open();
        readAll(*second);
    } catch (const std::logic_error&) {
        // Broken invariants end an import; they are not crashes.
    }
    return 0;
}
