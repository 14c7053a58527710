#pragma once
// One piece of an assignment's timephased work: `duration` seconds of work
// from `startDate` to `endDate`. Its provider is the assignment collection
// reader; it has no UID of its own (uid() stays 0). Answers "Start",
// "Finish" and "Value" as MSPDI texts.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>

namespace zk {

class HNMSPISingleTimephasedDataReader : public HNMSPISingleObjectReaderBase {
public:
    HNMSPISingleTimephasedDataReader(int32_t assignmentUID, SystemDate startDate, SystemDate endDate,
                                     double duration, Object* reader)
        : HNMSPISingleObjectReaderBase(reader), assignmentUID_(assignmentUID), startDate_(startDate),
          endDate_(endDate), duration_(duration)
    {
    }

    int32_t assignmentUID() const { return assignmentUID_; }
    SystemDate startDate() const { return startDate_; }
    SystemDate endDate() const { return endDate_; }
    double duration() const { return duration_; }

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    int32_t assignmentUID_;
    SystemDate startDate_;
    SystemDate endDate_;
    double duration_;
};

} // namespace zk
