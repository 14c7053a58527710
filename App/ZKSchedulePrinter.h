#pragma once
// Prints a scheduled plan as text: every task's start, end, total slack and
// whether it is critical, one line each in outline order, then the critical
// path in the order of its links and dates, the plan's end and the
// scheduling issues.
//
// Slack is total slack in working hours. A group counts as critical when a
// critical task starts with it, as the model's critical path walk decides.
// Dates are shown in the calendar's zone (the programs set UTC, so that the
// output is the same everywhere).

#include <cstdio>

namespace zk {

class ZKProject;
class ZKScenario;

void printSchedule(const ZKProject& project, ZKScenario& scenario, std::FILE* out);

} // namespace zk
