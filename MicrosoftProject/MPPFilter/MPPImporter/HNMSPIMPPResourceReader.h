#pragma once
// Reads the resources of an MPP file from its "TBkndRsc" storage: identity
// (UID, ID, name, e-mail address, notes), type and cost-resource flag, rates,
// cost, work, availability dates and the availability table, and per
// baseline the baseline readers of the resources.
//
// The var data of a resource is keyed by the UID stored in its fixed item
// (varDataUIDForFixedDataUID). The UID list is sorted by resource ID when the
// reader is made. While a baseline scenario is read (baselineNumber 0 to 10)
// cost and work come from that baseline's readers.
//
// Every operation takes the resource UID and an optional error place; on
// failure the place receives the current error of the stream reader that was
// read (none when it has none).

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPISingleExtendedAttribute;

class HNMSPIMPPResourceReader : public HNMSPIMPPDataDirectoryReader, public virtual HNMSPIMPPAbsResourceReader {
public:
    static constexpr int32_t kBaselineCount = 11;

    HNMSPIMPPResourceReader(Ref<SSLStorage> dataDirectory, std::string name, HNMSPIMPPProjectReader* parentReader);
    HNMSPIMPPResourceReader(Ref<SSLStorage> dataDirectory, std::string name,
                            const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);

    // uniqueIDs() answers the fixed data's UIDs sorted by resource ID,
    // ascending. The var data's UIDs sorted by resource ID, ascending.
    const std::vector<int32_t>& sortedVarDataUIDs() const { return sortedVarDataUIDs_; }

    bool resourceUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceType(int16_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // Bit 0x10 of the flag byte of the resource's "Fixed2Meta" item.
    bool resourceIsCostResource(bool* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // 1.0 = one full unit.
    bool resourceMaxUnits(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceStandardRate(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceCostPerUse(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceCost(double* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // Microseconds.
    bool resourceWork(int64_t* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceAvailableFrom(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceAvailableTo(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // Append the text.
    bool resourceName(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceEmailAddress(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    bool resourceNotes(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) override;
    // Appends the periods whose units are not 0. A table whose entries do
    // not fit in its value fails and appends nothing.
    bool resourceAvailability(std::vector<MPPAvailabilityPeriod>* periods, int32_t uid,
                              std::optional<Error>* error = nullptr) override;

    int32_t baselineNumber() const override { return baselineNumber_; }
    void setBaselineNumber(int32_t baselineNumber) override { baselineNumber_ = baselineNumber; }
    // Throws std::logic_error ("Invalid baseline number: N") above 10; null
    // for a baseline without readers.
    const MPPBaselineReaderMap* readersForBaseline(int64_t baselineNumber) const override;
    // Slot n holds the readers of baseline n by UID, or nothing when no
    // object has data for it.
    using BaselineReaderSlots = std::array<std::optional<MPPBaselineReaderMap>, kBaselineCount>;
    const BaselineReaderSlots& baselineReaders() const { return baselineReaders_; }
    // Whether the file holds resource data for baseline `index` (0 to 10).
    bool hasBaseline(bool* value, int32_t uid, int32_t index, std::optional<Error>* error = nullptr) override;

    // True when the fixed data holds the UID in an item of at least the
    // smallest resource item of the saving application (172 bytes from the
    // applications 15 and 16 in every format, else the list's
    // resourceMinExpectedSize).
    bool isValidUID(int32_t uid) const override;
    // The UID stored in the resource's fixed item, under which its var data
    // lies; none when it cannot be read.
    std::optional<int32_t> varDataUIDForFixedDataUID(int32_t uid) override;

    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                HNMPPDataReader* caller) override;

    // The resource's custom fields.
    bool resourceCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* fields, int32_t uid,
                              Error* error = nullptr) override;

private:
    void setUp(int32_t baselineNumber);
    void sortByResourceID(std::vector<int32_t>* uids);
    // `shift` is added to the key's offset.
    bool readFixedDouble(double* value, int32_t uid, int32_t key, std::optional<Error>* error, int32_t shift = 0);
    bool readFixedTimestamp(SystemDate* value, int32_t uid, int32_t key, std::optional<Error>* error);
    bool readVarText(std::string* value, int32_t uid, int32_t key, std::optional<Error>* error);
    // What the saving application adds to the list's IDs of the text
    // properties (name, e-mail address, notes).
    int32_t varTextPropertyShift() const;
    const HNMSPIMPPAbsBaselineReader* baselineReader(int32_t uid) const;

    int32_t baselineNumber_ = -1;
    BaselineReaderSlots baselineReaders_;
    std::vector<int32_t> sortedVarDataUIDs_;
};

} // namespace zk
