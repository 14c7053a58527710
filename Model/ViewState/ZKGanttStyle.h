#pragma once
// The style attributes of Gantt bars and of the Gantt view's colours, as
// colour attributes with their keys ("gantt-fill-color", ...), defaults,
// group names and display names. The project's Gantt colours and the task
// bars read and write these on their styles. Made once, on first use
// (main thread), and kept for the process.

#include "Platform/Style/VSColorStyleAttribute.h"

#include <vector>

namespace zk {

class ZKGanttStyle {
public:
    // Bar colours (group "gantt bar").
    static VSColorStyleAttribute& strokeColor();
    static VSColorStyleAttribute& fillColor();
    static VSColorStyleAttribute& completionColor();
    // View colours (group "gantt colors").
    static VSColorStyleAttribute& alternateColor();
    static VSColorStyleAttribute& timeOffColor();
    static VSColorStyleAttribute& todayColor();
    static VSColorStyleAttribute& separatorColor();
    static VSColorStyleAttribute& taskDependencyLineColor();
    static VSColorStyleAttribute& resourceDependencyLineColor();
    static VSColorStyleAttribute& criticalBarColor();
    // All of them in the order above.
    static const std::vector<Ref<VSColorStyleAttribute>>& attributes();
    // The attribute of that key, null when none has it.
    static VSColorStyleAttribute* attributeWithKey(std::string_view key);
};

} // namespace zk
