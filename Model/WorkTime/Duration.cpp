#include "Model/WorkTime/Duration.h"

#include <cstdio>
#include <cstdlib>

namespace zk {

namespace {

[[noreturn]] void stopOnOverflow(const char* operation)
{
    std::fprintf(stderr, "Duration: 64-bit overflow in %s\n", operation);
    std::abort();
}

// A sum or difference of elapsed durations collapses to working time when
// it has no units of a day or more.
Duration collapsed(const ElapsedDuration& e)
{
    if (e.years != 0 || e.months != 0 || e.weeks != 0 || e.days != 0)
        return Duration(e);
    std::optional<int64_t> seconds = e.asWorkSeconds();
    if (!seconds)
        stopOnOverflow("collapsing to working time");
    return Duration(*seconds);
}

} // namespace

ElapsedDuration Duration::asElapsed() const
{
    if (isElapsed())
        return elapsed_;
    ElapsedDuration e;
    e.seconds = work_;
    return e;
}

std::optional<int64_t> Duration::asWorkSeconds() const
{
    if (isWork())
        return work_;
    return elapsed_.asWorkSeconds();
}

std::string Duration::description() const
{
    if (isWork())
        return "Work(" + std::to_string(work_) + ")";
    return "Elapsed(" + elapsed_.description() + ")";
}

bool operator==(const Duration& a, const Duration& b)
{
    if (a.kind_ != b.kind_)
        return false;
    return a.isWork() ? a.work_ == b.work_ : a.elapsed_ == b.elapsed_;
}

bool operator<(const Duration& a, const Duration& b)
{
    return a.isWork() && b.isWork() && a.work_ < b.work_;
}

Duration operator+(const Duration& a, const Duration& b)
{
    if (a.isWork() && b.isWork()) {
        int64_t r;
        if (__builtin_add_overflow(a.work_, b.work_, &r))
            stopOnOverflow("addition");
        return Duration(r);
    }
    return collapsed(a.asElapsed() + b.asElapsed());
}

Duration operator-(const Duration& a, const Duration& b)
{
    if (a.isWork() && b.isWork()) {
        int64_t r;
        if (__builtin_sub_overflow(a.work_, b.work_, &r))
            stopOnOverflow("subtraction");
        return Duration(r);
    }
    return collapsed(a.asElapsed() - b.asElapsed());
}

} // namespace zk
