#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPPropertyList.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/HNMPPDataReader.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP14PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP15PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP16PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP9PropertyList.h"

#include <stdexcept>
#include <string>

namespace zk {

std::optional<int32_t> MPPPropertyTable::find(int32_t key) const
{
    if (!contains(key))
        return std::nullopt;
    return values_[size_t(key)];
}

void MPPPropertyTable::set(int32_t key, int32_t value)
{
    if (key < 0 || key >= kKeyCount)
        throw std::logic_error("Property key " + std::to_string(key) + " is outside the key range.");
    values_[size_t(key)] = value;
    present_.set(size_t(key));
}

void MPPPropertyTable::setSequence(int32_t firstKey, std::initializer_list<int32_t> values)
{
    int32_t key = firstKey;
    for (int32_t value : values)
        set(key++, value);
}

std::u32string_view HNMSPIMPPPropertyList::ole2PSummaryInfoName() const
{
    return kSummaryInfoFileName;
}

std::u32string_view HNMSPIMPPPropertyList::ole2DocSummaryInfoName() const
{
    return kDocumentSummaryInfoFileName;
}

std::u32string_view HNMSPIMPPPropertyList::ole2CompObjName() const
{
    return kCompObjFileName;
}

int32_t HNMSPIMPPPropertyList::resourceMinExpectedSizeForAppVersion(int32_t appVersion)
{
    switch (appVersion) {
    case 9:
        return HNMSPIMPP9PropertyList::shared().resourceMinExpectedSize();
    case 12:
        return HNMSPIMPP12PropertyList::shared().resourceMinExpectedSize();
    case 14:
        return HNMSPIMPP14PropertyList::shared().resourceMinExpectedSize();
    case 15:
        return HNMSPIMPP15PropertyList::shared().resourceMinExpectedSize();
    case 16:
        return HNMSPIMPP16PropertyList::shared().resourceMinExpectedSize();
    default:
        return 0;
    }
}

int32_t HNMSPIMPPPropertyList::resourceMinItemSizeForAppVersion(int32_t appVersion) const
{
    if (appVersion == 0 || appVersion == mppVersion())
        return resourceFixedDataMinItemSize();
    int32_t minimum = resourceMinExpectedSizeForAppVersion(appVersion);
    return minimum > 0 ? minimum : resourceFixedDataMinItemSize();
}

int32_t HNMSPIMPPPropertyList::taskMinExpectedSizeForAppVersion(int32_t appVersion)
{
    switch (appVersion) {
    case 9:
        return HNMSPIMPP9PropertyList::shared().taskMinExpectedSize();
    case 12:
        return HNMSPIMPP12PropertyList::shared().taskMinExpectedSize();
    case 14:
        return HNMSPIMPP14PropertyList::shared().taskMinExpectedSize();
    case 15:
        return HNMSPIMPP15PropertyList::shared().taskMinExpectedSize();
    case 16:
        return HNMSPIMPP16PropertyList::shared().taskMinExpectedSize();
    default:
        return 0;
    }
}

bool HNMSPIMPPPropertyList::propertyInfo(int32_t* value, int32_t forPropertyKey, const MPPPropertyTable* fromTable) const
{
    if (!fromTable)
        throw std::logic_error("No MPP " + std::to_string(mppVersion()) + " Property Table.");
    std::optional<int32_t> found = fromTable->find(forPropertyKey);
    if (!value || !found)
        return false;
    *value = *found;
    return true;
}

bool HNMSPIMPPPropertyList::propertyID(int32_t* propertyID, int32_t forPropertyKey) const
{
    return propertyInfo(propertyID, forPropertyKey, propertyIDs());
}

bool HNMSPIMPPPropertyList::propertyID(int32_t* propertyID, int32_t forGroupPropertyKey, int32_t index) const
{
    if (index < 1)
        throw std::logic_error("Incorect group property index nummber " + std::to_string(index) + ". Must be >= 1.");
    // Widened so that a huge index cannot wrap into another key.
    int64_t key = int64_t(forGroupPropertyKey) + index;
    if (key > MPPPropertyTable::kKeyCount)
        return false;
    return this->propertyID(propertyID, int32_t(key));
}

bool HNMSPIMPPPropertyList::propertyOffset(int32_t* propertyOffset, int32_t forPropertyKey) const
{
    return propertyInfo(propertyOffset, forPropertyKey, propertyOffsets());
}

int32_t HNMSPIMPPPropertyList::customFields(const MPPCustomFieldRecord** into,
                                            const std::vector<MPPCustomFieldRecord>& records)
{
    if (!into)
        throw std::logic_error("Argument not specified to return pointer to MPPCustomFieldRecord array.");
    *into = records.data();
    return int32_t(records.size());
}

void HNMSPIMPPPropertyList::reportStreamError(const char* domain, int32_t code, HNMPPDataReader* caller)
{
    std::optional<Error> error = Error(domain, code);
    if (caller)
        caller->processError(&error);
    else
        HNMPPDataReader::processError(&error);
}

bool HNMSPIMPPPropertyList::seekStream(SSLStream* stream, int32_t offset, const char* domain, HNMPPDataReader* caller)
{
    if (stream->seekFromStart(offset))
        return true;
    reportStreamError(domain, stream->lastError(), caller);
    return false;
}

bool HNMSPIMPPPropertyList::readStreamInts(SSLStream* stream, int32_t* values, int count, const char* domain,
                                           HNMPPDataReader* caller)
{
    // The engine pads a read that crosses the end with zeros and calls it a
    // success; a UID made of padding would be a wrong object.
    uint32_t available = stream->bytesAvailable();
    if (stream->lastError() == 0 && available < uint32_t(count) * 4) {
        reportStreamError(domain, kSSLErrorEndOfStream, caller);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        values[i] = stream->readInt();
        if (stream->lastError() != 0) {
            reportStreamError(domain, stream->lastError(), caller);
            return false;
        }
    }
    return true;
}

int32_t HNMSPIMPPPropertyList::assignmentUIDFromStream(SSLStream* stream, int32_t, int32_t dataItemOffset, int32_t,
                                                       HNMPPDataReader* caller) const
{
    int32_t uid = -1;
    if (!seekStream(stream, dataItemOffset, kMSPIAssignmentUIDDomain, caller) ||
        !readStreamInts(stream, &uid, 1, kMSPIAssignmentUIDDomain, caller))
        return -1;
    return uid;
}

int32_t HNMSPIMPPPropertyList::constraintUIDFromStream(SSLStream* stream, int32_t, int32_t dataItemOffset, int32_t,
                                                       HNMPPDataReader* caller) const
{
    int32_t uid = -1;
    if (!seekStream(stream, dataItemOffset, kMSPIConstraintUIDDomain, caller) ||
        !readStreamInts(stream, &uid, 1, kMSPIConstraintUIDDomain, caller))
        return -1;
    return uid;
}

int32_t HNMSPIMPPPropertyList::calendarUIDFromStream(SSLStream* stream, int32_t, int32_t dataItemOffset,
                                                     int32_t dataItemSize, HNMPPDataReader* caller) const
{
    if (!seekStream(stream, dataItemOffset, kMSPICalendarUIDDomain, caller))
        return -1;
    int32_t uidOffset = 0;
    if (dataItemSize < calendarFixedDataMinItemSize() || !propertyOffset(&uidOffset, 25))
        return -1;
    // The UID field must lie inside the item.
    if (uidOffset < 0 || int64_t(uidOffset) + 4 > dataItemSize)
        return -1;
    int32_t uid = 0;
    if (!seekStream(stream, int32_t(int64_t(dataItemOffset) + uidOffset), kMSPICalendarUIDDomain, caller) ||
        !readStreamInts(stream, &uid, 1, kMSPICalendarUIDDomain, caller))
        return -1;
    return uid == 0 ? -1 : uid;
}

int32_t HNMSPIMPPPropertyList::resourceUIDFromStream(SSLStream* stream, int32_t, int32_t dataItemOffset,
                                                     int32_t dataItemSize, int32_t* objectID,
                                                     HNMPPDataReader* caller, int32_t appVersion) const
{
    if (!seekStream(stream, dataItemOffset, kMSPIResourceUIDDomain, caller))
        return -1;
    if (dataItemSize < resourceMinItemSizeForAppVersion(appVersion))
        return -1;
    int32_t ab[2] = {0, 0};
    if (!readStreamInts(stream, ab, 2, kMSPIResourceUIDDomain, caller))
        return -1;
    // Versions 15 and 16 put the object ID first.
    bool idFirst = mppVersion() == 15 || mppVersion() == 16;
    if (objectID)
        *objectID = idFirst ? ab[0] : ab[1];
    return idFirst ? ab[1] : ab[0];
}

int32_t HNMSPIMPPPropertyList::taskUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                                 int32_t dataItemSize, int32_t appVersion, int32_t* objectID,
                                                 bool* isNull, HNMPPDataReader* caller) const
{
    // Only the low half of the first meta field marks a null task (an empty
    // row of the task table).
    bool nullTask = (metaFirstField & 0xFFFF) == 4;
    if (isNull)
        *isNull = nullTask;
    if (!seekStream(stream, dataItemOffset, kMSPITaskUIDDomain, caller))
        return -1;
    if (nullTask) {
        if (dataItemSize < 4)
            throw std::logic_error("Not enough data to read task UID.");
    } else {
        if (metaFirstField < 16)
            return -1;
        int32_t minimum =
            appVersion == mppVersion() ? taskFixedDataMinItemSize() : taskMinExpectedSizeForAppVersion(appVersion);
        // An item of exactly 16 bytes is always read.
        if (dataItemSize < minimum && dataItemSize != 16)
            return -1;
    }
    int32_t ab[2] = {0, 0};
    if (!readStreamInts(stream, ab, 2, kMSPITaskUIDDomain, caller))
        return -1;
    // Files saved by the applications 15 and 16 put the object ID first; a
    // null task keeps the UID first.
    bool idFirst = !nullTask && (appVersion == 15 || appVersion == 16);
    if (objectID)
        *objectID = idFirst ? ab[0] : ab[1];
    return idFirst ? ab[1] : ab[0];
}

} // namespace zk
