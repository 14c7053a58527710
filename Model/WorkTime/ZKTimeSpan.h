#pragma once
// One stretch of working time within a day, in seconds since local midnight.
// Times are stored unchecked: nothing requires start < end or that either
// lies within 0...86400. Owned by a ZKScheduledDay.

#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

namespace zk {

class ZKTimeSpan : public VFObject {
public:
    // 8:00-12:00.
    ZKTimeSpan() = default;
    ZKTimeSpan(double startTime, double endTime) : startTime_(startTime), endTime_(endTime) {}

    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    void setStartTime(double t) { startTime_ = t; }
    void setEndTime(double t) { endTime_ = t; }

    double totalDuration() const { return endTime_ - startTime_; }
    double durationFromStartTimeToTime(double t) const { return t - startTime_; }
    double timeForStartTimePlusDuration(double d) const { return startTime_ + d; }
    double durationFromEndTimeBackToTime(double t) const { return endTime_ - t; }
    double timeForEndTimeMinusDuration(double d) const { return endTime_ - d; }

    virtual Ref<ZKTimeSpan> copy() const;
    // -1, 0 or 1 by start time.
    int compareByStartTime(const ZKTimeSpan& other) const;
    bool isEqual(const ZKTimeSpan& other) const
    {
        return startTime_ == other.startTime_ && endTime_ == other.endTime_;
    }

    // "8:00am-12:00pm".
    std::string description() const;
    // " 8–12", " 1–5:30": hours alone on whole hours, else "h:mm".
    std::string localizedShortDescription() const;

    // {"startTime": real, "endTime": real}.
    ValueDictionary archiveDictionary() const;
    // Reads both times as single-precision numbers, as the archive always
    // has; missing keys read as 0.
    void loadFromArchive(const ValueDictionary& archive);

    static ValueArray archiveForTimeSpans(const std::vector<Ref<ZKTimeSpan>>& spans);
    // Elements that are not dictionaries are skipped.
    static std::vector<Ref<ZKTimeSpan>> loadTimeSpansFromArchive(const ValueArray& archive);

private:
    double startTime_ = 28800;
    double endTime_ = 43200;
};

} // namespace zk
