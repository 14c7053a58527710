#pragma once
// Turns one MSPDI "Resource" into a plan "resource" element: name, kind
// (work resources are staff; material and cost resources are material),
// note, custom fields, costs, units available, schedule and e-mail address.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <cstdint>

namespace zk {

class MSPIMapper;

class MSPIResourceMapper {
public:
    explicit MSPIResourceMapper(MSPIMapper& mapper) : mapper_(mapper) {}

    // Throws for a resource without UID or of an unknown type.
    Ref<HNMSPCXMLElement> newResourceFromMSPResource(HNMSPCXMLElement& resource);

    int64_t mspResourceUID() const { return mspResourceUID_; }
    bool userDataChanged() const { return userDataChanged_; }

private:
    MSPIMapper& mapper_;
    int64_t mspResourceUID_ = -1;
    bool userDataChanged_ = false;
};

} // namespace zk
