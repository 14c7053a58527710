#pragma once
// The property list of one MPP format version: where every property of every
// kind of object lies in files of that version (stream and storage names,
// block parameters of each object storage, byte offsets inside fixed items,
// property IDs inside var data and the project's "Props" stream, custom-field
// tables, task flag masks), and the rules that read an object's UID from its
// fixed item.
//
// A property list is constant data: each version class has one instance,
// reached through its shared(), built on first use and never changed. The
// readers hold a `const HNMSPIMPPPropertyList*`.
//
// Property keys (0 to 256) name the same property in every version. Each
// version has an ID table (var data and "Props" property IDs) and an offset
// table (byte offsets); a key lies in at most one of them, and a key in
// neither is a property that the version does not store.
//
// Failed preconditions (a missing table, a group index below 1, a null result
// pointer, a null task item too short to hold its UID) throw
// std::logic_error with the message the import's top level reports.

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "MicrosoftProject/MPPFilter/MPPCommon/MPPDataStreamParams.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsPropertyList.h"

namespace zk {

class SSLStream;
class HNMPPDataReader;

// One custom field of tasks or resources: its Var2Data property ID and its
// name ("TASK_TEXT1").
struct MPPCustomFieldRecord {
    int32_t property;
    const char* name;
};

// A map from property key (0 to 256) to a signed 32-bit value; an absent key
// stays distinct from every value.
class MPPPropertyTable {
public:
    static constexpr int32_t kKeyCount = 257;

    std::optional<int32_t> find(int32_t key) const;
    bool contains(int32_t key) const { return key >= 0 && key < kKeyCount && present_[size_t(key)]; }

    void set(int32_t key, int32_t value);
    // Keys first, first + 1, ... take the values in order.
    void setSequence(int32_t firstKey, std::initializer_list<int32_t> values);

private:
    std::array<int32_t, kKeyCount> values_{};
    std::bitset<kKeyCount> present_;
};

// Names of streams and storages of an MPP file. The control characters
// U+0001 and U+0005 lead the names of the compound-file conventions; the
// data and application directories are three blanks and a number.
inline constexpr std::u32string_view kProjectPropsFileName = U"Props14";
inline constexpr std::u32string_view kSummaryInfoFileName = U"\x05SummaryInformation";
inline constexpr std::u32string_view kDocumentSummaryInfoFileName = U"\x05" "DocumentSummaryInformation";
inline constexpr std::u32string_view kCompObjFileName = U"\x01" "CompObj";
inline constexpr std::u32string_view k114DirectoryName = U"   114";
inline constexpr std::u32string_view k214DirectoryName = U"   214";
// The project's property stream inside the data directory.
inline constexpr std::u32string_view kPropsFileName = U"Props";

// The error domains under which the UID rules report stream failures.
inline constexpr const char* kMSPIAssignmentUIDDomain = "MSPIMPPPropertyList.assignmentUIDFromStream";
inline constexpr const char* kMSPICalendarUIDDomain = "MSPIMPPPropertyList.calendarUIDFromStream";
inline constexpr const char* kMSPIConstraintUIDDomain = "MSPIMPPPropertyList.constraintUIDFromStream";
inline constexpr const char* kMSPIResourceUIDDomain = "MSPIMPPPropertyList.resourceUIDFromStream";
inline constexpr const char* kMSPITaskUIDDomain = "MSPIMPPPropertyList.taskUIDFromStream";

class HNMSPIMPPPropertyList : public HNMSPIMPPAbsPropertyList {
public:
    static constexpr int32_t kTaskFlagCount = 20;

    ~HNMSPIMPPPropertyList() override = default;
    HNMSPIMPPPropertyList(const HNMSPIMPPPropertyList&) = delete;
    HNMSPIMPPPropertyList& operator=(const HNMSPIMPPPropertyList&) = delete;

    // The stream and storage names shared by every version live in the
    // interface (HNMSPIMPPAbsPropertyList.h); the version classes answer the
    // rest of its operations.
    // U+0005 "SummaryInformation".
    std::u32string_view ole2PSummaryInfoName() const override;
    // U+0005 "DocumentSummaryInformation".
    std::u32string_view ole2DocSummaryInfoName() const override;
    // U+0001 "CompObj".
    std::u32string_view ole2CompObjName() const override;

    // taskMinExpectedSize() of the list of that application version (9, 12,
    // 14, 15, 16); 0 for any other.
    static int32_t taskMinExpectedSizeForAppVersion(int32_t appVersion);
    // resourceMinExpectedSize() of the list of that application version; 0
    // for any other. The applications 15 and 16 write 172-byte resource
    // items in every format they save, also in the older layouts of formats
    // 9, 12 and 14.
    static int32_t resourceMinExpectedSizeForAppVersion(int32_t appVersion);
    // The smallest resource item of a file in this list's format saved by
    // `appVersion`: the application's own size where it knows one, else
    // resourceFixedDataMinItemSize().
    int32_t resourceMinItemSizeForAppVersion(int32_t appVersion) const;

    // UID rules. `stream` is the storage's "FixedData"; `metaFirstField` the
    // first 32-bit field of the object's FixedMeta item; the item starts at
    // `dataItemOffset` and holds `dataItemSize` bytes. A negative answer
    // means that the item holds no object. A failed seek or read is logged
    // through `caller` (which may be null) under the rule's domain with the
    // stream's code, and answers −1.
    int32_t assignmentUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                    int32_t dataItemSize, HNMPPDataReader* caller) const override;
    int32_t calendarUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                  int32_t dataItemSize, HNMPPDataReader* caller) const override;
    int32_t constraintUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                    int32_t dataItemSize, HNMPPDataReader* caller) const override;
    // Also writes the object ID when `objectID` is given. `appVersion` is the
    // version of the application that saved the file (0: this list's own),
    // which sets the smallest item read.
    int32_t resourceUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                  int32_t dataItemSize, int32_t* objectID, HNMPPDataReader* caller,
                                  int32_t appVersion = 0) const override;
    // `appVersion` is the version of the application that saved the file.
    // Writes whether the item is a null task (an empty row) before reading,
    // and the object ID when a UID is answered.
    int32_t taskUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                              int32_t dataItemSize, int32_t appVersion, int32_t* objectID, bool* isNull,
                              HNMPPDataReader* caller) const override;

    // Key lookups: true and the value when the table holds the key; false,
    // writing nothing, when it does not or when `propertyID` is null.
    bool propertyID(int32_t* propertyID, int32_t forPropertyKey) const override;
    // Member `index` (1 or more) of a group: key group + index of the ID table.
    bool propertyID(int32_t* propertyID, int32_t forGroupPropertyKey, int32_t index) const override;
    bool propertyOffset(int32_t* propertyOffset, int32_t forPropertyKey) const override;

    // The lookup shared by the key operations.
    bool propertyInfo(int32_t* value, int32_t forPropertyKey, const MPPPropertyTable* fromTable) const;

protected:
    HNMSPIMPPPropertyList() = default;

    // Writes the address of the first record to *into (which must not be
    // null) and answers the count.
    static int32_t customFields(const MPPCustomFieldRecord** into, const std::vector<MPPCustomFieldRecord>& records);

    // Reports a failed stream operation through `caller` (or the log) as an
    // error of `domain` with the engine's code.
    static void reportStreamError(const char* domain, int32_t code, HNMPPDataReader* caller);
    // Seeks from the start of the stream; false after a reported failure.
    static bool seekStream(SSLStream* stream, int32_t offset, const char* domain, HNMPPDataReader* caller);
    // Reads `count` signed 32-bit integers; false after a reported failure.
    // Integers that would reach past the end of the stream are a failure too
    // (code 15), never a value padded with zeros.
    static bool readStreamInts(SSLStream* stream, int32_t* values, int count, const char* domain,
                               HNMPPDataReader* caller);
};

} // namespace zk
