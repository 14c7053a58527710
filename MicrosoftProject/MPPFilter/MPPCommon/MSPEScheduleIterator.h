#pragma once
// Walks the working periods of a schedule calendar day by day, forwards or
// backwards, from the day of a date. Each period comes with its index in its
// day, the midnight of the day it lies on (days are 86400-second steps from
// the start day's midnight) and a flag word whose bit 1 says that the period
// opens a new day. The walk ends when no working day follows within seven
// days.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"

namespace zk {

class MSPEScheduleIterator {
public:
    static constexpr uint32_t kNewDayFlag = 1;

    MSPEScheduleIterator(const HNMSPEScheduleCalendar& calendar, SystemDate date, bool forward);

    // Hands out the next period into the outputs given and moves on; false
    // when the walk is over.
    bool nextTimePeriod(MSPEWorkingTimePeriod* period, int64_t* timePeriodIndex, SystemDate* date,
                        uint32_t* flag);

private:
    void prepareNextIteration();
    // Takes the first (forward) or last (backward) period of the current day.
    void takeEdgePeriodOfDay();

    const HNMSPEScheduleCalendar& calendar_;
    bool forward_ = true;
    bool found_ = false;
    int64_t weekday_ = 1;
    int64_t timePeriodIndex_ = 0;
    SystemDate day_;
    int64_t timePeriodCount_ = 0;
    MSPEWorkingTimePeriod timePeriod_;
    uint32_t flag_ = 0;
    double oneDay_ = 86400;
};

} // namespace zk
