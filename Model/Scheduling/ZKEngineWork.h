#pragma once
// Counts of the scheduling engine's work on the calling thread. They do not
// depend on the machine, so a test or a benchmark can tell when a change
// makes the engine repeat work (a walk of the plan per edit where one per
// run was enough) without timing anything.

#include <cstdint>

namespace zk {

// How many children the earliest ends and latest starts of groups have read
// on this thread so far.
uint64_t groupBoundChildReadsOnThread();

} // namespace zk
