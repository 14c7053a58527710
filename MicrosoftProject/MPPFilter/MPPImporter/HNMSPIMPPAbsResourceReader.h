#pragma once
// The operations of a reader of an MPP file's resources ("TBkndRsc"), by
// resource UID, with the baseline that baseline-aware reads answer.
// Implemented by HNMSPIMPPResourceReader, whose header says how each answer
// is read.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsObjCollectionReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPISingleExtendedAttribute;

// One period of the availability table: units (1.0 = one full unit) from
// start to end.
struct MPPAvailabilityPeriod {
    SystemDate start;
    SystemDate end;
    double units = 0;
    friend bool operator==(const MPPAvailabilityPeriod&, const MPPAvailabilityPeriod&) = default;
};

class HNMSPIMPPAbsResourceReader : public virtual HNMSPIMPPAbsObjCollectionReader {
public:
    virtual bool resourceUID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceID(int32_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceType(int16_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Bit 0x10 of the flag byte of the resource's "Fixed2Meta" item.
    virtual bool resourceIsCostResource(bool* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // 1.0 = one full unit.
    virtual bool resourceMaxUnits(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceStandardRate(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceCostPerUse(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceCost(double* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Microseconds.
    virtual bool resourceWork(int64_t* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceAvailableFrom(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceAvailableTo(SystemDate* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Append the text.
    virtual bool resourceName(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceEmailAddress(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    virtual bool resourceNotes(std::string* value, int32_t uid, std::optional<Error>* error = nullptr) = 0;
    // Appends the periods whose units are not 0. A table whose entries do
    // not fit in its value fails and appends nothing.
    virtual bool resourceAvailability(std::vector<MPPAvailabilityPeriod>* periods, int32_t uid,
                                      std::optional<Error>* error = nullptr) = 0;
    // The resource's custom fields.
    virtual bool resourceCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* fields, int32_t uid,
                                      Error* error = nullptr) = 0;
    virtual int32_t baselineNumber() const = 0;
    virtual void setBaselineNumber(int32_t baselineNumber) = 0;
    // Whether the file holds resource data for baseline `index` (0 to 10).
    virtual bool hasBaseline(bool* value, int32_t uid, int32_t index, std::optional<Error>* error = nullptr) = 0;
    // The UID stored in the resource's fixed item, under which its var data
    // lies; none when it cannot be read.
    virtual std::optional<int32_t> varDataUIDForFixedDataUID(int32_t uid) = 0;
};

} // namespace zk
