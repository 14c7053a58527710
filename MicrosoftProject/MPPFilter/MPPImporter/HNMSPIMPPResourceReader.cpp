#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/HNMSPIOLE2StreamUtils.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceCustomFieldReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleResourceBaselineReader.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zk {

namespace {

// Fixed data offsets (offset table).
constexpr int32_t kResourceCostKey = 52;
constexpr int32_t kCostPerUseKey = 53;
constexpr int32_t kIDKey = 54;
constexpr int32_t kMaxUnitsKey = 55;
constexpr int32_t kStandardRateKey = 56;
constexpr int32_t kTypeKey = 57;
constexpr int32_t kCostFlagKey = 58;  // in "Fixed2Meta"
constexpr int32_t kUIDKey = 59;
constexpr int32_t kResourceWorkKey = 60;
constexpr int32_t kAvailableFromKey = 61;
constexpr int32_t kAvailableToKey = 62;
// Var data properties (ID table).
constexpr int32_t kAvailabilityKey = 63;
constexpr int32_t kEmailKey = 101;
constexpr int32_t kNameKey = 102;
constexpr int32_t kNotesKey = 103;

// Offset-table keys of the baseline flags: 88 for baseline 0, 90 to 99 for
// baselines 1 to 10.
int32_t baselineFlagKey(int32_t index) { return index == 0 ? 88 : 89 + index; }

void store(std::optional<Error>* error, const HNMPPDataReader* reader)
{
    if (error)
        *error = reader ? reader->error() : std::nullopt;
}

} // namespace

HNMSPIMPPResourceReader::HNMSPIMPPResourceReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                 HNMSPIMPPProjectReader* parentReader)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), parentReader)
{
    openDataStreams();
    setUp(parentReader ? parentReader->baselineNumber() : -1);
}

HNMSPIMPPResourceReader::HNMSPIMPPResourceReader(Ref<SSLStorage> dataDirectory, std::string name,
                                                 const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion)
    : HNMSPIMPPDataDirectoryReader(std::move(dataDirectory), std::move(name), MPPPropertyList, appVersion)
{
    openDataStreams();
    setUp(-1);
}

void HNMSPIMPPResourceReader::sortByResourceID(std::vector<int32_t>* uids)
{
    std::map<int32_t, int32_t> ids;
    for (int32_t uid : *uids) {
        int32_t id = 0;
        if (resourceID(&id, uid))
            ids[uid] = id;
    }
    auto less = [&](int32_t a, int32_t b) {
        auto ia = ids.find(a), ib = ids.find(b);
        if (ia == ids.end() || ib == ids.end()) {
            logError("RESOURCE SORT ERROR: resource1UID=" + std::to_string(a) +
                     " resource2UID=" + std::to_string(b));
            return false;
        }
        return ia->second < ib->second;
    };
    if (ids.size() == uids->size()) {
        std::stable_sort(uids->begin(), uids->end(), less);
        return;
    }
    // Unreadable IDs compare equal to everything, which is no strict order:
    // an insertion sort stays within bounds whatever the comparisons say.
    for (size_t i = 1; i < uids->size(); ++i)
        for (size_t j = i; j > 0 && less((*uids)[j], (*uids)[j - 1]); --j)
            std::swap((*uids)[j], (*uids)[j - 1]);
}

void HNMSPIMPPResourceReader::setUp(int32_t baselineNumber)
{
    if (varDataReader())
        sortedVarDataUIDs_ = varDataReader()->uidArray();
    sortByResourceID(&sortedVarDataUIDs_);
    sortByResourceID(&mutableUniqueIDs());
    baselineNumber_ = baselineNumber;
    logInfo("      Reading Resources baselines...");
    for (int32_t i = 0; i < kBaselineCount; ++i) {
        bool has = false;
        if (!hasBaseline(&has, 0, i) || !has) {
            logInfo("        No baseline " + std::to_string(i));
            continue;
        }
        MPPBaselineReaderMap readers;
        for (int32_t uid : sortedVarDataUIDs_) {
            auto reader = make<HNMSPISingleResourceBaselineReader>(uid, i, this);
            if (reader->hasBaselineData())
                readers[uid] = reader;
        }
        if (!readers.empty())
            baselineReaders_[size_t(i)] = std::move(readers);
    }
}

const MPPBaselineReaderMap* HNMSPIMPPResourceReader::readersForBaseline(int64_t baselineNumber) const
{
    if (baselineNumber > 10)
        throw std::logic_error("Invalid baseline number: " + std::to_string(baselineNumber));
    if (baselineNumber < 0 || !baselineReaders_[size_t(baselineNumber)])
        return nullptr;
    return &*baselineReaders_[size_t(baselineNumber)];
}

bool HNMSPIMPPResourceReader::hasBaseline(bool* value, int32_t uid, int32_t index, std::optional<Error>* error)
{
    if (value)
        *value = false;
    int32_t offset = 0;
    int8_t flag = 0;
    if (index < 0 || index > 10 || !MPPPropertyList()->propertyOffset(&offset, baselineFlagKey(index)) ||
        !fixed2DataReader() || !fixed2DataReader()->readMetaByte(&flag, uid, offset)) {
        store(error, fixed2DataReader());
        return false;
    }
    if (value)
        *value = flag != 0;
    return true;
}

const HNMSPIMPPAbsBaselineReader* HNMSPIMPPResourceReader::baselineReader(int32_t uid) const
{
    const MPPBaselineReaderMap* readers = readersForBaseline(baselineNumber_);
    if (!readers)
        return nullptr;
    auto found = readers->find(uid);
    return found == readers->end() ? nullptr : found->second.get();
}

bool HNMSPIMPPResourceReader::isValidUID(int32_t uid) const
{
    MPPFixedDataItemInfo info;
    return fixedDataReader() && fixedDataReader()->dataItemInfo(&info, uid) &&
           info.dataSize >= MPPPropertyList()->resourceMinItemSizeForAppVersion(appVersion());
}

std::optional<int32_t> HNMSPIMPPResourceReader::varDataUIDForFixedDataUID(int32_t uid)
{
    int32_t offset = 0, stored = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, kUIDKey) ||
        !fixedDataReader()->readDataInt(&stored, uid, offset))
        return std::nullopt;
    return stored;
}

bool HNMSPIMPPResourceReader::resourceUID(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, kUIDKey) ||
        !fixedDataReader()->readDataInt(value, uid, offset)) {
        store(error, fixedDataReader());
        return false;
    }
    return true;
}

bool HNMSPIMPPResourceReader::resourceID(int32_t* value, int32_t uid, std::optional<Error>* error)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, kIDKey) ||
        !fixedDataReader()->readDataInt(value, uid, offset)) {
        store(error, fixedDataReader());
        return false;
    }
    return true;
}

bool HNMSPIMPPResourceReader::resourceType(int16_t* value, int32_t uid, std::optional<Error>* error)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, kTypeKey) ||
        !fixedDataReader()->readDataShort(value, uid, offset)) {
        store(error, fixedDataReader());
        return false;
    }
    return true;
}

bool HNMSPIMPPResourceReader::resourceIsCostResource(bool* value, int32_t uid, std::optional<Error>* error)
{
    int32_t offset = 0;
    int8_t flags = 0;
    if (!fixed2DataReader() || !MPPPropertyList()->propertyOffset(&offset, kCostFlagKey) ||
        !fixed2DataReader()->readMetaByte(&flags, uid, offset)) {
        if (value)
            *value = false;
        store(error, fixed2DataReader());
        return false;
    }
    if (value)
        *value = (uint8_t(flags) & 0x10) != 0;
    return true;
}

bool HNMSPIMPPResourceReader::readFixedDouble(double* value, int32_t uid, int32_t key, std::optional<Error>* error,
                                              int32_t shift)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, key) ||
        !fixedDataReader()->readDataDouble(value, uid, offset + shift)) {
        store(error, fixedDataReader());
        return false;
    }
    return true;
}

bool HNMSPIMPPResourceReader::resourceMaxUnits(double* value, int32_t uid, std::optional<Error>* error)
{
    double stored = 0;
    if (!readFixedDouble(&stored, uid, kMaxUnitsKey, error))
        return false;
    *value = stored / 100;
    return true;
}

bool HNMSPIMPPResourceReader::resourceStandardRate(double* value, int32_t uid, std::optional<Error>* error)
{
    return readFixedDouble(value, uid, kStandardRateKey, error);
}

bool HNMSPIMPPResourceReader::resourceCostPerUse(double* value, int32_t uid, std::optional<Error>* error)
{
    // The applications 15 and 16 write the older layouts' resource items 16
    // bytes shorter (172 bytes), and from the cost per use on 8 bytes lower:
    // the work values at 92 and 100 and the units at 124 of a 188-byte item
    // lie at 84, 92 and 116, so the cost per use lies at 76 (byte 84 holds
    // a work value there).
    const int32_t listVersion = MPPPropertyList()->mppVersion();
    const bool shortOlderItem = listVersion != 15 && listVersion != 16 && appVersion() >= 15;
    return readFixedDouble(value, uid, kCostPerUseKey, error, shortOlderItem ? -8 : 0);
}

bool HNMSPIMPPResourceReader::resourceCost(double* value, int32_t uid, std::optional<Error>* error)
{
    if (baselineNumber_ < 0)
        return readFixedDouble(value, uid, kResourceCostKey, error);
    auto reader = dynamic_cast<const HNMSPISingleResourceBaselineReader*>(baselineReader(uid));
    if (!reader || !reader->hasCost())
        return false;
    *value = reader->resourceCost();
    return true;
}

bool HNMSPIMPPResourceReader::resourceWork(int64_t* value, int32_t uid, std::optional<Error>* error)
{
    double stored = 0;
    if (baselineNumber_ < 0) {
        if (!readFixedDouble(&stored, uid, kResourceWorkKey, error))
            return false;
    } else {
        auto reader = dynamic_cast<const HNMSPISingleResourceBaselineReader*>(baselineReader(uid));
        if (!reader || !reader->hasWork())
            return false;
        stored = reader->resourceWork();
    }
    // Thousandths of a minute to microseconds; a value beyond the 64-bit
    // range is no work that can be answered.
    double microseconds = std::trunc(stored * 3600000000.0 / 60000.0);
    if (!(std::fabs(microseconds) < 9.2e18))
        return false;
    *value = int64_t(microseconds);
    return true;
}

bool HNMSPIMPPResourceReader::readFixedTimestamp(SystemDate* value, int32_t uid, int32_t key,
                                                 std::optional<Error>* error)
{
    int32_t offset = 0;
    if (!fixedDataReader() || !MPPPropertyList()->propertyOffset(&offset, key) ||
        !fixedDataReader()->readDataTimestamp(value, uid, offset)) {
        store(error, fixedDataReader());
        return false;
    }
    return true;
}

bool HNMSPIMPPResourceReader::resourceAvailableFrom(SystemDate* value, int32_t uid, std::optional<Error>* error)
{
    return readFixedTimestamp(value, uid, kAvailableFromKey, error);
}

bool HNMSPIMPPResourceReader::resourceAvailableTo(SystemDate* value, int32_t uid, std::optional<Error>* error)
{
    return readFixedTimestamp(value, uid, kAvailableToKey, error);
}

bool HNMSPIMPPResourceReader::readVarText(std::string* value, int32_t uid, int32_t key, std::optional<Error>* error)
{
    int32_t property = 0;
    std::optional<int32_t> varUID = varDataUIDForFixedDataUID(uid);
    if (!varUID || !varDataReader() || !MPPPropertyList()->propertyID(&property, key) ||
        !varDataReader()->readDataUnicode(value, *varUID, property + varTextPropertyShift(), 0)) {
        store(error, varDataReader());
        return false;
    }
    return true;
}

int32_t HNMSPIMPPResourceReader::varTextPropertyShift() const
{
    // The applications 15 and 16 number the resource texts of a format-9
    // save two above the format's own IDs (name 3 where format 9 has 1, the
    // initials and the group 4 and 5, the per-resource block 145 for 143).
    bool newerApplication = appVersion() == 15 || appVersion() == 16;
    return MPPPropertyList()->mppVersion() == 9 && newerApplication ? 2 : 0;
}

bool HNMSPIMPPResourceReader::resourceName(std::string* value, int32_t uid, std::optional<Error>* error)
{
    return readVarText(value, uid, kNameKey, error);
}

bool HNMSPIMPPResourceReader::resourceEmailAddress(std::string* value, int32_t uid, std::optional<Error>* error)
{
    return readVarText(value, uid, kEmailKey, error);
}

bool HNMSPIMPPResourceReader::resourceNotes(std::string* value, int32_t uid, std::optional<Error>* error)
{
    return readVarText(value, uid, kNotesKey, error);
}

bool HNMSPIMPPResourceReader::resourceAvailability(std::vector<MPPAvailabilityPeriod>* periods, int32_t uid,
                                                   std::optional<Error>* error)
{
    int32_t property = 0, size = 0;
    std::optional<int32_t> varUID = varDataUIDForFixedDataUID(uid);
    if (!varUID || !varDataReader() || !MPPPropertyList()->propertyID(&property, kAvailabilityKey) ||
        !varDataReader()->getDataSize(&size, *varUID, property) || size < 2) {
        store(error, varDataReader());
        return false;
    }
    std::vector<uint8_t> table(static_cast<size_t>(size));
    if (!varDataReader()->readDataByteArray(table.data(), uint32_t(size), *varUID, property, 0)) {
        store(error, varDataReader());
        return false;
    }
    int16_t n = memReadShort(table, 0).value_or(0);
    if (n < 1)
        return true;
    // Every entry's end is the next entry's start field: the table must hold
    // n entries and that field.
    if (!memFieldFits(table.size(), 12 + 20 * int64_t(n), 4))
        return false;
    const SystemDate epoch = getMPPEpoch();
    for (int32_t k = 0; k < n; ++k) {
        double units = *memReadDouble(table, 16 + 20 * k);
        if (units == 0)
            continue;
        if (periods)
            periods->push_back({epoch.dateByAddingTimeInterval(double(*memReadInt(table, 12 + 20 * k)) * 6),
                                epoch.dateByAddingTimeInterval(double(*memReadInt(table, 32 + 20 * k)) * 6),
                                units / 100});
    }
    return true;
}

bool HNMSPIMPPResourceReader::resourceCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* fields,
                                                   int32_t uid, Error* error)
{
    HNMSPIMPPResourceCustomFieldReader reader(uid, this);
    return reader.customFields(fields, error);
}

int32_t HNMSPIMPPResourceReader::objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                                     int32_t dataItemSize, int32_t* objectID, bool*,
                                                     HNMPPDataReader* caller)
{
    return MPPPropertyList()->resourceUIDFromStream(stream, metaFirstField, dataItemOffset, dataItemSize, objectID,
                                                    caller, appVersion());
}

} // namespace zk
