#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPNewerLayoutPropertyList.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zk {

HNMSPIMPPNewerLayoutPropertyList::HNMSPIMPPNewerLayoutPropertyList(int32_t format)
    : MPPPropertyListWithValues(mppNewerLayoutPropertyListRecord(format))
{
}

const HNMSPIMPPNewerLayoutPropertyList& HNMSPIMPPNewerLayoutPropertyList::shared(int32_t format)
{
    static const HNMSPIMPPNewerLayoutPropertyList format9(9), format12(12);
    if (format != 9 && format != 12)
        throw std::logic_error("No MPP " + std::to_string(format) + " Property Table.");
    return format == 9 ? format9 : format12;
}

bool HNMSPIMPPNewerLayoutPropertyList::fileUsesNewerLayouts(SSLStorage& root, const HNMSPIMPPPropertyList& list)
{
    Ref<SSLStorage> data = root.childStorageWithName(list.ole2DataDirectoryName());
    Ref<SSLStorage> tasks = data ? data->childStorageWithName(U"TBkndTask") : nullptr;
    Ref<SSLStream> meta = tasks ? tasks->childStreamWithName(U"FixedMeta") : nullptr;
    Ref<SSLStream> items = tasks ? tasks->childStreamWithName(U"FixedData") : nullptr;
    if (!meta || !items)
        return false;
    MPPDataStreamParams params;
    list.taskDataStreamParams(&params);
    const int64_t metaItemSize = params.fixed.metaStreamItemSize;
    const int64_t metaLength = meta->bytesAvailable();
    const int64_t dataLength = items->bytesAvailable();
    if (metaItemSize < 8 || !meta->seekFromStart(8))
        return false;
    int64_t count = meta->readInt();
    if (meta->lastError() != 0 || count <= 0)
        return false;
    count = std::min<int64_t>(count, (metaLength - 16) / metaItemSize);
    // Slot markers and data offsets, read before the sizes: an item ends
    // where the next slot's begins.
    std::vector<std::pair<uint32_t, int64_t>> slots;
    for (int64_t slot = 0; slot < count; ++slot) {
        if (!meta->seekFromStart(int32_t(16 + slot * metaItemSize)))
            return false;
        uint32_t marker = meta->readUInt();
        int64_t offset = meta->readUInt();
        if (meta->lastError() != 0)
            return false;
        slots.emplace_back(marker, offset);
    }
    const int64_t newerSize = HNMSPIMPP14PropertyList::shared().taskFixedDataMinItemSize();
    bool newerItem = false;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        auto [marker, offset] = slots[slot];
        // Markers 2 and 4: slots without a task.
        if (marker == 2 || marker == 4)
            continue;
        int64_t end = slot + 1 < slots.size() ? slots[slot + 1].second : dataLength;
        int64_t size = end - offset;
        if (size >= list.taskMinExpectedSize())
            return false;
        newerItem = newerItem || size >= newerSize;
    }
    return newerItem;
}

} // namespace zk
