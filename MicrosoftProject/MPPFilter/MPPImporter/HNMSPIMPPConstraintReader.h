#pragma once
// The predecessor links of an MPP file ("TBkndCons"), read once when the
// reader is made and filed under the task that each link constrains (the
// successor), in the order of the items. Items that cannot be read, whose
// FixedMeta item does not start with 0, or whose task UIDs are missing or
// negative are left out.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsConstraintReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"

#include <map>
#include <vector>

namespace zk {

class HNMSPIMPPConstraintReader : public HNMSPIMPPDataDirectoryReader, public virtual HNMSPIMPPAbsConstraintReader {
public:
    HNMSPIMPPConstraintReader(Ref<SSLStorage> dataDirectory, std::string name, HNMSPIMPPProjectReader* parentReader);
    HNMSPIMPPConstraintReader(Ref<SSLStorage> dataDirectory, std::string name,
                              const HNMSPIMPPPropertyList* MPPPropertyList, int32_t appVersion);

    const MPPPredecessorLinkMap& taskPredcessorMap() const override { return taskPredcessorMap_; }

    int32_t objectUIDFromStream(SSLStream* stream, int32_t metaFirstField, int32_t dataItemOffset,
                                int32_t dataItemSize, int32_t* objectID, bool* isNull,
                                HNMPPDataReader* caller) override;

private:
    void buildMap();

    MPPPredecessorLinkMap taskPredcessorMap_;
};

} // namespace zk
