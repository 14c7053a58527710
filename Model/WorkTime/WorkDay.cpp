#include "Model/WorkTime/WorkDay.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace zk {

static_assert(std::is_trivially_copyable_v<WorkSpan>);

namespace {

// Room for spans built while combining days: on the stack up to a size that
// covers the days of real schedules, else on the heap. Spans on the stack are
// left uninitialised until written.
class SpanRoom {
public:
    static constexpr size_t stackCapacity = 48;

    SpanRoom() {}
    SpanRoom(const SpanRoom&) = delete;
    SpanRoom& operator=(const SpanRoom&) = delete;

    // Room for at least `capacity` spans, keeping the first `keep`.
    WorkSpan* reserve(size_t capacity, size_t keep = 0)
    {
        if (capacity > capacity_) {
            std::vector<WorkSpan> bigger(capacity);
            if (keep)
                std::memcpy(static_cast<void*>(bigger.data()), static_cast<const void*>(data_),
                            keep * sizeof(WorkSpan));
            heap_.swap(bigger);
            data_ = heap_.data();
            capacity_ = capacity;
        }
        return data_;
    }
    const WorkSpan* data() const { return data_; }

private:
    union {
        WorkSpan stack_[stackCapacity];
    };
    WorkSpan* data_ = stack_;
    size_t capacity_ = stackCapacity;
    std::vector<WorkSpan> heap_;
};

void copySpans(WorkSpan* to, const WorkSpan* from, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i] = from[i];
}

// Whether summed can take its one-pass route: a's spans run forward and in
// order without overlapping (touching and zero-length spans are fine), and
// b's spans have a positive length and come in order of start. Every day
// that a schedule or a combiner makes qualifies; other lists take the step
// by step route, which gives the same result for any input.
bool sumsInOnePass(const WorkSpan* a, size_t aCount, const WorkSpan* b, size_t bCount)
{
    for (size_t i = 0; i < aCount; ++i) {
        if (a[i].startTime() > a[i].endTime())
            return false;
        if (i + 1 < aCount && a[i].endTime() > a[i + 1].startTime())
            return false;
    }
    for (size_t k = 0; k < bCount; ++k) {
        if (b[k].startTime() >= b[k].endTime())
            return false;
        if (k + 1 < bCount && b[k].startTime() > b[k + 1].startTime())
            return false;
    }
    return true;
}

// The most spans that the one-pass sum of such lists makes: every span of
// positive length lies between two neighbouring span ends of the inputs, and
// spans of length 0 come from a or where a span of a ends at the start of a
// span of b.
size_t sumBound(size_t aCount, size_t bCount)
{
    return 3 * (aCount + bCount);
}

// summed of two such lists, written to `out`; `held` is working room. Both
// have room for sumBound spans. The result is that of adding b's spans one by
// one (WorkDay::add), done in one pass over a: adding a span leaves every
// span that ends before it starts unchanged, and, as b's spans come in order
// of start, such a span also ends before every later span of b starts, so it
// is final. out[0, done) are final; out[done, count) are the spans around
// the span just added, which the next one may change again: they are moved
// to `held` and walked before the rest of a.
size_t sumInOnePass(const WorkSpan* a, size_t aCount, const WorkSpan* b, size_t bCount, WorkSpan* out,
                    WorkSpan* held)
{
    size_t count = 0;
    size_t done = 0;
    size_t j = 0;  // next span of a
    for (size_t k = 0; k < bCount; ++k) {
        const size_t heldCount = count - done;
        copySpans(held, out + done, heldCount);
        count = done;
        size_t h = 0;  // next span of held, before a[j]

        const Efficiency w = b[k].efficiency();
        TimeOfDay rStart = b[k].startTime();
        const TimeOfDay rEnd = b[k].endTime();
        bool remains = true;
        for (;;) {
            WorkSpan s;
            if (h < heldCount)
                s = held[h];
            else if (j < aCount)
                s = a[j];
            else
                break;
            if (s.startTime() >= rEnd) {
                out[count++] = WorkSpan(rStart, rEnd, w);
                remains = false;
                break;
            }
            if (h < heldCount)
                ++h;
            else
                ++j;
            if (s.endTime() < rStart) {
                out[count++] = s;
                if (done == count - 1)
                    done = count;
                continue;
            }
            // S and the remainder overlap, or S ends where the remainder
            // starts: the lead of the remainder, S's piece before it, the
            // common part, S's piece after it.
            if (rStart < s.startTime())
                out[count++] = WorkSpan(rStart, s.startTime(), w);
            else if (s.startTime() < rStart)
                out[count++] = WorkSpan(s.startTime(), rStart, s.efficiency());
            out[count++] =
                WorkSpan(std::max(rStart, s.startTime()), std::min(s.endTime(), rEnd), s.efficiency() + w);
            if (rEnd < s.endTime())
                out[count++] = WorkSpan(rEnd, s.endTime(), s.efficiency());
            if (s.endTime() < rEnd) {
                rStart = s.endTime();
            } else {
                remains = false;
                break;
            }
        }
        if (remains)
            out[count++] = WorkSpan(rStart, rEnd, w);
        copySpans(out + count, held + h, heldCount - h);
        count += heldCount - h;
    }
    copySpans(out + count, a + j, aCount - j);
    return count + (aCount - j);
}

// summed of any two lists, by adding b's spans one by one.
size_t sumStepByStep(const WorkSpan* a, size_t aCount, const WorkSpan* b, size_t bCount, SpanRoom& out)
{
    WorkSpanList list(std::span<const WorkSpan>(a, aCount));
    for (size_t k = 0; k < bCount; ++k)
        list = WorkDay::add(b[k], list);
    copySpans(out.reserve(list.size()), list.data(), list.size());
    return list.size();
}

// meeting of two lists: for each span of b, its common part with each span
// of a in order.
size_t meet(const WorkSpan* a, size_t aCount, const WorkSpan* b, size_t bCount, SpanRoom& room)
{
    WorkSpan* out = room.reserve(aCount * bCount);
    size_t count = 0;
    for (size_t k = 0; k < bCount; ++k)
        for (size_t i = 0; i < aCount; ++i)
            if (auto common = a[i].intersection(b[k]))
                out[count++] = *common;
    return count;
}

} // namespace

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

void WorkSpanList::assign(const WorkSpan* spans, size_t count)
{
    if (heap_ && heap_.use_count() == 1) {
        heap_->assign(spans, spans + count);
    } else if (count <= inlineCapacity) {
        heap_.reset();
        if (count)
            std::memcpy(static_cast<void*>(inline_), static_cast<const void*>(spans), count * sizeof(WorkSpan));
    } else {
        auto block = std::make_shared<std::vector<WorkSpan>>();
        block->reserve(std::max<size_t>(count, 2 * inlineCapacity));
        block->assign(spans, spans + count);
        heap_ = std::move(block);
    }
    size_ = static_cast<uint32_t>(count);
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

void WorkDay::assign(const WorkSpan* spans, size_t count, TimeOfDay dayLength)
{
    spans_.assign(spans, count);
    dayLength_ = dayLength;
    recomputeTotals();
}

void WorkDay::assignCopy(const WorkDay& day)
{
    if (&day == this)
        return;
    assign(day.spans_.data(), day.spans_.size(), day.dayLength_);
}

void WorkDay::assignApplyingEfficiency(const WorkDay& day, Efficiency f)
{
    if (f == Efficiency::standard) {
        assignCopy(day);
        return;
    }
    SpanRoom room;
    WorkSpan* spans = room.reserve(day.spans_.size());
    const size_t count = day.spans_.size();
    for (size_t i = 0; i < count; ++i)
        spans[i] = WorkSpan(day.spans_[i].startTime(), day.spans_[i].endTime(), f);
    assign(spans, count, TimeOfDay::normalMax);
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
    WorkDay result;
    summedInto(a, b, result);
    return result;
}

void WorkDay::summedInto(const WorkDay& a, const WorkDay& b, WorkDay& into)
{
    const WorkDay* days[] = {&a, &b};
    summedInto(days, into);
}

void WorkDay::summedInto(std::span<const WorkDay* const> days, WorkDay& into)
{
    // The running result is one of the days as it stands (`whole`, while no
    // two days with work have met) or `count` spans in rooms[current].
    const WorkDay* whole = days[0];
    SpanRoom rooms[2];
    SpanRoom held;
    int current = 0;
    size_t count = 0;
    for (size_t i = 1; i < days.size(); ++i) {
        const WorkSpanList& next = days[i]->spans_;
        if (next.empty())
            continue;
        if (whole && whole->spans_.empty()) {
            whole = days[i];
            continue;
        }
        const WorkSpan* a = whole ? whole->spans_.data() : rooms[current].data();
        const size_t aCount = whole ? whole->spans_.size() : count;
        SpanRoom& target = rooms[1 - current];
        if (sumsInOnePass(a, aCount, next.data(), next.size())) {
            const size_t bound = sumBound(aCount, next.size());
            count = sumInOnePass(a, aCount, next.data(), next.size(), target.reserve(bound), held.reserve(bound));
        } else {
            count = sumStepByStep(a, aCount, next.data(), next.size(), target);
        }
        current = 1 - current;
        whole = nullptr;
    }
    if (whole)
        into.assignCopy(*whole);
    else
        into.assign(rooms[current].data(), count, TimeOfDay::normalMax);
}

WorkDay WorkDay::meeting(const WorkDay& a, const WorkDay& b)
{
    WorkDay result;
    meetingInto(a, b, result);
    return result;
}

void WorkDay::meetingInto(const WorkDay& a, const WorkDay& b, WorkDay& into)
{
    const WorkDay* days[] = {&a, &b};
    meetingInto(days, into);
}

void WorkDay::meetingInto(std::span<const WorkDay* const> days, WorkDay& into)
{
    if (days.size() == 1) {
        into.assignCopy(*days[0]);
        return;
    }
    SpanRoom rooms[2];
    int current = 0;
    size_t count = meet(days[0]->spans_.data(), days[0]->spans_.size(), days[1]->spans_.data(),
                        days[1]->spans_.size(), rooms[0]);
    for (size_t i = 2; i < days.size(); ++i) {
        const WorkSpanList& next = days[i]->spans_;
        count = meet(rooms[current].data(), count, next.data(), next.size(), rooms[1 - current]);
        current = 1 - current;
    }
    into.assign(rooms[current].data(), count, TimeOfDay::normalMax);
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
