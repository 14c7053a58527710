#pragma once
// One working time of a week day or of a calendar exception: from and to as
// microseconds since midnight. Its provider is the week-day or exception
// reader it belongs to. Answers "FromTime" and "ToTime" as "H:MM:SS".

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISimpleObjectReaderBase.h"

#include <cstdint>
#include <memory>

namespace zk {

class HNMSPISingleWorkingTimeReader : public HNMSPISimpleObjectReaderBase {
public:
    HNMSPISingleWorkingTimeReader(int64_t fromTime, int64_t toTime, Object* owner)
        : HNMSPISimpleObjectReaderBase(owner), fromTimeSpan_(fromTime), toTimeSpan_(toTime)
    {
    }

    int64_t fromTimeSpan() const { return fromTimeSpan_; }
    int64_t toTimeSpan() const { return toTimeSpan_; }

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    int64_t fromTimeSpan_;
    int64_t toTimeSpan_;
};

} // namespace zk
