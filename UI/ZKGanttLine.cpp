#include "UI/ZKGanttLine.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "UI/ZKGanttCellHost.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

double halfPoint(double v) { return std::floor(v) + 0.5; }

void addLine(std::vector<Weak<ZKGanttLine>>& lines, ZKGanttLine* line)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const Weak<ZKGanttLine>& w) { return w.expired(); }), lines.end());
    for (const Weak<ZKGanttLine>& w : lines)
        if (w.refersTo(line))
            return;
    lines.emplace_back(line);
}

void removeLine(std::vector<Weak<ZKGanttLine>>& lines, ZKGanttLine* line)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(), [line](const Weak<ZKGanttLine>& w) { return w.refersTo(line) || w.expired(); }),
                lines.end());
}

std::vector<Ref<ZKGanttLine>> live(const std::vector<Weak<ZKGanttLine>>& lines)
{
    std::vector<Ref<ZKGanttLine>> result;
    for (const Weak<ZKGanttLine>& w : lines)
        if (Ref<ZKGanttLine> line = w.lock())
            result.push_back(line);
    return result;
}

} // namespace

void ZKGanttLineEnd::addDependentLine(ZKGanttLine* line) { addLine(dependentLines_, line); }
void ZKGanttLineEnd::removeDependentLine(ZKGanttLine* line) { removeLine(dependentLines_, line); }
void ZKGanttLineEnd::addPrerequisiteLine(ZKGanttLine* line) { addLine(prerequisiteLines_, line); }
void ZKGanttLineEnd::removePrerequisiteLine(ZKGanttLine* line) { removeLine(prerequisiteLines_, line); }
std::vector<Ref<ZKGanttLine>> ZKGanttLineEnd::dependentLines() const { return live(dependentLines_); }
std::vector<Ref<ZKGanttLine>> ZKGanttLineEnd::prerequisiteLines() const { return live(prerequisiteLines_); }

ZKGanttLine::ZKGanttLine(Ref<ZKDependency> dependency, ZKGanttLineEnd* prerequisite, ZKGanttLineEnd* dependent, int32_t type)
    : dependency_(std::move(dependency)), prerequisiteCell_(prerequisite), dependentCell_(dependent), compareType_(type)
{
    updateFromDependency();
    if (prerequisite)
        prerequisite->addDependentLine(this);
    if (dependent)
        dependent->addPrerequisiteLine(this);
}

ZKGanttLine::~ZKGanttLine() = default;

void ZKGanttLine::setPrerequisiteCell(ZKGanttLineEnd* cell)
{
    ZKGanttLineEnd* old = prerequisiteCell();
    if (old == cell)
        return;
    if (old)
        old->removeDependentLine(this);
    prerequisiteCell_ = cell;
    if (cell)
        cell->addDependentLine(this);
}

void ZKGanttLine::setDependentCell(ZKGanttLineEnd* cell)
{
    ZKGanttLineEnd* old = dependentCell();
    if (old == cell)
        return;
    if (old)
        old->removePrerequisiteLine(this);
    dependentCell_ = cell;
    if (cell)
        cell->addPrerequisiteLine(this);
}

void ZKGanttLine::prepareForRemoval()
{
    if (ZKGanttLineEnd* cell = prerequisiteCell())
        cell->removeDependentLine(this);
    if (ZKGanttLineEnd* cell = dependentCell())
        cell->removePrerequisiteLine(this);
}

void ZKGanttLine::setNewDependency(Ref<ZKDependency> dependency, int32_t andType)
{
    dependency_ = std::move(dependency);
    compareType_ = andType;
    updateFromDependency();
}

void ZKGanttLine::updateFromDependency()
{
    startX_ = halfPoint(findStartX());
    endX_ = halfPoint(findEndX());
}

void ZKGanttLine::setManualEndPoint(Point p)
{
    endX_ = p.x;
    manualEndY_ = p.y;
}

Rect ZKGanttLine::attachmentRect(const ZKGanttLineEnd* cell) const
{
    if (!cell)
        return {};
    ZKGanttLineEnd* prerequisite = prerequisiteCell();
    ZKGanttCellHost* host = prerequisite ? prerequisite->ganttView() : nullptr;
    int32_t mode = host ? host->viewMode() : ZKViewModePlan;
    return compareType_ == 2 || mode == ZKViewModePlan ? cell->planRect() : cell->barRect();
}

double ZKGanttLine::findStartX() const
{
    ZKGanttLineEnd* cell = prerequisiteCell();
    if (!dependency_ || !cell)
        return 0;
    bool toEnd = dependency_->prerequisiteAlignedToEnd();
    Ref<ZKTask> prerequisite = dependency_->prerequisite();
    if (cell->task() == prerequisite) {
        Rect r = attachmentRect(cell);
        return toEnd ? r.maxX() : r.minX();
    }
    // Hidden in a collapsed group, or a baseline line drawn on actual rows.
    ZKGanttCellHost* host = cell->ganttView();
    if (!host || !prerequisite)
        return 0;
    Ref<ZKDateTime> date = toEnd ? prerequisite->endDate() : prerequisite->startDate();
    return date ? host->xPositionForDate(*date) : 0;
}

double ZKGanttLine::findEndX() const
{
    ZKGanttLineEnd* cell = dependentCell();
    if (!dependency_ || !cell)
        return endX_;
    ZKGanttCellHost* host = cell->ganttView();
    Ref<ZKTask> task = dependency_->dependent();
    double ending = -1;
    if (host && host->viewMode() == ZKViewModePlan) {
        task = task ? host->baselineTaskForActualTask(*task) : nullptr;
        ending = cell->comparisonBarEndingWidth();
    } else {
        ending = cell->barEndingWidth();
    }
    double inset = ending >= 0 ? ending - 1 : 9;
    if (!host || !task || !task->startDate() || !task->endDate())
        return 0;
    double a = host->xPositionForDate(*task->startDate());
    double b = host->xPositionForDate(*task->endDate(), a, task->startDate().get());
    if (task->isMilestone() || 2 * inset > b - a)
        return std::floor((a + b) / 2) + 1;
    return dependency_->dependentAlignedToEnd() ? b - inset : a + inset;
}

Point ZKGanttLine::startPoint() const
{
    ZKGanttLineEnd* cell = prerequisiteCell();
    Rect r = attachmentRect(cell);
    bool toEnd = dependency_ && dependency_->prerequisiteAlignedToEnd();
    double bx = toEnd ? r.maxX() : r.minX();
    Point p;
    if (bx == startX_) {
        p.x = startX_;
        Ref<ZKTask> task = cell ? cell->task() : nullptr;
        p.y = task && task->isGroup() && cell->isExpanded() ? r.minY() + r.height() / 3 : r.midY();
    } else {
        // The line drops straight from the prerequisite's row.
        p.x = endX_;
        p.y = r.midY() > endPoint().y ? r.minY() : r.maxY();
    }
    p.y = halfPoint(p.y);
    return p;
}

Point ZKGanttLine::endPoint() const
{
    ZKGanttLineEnd* dependent = dependentCell();
    if (!dependent)
        return {endX_, manualEndY_};
    Rect d = attachmentRect(dependent);
    ZKGanttLineEnd* prerequisite = prerequisiteCell();
    double y = prerequisite && prerequisite->barRect().minY() > d.minY() ? d.maxY() : d.minY();
    return {endX_, halfPoint(y)};
}

Rect ZKGanttLine::dirtyRect() const
{
    Point s = startPoint(), e = endPoint();
    Rect r(std::min(s.x, e.x), std::min(s.y, e.y), std::abs(s.x - e.x), std::abs(s.y - e.y));
    return Rect(r.origin.x - 10, r.origin.y - 4, r.size.width + 20, r.size.height + 8);
}

bool ZKGanttLine::isCritical() const
{
    ZKGanttLineEnd* a = prerequisiteCell();
    ZKGanttLineEnd* b = dependentCell();
    return a && b && a->isCritical() && b->isCritical();
}

std::vector<Point> ZKGanttLine::polyline() const
{
    Point s = startPoint(), e = endPoint();
    if (s.x == e.x)
        return {s, e};
    ZKGanttLineEnd* cell = prerequisiteCell();
    Rect row = cell ? cell->rowRect() : Rect();
    double gap = e.y > s.y ? row.maxY() - 1.5 : row.minY() + 0.5;
    bool toEnd = dependency_ && dependency_->prerequisiteAlignedToEnd();
    bool label = cell && (toEnd ? cell->hasRightString() : cell->hasLeftString());
    // Without a label beside the bar any distance is short enough.
    double threshold = label ? 10 : static_cast<double>(1e12f);
    bool onLeavingSide = toEnd ? e.x > s.x : e.x <= s.x;
    if (onLeavingSide && std::abs(s.x - e.x) < threshold)
        return {s, {e.x, s.y}, e};
    double out = toEnd ? s.x + 5 : s.x - 5;
    return {s, {out, s.y}, {out, gap}, {e.x, gap}, e};
}

} // namespace zk
