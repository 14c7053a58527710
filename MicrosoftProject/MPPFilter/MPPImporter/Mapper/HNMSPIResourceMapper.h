#pragma once
// Turns one MS Project resource, read through path queries, into one
// "resource" element of a plan scenario: work resources become "Staff",
// material resources "Material", and cost resources of files saved by
// MS Project 2007 or later "Material" with a cost per use of 1.00.
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPINoteMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIObjectMapperBase.h"

#include <cstdint>

namespace zk {

class HNMSPIResourceMapper : public HNMSPIObjectMapperBase {
public:
    HNMSPIResourceMapper(HNMSPIMapper& mapper, MSPIUserDataTOCElements& userDataTOCElements,
                         int64_t* mspResourceMaxId);

    Ref<HNMSPCXMLElement> newResourceFromMSPResource(HNMSPIXQuery& resource);

    int64_t mspResourceUID() const { return mspResourceUID_; }
    bool userDataChanged() const { return userDataChanged_; }

private:
    int64_t mspResourceUID_ = -1;
    MSPIUserDataTOCElements& userDataTOCElements_;
    int64_t* mspResourceMaxId_;
    bool userDataChanged_ = false;
};

} // namespace zk
