#include "MicrosoftProject/MPPFilter/MPPCommon/MSPEScheduleIterator.h"

namespace zk {

MSPEScheduleIterator::MSPEScheduleIterator(const HNMSPEScheduleCalendar& calendar, SystemDate date, bool forward)
    : calendar_(calendar), forward_(forward), oneDay_(forward ? 86400 : -86400)
{
    day_ = HNMSPEScheduleCalendar::dayStart(date);
    weekday_ = HNMSPEScheduleCalendar::weekday(date);
    const MSPEWorkingDay& day = calendar_.workingDay(weekday_);
    if (day.isWorkingDay && !day.timePeriods.empty()) {
        takeEdgePeriodOfDay();
        found_ = true;
    } else {
        prepareNextIteration();
    }
}

void MSPEScheduleIterator::takeEdgePeriodOfDay()
{
    const auto& periods = calendar_.workingDay(weekday_).timePeriods;
    timePeriodCount_ = int64_t(periods.size());
    timePeriodIndex_ = forward_ ? 0 : timePeriodCount_ - 1;
    timePeriod_ = periods[size_t(timePeriodIndex_)];
}

bool MSPEScheduleIterator::nextTimePeriod(MSPEWorkingTimePeriod* period, int64_t* timePeriodIndex, SystemDate* date,
                                          uint32_t* flag)
{
    if (!found_)
        return false;
    if (period)
        *period = timePeriod_;
    if (timePeriodIndex)
        *timePeriodIndex = timePeriodIndex_;
    if (date)
        *date = day_;
    if (flag)
        *flag = flag_;
    prepareNextIteration();
    return true;
}

void MSPEScheduleIterator::prepareNextIteration()
{
    found_ = false;
    flag_ = 0;
    if (forward_ ? timePeriodIndex_ < timePeriodCount_ - 1 : timePeriodIndex_ > 0 && timePeriodCount_ > 0) {
        timePeriodIndex_ += forward_ ? 1 : -1;
        timePeriod_ = calendar_.workingDay(weekday_).timePeriods[size_t(timePeriodIndex_)];
        found_ = true;
        return;
    }
    // Weekdays step one per day, whatever a clock change does to the
    // fixed-length days.
    for (int i = 0; i < 7; ++i) {
        day_ = day_.dateByAddingTimeInterval(oneDay_);
        weekday_ = forward_ ? weekday_ % 7 + 1 : (weekday_ + 5) % 7 + 1;
        const MSPEWorkingDay& day = calendar_.workingDay(weekday_);
        if (day.isWorkingDay && !day.timePeriods.empty()) {
            takeEdgePeriodOfDay();
            flag_ |= kNewDayFlag;
            found_ = true;
            return;
        }
    }
}

} // namespace zk
