#pragma once
// Reads the variable-size values of an object storage: "VarMeta", an index
// of (UID, property) → element, and "Var2Data", the elements. Opening builds
// the index; afterwards a value, or a field at a byte offset inside it, is
// read by UID and property ID.
//
// "VarMeta": u32 magic, u32 not read, i32 item count, 8 bytes not read, u32
// not read, then the items: in version 9, 8 bytes (UID as 3 bytes, property
// byte, u32 offset); in later versions, 12 bytes (i32 UID, u32 offset, i16
// property, 2 bytes not read). "Var2Data": at each offset an i32 length L and
// L bytes of value.
//
// Counts and lengths from the file are bounded by their streams: the item
// count by the meta stream's length, a value by the bytes after it. Reads of
// absent values or of fields outside their value answer false without an
// error; stream failures are logged ("ERROR: ...") and cleared. Broken
// invariants throw std::logic_error.

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMPPDataReader.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zk {

// Where one value lies in "Var2Data": after its length field, `dataSize`
// bytes.
struct MPPVarDataValue {
    int32_t dataOffset = 0;
    int32_t dataSize = 0;
    bool operator==(const MPPVarDataValue&) const = default;
};

class HNMPPVarDataReader : public HNMPPDataReader {
public:
    // The names must be "VarMeta" and "Var2Data"; the item size must be the
    // size of the version's items (12, or 8 in version 9).
    HNMPPVarDataReader(Ref<SSLStream> metaStream, std::string metaStreamName, int32_t metaStreamItemSize,
                       int32_t metaStreamMagicNumber, Ref<SSLStream> dataStream, std::string dataStreamName,
                       HNMSPIMPPDataDirectoryReader* dataDirectoryReader);

    // Builds the index; false when the magic number is wrong or a stream
    // cannot be rewound.
    bool open() override;

    bool hasDataForObjectUID(int32_t objectUID, int32_t property) const;
    bool getDataSize(int32_t* size, int32_t objectUID, int32_t property) const;
    // The UIDs with at least one value, ascending.
    const std::vector<int32_t>& uidArray() const { return uidArray_; }
    int32_t itemCount() const { return int32_t(metaStreamItemCount_); }

    bool readDataByte(int8_t* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataUByte(uint8_t* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataShort(int16_t* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataUShort(uint16_t* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataInt(int32_t* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataUInt(uint32_t* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataFloat(float* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataDouble(double* value, int32_t objectUID, int32_t property, int32_t offset);
    // The whole value (the offset is not used) as a number: 1, 2 and 4
    // bytes as signed integers, 8 bytes as a double; other sizes fail.
    bool readDataAsDouble(double* value, int32_t objectUID, int32_t property, int32_t offset);
    bool readDataByteArray(void* buffer, uint32_t length, int32_t objectUID, int32_t property, int32_t offset);
    // u16 time of day (6-second units), u16 day number; false when both are
    // 0xFFFF.
    bool readDataTimestamp(SystemDate* value, int32_t objectUID, int32_t property, int32_t offset);
    // The text of the bytes from the field to the value's end (UTF-16LE up to
    // a NUL unit), appended to `text` (which may be null).
    bool readDataUnicode(std::string* text, int32_t objectUID, int32_t property, int32_t offset);

    // `length` bytes at an absolute offset of "Var2Data".
    bool readDataRawByteArray(void* buffer, uint64_t length, int32_t offset);

private:
    struct Key {
        int32_t objectUID;
        int32_t property;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return size_t(uint32_t(k.objectUID ^ k.property)); }
    };

    bool openMetaStream();
    bool openDataStream();
    void makeUidPropertyMap();
    // The stream offset of the field and the bytes left in the value from it.
    bool validateObjectUID(int32_t objectUID, int32_t property, int32_t offset, int64_t size,
                           int32_t* dataStreamOffset, int32_t* dataStreamSize) const;
    template <typename T> bool readValue(T* value, int32_t objectUID, int32_t property, int32_t offset,
                                         const char* domain);

    int32_t metaStreamItemSize_ = 0;
    int32_t metaStreamMagicNumber_ = 0;
    int64_t metaStreamItemCount_ = 0;
    std::unordered_map<Key, MPPVarDataValue, KeyHash> uidPropMap_;
    std::vector<int32_t> uidArray_;
};

} // namespace zk
