#pragma once
// The operations of a reader of an MPP file's tasks ("TBkndTask"), by task
// UID. Implemented by HNMSPIMPPTaskReader, whose header says how each answer
// is read.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsObjCollectionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMSPIMPPAbsTaskReader : public virtual HNMSPIMPPAbsObjCollectionReader {
public:
    // Task UID → parent task UID.
    virtual const std::map<int32_t, int32_t>& parentTaskMap() const = 0;
    virtual bool taskUID(int32_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskID(int32_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskParentUID(int32_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskOutlineLevel(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskName(std::string* value, int32_t uid, Error* error) = 0;
    virtual bool taskNotes(std::string* value, int32_t uid, Error* error) = 0;
    virtual bool taskDuration(int64_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskDurationUnits(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskDurationIsElapsed(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskEstimated(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskWork(int64_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskActualWork(int64_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskRemainingWork(int64_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskCost(double* value, int32_t uid, Error* error) = 0;
    virtual bool taskTotalCost(double* value, int32_t uid, Error* error) = 0;
    virtual bool taskActualCost(double* value, int32_t uid, Error* error) = 0;
    virtual bool taskRemainingCost(double* value, int32_t uid, Error* error) = 0;
    virtual bool taskFixedCost(double* value, int32_t uid, Error* error) = 0;
    virtual bool taskFixedCostAccrual(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskStart(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskFinish(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskManualStart(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskManualFinish(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskEarlyStart(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskEarlyFinish(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskLateStart(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskLateFinish(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskActualStart(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskActualFinish(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskScheduledStart(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskScheduledFinish(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskPreLeveledStart(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskPreLeveledFinish(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskConstraintType(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskConstraintDate(SystemDate* value, int32_t uid, Error* error) = 0;
    virtual bool taskPercentComplete(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskPercentWorkComplete(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskPriority(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskType(int16_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskPinnedDuration(std::string* value, int32_t uid, Error* error) = 0;
    virtual bool taskPinnedStart(std::string* value, int32_t uid, Error* error) = 0;
    virtual bool taskPinnedFinish(std::string* value, int32_t uid, Error* error) = 0;
    virtual bool taskEffortDriven(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskExpanded(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskMilestone(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskHammock(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskPreHammock(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskPostHammock(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskOleLinkMeta(uint8_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskOleLink(uint8_t* value, int32_t uid, Error* error) = 0;
    virtual bool taskManual(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskIsNull(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskSummary(bool* value, int32_t uid, Error* error) = 0;
    virtual bool taskCustomFields(std::vector<Ref<HNMSPISingleExtendedAttribute>>* value, int32_t uid,
                                  Error* error) = 0;
    // Custom flag 1 to 20; another number answers false without an error.
    virtual bool taskFlag(bool* value, int8_t flagNumber, int32_t uid, Error* error) = 0;
    // Baseline 0 to 10 marked on the task; another index answers false
    // without an error.
    virtual bool hasBaseline(bool* value, int32_t uid, int32_t index, Error* error) = 0;
};

} // namespace zk
