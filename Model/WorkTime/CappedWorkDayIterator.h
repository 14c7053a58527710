#pragma once
// A work-day walk capped at two moments: the days before the start's day or
// after the end's day end the walk, the start's day keeps only its work at
// or after the start's time, and the end's day only its work before the
// end's time. The days in between come as the inner walk gives them, also
// when nobody works on them.

#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/WorkDayIterator.h"

#include <optional>
#include <utility>

namespace zk {

class CappedWorkDayIterator {
public:
    CappedWorkDayIterator(DateTime start, DateTime end, WorkDayIterator iterator)
        : start_(start), end_(end), iterator_(std::move(iterator)) {}

    // The next (day number, clipped work day), or none once the walk is over.
    std::optional<std::pair<int64_t, WorkDay>> next();

    DateTime start() const { return start_; }
    DateTime end() const { return end_; }

private:
    DateTime start_;
    DateTime end_;
    WorkDayIterator iterator_;
};

} // namespace zk
