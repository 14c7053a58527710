#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleResourceBaselineReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"

#include <cstdio>
#include <stdexcept>

namespace zk {

namespace {

enum : int32_t { kCost0Fixed = 50, kWork0Fixed = 51, kCostGroup = 64, kWorkGroup = 76, kMarker0 = 88, kMarkerGroup = 89 };

const char* yesNo(bool b) { return b ? "YES" : "NO"; }

} // namespace

HNMSPISingleResourceBaselineReader::HNMSPISingleResourceBaselineReader(int32_t resourceUID, int32_t baselineNumber,
                                                                       HNMSPIMPPDataDirectoryReader* reader)
    : HNMSPIMPPAbsBaselineReader(resourceUID, baselineNumber)
{
    if (baselineNumber < 0 || baselineNumber > 10)
        throw std::logic_error("Invalid baseline number: " + std::to_string(baselineNumber));
    if (!reader)
        throw std::logic_error("Reader is not specified for this baseline reader.");
    MPPPropertyList_ = reader->MPPPropertyList();
    const HNMSPIMPPPropertyList& list = *MPPPropertyList_;
    HNMPPFixedDataReader* fixed = reader->fixedDataReader();
    HNMPPVarDataReader* var = reader->varDataReader();
    HNMSPIMPPProjectReader* project = reader->parentReader();
    int32_t version = list.mppVersion();
    int32_t id = 0;

    // Version 9 marks no baseline: every one counts as set.
    if (version >= 12) {
        bool known = baselineNumber == 0 ? list.propertyID(&id, kMarker0)
                                         : list.propertyID(&id, kMarkerGroup, baselineNumber);
        isSet_ = known && var && var->hasDataForObjectUID(resourceUID, id);
    } else {
        isSet_ = true;
    }

    if (baselineNumber >= 1) {
        if (!project || !var)
            return;
        if (list.propertyID(&id, kCostGroup, baselineNumber))
            hasCost_ = project->customFieldDoubleValue(&resourceCost_, var, resourceUID, id, nullptr, nullptr);
        if (list.propertyID(&id, kWorkGroup, baselineNumber))
            hasWork_ = project->customFieldDoubleValue(&resourceWork_, var, resourceUID, id, nullptr, nullptr);
        return;
    }
    if (!fixed)
        return;
    if (list.propertyOffset(&id, kCost0Fixed))
        hasCost_ = fixed->readDataDouble(&resourceCost_, resourceUID, id);
    if (list.propertyOffset(&id, kWork0Fixed))
        hasWork_ = fixed->readDataDouble(&resourceWork_, resourceUID, id);
}

std::string HNMSPISingleResourceBaselineReader::description() const
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<HNMSPISingleResourceBaselineReader uid=%d baseline=%d>  hasCost=%s hasWork=%s ",
                  uid(), baselineNumber(), yesNo(hasCost_), yesNo(hasWork_));
    return buffer;
}

} // namespace zk
