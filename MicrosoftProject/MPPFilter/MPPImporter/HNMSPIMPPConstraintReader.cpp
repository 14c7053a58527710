#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPConstraintReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"


namespace zk {

namespace {

enum : int32_t { kPredecessorUID = 26, kLinkType = 27, kSuccessorUID = 28, kLagFormat = 29, kLag = 30 };

// Reads the item's bytes whole; false when the seek or the read fails.
bool readItem(SSLStream& stream, int32_t offset, int32_t size, std::vector<uint8_t>* into)
{
    if (size <= 0 || offset < 0 || !stream.seekFromStart(offset) || stream.bytesAvailable() < uint32_t(size))
        return false;
    into->assign(size_t(size), 0);
    return stream.readBytes(uint32_t(size), into->data()) == size;
}

// The field at the key's offset, or the fallback when the key is unknown or
// the field lies outside the item.
template <typename T, typename Read>
T field(const HNMSPIMPPPropertyList& list, const std::vector<uint8_t>& item, int32_t key, T fallback, Read read)
{
    int32_t offset = 0;
    if (!list.propertyOffset(&offset, key))
        return fallback;
    return read(MPPByteView(item.data(), item.size()), offset).value_or(fallback);
}

} // namespace

HNMSPIMPPConstraintReader::HNMSPIMPPConstraintReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                     HNMSPIMPPProjectReader* parentReader)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), parentReader)
{
    openDataStreams();
    buildMap();
}

HNMSPIMPPConstraintReader::HNMSPIMPPConstraintReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                     const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), MPPPropertyList, appVersion)
{
    openDataStreams();
    buildMap();
}

int32_t HNMSPIMPPConstraintReader::objectUIDFromStream(SSLStream* stream, int32_t metaFirstField,
                                                       int32_t dataItemOffset, int32_t dataItemSize, int32_t*,
                                                       bool*, HNMPPDataReader* caller)
{
    return MPPPropertyList()->constraintUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize, caller);
}

void HNMSPIMPPConstraintReader::buildMap()
{
    HNMPPFixedDataReader* fixed = fixedDataReader();
    std::optional<std::vector<int32_t>> uids = uniqueIDs();
    if (!fixed || !uids || !fixed->metaStream() || !fixed->dataStream())
        return;
    const HNMSPIMPPPropertyList& list = *MPPPropertyList();
    SSLStream& metaStream = *fixed->metaStream();
    SSLStream& dataStream = *fixed->dataStream();
    std::vector<uint8_t> meta, data;
    for (int32_t linkUID : *uids) {
        MPPFixedDataItemInfo info;
        if (!fixed->dataItemInfo(&info, linkUID))
            continue;
        // Only links whose meta item starts with 0 are live; an unreadable
        // meta item does not stop the link.
        if (readItem(metaStream, info.metaOffset, info.metaSize, &meta) && meta.size() >= 2
            && (meta[0] | meta[1]) != 0)
            continue;
        if (!readItem(dataStream, info.dataOffset, info.dataSize, &data))
            continue;
        int32_t successor = field<int32_t>(list, data, kSuccessorUID, -1, memReadInt);
        int32_t predecessor = field<int32_t>(list, data, kPredecessorUID, -1, memReadInt);
        int16_t type = field<int16_t>(list, data, kLinkType, 0, memReadShort);
        int32_t lag = field<int32_t>(list, data, kLag, 0, memReadInt);
        int16_t lagFormat = field<int16_t>(list, data, kLagFormat, -1, memReadShort);
        if (successor < 0 || predecessor < 0)
            continue;
        taskPredcessorMap_[successor].push_back(
            make<HNMSPISinglePredecessorLinkReader>(successor, predecessor, type, lag, lagFormat, this));
    }
}

} // namespace zk
