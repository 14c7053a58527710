#pragma once
// Rewrites one "Task", "Resource" or "Assignment" element of an MSPDI
// document so that it shows its values of one baseline, and restores it.
// An element without that baseline is taken out of the document while the
// patch is applied, and put back at its former place on revert.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <map>
#include <string>

namespace zk {

class MSPIBaselinePatch : public RefCounted {
public:
    MSPIBaselinePatch(Ref<HNMSPCXMLElement> target, int baselineNumber);

    // Applying an applied patch, or reverting one not applied, throws.
    void apply();
    void revert();
    bool isPatched() const { return isPatched_; }

private:
    Ref<HNMSPCXMLElement> target_;
    Ref<HNMSPCXMLElement> targetParent_;
    size_t targetIndex_ = 0;
    int baselineNumber_;
    std::map<std::string, std::string> originalTargetData_;
    bool isPatched_ = false;
    bool isTargetRemoved_ = false;
};

} // namespace zk
