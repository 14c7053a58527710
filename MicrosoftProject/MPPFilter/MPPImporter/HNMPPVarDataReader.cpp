#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace zk {

namespace {

constexpr int32_t kVarDataMetaHeaderSize = 24;
constexpr const char* kOpenDomain = "MPPFixedDataReader.makeUidPropertyMap";

std::string format(const char* pattern, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

int64_t varDataStreamLength(SSLStream& stream)
{
    return int64_t(stream.position()) + stream.bytesAvailable();
}

// The size of one meta item in files of that version, 0 for an unknown one.
int32_t itemLayoutSize(int32_t version)
{
    switch (version) {
    case 9:
        return 8;
    case 12:
    case 14:
    case 15:
    case 16:
        return 12;
    default:
        return 0;
    }
}

} // namespace

HNMPPVarDataReader::HNMPPVarDataReader(Ref<SSLStream> metaStream, std::string metaStreamName,
                                       int32_t metaStreamItemSize, int32_t metaStreamMagicNumber,
                                       Ref<SSLStream> dataStream, std::string dataStreamName,
                                       HNMSPIMPPDataDirectoryReader* dataDirectoryReader)
    : HNMPPDataReader(std::move(metaStream), std::move(metaStreamName), std::move(dataStream),
                      std::move(dataStreamName), dataDirectoryReader),
      metaStreamItemSize_(metaStreamItemSize), metaStreamMagicNumber_(metaStreamMagicNumber)
{
    if (metaStreamName_ != "VarMeta" || dataStreamName_ != "Var2Data")
        throw std::logic_error("Unexpected Fixed stream names.");
    if (!metaStream_ || !dataStream_)
        throw std::logic_error("Var data streams are not specified for this reader.");
    if (!dataDirectoryReader_)
        throw std::logic_error("Property List class is not specified for this reader.");
}

bool HNMPPVarDataReader::openMetaStream()
{
    const char* domain = "MPPFixedDataReader.openMetaStream";
    metaStream_->rewind();
    if (!checkError(metaStream_.get(), domain))
        return false;
    uint32_t magic = metaStream_->readUInt();
    if (!checkError(metaStream_.get(), domain))
        return false;
    return magic == uint32_t(metaStreamMagicNumber_);
}

bool HNMPPVarDataReader::openDataStream()
{
    dataStream_->rewind();
    return checkError(dataStream_.get(), "MPPVarDataReader.openDataStream");
}

bool HNMPPVarDataReader::open()
{
    if (!openMetaStream() || !openDataStream())
        return false;
    makeUidPropertyMap();
    return true;
}

void HNMPPVarDataReader::makeUidPropertyMap()
{
    uidPropMap_.clear();
    uidArray_.clear();
    metaStreamItemCount_ = 0;

    metaStream_->rewind();
    if (metaStream_->position() != 0)
        throw std::logic_error("Incorect position in fixed meta stream.");
    bool headerRead = varDataStreamLength(*metaStream_) >= kVarDataMetaHeaderSize;
    if (headerRead) {
        metaStream_->seekFromCurrentPos(8);
        headerRead = checkError(metaStream_.get(), kOpenDomain);
    }
    int32_t count = 0;
    if (headerRead) {
        count = metaStream_->readInt();
        headerRead = checkError(metaStream_.get(), kOpenDomain);
    }
    if (headerRead) {
        metaStream_->seekFromCurrentPos(8);
        headerRead = checkError(metaStream_.get(), kOpenDomain);
    }
    if (headerRead) {
        metaStream_->readUInt();
        headerRead = checkError(metaStream_.get(), kOpenDomain);
    }
    // A stream too short to hold its header holds no items.
    if (!headerRead)
        return;
    uint32_t position = metaStream_->position();
    if (position != kVarDataMetaHeaderSize) {
        char text[128];
        std::snprintf(text, sizeof text, "Invalid Fixed data meta table offset (%d). Table should begin at %d.",
                      int(position), kVarDataMetaHeaderSize);
        throw std::logic_error(text);
    }

    int32_t version = dataDirectoryReader_->version();
    int32_t layoutSize = itemLayoutSize(version);
    if (layoutSize == 0)
        throw std::logic_error(format("Unsupported MPP format version (%d).", version));

    // The count comes from the file: never more items than the stream holds.
    int64_t available = metaStream_->bytesAvailable() / uint32_t(layoutSize);
    metaStreamItemCount_ = std::clamp<int64_t>(count, 0, available);
    std::vector<uint8_t> table(size_t(metaStreamItemCount_) * size_t(layoutSize));
    int64_t got = metaStream_->readBytes(uint32_t(table.size()), table.data());
    checkError(metaStream_.get(), kOpenDomain);
    int64_t whole = got < 0 ? 0 : got / layoutSize;

    const int64_t dataLength = varDataStreamLength(*dataStream_);
    std::set<int32_t> uids;
    for (int64_t k = 0; k < metaStreamItemCount_; ++k) {
        int32_t uid = 0, property = 0;
        uint32_t offset = 0;
        if (k < whole) {
            MPPByteView item(table.data() + k * layoutSize, size_t(layoutSize));
            if (version == 9) {
                uid = int32_t(*memReadUInt(item, 0) & 0xFFFFFF);
                property = *memReadUByte(item, 3);
                offset = *memReadUInt(item, 4);
            } else {
                uid = *memReadInt(item, 0);
                offset = *memReadUInt(item, 4);
                property = *memReadShort(item, 8);
            }
        }
        if (int64_t(offset) + 4 > dataLength)
            continue;
        dataStream_->seekFromStart(int32_t(offset));
        if (!checkError(dataStream_.get(), kOpenDomain))
            continue;
        int32_t length = dataStream_->readInt();
        if (!checkError(dataStream_.get(), kOpenDomain) || length <= 0)
            continue;
        // Where the item was read from must be where an item of the size
        // given lies: a wrong size would misread every later item.
        if (kVarDataMetaHeaderSize + k * layoutSize != kVarDataMetaHeaderSize + k * metaStreamItemSize_)
            throw std::logic_error("Incorrect offset of var meta item.");
        // A value never reaches beyond the stream's end.
        int64_t valueOffset = int64_t(offset) + 4;
        int64_t size = std::min<int64_t>(length, dataLength - valueOffset);
        if (size <= 0 || valueOffset > INT32_MAX)
            continue;
        uidPropMap_.try_emplace(Key{uid, property}, MPPVarDataValue{int32_t(valueOffset), int32_t(size)});
        uids.insert(uid);
    }
    uidArray_.assign(uids.begin(), uids.end());
}

bool HNMPPVarDataReader::hasDataForObjectUID(int32_t objectUID, int32_t property) const
{
    return uidPropMap_.contains(Key{objectUID, property});
}

bool HNMPPVarDataReader::getDataSize(int32_t* size, int32_t objectUID, int32_t property) const
{
    auto found = uidPropMap_.find(Key{objectUID, property});
    if (found == uidPropMap_.end())
        return false;
    if (size)
        *size = found->second.dataSize;
    return true;
}

bool HNMPPVarDataReader::validateObjectUID(int32_t objectUID, int32_t property, int32_t offset, int64_t size,
                                           int32_t* dataStreamOffset, int32_t* dataStreamSize) const
{
    auto found = uidPropMap_.find(Key{objectUID, property});
    if (found == uidPropMap_.end() || offset < 0 || size < 0 || int64_t(offset) + size > found->second.dataSize)
        return false;
    // dataOffset + dataSize lies inside the stream, so this cannot overflow.
    *dataStreamOffset = found->second.dataOffset + offset;
    *dataStreamSize = found->second.dataSize - offset;
    return true;
}

template <typename T>
bool HNMPPVarDataReader::readValue(T* value, int32_t objectUID, int32_t property, int32_t offset, const char* domain)
{
    error_.reset();
    int32_t at = 0, left = 0;
    if (!validateObjectUID(objectUID, property, offset, sizeof(T), &at, &left))
        return false;
    dataStream_->seekFromStart(at);
    if (!checkError(dataStream_.get(), domain))
        return false;
    uint8_t bytes[sizeof(T)];
    if (!readFully(dataStream_.get(), bytes, sizeof(T), domain))
        return false;
    static_assert(std::endian::native == std::endian::little);
    if (value)
        *value = std::bit_cast<T>(bytes);
    return true;
}

bool HNMPPVarDataReader::readDataByte(int8_t* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataByte");
}
bool HNMPPVarDataReader::readDataUByte(uint8_t* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataUByte");
}
bool HNMPPVarDataReader::readDataShort(int16_t* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataShort");
}
bool HNMPPVarDataReader::readDataUShort(uint16_t* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataUShort");
}
bool HNMPPVarDataReader::readDataInt(int32_t* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataInt");
}
bool HNMPPVarDataReader::readDataUInt(uint32_t* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataUInt");
}
bool HNMPPVarDataReader::readDataFloat(float* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataFloat");
}
bool HNMPPVarDataReader::readDataDouble(double* value, int32_t objectUID, int32_t property, int32_t offset)
{
    return readValue(value, objectUID, property, offset, "MPPVarDataReader.readDataDouble");
}

bool HNMPPVarDataReader::readDataAsDouble(double* value, int32_t objectUID, int32_t property, int32_t)
{
    int32_t size = 0;
    bool ok = false;
    double result = 0;
    if (getDataSize(&size, objectUID, property)) {
        switch (size) {
        case 1: {
            int8_t v = 0;
            ok = readDataByte(&v, objectUID, property, 0);
            result = v;
            break;
        }
        case 2: {
            int16_t v = 0;
            ok = readDataShort(&v, objectUID, property, 0);
            result = v;
            break;
        }
        case 4: {
            int32_t v = 0;
            ok = readDataInt(&v, objectUID, property, 0);
            result = v;
            break;
        }
        case 8:
            ok = readDataDouble(&result, objectUID, property, 0);
            break;
        default:
            break;
        }
    }
    if (!ok) {
        processError();
        return false;
    }
    if (value)
        *value = result;
    return true;
}

bool HNMPPVarDataReader::readDataByteArray(void* buffer, uint32_t length, int32_t objectUID, int32_t property,
                                           int32_t offset)
{
    const char* domain = "MPPVarDataReader.readDataByteArray";
    error_.reset();
    int32_t at = 0, left = 0;
    if (!validateObjectUID(objectUID, property, offset, length, &at, &left))
        return false;
    dataStream_->seekFromStart(at);
    if (!checkError(dataStream_.get(), domain))
        return false;
    return readFully(dataStream_.get(), buffer, length, domain);
}

bool HNMPPVarDataReader::readDataTimestamp(SystemDate* value, int32_t objectUID, int32_t property, int32_t offset)
{
    uint32_t both = 0;
    if (!readValue(&both, objectUID, property, offset, "MPPVarDataReader.readDataTimestamp"))
        return false;
    uint32_t tenths = both & 0xFFFF, days = both >> 16;
    if (tenths == 0xFFFF && days == 0xFFFF)
        return false;
    if (value)
        *value = getMPPEpoch().dateByAddingTimeInterval(double(days) * 86400 + double(tenths) * 6);
    return true;
}

bool HNMPPVarDataReader::readDataUnicode(std::string* text, int32_t objectUID, int32_t property, int32_t offset)
{
    const char* domain = "MPPVarDataReader.readDataUnicode";
    error_.reset();
    int32_t at = 0, left = 0;
    if (!validateObjectUID(objectUID, property, offset, 0, &at, &left))
        return false;
    if (left == 0)
        return true;
    // The value was bounded by the stream when it was indexed.
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    dataStream_->seekFromStart(at);
    if (!checkError(dataStream_.get(), domain))
        return false;
    if (!readFully(dataStream_.get(), bytes.data(), uint32_t(left), domain))
        return false;
    memReadUnicode(text, bytes, 0);
    return true;
}

bool HNMPPVarDataReader::readDataRawByteArray(void* buffer, uint64_t length, int32_t offset)
{
    const char* domain = "MPPVarDataReader.readDataRawByteArray";
    if (offset < 0 || length > UINT32_MAX)
        return false;
    dataStream_->seekFromStart(offset);
    if (!checkError(dataStream_.get(), domain))
        return false;
    return readFully(dataStream_.get(), buffer, uint32_t(length), domain);
}

} // namespace zk
