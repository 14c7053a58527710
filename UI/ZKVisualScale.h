#pragma once
// Maps dates to horizontal positions of a time-scaled view and back. A
// position measures working time over a schedule: x is the working seconds
// from the zero date to the date divided by the seconds per pixel, so the
// time a schedule does not work takes no width. Without a schedule (or with
// one whose week has no work) every hour counts.
//
// The view that owns the scale is its delegate (held weakly): it sets the
// zero date and the schedule on demand and gives the horizontal limits.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"

#include <vector>

namespace zk {

class Layer;
class ZKDateTime;
class ZKSchedule;
class ZKTimeSpanFormatter;

class ZKVisualScaleDelegate {
public:
    virtual ~ZKVisualScaleDelegate() = default;
    // Sets the scale's zero date and schedule from the view's state.
    virtual void updateVisualScaleIfNecessary(class ZKVisualScale& scale) = 0;
    // The left limit and the width of the positions the view can show.
    virtual std::pair<double, double> xPositionLimitForVisualScale(ZKVisualScale& scale) = 0;
    // Whether the view's duration texts show minutes and seconds (for
    // snapping); both by default.
    virtual bool durationFormatterShowsMinutes(ZKVisualScale&) { return true; }
    virtual bool durationFormatterShowsSeconds(ZKVisualScale&) { return true; }
};

class ZKVisualScale final : public Object {
public:
    ZKVisualScale();
    ~ZKVisualScale() override;

    ZKVisualScaleDelegate* delegate() const { return delegate_; }
    // Not retained: the delegate owns the scale.
    void setDelegate(ZKVisualScaleDelegate* delegate) { delegate_ = delegate; }
    double timeIntervalPerPixel() const { return timeIntervalPerPixel_; }
    void setTimeIntervalPerPixel(double seconds) { timeIntervalPerPixel_ = seconds; }
    const Ref<ZKSchedule>& schedule() const { return schedule_; }
    void setSchedule(Ref<ZKSchedule> schedule);
    const Ref<ZKDateTime>& zeroDate() const { return zeroDate_; }
    void setZeroDate(Ref<ZKDateTime> date);

    // The date at x; null without a zero date or seconds per pixel.
    Ref<ZKDateTime> dateForX(double x);
    double xPositionForDate(const ZKDateTime& date);
    // Walks from a known (date, x) when it lies strictly inside the limits.
    double xPositionForDate(const ZKDateTime& date, double withPreviousXPosition, const ZKDateTime* forPreviousDate);
    // The date at x snapped to a readable time for the zoom, moved to where
    // work can start (or end) on the scale's schedule.
    Ref<ZKDateTime> prettyDateForX(double x, bool asStartDate);

    // Shades the time `schedule` does not work inside `rect` of the
    // container with layers from `layers` (reused across calls; spare ones
    // leave the container).
    void createBackgroundOffTimeLayers(std::vector<Ref<Layer>>& layers, double zPosition, const RGBAColor& color,
                                       ZKSchedule* schedule, const Rect& rect, Layer* container);

private:
    // The working seconds between the dates on the effective schedule.
    double workingTime(const ZKDateTime& from, const ZKDateTime& to) const;
    ZKSchedule& effectiveSchedule() const;
    std::pair<double, double> limits();

    ZKVisualScaleDelegate* delegate_ = nullptr;
    double timeIntervalPerPixel_ = 0;
    Ref<ZKSchedule> schedule_;
    Ref<ZKDateTime> zeroDate_;
};

} // namespace zk
