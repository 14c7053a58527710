#pragma once
// Reads one pair of fixed-size blocks of an object storage: "FixedMeta" with
// "FixedData", or "Fixed2Meta" with "Fixed2Data". Opening finds the slots
// that hold objects and learns each object's UID from the storage's reader
// (or, for the second pair, from the first pair's index map); afterwards
// fields are read by UID and byte offset inside the object's meta item or
// data item.
//
// Meta stream: u32 magic, three u32 not read, then items of
// metaStreamItemSize bytes: u32 slot marker (2 and 4: no object), u32 offset
// of the slot's data item in the data stream, then the kind's fields. Data
// stream: data items back to back; an item ends where the next begins.
//
// Typed reads answer false for an unknown UID or a field outside its item and
// leave that reason in error(); stream failures are logged ("ERROR: ...") and
// cleared. Failed preconditions of the caller and broken invariants throw
// std::logic_error.

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMPPDataReader.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zk {

// Slot number → UID, filled by the first-pair reader and shared with the
// second-pair reader.
using MPPFixedIndexMap = std::unordered_map<int64_t, int32_t>;

// Where one object's items lie.
struct MPPFixedDataItemInfo {
    int32_t index = 0;       // the slot number
    int32_t metaOffset = 0;  // 16 + index × item size
    int32_t metaSize = 0;    // the meta item size
    int32_t dataOffset = 0;  // start of the data item
    int32_t dataSize = 0;    // its size after the corrections
};

class HNMPPFixedDataReader : public HNMPPDataReader {
public:
    // The names must be "FixedMeta" with "FixedData" (no index map) or
    // "Fixed2Meta" with "Fixed2Data" (the first pair's index map). A meta
    // item size of 93 is replaced by 92, 93 or 94, whichever fits the meta
    // stream's length best. Data item sizes of 0 mean no correction.
    HNMPPFixedDataReader(Ref<SSLStream> metaStream, std::string metaStreamName, int32_t metaStreamItemSize,
                         int32_t metaStreamMagicNumber, std::shared_ptr<MPPFixedIndexMap> indexMap,
                         int64_t firstIndex, Ref<SSLStream> dataStream, std::string dataStreamName,
                         int32_t dataStreamMinItemSize, int32_t dataStreamMaxItemSize,
                         HNMSPIMPPDataDirectoryReader* dataDirectoryReader);

    // Builds the maps; false when the magic number is wrong or a stream
    // cannot be rewound (the reader then knows no object).
    bool open() override;

    // The UIDs found, in no defined order; none when the reader did not open.
    std::optional<std::vector<int32_t>> uniqueIDs() const;
    const std::set<int32_t>& nullIDs() const { return nullIDs_; }
    const std::shared_ptr<MPPFixedIndexMap>& indexMap() const { return indexMap_; }
    // True when the UID has a slot; copies its info when `info` is given.
    bool dataItemInfo(MPPFixedDataItemInfo* info, int32_t forUniqueID) const;
    // The object ID of the UID (the last slot with that UID wins), −1 when it
    // has none or this is the second-pair reader.
    int64_t objectIDforUniqueID(int32_t uniqueID) const;
    int32_t itemCount() const { return metaStreamItemCount_; }
    int32_t metaStreamItemSize() const { return metaStreamItemSize_; }
    bool isFixed2Stream() const { return isFixed2Stream_; }

    // Meta fields must end before the item's last byte; data fields may end
    // on it.
    bool readMetaByte(int8_t* value, int32_t objectUID, int32_t offset);
    bool readMetaUByte(uint8_t* value, int32_t objectUID, int32_t offset);
    bool readMetaShort(int16_t* value, int32_t objectUID, int32_t offset);
    bool readMetaUShort(uint16_t* value, int32_t objectUID, int32_t offset);
    bool readMetaInt(int32_t* value, int32_t objectUID, int32_t offset);
    bool readMetaUInt(uint32_t* value, int32_t objectUID, int32_t offset);
    bool readMetaFloat(float* value, int32_t objectUID, int32_t offset);
    bool readMetaDouble(double* value, int32_t objectUID, int32_t offset);
    bool readMetaByteArray(void* buffer, uint64_t length, int32_t objectUID, int32_t offset);

    bool readDataByte(int8_t* value, int32_t objectUID, int32_t offset);
    bool readDataUByte(uint8_t* value, int32_t objectUID, int32_t offset);
    bool readDataShort(int16_t* value, int32_t objectUID, int32_t offset);
    bool readDataUShort(uint16_t* value, int32_t objectUID, int32_t offset);
    bool readDataInt(int32_t* value, int32_t objectUID, int32_t offset);
    bool readDataUInt(uint32_t* value, int32_t objectUID, int32_t offset);
    bool readDataFloat(float* value, int32_t objectUID, int32_t offset);
    bool readDataDouble(double* value, int32_t objectUID, int32_t offset);
    bool readDataByteArray(void* buffer, uint64_t length, int32_t objectUID, int32_t offset);
    // A 4-byte timestamp (time, then day) where 8 bytes must fit; false when
    // either half is 0xFFFF.
    bool readDataTimestamp(SystemDate* value, int32_t objectUID, int32_t offset);
    // UTF-16LE up to a NUL unit, which must lie inside the item; appended to
    // `text` (which may be null).
    bool readDataUnicode(std::string* text, int32_t objectUID, int32_t offset);

    // `length` bytes at an absolute offset of the stream.
    bool readMetaRawByteArray(void* buffer, uint64_t length, int32_t offset);
    bool readDataRawByteArray(void* buffer, uint64_t length, int32_t offset);

    // The meta item size chosen for a given one and a meta stream length.
    static int32_t correctedMetaItemSize(int32_t metaStreamItemSize, int64_t metaStreamLength);

private:
    bool openMetaStream();
    bool openDataStream();
    void makeMaps(const std::vector<uint32_t>& firstFields, const std::vector<uint32_t>& dataOffsets);
    bool validateObjectUID(int32_t objectUID);
    bool validateMetaObjectUID(int32_t objectUID, int32_t offset, int64_t size);
    bool validateDataObjectUID(int32_t objectUID, int32_t offset, int64_t size);
    template <typename T> bool readMeta(T* value, int32_t objectUID, int32_t offset);
    template <typename T> bool readData(T* value, int32_t objectUID, int32_t offset, const char* domain);
    bool readDataBytes(void* into, uint64_t length, int32_t objectUID, int32_t offset, const char* domain);

    int32_t metaStreamItemSize_ = 0;
    int32_t metaStreamMagicNumber_ = 0;
    int32_t dataStreamMinItemSize_ = 0;
    int32_t dataStreamMaxItemSize_ = 0;
    int32_t metaStreamItemCount_ = 0;
    bool isFixed2Stream_ = false;
    bool opened_ = false;
    std::shared_ptr<MPPFixedIndexMap> indexMap_;
    int64_t firstIndex_ = 0;
    std::unordered_map<int32_t, MPPFixedDataItemInfo> uidMap_;
    std::unordered_map<int32_t, int64_t> uid2IdMap_;
    std::vector<int32_t> uniqueIDs_;
    std::set<int32_t> nullIDs_;
    int32_t lastObjectUID_ = INT32_MIN;
    int32_t lastObjectDataOffset_ = 0;
    int32_t lastObjectDataSize_ = 0;
    int32_t lastObjectMetaOffset_ = 0;
    std::vector<uint8_t> lastObjectMetaItem_;
};

} // namespace zk
