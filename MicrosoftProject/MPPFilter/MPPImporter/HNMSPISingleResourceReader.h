#pragma once
// One resource of an MPP plan. Its getters forward to the resource
// collection reader with this resource's UID; the UID of the resource's own
// calendar (-1 without one) is found when the reader is made. Only the UID
// predicate applies to resources.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk {

class HNMSPISingleResourceReader : public HNMSPISingleObjectReaderBase {
public:
    HNMSPISingleResourceReader(int32_t uid, HNMSPIMPPResourceReader* reader);
    static Ref<HNMSPISingleResourceReader> forFilter(int32_t uid, HNMSPIMPPResourceReader* reader);

    HNMSPIMPPResourceReader* resourceReader() const { return resourceReader_; }
    int32_t calendarUID() const { return calendarUID_; }

    // False without an error when the resource has no ID.
    bool resourceID(int32_t* value, Error* error) const;
    // Always true.
    bool resourceCalendarUID(int32_t* value, Error* error) const;
    bool resourceUID(int32_t* value, Error* error) const;
    bool resourceCostPerUse(double* value, Error* error) const;
    // Percent: 100 = one full unit.
    bool resourceMaxUnits(double* value, Error* error) const;
    bool resourceStandardRate(double* value, Error* error) const;
    bool resourceType(int16_t* value, Error* error) const;
    bool resourceIsCostResource(bool* value, Error* error) const;
    bool resourceAvailableFrom(SystemDate* value, Error* error) const;
    bool resourceAvailableTo(SystemDate* value, Error* error) const;
    // Texts are appended.
    bool resourceEmailAddress(std::string* value, Error* error) const;
    bool resourceName(std::string* value, Error* error) const;
    bool resourceNotes(std::string* value, Error* error) const;
    bool resourceCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* value, Error* error) const;
    bool resourceAvailability(std::vector<MPPAvailabilityPeriod>* value, Error* error) const;

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    HNMSPIMPPResourceReader* resourceReader_;
    int32_t calendarUID_ = -1;
};

} // namespace zk
