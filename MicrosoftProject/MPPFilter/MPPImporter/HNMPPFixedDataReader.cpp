#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIOLE2StreamError.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>

namespace zk {

namespace {

constexpr int32_t kMetaHeaderSize = 16;
// A meta item holds at least its slot marker and its data offset.
constexpr int32_t kMetaItemMinSize = 8;
// The tasks' "Fixed2Meta" items of versions 15 and 16 are 92, 93 or 94 bytes.
constexpr int32_t kVariableMetaItemSize = 93;

template <typename... Args> std::string format(const char* pattern, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Seeks from the stream's start; a failure is logged under `domain`.
bool seekTo(HNMPPDataReader& reader, SSLStream& stream, int32_t offset, const char* domain)
{
    stream.seekFromStart(offset);
    return reader.checkError(&stream, domain);
}

int64_t streamLength(SSLStream& stream)
{
    return int64_t(stream.position()) + stream.bytesAvailable();
}

} // namespace

HNMPPFixedDataReader::HNMPPFixedDataReader(Ref<SSLStream> metaStream, std::string metaStreamName,
                                           int32_t metaStreamItemSize, int32_t metaStreamMagicNumber,
                                           std::shared_ptr<MPPFixedIndexMap> indexMap, int64_t firstIndex,
                                           Ref<SSLStream> dataStream, std::string dataStreamName,
                                           int32_t dataStreamMinItemSize, int32_t dataStreamMaxItemSize,
                                           HNMSPIMPPDataDirectoryReader* dataDirectoryReader)
    : HNMPPDataReader(std::move(metaStream), std::move(metaStreamName), std::move(dataStream),
                      std::move(dataStreamName), dataDirectoryReader),
      metaStreamMagicNumber_(metaStreamMagicNumber), dataStreamMinItemSize_(dataStreamMinItemSize),
      dataStreamMaxItemSize_(dataStreamMaxItemSize), indexMap_(std::move(indexMap)), firstIndex_(firstIndex)
{
    bool first = metaStreamName_ == "FixedMeta" && dataStreamName_ == "FixedData";
    bool second = metaStreamName_ == "Fixed2Meta" && dataStreamName_ == "Fixed2Data";
    if (!first && !second)
        throw std::logic_error("Unexpected Fixed stream names.");
    isFixed2Stream_ = second;
    if (bool(indexMap_) != isFixed2Stream_)
        throw std::logic_error("Inappropriate indexMap argument for this Fixed streams reader.");
    if (!metaStream_ || !dataStream_)
        throw std::logic_error("Fixed data streams are not specified for this reader.");
    if (!indexMap_)
        indexMap_ = std::make_shared<MPPFixedIndexMap>();
    metaStreamItemSize_ = correctedMetaItemSize(metaStreamItemSize, streamLength(*metaStream_));
    if (metaStreamItemSize_ < kMetaItemMinSize)
        throw std::logic_error(format("Invalid fixed meta item size (%d).", metaStreamItemSize_));
    lastObjectMetaItem_.resize(size_t(metaStreamItemSize_));
}

int32_t HNMPPFixedDataReader::correctedMetaItemSize(int32_t metaStreamItemSize, int64_t metaStreamLength)
{
    if (metaStreamItemSize != kVariableMetaItemSize)
        return metaStreamItemSize;
    int64_t length = metaStreamLength - kMetaHeaderSize;
    int64_t r92 = length % 92, r93 = length % 93, r94 = length % 94;
    if (r92 == 0)
        return 92;
    if (r93 == 0)
        return 93;
    if (r94 == 0)
        return 94;
    if (r94 < r92 && r94 < r93)
        return 94;
    if (r93 < r92)
        return 93;
    return 92;
}

bool HNMPPFixedDataReader::openMetaStream()
{
    metaStream_->rewind();
    if (!checkError(metaStream_.get(), "MPPFixedDataReader.openMetaStream"))
        return false;
    uint32_t magic = metaStream_->readUInt();
    if (!checkError(metaStream_.get(), "MPPFixedDataReader.openMetaStream"))
        return false;
    return magic == uint32_t(metaStreamMagicNumber_);
}

bool HNMPPFixedDataReader::openDataStream()
{
    dataStream_->rewind();
    return checkError(dataStream_.get(), "MPPFixedDataReader.openDataStream");
}

bool HNMPPFixedDataReader::open()
{
    if (!openMetaStream() || !openDataStream())
        return false;

    const char* domain = "MPPFixedDataReader.getMetaFirstFields";
    metaStream_->rewind();
    if (metaStream_->position() != 0)
        throw std::logic_error("Incorect position in fixed meta stream.");
    // Bytes 4 to 15 are not used when reading. A stream too short to hold its
    // header holds no items.
    metaStreamItemCount_ = 0;
    bool headerRead = streamLength(*metaStream_) >= kMetaHeaderSize;
    if (headerRead) {
        metaStream_->seekFromCurrentPos(8);
        headerRead = checkError(metaStream_.get(), domain);
    }
    if (headerRead) {
        metaStream_->readUInt();
        headerRead = checkError(metaStream_.get(), domain);
    }
    if (headerRead) {
        metaStream_->readUInt();
        headerRead = checkError(metaStream_.get(), domain);
    }
    std::vector<uint32_t> firstFields, dataOffsets;
    if (headerRead) {
        uint32_t position = metaStream_->position();
        if (position != kMetaHeaderSize)
            throw std::logic_error(format("Invalid Fixed data meta table offset (%d). Table should begin at %d.",
                                          int(position), kMetaHeaderSize));
        metaStreamItemCount_ = int32_t(metaStream_->bytesAvailable() / uint32_t(metaStreamItemSize_));
        // The table is read whole: its size is bounded by the stream's.
        std::vector<uint8_t> table(size_t(metaStreamItemCount_) * size_t(metaStreamItemSize_));
        int64_t got = metaStream_->readBytes(uint32_t(table.size()), table.data());
        checkError(metaStream_.get(), domain);
        int64_t whole = got < 0 ? 0 : got / metaStreamItemSize_;
        for (int64_t k = 0; k < whole; ++k) {
            MPPByteView item(table.data() + k * metaStreamItemSize_, size_t(metaStreamItemSize_));
            firstFields.push_back(*memReadUInt(item, 0));
            dataOffsets.push_back(*memReadUInt(item, 4));
        }
    }
    makeMaps(firstFields, dataOffsets);
    uniqueIDs_.clear();
    for (const auto& entry : uidMap_)
        uniqueIDs_.push_back(entry.first);
    opened_ = true;
    return true;
}

void HNMPPFixedDataReader::makeMaps(const std::vector<uint32_t>& firstFields, const std::vector<uint32_t>& dataOffsets)
{
    nullIDs_.clear();
    if (!isFixed2Stream_) {
        indexMap_->clear();
        uid2IdMap_.clear();
    }
    const int64_t n = int64_t(dataOffsets.size());
    const int64_t S = streamLength(*dataStream_);
    if (n == 0)
        return;
    if (S == 0) {
        // Items without any data: none of them can be an object.
        logError("ERROR: Don't know fixed data stream size.");
        return;
    }
    const int64_t minSize = dataStreamMinItemSize_, maxSize = dataStreamMaxItemSize_;
    int64_t d = dataOffsets[0];
    for (int64_t k = 0; k < n; ++k) {
        bool hasNext = k + 1 < n;
        int64_t e = hasNext ? int64_t(dataOffsets[size_t(k + 1)]) : S;
        // A next item beyond the stream: this slot is measured again as part
        // of the next one.
        if (hasNext && e > S)
            continue;
        // Slots that name the same record as the next one (a format-9 save
        // may list an item twice): the record ends where the next slot with
        // another offset begins.
        int64_t end = e;
        if (hasNext && e == d) {
            int64_t j = k + 2;
            while (j < n && int64_t(dataOffsets[size_t(j)]) == d)
                ++j;
            int64_t next = j < n ? int64_t(dataOffsets[size_t(j)]) : S;
            if (next > d && next <= S)
                end = next;
        }
        int64_t size = end == d ? minSize : end - d;
        if (size < 0 || size > S - d)
            size = maxSize != 0 && maxSize <= S - d ? maxSize : S - d;
        if (maxSize != 0)
            size = std::min(size, maxSize);
        // An item starting beyond the stream's end has no bytes.
        size = std::max<int64_t>(size, 0);

        int64_t start = d;
        d = e;
        if (k < firstIndex_ || firstFields[size_t(k)] == 2 || firstFields[size_t(k)] == 4)
            continue;
        int64_t metaOffset = kMetaHeaderSize + k * metaStreamItemSize_;
        if (start > INT32_MAX || metaOffset > INT32_MAX)
            continue;
        int32_t uid = -1;
        if (isFixed2Stream_) {
            auto found = indexMap_->find(k);
            if (found == indexMap_->end())
                continue;
            uid = found->second;
        } else {
            int32_t objectID = -1;
            bool isNull = false;
            if (dataDirectoryReader_)
                uid = dataDirectoryReader_->objectUIDFromStream(dataStream_.get(), int32_t(firstFields[size_t(k)]),
                                                               int32_t(start), int32_t(size), &objectID, &isNull,
                                                               this);
            if (uid < 0)
                continue;
            (*indexMap_)[k] = uid;
            if (isNull)
                nullIDs_.insert(uid);
            if (objectID >= 0)
                uid2IdMap_[uid] = objectID;
        }
        uidMap_.try_emplace(uid, MPPFixedDataItemInfo{int32_t(k), int32_t(metaOffset), metaStreamItemSize_,
                                                      int32_t(start), int32_t(size)});
    }
}

std::optional<std::vector<int32_t>> HNMPPFixedDataReader::uniqueIDs() const
{
    if (!opened_)
        return std::nullopt;
    return uniqueIDs_;
}

bool HNMPPFixedDataReader::dataItemInfo(MPPFixedDataItemInfo* info, int32_t forUniqueID) const
{
    auto found = uidMap_.find(forUniqueID);
    if (found == uidMap_.end())
        return false;
    if (info)
        *info = found->second;
    return true;
}

int64_t HNMPPFixedDataReader::objectIDforUniqueID(int32_t uniqueID) const
{
    auto found = uid2IdMap_.find(uniqueID);
    return found == uid2IdMap_.end() ? -1 : found->second;
}

bool HNMPPFixedDataReader::validateObjectUID(int32_t objectUID)
{
    auto found = uidMap_.find(objectUID);
    if (found == uidMap_.end())
        return false;
    const MPPFixedDataItemInfo& info = found->second;
    lastObjectUID_ = objectUID;
    lastObjectDataOffset_ = info.dataOffset;
    lastObjectDataSize_ = info.dataSize;
    lastObjectMetaOffset_ = info.metaOffset;
    const char* domain = "MPPFixedDataReader.validateObjectUID";
    if (!seekTo(*this, *metaStream_, info.metaOffset, domain))
        return false;
    return readFully(metaStream_.get(), lastObjectMetaItem_.data(), uint32_t(lastObjectMetaItem_.size()), domain);
}

bool HNMPPFixedDataReader::validateMetaObjectUID(int32_t objectUID, int32_t offset, int64_t size)
{
    if (!validateObjectUID(objectUID)) {
        error_ = HNMSPIOLE2StreamError::errorWithStream(dataStream_.get(),
                                                        format("Invalid object UID value (%d).", objectUID));
        return false;
    }
    // A field may not end on the item's last byte.
    if (offset < 0 || size < 0 || int64_t(offset) + size >= metaStreamItemSize_) {
        error_ = HNMSPIOLE2StreamError::errorWithStream(
            dataStream_.get(), format("Invalid meta data offset (%d) and size (%lld) for object with UID=%d.", offset,
                                      (long long)size, objectUID));
        return false;
    }
    return true;
}

bool HNMPPFixedDataReader::validateDataObjectUID(int32_t objectUID, int32_t offset, int64_t size)
{
    if (!validateObjectUID(objectUID)) {
        error_ = HNMSPIOLE2StreamError::errorWithStream(dataStream_.get(),
                                                        format("Invalid object UID value (%d).", objectUID));
        return false;
    }
    if (offset < 0 || size < 0 || int64_t(offset) + size > lastObjectDataSize_) {
        error_ = HNMSPIOLE2StreamError::errorWithStream(
            dataStream_.get(), format("Invalid data offset (%d) and size (%lld) for object with UID=%d.", offset,
                                      (long long)size, objectUID));
        return false;
    }
    return true;
}

template <typename T> bool HNMPPFixedDataReader::readMeta(T* value, int32_t objectUID, int32_t offset)
{
    error_.reset();
    if (!validateMetaObjectUID(objectUID, offset, sizeof(T)))
        return false;
    T v{};
    memReadByteArray(&v, lastObjectMetaItem_, offset, sizeof(T));
    // Items are little-endian, as is every host this builds for.
    static_assert(std::endian::native == std::endian::little);
    if (value)
        *value = v;
    return true;
}

bool HNMPPFixedDataReader::readMetaByte(int8_t* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }
bool HNMPPFixedDataReader::readMetaUByte(uint8_t* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }
bool HNMPPFixedDataReader::readMetaShort(int16_t* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }
bool HNMPPFixedDataReader::readMetaUShort(uint16_t* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }
bool HNMPPFixedDataReader::readMetaInt(int32_t* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }
bool HNMPPFixedDataReader::readMetaUInt(uint32_t* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }
bool HNMPPFixedDataReader::readMetaFloat(float* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }
bool HNMPPFixedDataReader::readMetaDouble(double* value, int32_t objectUID, int32_t offset) { return readMeta(value, objectUID, offset); }

bool HNMPPFixedDataReader::readMetaByteArray(void* buffer, uint64_t length, int32_t objectUID, int32_t offset)
{
    error_.reset();
    if (length > uint64_t(INT32_MAX) || !validateMetaObjectUID(objectUID, offset, int64_t(length)))
        return false;
    return memReadByteArray(buffer, lastObjectMetaItem_, offset, uint32_t(length));
}

bool HNMPPFixedDataReader::readDataBytes(void* into, uint64_t length, int32_t objectUID, int32_t offset,
                                         const char* domain)
{
    error_.reset();
    if (length > uint64_t(INT32_MAX) || !validateDataObjectUID(objectUID, offset, int64_t(length)))
        return false;
    int64_t at = int64_t(lastObjectDataOffset_) + offset;
    if (at > INT32_MAX)
        return false;
    if (!seekTo(*this, *dataStream_, int32_t(at), domain))
        return false;
    return readFully(dataStream_.get(), into, uint32_t(length), domain);
}

template <typename T>
bool HNMPPFixedDataReader::readData(T* value, int32_t objectUID, int32_t offset, const char* domain)
{
    T v{};
    if (!readDataBytes(&v, sizeof(T), objectUID, offset, domain))
        return false;
    if (value)
        *value = v;
    return true;
}

bool HNMPPFixedDataReader::readDataByte(int8_t* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataByte:objectUID:offset");
}
bool HNMPPFixedDataReader::readDataUByte(uint8_t* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataUByte:objectUID:offset");
}
bool HNMPPFixedDataReader::readDataShort(int16_t* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataShort:objectUID:offset");
}
bool HNMPPFixedDataReader::readDataUShort(uint16_t* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataUShort:objectUID:offset");
}
bool HNMPPFixedDataReader::readDataInt(int32_t* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataInt:objectUID:offset");
}
bool HNMPPFixedDataReader::readDataUInt(uint32_t* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataUInt:objectUID:offset");
}
bool HNMPPFixedDataReader::readDataFloat(float* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataFloat:objectUID:offset");
}
bool HNMPPFixedDataReader::readDataDouble(double* value, int32_t objectUID, int32_t offset)
{
    return readData(value, objectUID, offset, "MPPFixedDataReader.readDataDouble:objectUID:offset");
}

bool HNMPPFixedDataReader::readDataByteArray(void* buffer, uint64_t length, int32_t objectUID, int32_t offset)
{
    return readDataBytes(buffer, length, objectUID, offset, "MPPFixedDataReader.readDataByteArray:objectUID:offset");
}

bool HNMPPFixedDataReader::readDataTimestamp(SystemDate* value, int32_t objectUID, int32_t offset)
{
    const char* domain = "MPPFixedDataReader.readDataTimestamp:objectUID:offset";
    error_.reset();
    // The field is validated as 8 bytes wide; its first 4 are the timestamp.
    if (!validateDataObjectUID(objectUID, offset, 8))
        return false;
    uint8_t bytes[4];
    if (!readDataBytes(bytes, 4, objectUID, offset, domain))
        return false;
    std::optional<SystemDate> date = memReadTimestamp(bytes, 0);
    if (!date)
        return false;
    if (value)
        *value = *date;
    return true;
}

bool HNMPPFixedDataReader::readDataUnicode(std::string* text, int32_t objectUID, int32_t offset)
{
    const char* domain = "MPPFixedDataReader.readDataUnicode:objectUID:offset";
    error_.reset();
    if (!validateDataObjectUID(objectUID, offset, 0))
        return false;
    // The rest of the item, which lies inside the stream.
    std::vector<uint8_t> bytes(size_t(lastObjectDataSize_ - offset));
    if (!readDataBytes(bytes.data(), bytes.size(), objectUID, offset, domain))
        return false;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            if (i > 0)
                memReadUnicode(text, MPPByteView(bytes.data(), i), 0);
            return true;
        }
    }
    return false;
}

bool HNMPPFixedDataReader::readMetaRawByteArray(void* buffer, uint64_t length, int32_t offset)
{
    const char* domain = "MPPFixedDataReader.readMetaRawByteArray";
    if (offset < 0 || length > UINT32_MAX)
        return false;
    if (!seekTo(*this, *metaStream_, offset, domain))
        return false;
    return readFully(metaStream_.get(), buffer, uint32_t(length), domain);
}

bool HNMPPFixedDataReader::readDataRawByteArray(void* buffer, uint64_t length, int32_t offset)
{
    const char* domain = "MPPFixedDataReader.readDataRawByteArray";
    if (offset < 0 || length > UINT32_MAX)
        return false;
    if (!seekTo(*this, *dataStream_, offset, domain))
        return false;
    return readFully(dataStream_.get(), buffer, uint32_t(length), domain);
}

} // namespace zk
