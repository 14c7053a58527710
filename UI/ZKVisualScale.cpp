#include "UI/ZKVisualScale.h"

#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/WorkTime/ZKScheduleWorkSpans.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/Transaction.h"

#include <cmath>

namespace zk {

ZKVisualScale::ZKVisualScale() = default;
ZKVisualScale::~ZKVisualScale() = default;

void ZKVisualScale::setSchedule(Ref<ZKSchedule> schedule) { schedule_ = std::move(schedule); }
void ZKVisualScale::setZeroDate(Ref<ZKDateTime> date) { zeroDate_ = std::move(date); }

ZKSchedule& ZKVisualScale::effectiveSchedule() const
{
    if (schedule_ && schedule_->totalDurationForNormalWeek() != 0)
        return *schedule_;
    static Ref<ZKSchedule> allHours = ZKSchedule::allHours();
    return *allHours;
}

double ZKVisualScale::workingTime(const ZKDateTime& from, const ZKDateTime& to) const
{
    return effectiveSchedule().simpleWorkDivision()->durationBetweenStartDate(from, to);
}

std::pair<double, double> ZKVisualScale::limits()
{
    if (delegate_)
        return delegate_->xPositionLimitForVisualScale(*this);
    // No view: every position is inside.
    return {-1e300, 2e300};
}

Ref<ZKDateTime> ZKVisualScale::dateForX(double x)
{
    if (delegate_)
        delegate_->updateVisualScaleIfNecessary(*this);
    // Without seconds per pixel there is no mapping (nothing to divide by).
    if (!zeroDate_ || !(timeIntervalPerPixel_ > 0))
        return nullptr;
    double effort = x * timeIntervalPerPixel_;
    Ref<WorkDivisionScheduling> work = effectiveSchedule().simpleWorkDivision();
    if (x > 0)
        return work->endDateForStartDate(*zeroDate_, effort);
    return work->startDateForEndDate(*zeroDate_, -effort);
}

double ZKVisualScale::xPositionForDate(const ZKDateTime& date)
{
    if (delegate_)
        delegate_->updateVisualScaleIfNecessary(*this);
    return xPositionForDate(date, 0, zeroDate_.get());
}

double ZKVisualScale::xPositionForDate(const ZKDateTime& date, double px, const ZKDateTime* pd)
{
    auto [lo, length] = limits();
    double hi = lo + length;
    const ZKDateTime* referenceDate = zeroDate_.get();
    double referenceX = 0;
    if (pd && lo < px && px < hi) {
        referenceDate = pd;
        referenceX = px;
    }
    if (!date.isEarlierThanDate(*ZKDateTime::distantFuture()))
        return hi;
    if (!zeroDate_ || !date.isLaterThanDate(*ZKDateTime::distantPast()))
        return lo;
    ZKSchedule& schedule = effectiveSchedule();
    if (const Ref<ZKDateTime>& end = schedule.customEndOfSchedule(); end && !end->isLaterThanDate(date))
        return hi;
    if (const Ref<ZKDateTime>& start = schedule.customStartOfSchedule(); start && !start->isEarlierThanDate(date))
        return lo;
    if (!(timeIntervalPerPixel_ > 0))
        return referenceX;
    return referenceX + workingTime(*referenceDate, date) / timeIntervalPerPixel_;
}

Ref<ZKDateTime> ZKVisualScale::prettyDateForX(double x, bool asStartDate)
{
    Ref<ZKDateTime> d = dateForX(x);
    if (!d)
        return nullptr;
    double p = timeIntervalPerPixel_;
    double t = d->timeOfDay();
    double hourPixels, dayPixels;
    if (schedule_ && schedule_->totalDurationForNormalWeek() != 0) {
        hourPixels = 3600 / p;
        dayPixels = (schedule_->totalDurationForNormalWeek() / schedule_->workingDaysForNormalWeek()) / p;
    } else {
        dayPixels = 86400 / p;
        hourPixels = dayPixels / 24;
    }
    bool showsMinutes = delegate_ ? delegate_->durationFormatterShowsMinutes(*this) : true;
    bool showsSeconds = delegate_ ? delegate_->durationFormatterShowsSeconds(*this) : true;
    double minute = static_cast<double>(d->minute()), second = static_cast<double>(d->second());
    if (hourPixels >= 2) {
        double m = 60 / hourPixels;  // minutes per pixel
        int step = 0;
        if (m > 15) step = 30;
        else if (m > 10) step = 15;
        else if (!showsMinutes && !showsSeconds) step = 15;
        else if (m > 5) step = 10;
        else if (m > 1) step = 5;
        else if (m > 0.5) step = 1;
        if (step) {
            double r = std::fmod(minute, step);
            t = r < step - r ? t - second - r * 60 : t - second + (step - r) * 60;
        } else {
            double s = m * 60;  // seconds per pixel
            int k = s > 30 ? 30 : s > 15 ? 15 : !showsSeconds ? 15 : s > 10 ? 10 : s > 5 ? 5 : 1;
            double r = std::fmod(second, k);
            t = r < k - r ? t - r : t + (k - r);
        }
    } else if (hourPixels >= 1) {
        t = std::round(t / 3600) * 3600;
    } else if (hourPixels >= 0.5) {
        t = std::round(t / 7200) * 7200;
    } else if (hourPixels >= 0.25) {
        t = std::round(t / 14400) * 14400;
    } else {
        t = 0;
        if (dayPixels < 1)
            d = d->dateByAddingDays(-d->weekday());
    }
    Ref<ZKDateTime> result = d->dateWithTimeOnSameDay(std::floor(t));
    if (schedule_) {
        Ref<WorkDivisionScheduling> work = schedule_->simpleWorkDivision();
        result = asStartDate ? work->adjustDateForUseAsStartDate(*result) : work->adjustDateForUseAsEndDate(*result);
    }
    return result;
}

void ZKVisualScale::createBackgroundOffTimeLayers(std::vector<Ref<Layer>>& layers, double zPosition,
                                                  const RGBAColor& color, ZKSchedule* schedule, const Rect& rect,
                                                  Layer* container)
{
    if (!container || !schedule || schedule == schedule_.get()) {
        for (const Ref<Layer>& layer : layers)
            layer->removeFromSuperlayer();
        return;
    }
    TransactionScope transaction;
    Transaction::setAnimationDuration(0);
    size_t next = 0;
    Rect area = container->bounds();
    auto layoutDivider = [&](const Rect& frame) {
        if (next == layers.size()) {
            auto layer = make<Layer>();
            layer->setAnchorPoint({0, 0});
            layer->setZPosition(zPosition);
            layers.push_back(layer);
        }
        Layer& layer = *layers[next++];
        layer.setBackgroundColor(color);
        layer.setPosition(frame.origin);
        layer.setBounds(Rect(0, 0, frame.size.width, frame.size.height));
        if (layer.superlayer() != container)
            container->addSublayer(&layer);
    };
    Ref<ZKDateTime> fromDate = dateForX(rect.minX());
    Ref<ZKDateTime> toDate = dateForX(rect.maxX());
    double prevX = rect.minX();
    if (fromDate && toDate) {
        Ref<WorkSpanEnumerator> spans = workSpanEnumeratorInRangeWithStartDate(
            *schedule, *fromDate->dateWithEndOfPreviousDay(), *toDate->dateWithBeginningOfNextDay());
        Ref<ZKDateTime> prevDate;
        if (delegate_)
            delegate_->updateVisualScaleIfNecessary(*this);
        while (Ref<ZKDateTime> start = spans->nextObject()) {
            Ref<ZKDateTime> end = spans->nextObject();
            double xs = xPositionForDate(*start, prevX, prevDate.get());
            if (xs - prevX >= 1)
                layoutDivider(Rect(prevX, area.origin.y, xs - prevX, area.size.height));
            if (!end)
                break;
            double xe = xPositionForDate(*end, xs, start.get());
            if (xe >= rect.maxX()) {
                prevX = xe;
                break;
            }
            prevX = xe;
            prevDate = end;
        }
    }
    if (rect.maxX() > prevX)
        layoutDivider(Rect(prevX, area.origin.y, rect.maxX() - prevX, area.size.height));
    for (size_t i = next; i < layers.size(); ++i)
        layers[i]->removeFromSuperlayer();
}

} // namespace zk
