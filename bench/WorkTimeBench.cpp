// Walking a year of working time with the work-day iterator, forward and
// backward, over the standard schedule and over three combined resource
// schedules with exceptions, beside a plain loop over a prepared array of the
// same days (the memory-speed floor). Every loop does the same work per day:
// it reads the day's total effort and its first span.
//
// Heap allocations are counted by replacing the global operator new, and
// reported per day walked and per walk. The walks read each day through
// advance(), as hot loops do; one more walk goes through next(), which copies
// each day. Making the combined iterator is also timed on its own.

#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/WorkDayIterator.h"
#include "Platform/Foundation/Calendar.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

// Kept out of line so that the compiler does not pair an inlined free()
// with the replaced operator new at call sites.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace zk;

namespace {

constexpr int64_t daysPerYear = 365;
constexpr int64_t firstDay = 8401;  // 2024-01-01, a Monday
constexpr int64_t lastDay = firstDay + daysPerYear - 1;

TimeOfDay at(int64_t hour, int64_t minute = 0) { return TimeOfDay(hour, minute, 0); }

// A resource week with holidays, overtime and a few changed days in the year.
Ref<Schedule> resourceSchedule(int variant)
{
    auto s = make<Schedule>();
    s->setParent(Schedule::standard());
    if (variant == 1)
        s->setWeekday(5, WorkDay(WorkSpanList{WorkSpan(at(9), at(13))}, TimeOfDay::normalMax));
    if (variant == 2)
        s->setWeekday(1, WorkDay(WorkSpanList{WorkSpan(at(7), at(11)), WorkSpan(at(12), at(15, 30))},
                                 TimeOfDay::normalMax));
    s->finishBuilding();
    for (int64_t d = firstDay + 3 + variant; d <= lastDay; d += 17 + variant) {
        if (d % 3 == 0)
            s->applyWindow(d, TimeOfDay::min, TimeOfDay::normalMax, false);  // a day off
        else
            s->applyWindow(d, at(18), at(20), true);                         // overtime
    }
    return s;
}

struct Setup {
    Ref<Schedule> standard;
    std::vector<ScheduleAndEfficiency> combined;
    std::vector<WorkDay> standardDays;
    std::vector<WorkDay> combinedDays;
    double combinedExceptionDays = 0;  // days of the year that are an exception for someone

    Setup()
    {
        Calendar::setCachedCalendarTimeZone("UTC");
        standard = Schedule::standard();
        combined = {{resourceSchedule(0), Efficiency(100)},
                    {resourceSchedule(1), Efficiency(80)},
                    {resourceSchedule(2), Efficiency(50)}};
        WorkDayIterator a(standard, firstDay, true, Efficiency::standard);
        WorkDayIterator b(combined, firstDay, true, WorkDay::summed);
        for (int64_t i = 0; i < daysPerYear; ++i) {
            standardDays.push_back(a.next()->second);
            combinedDays.push_back(b.next()->second);
            for (const auto& entry : combined) {
                if (entry.schedule->exceptionWorkDay(firstDay + i)) {
                    ++combinedExceptionDays;
                    break;
                }
            }
        }
    }
};

const Setup& setup()
{
    static const Setup s;
    return s;
}

struct Consumed {
    int64_t effort = 0;
    int64_t firstStart = 0;
    void take(const WorkDay& day)
    {
        effort += day.totalEffort().e();
        if (day.hasSpans())
            firstStart += day.spans().front().startTime().t();
    }
};

void report(benchmark::State& state, long allocated)
{
    const double days = static_cast<double>(state.iterations()) * daysPerYear;
    state.counters["ns_per_day"] =
        benchmark::Counter(days, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_day"] = static_cast<double>(allocated) / days;
    state.counters["allocs_per_walk"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void floorLoop(benchmark::State& state, const std::vector<WorkDay>& days)
{
    const long before = allocations.load();
    for (auto _ : state) {
        Consumed c;
        for (const WorkDay& day : days)
            c.take(day);
        benchmark::DoNotOptimize(c);
    }
    report(state, allocations.load() - before);
}

template <class MakeIterator>
void walkLoop(benchmark::State& state, MakeIterator makeIterator)
{
    const long before = allocations.load();
    for (auto _ : state) {
        WorkDayIterator it = makeIterator();
        Consumed c;
        int64_t day = 0;
        for (int64_t i = 0; i < daysPerYear; ++i)
            c.take(*it.advance(day));
        benchmark::DoNotOptimize(c);
    }
    report(state, allocations.load() - before);
}

void BM_FloorStandardYear(benchmark::State& state) { floorLoop(state, setup().standardDays); }

void BM_WalkStandardYearForward(benchmark::State& state)
{
    const Ref<const Schedule> s = setup().standard;
    walkLoop(state, [&] { return WorkDayIterator(s, firstDay, true, Efficiency::standard); });
}

void BM_WalkStandardYearBackward(benchmark::State& state)
{
    const Ref<const Schedule> s = setup().standard;
    walkLoop(state, [&] { return WorkDayIterator(s, lastDay, false, Efficiency::standard); });
}

// The same walk through next(), which hands out a copy of each day.
void BM_WalkStandardYearForwardCopying(benchmark::State& state)
{
    const Ref<const Schedule> s = setup().standard;
    const long before = allocations.load();
    for (auto _ : state) {
        WorkDayIterator it(s, firstDay, true, Efficiency::standard);
        Consumed c;
        for (int64_t i = 0; i < daysPerYear; ++i)
            c.take(it.next()->second);
        benchmark::DoNotOptimize(c);
    }
    report(state, allocations.load() - before);
}

void BM_FloorCombinedYear(benchmark::State& state) { floorLoop(state, setup().combinedDays); }

void BM_WalkCombinedYearForward(benchmark::State& state)
{
    const auto& schedules = setup().combined;
    walkLoop(state, [&] { return WorkDayIterator(schedules, firstDay, true, WorkDay::summed); });
    state.counters["exception_days"] = setup().combinedExceptionDays;
}

void BM_WalkCombinedYearBackward(benchmark::State& state)
{
    const auto& schedules = setup().combined;
    walkLoop(state, [&] { return WorkDayIterator(schedules, lastDay, false, WorkDay::summed); });
}

// Making the combined iterator alone (its weeks, its sources, its first
// pending exception day): the share of every combined walk that does not
// depend on how many days are walked.
void BM_MakeCombinedIterator(benchmark::State& state)
{
    const auto& schedules = setup().combined;
    const long before = allocations.load();
    for (auto _ : state) {
        WorkDayIterator it(schedules, firstDay, true, WorkDay::summed);
        benchmark::DoNotOptimize(it);
    }
    state.counters["allocs_per_walk"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_FloorStandardYear);
BENCHMARK(BM_WalkStandardYearForward);
BENCHMARK(BM_WalkStandardYearBackward);
BENCHMARK(BM_WalkStandardYearForwardCopying);
BENCHMARK(BM_FloorCombinedYear);
BENCHMARK(BM_WalkCombinedYearForward);
BENCHMARK(BM_WalkCombinedYearBackward);
BENCHMARK(BM_MakeCombinedIterator);

BENCHMARK_MAIN();
