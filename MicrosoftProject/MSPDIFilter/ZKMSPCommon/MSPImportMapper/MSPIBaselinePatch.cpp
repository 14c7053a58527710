#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIBaselinePatch.h"

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"

namespace zk {

MSPIBaselinePatch::MSPIBaselinePatch(Ref<HNMSPCXMLElement> target, int baselineNumber)
    : target_(std::move(target)), baselineNumber_(baselineNumber)
{
    Ref<HNMSPCXMLNode> parent = target_->parent();
    if (parent && parent->kind() == HNMSPCXMLElementKind)
        targetParent_ = Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(parent.get()));
    targetIndex_ = target_->index();
}

void MSPIBaselinePatch::apply()
{
    if (isPatched_)
        mspiFailure("Can not apply patch to already patched target. Must revert first.");
    Ref<HNMSPCXMLElement> baseline =
        mspElement(target_->singleObjectForXQuery(mspFormat("Baseline[Number=%d]", baselineNumber_), nullptr));
    if (baseline) {
        for (const Ref<HNMSPCXMLNode>& child : baseline->children()) {
            if (child->kind() != HNMSPCXMLElementKind || child->name() == "Number")
                continue;
            Ref<HNMSPCXMLElement> counterpart = mspChildElement(*target_, child->name());
            if (!counterpart)
                continue;
            originalTargetData_.emplace(child->name(), counterpart->stringValue().value_or(std::string()));
            counterpart->setStringValue(child->stringValue().value_or(std::string()));
        }
    } else {
        target_->detach();
        isTargetRemoved_ = true;
    }
    isPatched_ = true;
}

void MSPIBaselinePatch::revert()
{
    if (!isPatched_)
        mspiFailure("Can not revert patch at non-patched target. Must apply patch first.");
    if (isTargetRemoved_) {
        if (targetParent_)
            targetParent_->insertChild(target_, std::min(targetIndex_, targetParent_->childCount()));
        isTargetRemoved_ = false;
    } else {
        for (const auto& [name, text] : originalTargetData_)
            if (Ref<HNMSPCXMLElement> counterpart = mspChildElement(*target_, name))
                counterpart->setStringValue(text);
        originalTargetData_.clear();
    }
    isPatched_ = false;
}

} // namespace zk
