#include "Model/WorkTime/CappedWorkDayIterator.h"

namespace zk {

std::optional<std::pair<int64_t, WorkDay>> CappedWorkDayIterator::next()
{
    std::optional<std::pair<int64_t, WorkDay>> day = iterator_.next();
    if (!day)
        return std::nullopt;
    // Walks run one way, so the first day outside the cap ends the walk.
    if (day->first < start_.dayNumber() || day->first > end_.dayNumber())
        return std::nullopt;
    if (day->first == start_.dayNumber())
        day->second.spansAfter(start_.timeOfDay());
    if (day->first == end_.dayNumber())
        day->second.spansBefore(end_.timeOfDay());
    return day;
}

} // namespace zk
