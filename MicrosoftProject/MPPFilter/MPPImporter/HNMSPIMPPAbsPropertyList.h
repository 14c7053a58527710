#pragma once
// The operations of an MPP format version's property list, as the readers
// use them. HNMSPIMPPPropertyList answers the ones common to every version
// (names of the summary streams, key lookups, the UID rules) and leaves the
// rest to its version classes. Stateless: a list is constant data.

#include "MicrosoftProject/MPPFilter/MPPCommon/MPPDataStreamParams.h"

#include <cstdint>
#include <string_view>

namespace zk {

class SSLStream;
class HNMPPDataReader;
class MPPPropertyTable;
struct MPPCustomFieldRecord;

class HNMSPIMPPAbsPropertyList {
public:
    virtual ~HNMSPIMPPAbsPropertyList() = default;

    // 9, 12, 14, 15 or 16.
    virtual int32_t mppVersion() const = 0;
    // Root stream read as document properties ("Props14").
    virtual std::u32string_view ole2PropsName() const = 0;
    // Root storage of application data ("   214").
    virtual std::u32string_view ole2AppDirectoryName() const = 0;
    // Root storage that holds the object storages ("   114").
    virtual std::u32string_view ole2DataDirectoryName() const = 0;
    // U+0005 "SummaryInformation", U+0005 "DocumentSummaryInformation",
    // U+0001 "CompObj".
    virtual std::u32string_view ole2PSummaryInfoName() const = 0;
    virtual std::u32string_view ole2DocSummaryInfoName() const = 0;
    virtual std::u32string_view ole2CompObjName() const = 0;

    // Parameters of the object storages "TBkndAssn", "TBkndCal", "TBkndCons",
    // "TBkndOutlCode", "TBkndRsc" and "TBkndTask".
    virtual void assignmentDataStreamParams(MPPDataStreamParams* params) const = 0;
    virtual void calendarDataStreamParams(MPPDataStreamParams* params) const = 0;
    virtual void constraintDataStreamParams(MPPDataStreamParams* params) const = 0;
    virtual void outlcodeDataStreamParams(MPPDataStreamParams* params) const = 0;
    virtual void resourceDataStreamParams(MPPDataStreamParams* params) const = 0;
    virtual void taskDataStreamParams(MPPDataStreamParams* params) const = 0;

    // Smallest FixedData items that count as a valid resource or task, bytes.
    virtual int32_t resourceMinExpectedSize() const = 0;
    virtual int32_t taskMinExpectedSize() const = 0;
    // Smallest FixedData items from which a UID is read, bytes.
    virtual int32_t calendarFixedDataMinItemSize() const = 0;
    virtual int32_t resourceFixedDataMinItemSize() const = 0;
    virtual int32_t taskFixedDataMinItemSize() const = 0;

    // UID rules over an object's fixed item (see HNMSPIMPPPropertyList).
    virtual int32_t assignmentUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                            int32_t dataItemSize, HNMPPDataReader* caller) const = 0;
    virtual int32_t calendarUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                          int32_t dataItemSize, HNMPPDataReader* caller) const = 0;
    virtual int32_t constraintUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                            int32_t dataItemSize, HNMPPDataReader* caller) const = 0;
    virtual int32_t resourceUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                          int32_t dataItemSize, int32_t* objectID, HNMPPDataReader* caller,
                                          int32_t appVersion = 0) const = 0;
    virtual int32_t taskUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                      int32_t dataItemSize, int32_t appVersion, int32_t* objectID, bool* isNull,
                                      HNMPPDataReader* caller) const = 0;

    // Key lookups: true and the value when the table holds the key.
    virtual bool propertyID(int32_t* propertyID, int32_t forPropertyKey) const = 0;
    virtual bool propertyID(int32_t* propertyID, int32_t forGroupPropertyKey, int32_t index) const = 0;
    virtual bool propertyOffset(int32_t* propertyOffset, int32_t forPropertyKey) const = 0;

    // Where the 60-byte week-day records start in a calendar's data.
    virtual int32_t calendarWeekDayWorkingTimesOffset() const = 0;
    // Fills 20 bytes: byte n − 1 is the bit of task flag n.
    virtual void taskFlagMask(uint8_t* mask) const = 0;

    // Custom-field tables: the address of the version's constant array goes
    // to *records; the answer is its count.
    virtual int32_t resourceCostCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t resourceDateCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t resourceDurationCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t resourceFinishCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t resourceNumberCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t resourceOutlineCodeCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t resourceStartCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t resourceTextCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskCostCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskDateCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskDurationCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskFinishCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskNumberCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskOutlineCodeCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskStartCustomFields(const MPPCustomFieldRecord** records) const = 0;
    virtual int32_t taskTextCustomFields(const MPPCustomFieldRecord** records) const = 0;

    // The version's ID and offset tables.
    virtual const MPPPropertyTable* propertyIDs() const = 0;
    virtual const MPPPropertyTable* propertyOffsets() const = 0;
};

} // namespace zk
