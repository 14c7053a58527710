#pragma once
// How a cleared bound of a plan's root task reaches the limits derived from
// it, for runs of many changes in a row.

namespace zk {

// Normally a root's cleared bound waits: the next read recomputes it, a walk
// over the root's children, and clears what was derived from it only when it
// moved. That suits one edit followed by a pass. A run that changes one task
// after another and reads dates in between (levelling) would pay the walk
// after every change; while this scope lives on the thread, the bound's
// derived limits are cleared at once instead, which leaves them empty for
// the rest of the run. Dates come out the same either way; only the work
// differs. Scopes nest.
class RootBoundSpreadsAtOnce {
public:
    RootBoundSpreadsAtOnce();
    ~RootBoundSpreadsAtOnce();
    RootBoundSpreadsAtOnce(const RootBoundSpreadsAtOnce&) = delete;
    RootBoundSpreadsAtOnce& operator=(const RootBoundSpreadsAtOnce&) = delete;
};

} // namespace zk
