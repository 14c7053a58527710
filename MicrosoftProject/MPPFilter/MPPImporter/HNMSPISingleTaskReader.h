#pragma once
// One task of an MPP plan. Its getters forward to the task collection reader
// with this task's UID; its predecessor links are those the constraint
// reader filed under the task. Only the UID predicate applies to tasks.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk {

class HNMSPIMPPTaskReader;

class HNMSPISingleTaskReader : public HNMSPISingleObjectReaderBase {
public:
    // Throws std::logic_error for a UID the task reader does not hold, and
    // when the task reader has no project reader or that no constraint
    // reader.
    HNMSPISingleTaskReader(int32_t uid, HNMSPIMPPTaskReader* reader);
    static Ref<HNMSPISingleTaskReader> forFilter(int32_t uid, HNMSPIMPPTaskReader* reader);

    HNMSPIMPPTaskReader* taskReader() const { return taskReader_; }
    const std::vector<Ref<HNMSPISinglePredecessorLinkReader>>& predecessorLinkReaders() const
    {
        return predecessorLinkReaders_;
    }

    // Always true.
    bool taskUID(int32_t* value, Error* error) const;
    // False without an error when the task has no ID.
    bool taskID(int32_t* value, Error* error) const;

    bool taskTotalCost(double* value, Error* error) const;
    bool taskActualCost(double* value, Error* error) const;
    bool taskRemainingCost(double* value, Error* error) const;
    bool taskCost(double* value, Error* error) const;
    bool taskFixedCost(double* value, Error* error) const;
    bool taskWork(int64_t* value, Error* error) const;
    bool taskActualWork(int64_t* value, Error* error) const;
    bool taskRemainingWork(int64_t* value, Error* error) const;
    bool taskDuration(int64_t* value, Error* error) const;
    bool taskConstraintType(int16_t* value, Error* error) const;
    bool taskDurationUnits(int16_t* value, Error* error) const;
    bool taskFixedCostAccrual(int16_t* value, Error* error) const;
    bool taskOutlineLevel(int16_t* value, Error* error) const;
    bool taskPercentComplete(int16_t* value, Error* error) const;
    bool taskPercentWorkComplete(int16_t* value, Error* error) const;
    bool taskPriority(int16_t* value, Error* error) const;
    bool taskType(int16_t* value, Error* error) const;
    bool taskParentUID(int32_t* value, Error* error) const;
    bool taskConstraintDate(SystemDate* value, Error* error) const;
    bool taskEarlyFinish(SystemDate* value, Error* error) const;
    bool taskEarlyStart(SystemDate* value, Error* error) const;
    bool taskFinish(SystemDate* value, Error* error) const;
    bool taskStart(SystemDate* value, Error* error) const;
    bool taskLateFinish(SystemDate* value, Error* error) const;
    bool taskLateStart(SystemDate* value, Error* error) const;
    bool taskManualStart(SystemDate* value, Error* error) const;
    bool taskManualFinish(SystemDate* value, Error* error) const;
    bool taskPreLeveledFinish(SystemDate* value, Error* error) const;
    bool taskPreLeveledStart(SystemDate* value, Error* error) const;
    bool taskActualFinish(SystemDate* value, Error* error) const;
    bool taskActualStart(SystemDate* value, Error* error) const;
    bool taskScheduledFinish(SystemDate* value, Error* error) const;
    bool taskScheduledStart(SystemDate* value, Error* error) const;
    bool taskDurationIsElapsed(bool* value, Error* error) const;
    bool taskEffortDriven(bool* value, Error* error) const;
    bool taskMilestone(bool* value, Error* error) const;
    bool taskHammock(bool* value, Error* error) const;
    bool taskPreHammock(bool* value, Error* error) const;
    bool taskPostHammock(bool* value, Error* error) const;
    bool taskEstimated(bool* value, Error* error) const;
    bool taskExpanded(bool* value, Error* error) const;
    bool taskIsNull(bool* value, Error* error) const;
    bool taskManual(bool* value, Error* error) const;
    bool taskSummary(bool* value, Error* error) const;
    // Texts are appended.
    bool taskName(std::string* value, Error* error) const;
    bool taskNotes(std::string* value, Error* error) const;
    bool taskPinnedDuration(std::string* value, Error* error) const;
    bool taskPinnedFinish(std::string* value, Error* error) const;
    bool taskPinnedStart(std::string* value, Error* error) const;
    bool taskCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* value, Error* error) const;
    bool taskFlag(bool* value, int8_t flagNumber, Error* error) const;

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    HNMSPIMPPTaskReader* taskReader_;
    std::vector<Ref<HNMSPISinglePredecessorLinkReader>> predecessorLinkReaders_;
};

} // namespace zk
