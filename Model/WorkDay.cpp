#include "Model/WorkDay.h"

#include <algorithm>

namespace zk {

// WorkSpanList

void WorkSpanList::append(const WorkSpan* spans, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        push_back(spans[i]);
}

WorkSpan* WorkSpanList::mutableData()
{
    if (!heap_)
        return inline_;
    if (heap_.use_count() > 1)
        heap_ = std::make_shared<std::vector<WorkSpan>>(*heap_);
    return heap_->data();
}

void WorkSpanList::pushBackToHeap(const WorkSpan& span)
{
    if (!heap_) {
        auto spilled = std::make_shared<std::vector<WorkSpan>>(inline_, inline_ + size_);
        spilled->reserve(2 * inlineCapacity);
        heap_ = std::move(spilled);
    } else if (heap_.use_count() > 1) {
        heap_ = std::make_shared<std::vector<WorkSpan>>(*heap_);
    }
    heap_->push_back(span);
    ++size_;
}

void WorkSpanList::sortByStartTime()
{
    WorkSpan* spans = mutableData();
    std::sort(spans, spans + size_);
}

bool operator==(const WorkSpanList& a, const WorkSpanList& b)
{
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
}

// WorkDay

WorkDay::WorkDay(WorkSpanList spans, TimeOfDay dayLength) : spans_(std::move(spans)), dayLength_(dayLength)
{
    recomputeTotals();
}

WorkDay::WorkDay(const WorkSpanList& spans, Efficiency efficiency)
{
    for (const WorkSpan& s : spans)
        spans_.push_back(WorkSpan(s.startTime(), s.endTime(), efficiency));
    recomputeTotals();
}

const WorkDay& WorkDay::empty()
{
    static const WorkDay day;
    return day;
}

const WorkDay& WorkDay::allDay()
{
    static const WorkDay day({WorkSpan(TimeOfDay::min, TimeOfDay::normalMax)}, TimeOfDay::normalMax);
    return day;
}

const WorkDay& WorkDay::standard()
{
    static const WorkDay day({WorkSpan(TimeOfDay(28800), TimeOfDay(43200)),
                              WorkSpan(TimeOfDay(46800), TimeOfDay(61200))},
                             TimeOfDay::normalMax);
    return day;
}

void WorkDay::setSpans(WorkSpanList spans)
{
    spans_ = std::move(spans);
    recomputeTotals();
}

void WorkDay::recomputeTotals()
{
    Effort effort;
    WorkDuration duration;
    for (const WorkSpan& s : spans_) {
        effort += s.totalEffort();
        duration += s.totalDuration();
    }
    totalEffort_ = effort;
    totalDuration_ = duration;
}

void WorkDay::spansAfter(TimeOfDay after)
{
    WorkSpanList kept;
    for (const WorkSpan& s : spans_) {
        if (s.startTime() >= after)
            kept.push_back(s);
        else if (s.endTime() > after)
            kept.push_back(WorkSpan(after, s.endTime(), s.efficiency()));
    }
    setSpans(std::move(kept));
}

void WorkDay::spansBefore(TimeOfDay before)
{
    WorkSpanList kept;
    for (const WorkSpan& s : spans_) {
        if (s.endTime() <= before)
            kept.push_back(s);
        else if (s.startTime() < before)
            kept.push_back(WorkSpan(s.startTime(), before, s.efficiency()));
    }
    setSpans(std::move(kept));
}

void WorkDay::merge(TimeOfDay start, TimeOfDay end, Efficiency efficiency)
{
    WorkSpanList result;
    TimeOfDay low = start;
    TimeOfDay high = end;
    for (const WorkSpan& s : spans_) {
        if (s.startTime() <= end && s.endTime() >= start) {
            low = std::min(low, s.startTime());
            high = std::max(high, s.endTime());
        } else {
            result.push_back(s);
        }
    }
    result.push_back(WorkSpan(low, high, efficiency));
    result.sortByStartTime();
    setSpans(std::move(result));
}

void WorkDay::subtract(TimeOfDay start, TimeOfDay end)
{
    WorkSpanList result;
    for (const WorkSpan& s : spans_)
        for (const WorkSpan& piece : s.subtracting(start, end))
            result.push_back(piece);
    setSpans(std::move(result));
}

bool WorkDay::hasWork(TimeOfDay from, TimeOfDay to) const
{
    for (const WorkSpan& s : spans_)
        if (s.endTime() > from)
            return s.startTime() < to;
    return false;
}

WorkDuration WorkDay::duration(TimeOfDay from, TimeOfDay to) const
{
    WorkDuration sum;
    for (const WorkSpan& s : spans_)
        if (s.startTime() < to && s.endTime() > from)
            sum += std::min(s.endTime(), to) - std::max(s.startTime(), from);
    return sum;
}

TimeOfDay WorkDay::end(TimeOfDay forStart, Effort andEffort) const
{
    Effort remaining = andEffort;
    for (const WorkSpan& s : spans_) {
        const Effort available = s.effortAfter(forStart);
        if (available >= remaining)
            return s.end(forStart, remaining);
        remaining -= available;
    }
    return dayLength_;
}

TimeOfDay WorkDay::start(TimeOfDay forEnd, Effort andEffort) const
{
    Effort remaining = andEffort;
    for (size_t i = spans_.size(); i-- > 0;) {
        const WorkSpan& s = spans_[i];
        const Effort available = s.effortBefore(forEnd);
        if (available >= remaining)
            return s.start(forEnd, remaining);
        remaining -= available;
    }
    return TimeOfDay::min;
}

WorkSpanList WorkDay::add(const WorkSpan& span, const WorkSpanList& to)
{
    WorkSpanList result;
    add(span, to, result);
    return result;
}

void WorkDay::add(const WorkSpan& span, const WorkSpanList& to, WorkSpanList& result)
{
    result.clear();
    const Efficiency w = span.efficiency();
    bool remains = true;
    TimeOfDay rStart = span.startTime();
    const TimeOfDay rEnd = span.endTime();
    for (const WorkSpan& s : to) {
        if (!remains) {
            result.push_back(s);
            continue;
        }
        if (s.startTime() >= rEnd) {
            result.push_back(WorkSpan(rStart, rEnd, w));
            result.push_back(s);
            remains = false;
            continue;
        }
        if (s.endTime() < rStart) {
            result.push_back(s);
            continue;
        }
        // S and the remainder overlap, or S ends where the remainder starts.
        if (rStart < s.startTime())
            result.push_back(WorkSpan(rStart, s.startTime(), w));
        const WorkSpan common(std::max(rStart, s.startTime()), std::min(s.endTime(), rEnd), s.efficiency() + w);
        bool commonPlaced = false;
        for (const WorkSpan& piece : s.subtracting(rStart, rEnd)) {
            if (!commonPlaced && common.startTime() < piece.startTime()) {
                result.push_back(common);
                commonPlaced = true;
            }
            result.push_back(piece);
        }
        if (!commonPlaced)
            result.push_back(common);
        if (s.endTime() < rEnd)
            rStart = s.endTime();
        else
            remains = false;
    }
    if (remains)
        result.push_back(WorkSpan(rStart, rEnd, w));
}

WorkDay WorkDay::summed(const WorkDay& a, const WorkDay& b)
{
    if (b.spans_.empty())
        return a;
    if (a.spans_.empty())
        return b;
    WorkSpanList list = a.spans_;
    WorkSpanList scratch;
    for (const WorkSpan& s : b.spans_) {
        add(s, list, scratch);
        std::swap(list, scratch);
    }
    return WorkDay(std::move(list), TimeOfDay::normalMax);
}

WorkDay WorkDay::meeting(const WorkDay& a, const WorkDay& b)
{
    WorkSpanList list;
    for (const WorkSpan& y : b.spans_)
        for (const WorkSpan& x : a.spans_)
            if (auto common = x.intersection(y))
                list.push_back(*common);
    return WorkDay(std::move(list), TimeOfDay::normalMax);
}

std::string WorkDay::debugDescription() const
{
    std::string s = "[";
    for (size_t i = 0; i < spans_.size(); ++i) {
        if (i)
            s += ", ";
        s += spans_[i].debugDescription();
    }
    s += ']';
    return s;
}

} // namespace zk
