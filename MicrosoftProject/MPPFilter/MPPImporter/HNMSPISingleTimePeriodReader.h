#pragma once
// The date range of a week day or a calendar exception. Its provider is the
// week-day or exception reader that owns it. Answers "FromDate" and "ToDate"
// as date-time texts.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISimpleObjectReaderBase.h"
#include "Platform/Foundation/SystemDate.h"

#include <memory>
#include <string>

namespace zk {

class HNMSPISingleTimePeriodReader : public HNMSPISimpleObjectReaderBase {
public:
    HNMSPISingleTimePeriodReader(SystemDate fromDate, SystemDate toDate, Object* owner)
        : HNMSPISimpleObjectReaderBase(owner), fromDate_(fromDate), toDate_(toDate)
    {
    }

    SystemDate fromDate() const { return fromDate_; }
    SystemDate toDate() const { return toDate_; }
    // "HNMSPISingleTimePeriodReader fromDate=<date> toDate=<date>".
    std::string description() const;

protected:
    std::unique_ptr<HNMSPIXQAdapter> newXQAdapter() override;

private:
    SystemDate fromDate_;
    SystemDate toDate_;
};

} // namespace zk
