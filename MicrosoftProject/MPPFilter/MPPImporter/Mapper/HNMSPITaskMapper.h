#pragma once
// Turns one MS Project task, read through path queries, into one "task"
// element of a plan scenario. The children are written in the order the
// plan's reader takes them. The mapper also raises the frame's largest task
// UID, registers hammock tasks and records the custom-field names in use.
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPINoteMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIObjectMapperBase.h"

#include <cstdint>
#include <string>

namespace zk {

class HNMSPITaskMapper : public HNMSPIObjectMapperBase {
public:
    HNMSPITaskMapper(HNMSPIMapper& mapper, bool scheduleFromStart, MSPIUserDataTOCElements& userDataTOCElements,
                     int64_t* mspTaskMaxId);

    // Null when the task has a task type the plan does not know.
    Ref<HNMSPCXMLElement> newTaskFromMSPTask(HNMSPIXQuery& task);

    int64_t mspTaskUID() const { return mspTaskUID_; }
    bool userDataChanged() const { return userDataChanged_; }

    // The elapsed text ("2.000ed") of an elapsed duration in seconds in the
    // MS Project duration unit, and in *effortSeconds the working seconds it
    // stands for (8 hours a day, 40 a week, 160 a month).
    static std::string mapElapsedDuration(int64_t seconds, int64_t units, double* effortSeconds);

private:
    int64_t mspTaskUID_ = -1;
    MSPIUserDataTOCElements& userDataTOCElements_;
    bool mspScheduleFromStart_;
    int64_t* mspTaskMaxId_;
    bool userDataChanged_ = false;
};

} // namespace zk
