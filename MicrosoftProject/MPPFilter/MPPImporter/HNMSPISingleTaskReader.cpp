#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPConstraintReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQTaskAdapter.h"

#include <climits>
#include <stdexcept>

namespace zk {

HNMSPISingleTaskReader::HNMSPISingleTaskReader(int32_t uid, HNMSPIMPPTaskReader* reader)
    : HNMSPISingleObjectReaderBase(uid, reader)
    , taskReader_(reader)
{
    if (!taskReader_->isValidUID(uid))
        throw std::logic_error(
            "Attempt to create reader for task with invalid UID=" + std::to_string(uid) + " (may be deleted task).");
    HNMSPIMPPProjectReader* project = taskReader_->parentReader();
    if (!project)
        throw std::logic_error("Can not get Project Reader from Single Task Reader.");
    HNMSPIMPPConstraintReader* constraints = project->constraintReader();
    if (!constraints)
        throw std::logic_error("Can not get Constraint Reader from Project Reader.");
    const MPPPredecessorLinkMap& links = constraints->taskPredcessorMap();
    if (auto found = links.find(uid); found != links.end())
        predecessorLinkReaders_ = found->second;
}

Ref<HNMSPISingleTaskReader> HNMSPISingleTaskReader::forFilter(int32_t uid, HNMSPIMPPTaskReader* reader)
{
    return make<HNMSPISingleTaskReader>(uid, reader);
}

bool HNMSPISingleTaskReader::taskUID(int32_t* value, Error*) const
{
    *value = uid();
    return true;
}

bool HNMSPISingleTaskReader::taskID(int32_t* value, Error*) const
{
    int64_t id = taskReader_->objectIDforUniqueID(uid());
    if (id < 0 || id > INT32_MAX)
        return false;
    *value = int32_t(id);
    return true;
}

bool HNMSPISingleTaskReader::taskTotalCost(double* value, Error* error) const
{
    return taskReader_->taskTotalCost(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskActualCost(double* value, Error* error) const
{
    return taskReader_->taskActualCost(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskRemainingCost(double* value, Error* error) const
{
    return taskReader_->taskRemainingCost(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskCost(double* value, Error* error) const
{
    return taskReader_->taskCost(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskFixedCost(double* value, Error* error) const
{
    return taskReader_->taskFixedCost(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskWork(int64_t* value, Error* error) const
{
    return taskReader_->taskWork(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskActualWork(int64_t* value, Error* error) const
{
    return taskReader_->taskActualWork(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskRemainingWork(int64_t* value, Error* error) const
{
    return taskReader_->taskRemainingWork(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskDuration(int64_t* value, Error* error) const
{
    return taskReader_->taskDuration(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskConstraintType(int16_t* value, Error* error) const
{
    return taskReader_->taskConstraintType(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskDurationUnits(int16_t* value, Error* error) const
{
    return taskReader_->taskDurationUnits(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskFixedCostAccrual(int16_t* value, Error* error) const
{
    return taskReader_->taskFixedCostAccrual(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskOutlineLevel(int16_t* value, Error* error) const
{
    return taskReader_->taskOutlineLevel(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPercentComplete(int16_t* value, Error* error) const
{
    return taskReader_->taskPercentComplete(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPercentWorkComplete(int16_t* value, Error* error) const
{
    return taskReader_->taskPercentWorkComplete(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPriority(int16_t* value, Error* error) const
{
    return taskReader_->taskPriority(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskType(int16_t* value, Error* error) const
{
    return taskReader_->taskType(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskParentUID(int32_t* value, Error* error) const
{
    return taskReader_->taskParentUID(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskConstraintDate(SystemDate* value, Error* error) const
{
    return taskReader_->taskConstraintDate(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskEarlyFinish(SystemDate* value, Error* error) const
{
    return taskReader_->taskEarlyFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskEarlyStart(SystemDate* value, Error* error) const
{
    return taskReader_->taskEarlyStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskFinish(SystemDate* value, Error* error) const
{
    return taskReader_->taskFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskStart(SystemDate* value, Error* error) const
{
    return taskReader_->taskStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskLateFinish(SystemDate* value, Error* error) const
{
    return taskReader_->taskLateFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskLateStart(SystemDate* value, Error* error) const
{
    return taskReader_->taskLateStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskManualStart(SystemDate* value, Error* error) const
{
    return taskReader_->taskManualStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskManualFinish(SystemDate* value, Error* error) const
{
    return taskReader_->taskManualFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPreLeveledFinish(SystemDate* value, Error* error) const
{
    return taskReader_->taskPreLeveledFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPreLeveledStart(SystemDate* value, Error* error) const
{
    return taskReader_->taskPreLeveledStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskActualFinish(SystemDate* value, Error* error) const
{
    return taskReader_->taskActualFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskActualStart(SystemDate* value, Error* error) const
{
    return taskReader_->taskActualStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskScheduledFinish(SystemDate* value, Error* error) const
{
    return taskReader_->taskScheduledFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskScheduledStart(SystemDate* value, Error* error) const
{
    return taskReader_->taskScheduledStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskDurationIsElapsed(bool* value, Error* error) const
{
    return taskReader_->taskDurationIsElapsed(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskEffortDriven(bool* value, Error* error) const
{
    return taskReader_->taskEffortDriven(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskMilestone(bool* value, Error* error) const
{
    return taskReader_->taskMilestone(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskHammock(bool* value, Error* error) const
{
    return taskReader_->taskHammock(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPreHammock(bool* value, Error* error) const
{
    return taskReader_->taskPreHammock(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPostHammock(bool* value, Error* error) const
{
    return taskReader_->taskPostHammock(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskEstimated(bool* value, Error* error) const
{
    return taskReader_->taskEstimated(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskExpanded(bool* value, Error* error) const
{
    return taskReader_->taskExpanded(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskIsNull(bool* value, Error* error) const
{
    return taskReader_->taskIsNull(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskManual(bool* value, Error* error) const
{
    return taskReader_->taskManual(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskSummary(bool* value, Error* error) const
{
    return taskReader_->taskSummary(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskName(std::string* value, Error* error) const
{
    return taskReader_->taskName(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskNotes(std::string* value, Error* error) const
{
    return taskReader_->taskNotes(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPinnedDuration(std::string* value, Error* error) const
{
    return taskReader_->taskPinnedDuration(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPinnedFinish(std::string* value, Error* error) const
{
    return taskReader_->taskPinnedFinish(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskPinnedStart(std::string* value, Error* error) const
{
    return taskReader_->taskPinnedStart(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskCustomFields(
    std::vector<Ref<HNMSPISingleExtendedAttribute>>* value, Error* error) const
{
    return taskReader_->taskCustomFields(value, uid(), error);
}

bool HNMSPISingleTaskReader::taskFlag(bool* value, int8_t flagNumber, Error* error) const
{
    return taskReader_->taskFlag(value, flagNumber, uid(), error);
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISingleTaskReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQTaskAdapter>(this);
}

} // namespace zk
