#pragma once
// An assignment in one baseline (0 to 10). No assignment baseline value is
// read, so it never has data.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsBaselineReader.h"

namespace zk {

class HNMSPIMPPDataDirectoryReader;
class HNMSPIMPPPropertyList;

class HNMSPISingleAssignmentBaselineReader : public HNMSPIMPPAbsBaselineReader {
public:
    // Throws std::logic_error for a baseline number outside 0 to 10.
    HNMSPISingleAssignmentBaselineReader(int32_t assignmentUID, int32_t baselineNumber,
                                         HNMSPIMPPDataDirectoryReader* reader);

    bool hasBaselineData() const override { return false; }
    const HNMSPIMPPPropertyList* MPPPropertyList() const { return MPPPropertyList_; }

private:
    const HNMSPIMPPPropertyList* MPPPropertyList_ = nullptr;
};

} // namespace zk
