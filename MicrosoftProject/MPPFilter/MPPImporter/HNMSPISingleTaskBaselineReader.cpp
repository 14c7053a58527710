#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskBaselineReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPFixedDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMPPVarDataReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace zk {

namespace {

// Baseline 0 in the var data (versions 14 to 16) and in the fixed data
// (versions 9 and 12), then the groups of baselines 1 to 10.
enum : int32_t {
    kCost0Var = 109, kDuration0Var = 111, kFinish0Var = 113, kStart0Var = 115,
    kBaselineCost0Fixed = 110, kDuration0Fixed = 112, kFinish0Fixed = 114, kStart0Fixed = 116,
    kBaselineCostGroup = 118, kDurationGroup = 130, kFinishGroup = 142, kStartGroup = 154, kBaselineWorkGroup = 166,
    kBaselineWork0Fixed = 117,
};
// Baseline 0 work in the var data of format 14.
constexpr int32_t kWork0VarProperty14 = 1;

const char* yesNoFlag(bool b) { return b ? "YES" : "NO"; }

// Format 9 keeps a task's baselines 1 to 10 together in one var value: i32
// size, i32 count, then that many pairs of u32 field and i32 place of the
// field's value inside the block. A field is named by the property ID that
// format 12 gives it, in its low 16 bits.
constexpr int32_t kPackedBaselinesProperty9 = 163;

// The place of a field's value inside the task's packed block, if it holds one.
std::optional<int32_t> packedBaselineField(HNMPPVarDataReader& var, int32_t taskUID, int32_t field)
{
    int32_t count = 0, size = 0;
    if (!var.getDataSize(&size, taskUID, kPackedBaselinesProperty9) ||
        !var.readDataInt(&count, taskUID, kPackedBaselinesProperty9, 4))
        return std::nullopt;
    count = std::clamp(count, 0, std::max(0, (size - 8) / 8));
    for (int32_t n = 0; n < count; ++n) {
        uint32_t name = 0;
        int32_t place = 0;
        if (!var.readDataUInt(&name, taskUID, kPackedBaselinesProperty9, 8 + 8 * n) ||
            !var.readDataInt(&place, taskUID, kPackedBaselinesProperty9, 12 + 8 * n))
            return std::nullopt;
        if (int32_t(name & 0xFFFF) == field)
            return place;
    }
    return std::nullopt;
}

} // namespace

HNMSPISingleTaskBaselineReader::HNMSPISingleTaskBaselineReader(int32_t taskUID, int32_t baselineNumber,
                                                               HNMSPIMPPDataDirectoryReader* reader)
    : HNMSPIMPPAbsBaselineReader(taskUID, baselineNumber)
{
    if (baselineNumber < 0 || baselineNumber > 10)
        throw std::logic_error("      Invalid baseline number: " + std::to_string(baselineNumber));
    if (!reader)
        throw std::logic_error("Reader is not specified for this baseline reader.");
    MPPPropertyList_ = reader->MPPPropertyList();
    const HNMSPIMPPPropertyList& list = *MPPPropertyList_;
    HNMPPFixedDataReader* fixed = reader->fixedDataReader();
    HNMPPVarDataReader* var = reader->varDataReader();
    HNMSPIMPPProjectReader* project = reader->parentReader();
    int32_t id = 0;

    if (baselineNumber >= 1) {
        if (!project || !var)
            return;
        if (list.mppVersion() == 9 && !list.propertyID(&id, kBaselineCostGroup, baselineNumber)) {
            readPackedBaseline(*var, taskUID, baselineNumber);
            return;
        }
        if (list.propertyID(&id, kBaselineCostGroup, baselineNumber))
            hasCost_ = project->customFieldDoubleValue(&taskCost_, var, taskUID, id, nullptr, nullptr);
        if (list.propertyID(&id, kDurationGroup, baselineNumber))
            hasDuration_ = project->customFieldIntValue(&taskDuration_, var, taskUID, id, nullptr, nullptr);
        if (list.propertyID(&id, kFinishGroup, baselineNumber))
            hasFinish_ = project->customFieldTimestampValue(&taskFinish_, var, taskUID, id, nullptr, nullptr);
        if (list.propertyID(&id, kStartGroup, baselineNumber))
            hasStart_ = project->customFieldTimestampValue(&taskStart_, var, taskUID, id, nullptr, nullptr);
        if (list.propertyID(&id, kBaselineWorkGroup, baselineNumber))
            hasWork_ = project->customFieldDoubleValue(&taskWork_, var, taskUID, id, nullptr, nullptr);
        return;
    }

    // Format-14 task records keep baseline 0 in the var data, also in the
    // format-9 and format-12 saves that hold them: their lists give the
    // fixed offsets of format 14, which has none for baseline 0 but its work
    // (byte 176 is another field there).
    int32_t version = list.mppVersion();
    const bool format14Records = version == 14 || version == 15 || version == 16 ||
                                 ((version == 9 || version == 12) && !list.propertyOffset(&id, kStart0Fixed));
    if (format14Records) {
        if (var) {
            if (list.propertyID(&id, kCost0Var))
                hasCost_ = var->readDataDouble(&taskCost_, taskUID, id, 0);
            if (list.propertyID(&id, kDuration0Var))
                hasDuration_ = var->readDataInt(&taskDuration_, taskUID, id, 0);
            if (list.propertyID(&id, kFinish0Var))
                hasFinish_ = var->readDataTimestamp(&taskFinish_, taskUID, id, 0);
            if (list.propertyID(&id, kStart0Var))
                hasStart_ = var->readDataTimestamp(&taskStart_, taskUID, id, 0);
            // Work lies in property 1 beside the format-14 IDs of the others
            // (formats 15 and 16 keep it elsewhere).
            if (version != 15 && version != 16 && list.propertyID(&id, kCost0Var))
                hasWork_ = var->readDataDouble(&taskWork_, taskUID, kWork0VarProperty14, 0);
        }
    } else if (version == 9 || version == 12) {
        if (fixed) {
            if (list.propertyOffset(&id, kBaselineCost0Fixed))
                hasCost_ = fixed->readDataDouble(&taskCost_, taskUID, id);
            if (list.propertyOffset(&id, kDuration0Fixed))
                hasDuration_ = fixed->readDataInt(&taskDuration_, taskUID, id);
            if (list.propertyOffset(&id, kFinish0Fixed))
                hasFinish_ = fixed->readDataTimestamp(&taskFinish_, taskUID, id);
            if (list.propertyOffset(&id, kStart0Fixed))
                hasStart_ = fixed->readDataTimestamp(&taskStart_, taskUID, id);
            if (list.propertyOffset(&id, kBaselineWork0Fixed))
                hasWork_ = fixed->readDataDouble(&taskWork_, taskUID, id);
        }
    } else {
        logWarning("      WARNING: Reading of Baseline properties is not supported in MPP " + std::to_string(version)
                   + " version. Use defaults.");
    }
}

void HNMSPISingleTaskBaselineReader::readPackedBaseline(HNMPPVarDataReader& var, int32_t taskUID, int32_t baselineNumber)
{
    const HNMSPIMPPPropertyList& names = HNMSPIMPP12PropertyList::shared();
    int32_t field = 0;
    auto place = [&](int32_t group) {
        return names.propertyID(&field, group, baselineNumber) ? packedBaselineField(var, taskUID, field)
                                                               : std::nullopt;
    };
    const int32_t block = kPackedBaselinesProperty9;
    if (auto at = place(kBaselineCostGroup))
        hasCost_ = var.readDataDouble(&taskCost_, taskUID, block, *at);
    if (auto at = place(kDurationGroup))
        hasDuration_ = var.readDataInt(&taskDuration_, taskUID, block, *at);
    if (auto at = place(kFinishGroup))
        hasFinish_ = var.readDataTimestamp(&taskFinish_, taskUID, block, *at);
    if (auto at = place(kStartGroup))
        hasStart_ = var.readDataTimestamp(&taskStart_, taskUID, block, *at);
    if (auto at = place(kBaselineWorkGroup))
        hasWork_ = var.readDataDouble(&taskWork_, taskUID, block, *at);
}

// Any value of the baseline counts: a baseline may hold only a cost or only
// work. Fixed fields read zero where the baseline holds nothing, and dates
// read as none.
bool HNMSPISingleTaskBaselineReader::hasBaselineData() const
{
    return hasStart_ || hasFinish_ || (hasDuration_ && taskDuration_ != 0) || (hasCost_ && taskCost_ != 0)
        || (hasWork_ && taskWork_ != 0);
}

std::string HNMSPISingleTaskBaselineReader::description() const
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<HNMSPISingleTaskBaselineReader uid=%d baseline=%d>", uid(), baselineNumber());
    std::string text = buffer;
    std::snprintf(buffer, sizeof buffer, "  hasCost=%s hasDuration=%s hasFinish=%s hasStart=%s hasWork=%s ",
                  yesNoFlag(hasCost_), yesNoFlag(hasDuration_), yesNoFlag(hasFinish_), yesNoFlag(hasStart_), yesNoFlag(hasWork_));
    return text + buffer;
}

} // namespace zk
