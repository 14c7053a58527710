#include "Model/ViewState/ZKGanttStyle.h"

namespace zk {

namespace {

enum Index {
    Stroke, Fill, Completion, Alternate, TimeOff, Today, Separator, TaskLines, ResourceLines, CriticalBar
};

Ref<VSColorStyleAttribute> attribute(const char* key, Ref<Color> color, const char* group, const char* name)
{
    Ref<VSColorStyleAttribute> result = make<VSColorStyleAttribute>(key, std::move(color));
    result->setGroupName(group);
    result->setDisplayName(name);
    return result;
}

} // namespace

const std::vector<Ref<VSColorStyleAttribute>>& ZKGanttStyle::attributes()
{
    static const std::vector<Ref<VSColorStyleAttribute>> all = {
        attribute("gantt-stroke-color", Color::clearColor(), "gantt bar", "stroke color"),
        attribute("gantt-fill-color", Color::withHue(0.604, 0.504, 0.999, 1), "gantt bar", "base color"),
        attribute("gantt-completion-color", Color::clearColor(), "gantt bar", "completion color"),
        attribute("gantt-alternate-color", Color::clearColor(), "gantt colors", "alternate rows"),
        attribute("gantt-time-off-color", Color::withWhite(0, 0.03), "gantt colors", "time off"),
        attribute("gantt-today-color", Color::withHue(0.583, 1, 1, 0.05), "gantt colors", "today"),
        attribute("gantt-separator-color", Color::withWhite(0, 0.075), "gantt colors", "separators"),
        attribute("gantt-task-dependency-line-color", Color::withRed(0.2, 0.2, 0.2, 1), "gantt colors",
                  "task dependency lines"),
        attribute("gantt-resource-dependency-line-color", Color::withRed(0, 0, 0.4, 1), "gantt colors",
                  "resource dependency lines"),
        attribute("gantt-critical-bar-color", Color::withRed(1, 0.8, 0.6, 1), "gantt colors", "critical path"),
    };
    return all;
}

VSColorStyleAttribute* ZKGanttStyle::attributeWithKey(std::string_view key)
{
    for (const auto& attribute : attributes()) {
        if (attribute->key() == key)
            return attribute.get();
    }
    return nullptr;
}

VSColorStyleAttribute& ZKGanttStyle::strokeColor() { return *attributes()[Stroke]; }
VSColorStyleAttribute& ZKGanttStyle::fillColor() { return *attributes()[Fill]; }
VSColorStyleAttribute& ZKGanttStyle::completionColor() { return *attributes()[Completion]; }
VSColorStyleAttribute& ZKGanttStyle::alternateColor() { return *attributes()[Alternate]; }
VSColorStyleAttribute& ZKGanttStyle::timeOffColor() { return *attributes()[TimeOff]; }
VSColorStyleAttribute& ZKGanttStyle::todayColor() { return *attributes()[Today]; }
VSColorStyleAttribute& ZKGanttStyle::separatorColor() { return *attributes()[Separator]; }
VSColorStyleAttribute& ZKGanttStyle::taskDependencyLineColor() { return *attributes()[TaskLines]; }
VSColorStyleAttribute& ZKGanttStyle::resourceDependencyLineColor() { return *attributes()[ResourceLines]; }
VSColorStyleAttribute& ZKGanttStyle::criticalBarColor() { return *attributes()[CriticalBar]; }

} // namespace zk
