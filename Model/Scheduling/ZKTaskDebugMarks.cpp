// The debugging marks of a task: bits of its flags shown as the fill colour
// of its Gantt bar, so that one sees which tasks the engine invalidated and
// recomputed.

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Platform/Foundation/UndoManager.h"

namespace zk {

void ZKTask::invalidationMark()
{
    if (hasInvalidationMark())
        return;
    setFlag(InvalidationMarkFlag, true);
    updateDebugFlagColor();
}

void ZKTask::scheduleComputationMark()
{
    if (hasScheduleComputationMark())
        return;
    setFlag(ScheduleComputationMarkFlag, true);
    updateDebugFlagColor();
}

void ZKTask::clearDebugMarkFlags()
{
    setFlag(InvalidationMarkFlag, false);
    setFlag(ScheduleComputationMarkFlag, false);
    updateDebugFlagColor();
    if (const auto& items = children()) {
        const auto snapshot = *items;
        for (const auto& item : snapshot)
            static_cast<ZKTask&>(*item).clearDebugMarkFlags();
    }
}

void ZKTask::updateDebugFlagColor()
{
    const bool invalidated = hasInvalidationMark();
    const bool computed = hasScheduleComputationMark();
    Ref<Color> color = invalidated && computed ? Color::withRed(0.5, 0, 0.5)
                       : invalidated           ? Color::withRed(0, 0, 1)
                       : computed              ? Color::withRed(1, 0, 0)
                                               : Color::withRed(0, 1, 0);
    Ref<VSStyle> style = this->style();
    if (!style)
        return;
    const VSColorStyleAttribute& fill = ZKGanttStyle::fillColor();
    Ref<Color> current = Color::fromValue(style->valueForAttribute(fill));
    if (current && current->isEqual(*color))
        return;
    UndoManager* undo = style->undoManagerIfUndoIsEnabled();
    if (undo)
        undo->disableUndoRegistration();
    style->setValue(color->toValue(), fill);
    if (undo)
        undo->enableUndoRegistration();
}

} // namespace zk
