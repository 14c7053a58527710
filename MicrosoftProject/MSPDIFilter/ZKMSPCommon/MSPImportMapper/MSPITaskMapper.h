#pragma once
// Turns one MSPDI "Task" into a plan "task" element: title, type, schedule
// type, levelled start, priority, effort, completion, locked dates, what the
// task recalculates, fixed cost, note, custom fields, dependencies and its
// constraint, in the order the plan reader expects them.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include <cstdint>

namespace zk {

class MSPIMapper;
class MSPIProjectMapper;

class MSPITaskMapper {
public:
    MSPITaskMapper(MSPIMapper& mapper, MSPIProjectMapper& projectMapper, bool scheduleFromStart)
        : mapper_(mapper), projectMapper_(projectMapper), mspScheduleFromStart_(scheduleFromStart)
    {
    }

    // Throws for a task without UID or of an unknown type.
    Ref<HNMSPCXMLElement> newTaskFromMSPTask(HNMSPCXMLElement& task);

    int64_t mspTaskUID() const { return mspTaskUID_; }
    bool userDataChanged() const { return userDataChanged_; }

private:
    void addLockedDates(HNMSPCXMLElement& task, HNMSPCXMLElement& zklxTask, bool manual, bool summary,
                        int64_t constraintType, const std::optional<std::string>& start,
                        const std::optional<std::string>& finish, std::optional<std::string>& constraintDate);
    void addDependencies(HNMSPCXMLElement& task, HNMSPCXMLElement& zklxTask);

    MSPIMapper& mapper_;
    MSPIProjectMapper& projectMapper_;
    bool mspScheduleFromStart_;
    int64_t mspTaskUID_ = -1;
    bool userDataChanged_ = false;
};

} // namespace zk
