#pragma once
// The work of one day: its spans in order of start time, not overlapping
// (they may touch), with the totals of the spans cached. Work days are what
// the schedule snapshots hold for each weekday and exception day, and what the
// work-day iterators hand out.
//
// Days hold 0-4 spans almost always, so the span list keeps up to four spans
// inline; a longer list lives in one shared immutable heap block that copies
// share until one of them changes it. Copying an ordinary day never
// allocates.

#include "Model/WorkTime/WorkSpan.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zk {

class WorkSpanList {
public:
    static constexpr uint32_t inlineCapacity = 4;

    WorkSpanList() noexcept {}
    WorkSpanList(std::initializer_list<WorkSpan> spans) { append(spans.begin(), spans.size()); }
    explicit WorkSpanList(std::span<const WorkSpan> spans) { append(spans.data(), spans.size()); }
    WorkSpanList(const WorkSpanList& o) noexcept : size_(o.size_), heap_(o.heap_) { copyInline(o); }
    WorkSpanList(WorkSpanList&& o) noexcept : size_(o.size_), heap_(std::move(o.heap_))
    {
        copyInline(o);
        o.size_ = 0;
    }
    WorkSpanList& operator=(const WorkSpanList& o) noexcept
    {
        size_ = o.size_;
        heap_ = o.heap_;
        copyInline(o);
        return *this;
    }
    WorkSpanList& operator=(WorkSpanList&& o) noexcept
    {
        size_ = o.size_;
        heap_ = std::move(o.heap_);
        copyInline(o);
        o.size_ = 0;
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const WorkSpan* data() const { return heap_ ? heap_->data() : inline_; }
    const WorkSpan* begin() const { return data(); }
    const WorkSpan* end() const { return data() + size_; }
    const WorkSpan& operator[](size_t i) const { return data()[i]; }
    const WorkSpan& front() const { return data()[0]; }
    const WorkSpan& back() const { return data()[size_ - 1]; }

    void push_back(const WorkSpan& span)
    {
        if (!heap_ && size_ < inlineCapacity) {
            inline_[size_++] = span;
            return;
        }
        pushBackToHeap(span);
    }
    // Empties the list; a heap block that no other list shares is kept for
    // reuse.
    void clear()
    {
        size_ = 0;
        if (heap_ && heap_.use_count() == 1)
            heap_->clear();
        else
            heap_.reset();
    }
    // Replaces the contents with count spans; a heap block that no other
    // list shares is reused, so refilling a list in a loop does not allocate
    // once it has grown. The spans must not lie in this list's own storage.
    void assign(const WorkSpan* spans, size_t count);
    // Sorts by start time (unstable, as WorkSpan's ordering leaves equal
    // starts unordered).
    void sortByStartTime();

    // Element by element with span equality (start and end; rates ignored).
    friend bool operator==(const WorkSpanList& a, const WorkSpanList& b);

private:
    // Copies the whole inline array in one fixed-size move, cheaper than a
    // loop over the spans in use; bytes past size_ are never read as spans.
    void copyInline(const WorkSpanList& o)
    {
        if (!heap_)
            std::memcpy(static_cast<void*>(inline_), static_cast<const void*>(o.inline_), sizeof inline_);
    }
    void append(const WorkSpan* spans, size_t count);
    void pushBackToHeap(const WorkSpan& span);
    WorkSpan* mutableData();

    uint32_t size_ = 0;
    // Only the first size_ entries are set while heap_ is empty; the union
    // keeps the array from being filled on construction.
    union {
        WorkSpan inline_[inlineCapacity];
    };
    std::shared_ptr<std::vector<WorkSpan>> heap_;
};

class WorkDay {
public:
    // An empty day of normal length.
    WorkDay() = default;
    // A day of the given spans, which the caller has put in order.
    WorkDay(WorkSpanList spans, TimeOfDay dayLength);
    // The given spans, every one at one rate; day length 86400. Gives a
    // resource's days the resource's rate.
    WorkDay(const WorkSpanList& spans, Efficiency efficiency);

    // Shared constant days, built once on first use.
    static const WorkDay& empty();
    static const WorkDay& allDay();    // 0-86400
    static const WorkDay& standard();  // 8:00-12:00, 13:00-17:00

    const WorkSpanList& spans() const { return spans_; }
    // Replaces the spans and recomputes the totals; keeps the day length.
    void setSpans(WorkSpanList spans);
    Effort totalEffort() const { return totalEffort_; }
    WorkDuration totalDuration() const { return totalDuration_; }
    TimeOfDay dayLength() const { return dayLength_; }
    bool hasSpans() const { return !spans_.empty(); }

    // The day with every span at efficiency f; the day itself at 100 %.
    WorkDay applyingEfficiency(Efficiency f) const { return f == Efficiency::standard ? *this : WorkDay(spans_, f); }
    // The same written into this day, reusing its span storage.
    void assignApplyingEfficiency(const WorkDay& day, Efficiency f);
    // Sets the day to count spans (in order) and a day length, reusing its
    // span storage; the spans must not lie in this day's own storage.
    void assign(const WorkSpan* spans, size_t count, TimeOfDay dayLength);

    // Clip the day in place to its work at or after t, or before t.
    void spansAfter(TimeOfDay after);
    void spansBefore(TimeOfDay before);

    // Adds start...end at rate x, absorbing every span it overlaps or
    // touches into one span at rate x.
    void merge(TimeOfDay start, TimeOfDay end, Efficiency efficiency);
    // Takes start...end out of every span (time off).
    void subtract(TimeOfDay start, TimeOfDay end);

    // Whether some span has work strictly between from and to.
    bool hasWork(TimeOfDay from, TimeOfDay to) const;
    WorkDuration duration(TimeOfDay from, TimeOfDay to) const;

    // When an effort begun at forStart is done within the day; dayLength when
    // the day's work after forStart is not enough.
    TimeOfDay end(TimeOfDay forStart, Effort andEffort) const;
    // When an effort must begin to be done by forEnd; 0 when the day's work
    // before forEnd is not enough.
    TimeOfDay start(TimeOfDay forEnd, Effort andEffort) const;

    // Combiners of the days of several resources, folded from the first day:
    // summed is shared work (union, rates added where both work), meeting is
    // the time at which both work (rates added).
    static WorkDay summed(const WorkDay& a, const WorkDay& b);
    static WorkDay meeting(const WorkDay& a, const WorkDay& b);
    // The same results written into a day whose span storage is reused, so
    // that a walk folding days over and over allocates nothing; `into` may be
    // a or b.
    static void summedInto(const WorkDay& a, const WorkDay& b, WorkDay& into);
    static void meetingInto(const WorkDay& a, const WorkDay& b, WorkDay& into);
    // The fold of one or more days from the first, as summed(summed(d0, d1),
    // d2) and so on, without making the days in between; `into` may be one
    // of the days.
    static void summedInto(std::span<const WorkDay* const> days, WorkDay& into);
    static void meetingInto(std::span<const WorkDay* const> days, WorkDay& into);
    // The step of summed that adds one span to an ordered list of spans that
    // do not overlap.
    static WorkSpanList add(const WorkSpan& span, const WorkSpanList& to);

private:
    // add() writing into a list that is cleared first, so that a fold over
    // many spans can reuse two buffers.
    static void add(const WorkSpan& span, const WorkSpanList& to, WorkSpanList& into);

public:

    // Wall-clock spans turned into elapsed seconds on a day (see
    // WorkSpan::mapped), with the given day length. Defined with the
    // clock-change table (WeirdDay.cpp).
    WorkDay mapped(int64_t toDay, TimeOfDay dayLength) const;

    // "[08:00:00 - 12:00:00 = 100%, 13:00:00 - 17:00:00 = 100%]"
    std::string debugDescription() const;

    // The span lists compared span by span (times only); totals, rates and
    // day length are not compared.
    friend bool operator==(const WorkDay& a, const WorkDay& b) { return a.spans_ == b.spans_; }

private:
    // Sets this day to a copy of another, in this day's own span storage
    // rather than sharing the other's, so that the storage stays reusable.
    void assignCopy(const WorkDay& day);
    void recomputeTotals();

    WorkSpanList spans_;
    Effort totalEffort_;
    WorkDuration totalDuration_;
    TimeOfDay dayLength_ = TimeOfDay::normalMax;
};

// How the days of several resources are folded into one.
using WorkDayCombiner = WorkDay (*)(const WorkDay&, const WorkDay&);

} // namespace zk
