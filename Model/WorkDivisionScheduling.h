#pragma once
// The work calculator of a task or of one schedule: the schedules of
// everybody working (each snapshot with its rate), the granularity of dates
// and how the days of several schedules are combined. This is the part that
// the work-time queries and the duration XML use; the scheduling engine
// builds its date placement on it.

#include "Model/Efficiency.h"
#include "Model/Schedule.h"
#include "Model/WorkDay.h"
#include "Model/WorkDayIterator.h"
#include "Platform/Foundation/Object.h"

#include <vector>

namespace zk {

class ZKDateTime;

class WorkDivisionScheduling : public Object {
public:
    // 0 exact, 1 hours, 2 days.
    WorkDivisionScheduling(std::vector<ScheduleAndEfficiency> schedules, unsigned granularity,
                           WorkDayCombiner combiner);

    const std::vector<ScheduleAndEfficiency>& schedules() const { return schedules_; }
    unsigned granularity() const { return granularity_; }
    WorkDayCombiner combiner() const { return combiner_; }

    // The working seconds between two dates over the combined schedules;
    // minus the reverse when the end lies before the start.
    double durationBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const;
    // The effort in seconds done between two dates (working seconds weighted
    // by the rates); minus the reverse when the end lies before the start.
    double effortBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const;

private:
    std::vector<ScheduleAndEfficiency> schedules_;
    unsigned granularity_;
    WorkDayCombiner combiner_;
};

} // namespace zk
