#pragma once
// One stretch of work within a day at one rate. Times are seconds since the
// day's midnight (elapsed seconds on a clock-change day); the efficiency is
// the sum of the rates of everybody working during the stretch. Spans compare
// by their times only: equal spans may work at different rates.

#include "Model/WorkTime/Efficiency.h"
#include "Model/WorkTime/Effort.h"
#include "Model/WorkTime/TimeOfDay.h"
#include "Model/WorkTime/WorkDuration.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class WorkSpanPieces;

class WorkSpan {
public:
    constexpr WorkSpan() = default;
    constexpr WorkSpan(TimeOfDay startTime, TimeOfDay endTime, Efficiency efficiency = Efficiency::standard)
        : startTime_(startTime), endTime_(endTime), efficiency_(efficiency) {}

    constexpr TimeOfDay startTime() const { return startTime_; }
    constexpr TimeOfDay endTime() const { return endTime_; }
    constexpr Efficiency efficiency() const { return efficiency_; }
    constexpr void setStartTime(TimeOfDay t) { startTime_ = t; }
    constexpr void setEndTime(TimeOfDay t) { endTime_ = t; }
    constexpr void setEfficiency(Efficiency f) { efficiency_ = f; }

    constexpr WorkDuration totalDuration() const { return endTime_ - startTime_; }
    constexpr Effort totalEffort() const { return totalDuration() * efficiency_; }

    // Working seconds of the span at or after t, and before t.
    constexpr WorkDuration durationAfter(TimeOfDay after) const
    {
        if (after <= startTime_)
            return totalDuration();
        if (after >= endTime_)
            return WorkDuration(0);
        return endTime_ - after;
    }
    constexpr WorkDuration durationBefore(TimeOfDay before) const
    {
        if (before <= startTime_)
            return WorkDuration(0);
        if (before >= endTime_)
            return totalDuration();
        return before - startTime_;
    }
    constexpr Effort effortAfter(TimeOfDay after) const { return durationAfter(after) * efficiency_; }
    constexpr Effort effortBefore(TimeOfDay before) const { return durationBefore(before) * efficiency_; }

    // When an effort begun at forStart is done, working at this span's rate
    // from max(forStart, startTime). Not limited to endTime: a later answer
    // means the effort does not fit in the rest of the span.
    constexpr TimeOfDay end(TimeOfDay forStart, Effort andEffort) const
    {
        return (forStart > startTime_ ? forStart : startTime_) + andEffort / efficiency_;
    }
    // When an effort must begin to be done by forEnd; not limited to startTime.
    constexpr TimeOfDay start(TimeOfDay forEnd, Effort andEffort) const
    {
        return (forEnd < endTime_ ? forEnd : endTime_) - andEffort / efficiency_;
    }

    // The pieces of the span outside start...end (none, one or two). A range
    // that neither overlaps nor touches the span leaves it whole; so does a
    // range that begins exactly at the span's end.
    WorkSpanPieces subtracting(TimeOfDay start, TimeOfDay end) const;

    // The common part of two spans at the sum of their rates. Spans that only
    // touch give a span of length 0 at the touching time.
    constexpr std::optional<WorkSpan> intersection(const WorkSpan& with) const
    {
        if (endTime_ < with.startTime_ || with.endTime_ < startTime_)
            return std::nullopt;
        return WorkSpan(startTime_ > with.startTime_ ? startTime_ : with.startTime_,
                        endTime_ < with.endTime_ ? endTime_ : with.endTime_,
                        efficiency_ + with.efficiency_);
    }

    // A span given in wall-clock seconds on a day, turned into seconds elapsed
    // since that day's midnight (differs only on a clock-change day); the rate
    // becomes standard. Defined with the clock-change table (WeirdDay.cpp).
    WorkSpan mapped(int64_t toDay) const;

    // "08:00:00 - 12:00:00 = 100%"
    std::string debugDescription() const;

    friend constexpr bool operator==(const WorkSpan& a, const WorkSpan& b)
    {
        return a.startTime_ == b.startTime_ && a.endTime_ == b.endTime_;
    }
    friend constexpr bool operator<(const WorkSpan& a, const WorkSpan& b) { return a.startTime_ < b.startTime_; }

private:
    TimeOfDay startTime_;
    TimeOfDay endTime_;
    Efficiency efficiency_;
};

// The result of WorkSpan::subtracting: at most two spans, held inline.
class WorkSpanPieces {
public:
    constexpr int size() const { return count_; }
    constexpr bool empty() const { return count_ == 0; }
    constexpr const WorkSpan& operator[](int i) const { return pieces_[i]; }
    constexpr const WorkSpan* begin() const { return pieces_; }
    constexpr const WorkSpan* end() const { return pieces_ + count_; }
    constexpr void push_back(const WorkSpan& s) { pieces_[count_++] = s; }

private:
    WorkSpan pieces_[2];
    int count_ = 0;
};

inline WorkSpanPieces WorkSpan::subtracting(TimeOfDay start, TimeOfDay end) const
{
    WorkSpanPieces result;
    if (endTime_ < start || end < startTime_) {
        result.push_back(*this);
        return result;
    }
    if (startTime_ < start)
        result.push_back(WorkSpan(startTime_, start, efficiency_));
    if (end < endTime_)
        result.push_back(WorkSpan(end, endTime_, efficiency_));
    return result;
}

} // namespace zk
