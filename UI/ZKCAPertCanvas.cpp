#include "UI/ZKCAPertCanvas.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Layers/Transaction.h"

#include <cmath>

namespace zk {

// The nodes as the DOT writer sees them.
class ZKCAPertCanvas::GraphCells final : public ZKPertGraphCells {
public:
    explicit GraphCells(ZKCAPertCanvas& canvas) : canvas_(canvas) {}
    ZKPertCellFlags* cellForTask(const ZKTask& task) override
    {
        ZKCAPertCell* cell = canvas_.cellForTask(task);
        return cell ? &cell->flags() : nullptr;
    }
    std::vector<std::pair<Ref<ZKTask>, ZKPertCellFlags*>> allCells() override
    {
        std::vector<std::pair<Ref<ZKTask>, ZKPertCellFlags*>> result;
        for (ZKCAPertCell* cell : canvas_.allCells())
            result.emplace_back(cell->task(), &cell->flags());
        return result;
    }

private:
    ZKCAPertCanvas& canvas_;
};

namespace {

void later(ZKCAPertCanvas* canvas, void (ZKCAPertCanvas::*action)())
{
    Weak<ZKCAPertCanvas> weak(canvas);
    RunLoop::main().scheduleTimer(0, [weak, action] {
        if (ZKCAPertCanvas* c = weak.peek())
            (c->*action)();
    });
}

} // namespace

ZKCAPertCanvas::ZKCAPertCanvas() = default;

ZKCAPertCanvas::~ZKCAPertCanvas() { stopObservingUndisplayed(); }

void ZKCAPertCanvas::stopObservingUndisplayed()
{
    for (auto& [key, entry] : undisplayed_)
        entry.first->removeObserver(entry.second);
    undisplayed_.clear();
}

void ZKCAPertCanvas::setFilterPredicate(ZKTask::TaskFilter filter)
{
    filter_ = std::move(filter);
    cachedVisibility_.reset();
    updateAppearanceForAllTasks();
}

void ZKCAPertCanvas::setTaskTableStyle(Ref<ZKPertTableStyle> style)
{
    if (style == taskTableStyle_)
        return;
    taskTableStyle_ = std::move(style);
    if (!willUpdateStyles_)
        willUpdateStyles_ = true, later(this, &ZKCAPertCanvas::updateStylesForAllTasks);
}

void ZKCAPertCanvas::setMilestoneTableStyle(Ref<ZKPertTableStyle> style)
{
    if (style == milestoneTableStyle_)
        return;
    milestoneTableStyle_ = std::move(style);
    if (!willUpdateStyles_)
        willUpdateStyles_ = true, later(this, &ZKCAPertCanvas::updateStylesForAllTasks);
}

void ZKCAPertCanvas::setGroupTableStyle(Ref<ZKPertTableStyle> style)
{
    if (style == groupTableStyle_)
        return;
    groupTableStyle_ = std::move(style);
    if (!willUpdateStyles_)
        willUpdateStyles_ = true, later(this, &ZKCAPertCanvas::updateStylesForAllTasks);
}

void ZKCAPertCanvas::setShowCriticalPath(bool show)
{
    showCriticalPath_ = show;
    for (const Ref<ZKCAPertCell>& cell : cells_)
        cell->updateTableColors();
}

const ZKTask::TaskFilter& ZKCAPertCanvas::visiblePredicate()
{
    if (!cachedVisibility_) {
        ZKTask::TaskFilter collapsed;
        if (!collapsedGroupIds_.empty()) {
            std::set<int64_t> ids = collapsedGroupIds_;
            collapsed = [ids](const ZKTask& task) {
                for (Ref<ZKTask> up = task.parentTask(); up; up = up->parentTask())
                    if (ids.count(up->objectId()))
                        return false;
                return true;
            };
        }
        ZKTask::TaskFilter filter = filter_;
        if (filter && collapsed)
            cachedVisibility_ = [filter, collapsed](const ZKTask& t) { return filter(t) && collapsed(t); };
        else if (filter || collapsed)
            cachedVisibility_ = filter ? filter : collapsed;
        else
            cachedVisibility_ = [](const ZKTask&) { return true; };
    }
    return *cachedVisibility_;
}

bool ZKCAPertCanvas::updateCellForTask(const ZKTask& task)
{
    bool changed = false;
    bool hidden = (scenario_ && scenario_->rootTask().get() == &task) || !visiblePredicate()(task);
    ZKCAPertCell* cell = cellForTask(task);
    if (hidden) {
        if (cell) {
            removeCell(cell);
            changed = true;
        }
        if (!undisplayed_.count(&task)) {
            Ref<ZKTask> ref(const_cast<ZKTask*>(&task));
            Weak<ZKCAPertCanvas> weak(this);
            KeyValueObserverToken token = ref->addObserver(
                [weak](const KeyValueChangeInfo&) {
                    if (ZKCAPertCanvas* c = weak.peek())
                        c->cellsDidChange();
                },
                "children");
            undisplayed_.emplace(&task, std::make_pair(ref, token));
        }
    } else {
        if (!cell) {
            uint64_t type = task.taskType();
            int cellType = type == ZKTask::Group ? ZKPertCellGroupStart : type == ZKTask::Milestone ? ZKPertCellMilestone : ZKPertCellTask;
            auto made = make<ZKCAPertCell>(Ref<ZKTask>(const_cast<ZKTask*>(&task)), cellType);
            addCell(made);
            if (made->tableLayer()->superlayer() != this) {
                made->tableLayer()->setContentsScale(contentsScale());
                addSublayer(Ref<Layer>(made->tableLayer()));
            }
            made->updateTableStyle();
            made->updateTableColors();
            made->updateTableLayer();
            changed = true;
        }
        if (auto found = undisplayed_.find(&task); found != undisplayed_.end()) {
            found->second.first->removeObserver(found->second.second);
            undisplayed_.erase(found);
        }
    }
    if (const auto& children = task.children())
        for (const Ref<ZKProjectItem>& child : *children)
            if (auto t = dynamicRefCast<ZKTask>(child))
                changed = updateCellForTask(*t) || changed;
    return changed;
}

void ZKCAPertCanvas::cellsDidChange()
{
    if (!willUpdateAppearance_)
        willUpdateAppearance_ = true, later(this, &ZKCAPertCanvas::updateAppearanceForAllTasks);
}

void ZKCAPertCanvas::connectionsDidChange()
{
    if (!willUpdateConnections_)
        willUpdateConnections_ = true, later(this, &ZKCAPertCanvas::updateConnections);
}

void ZKCAPertCanvas::updateAppearanceForAllTasks()
{
    if (scenario_ && scenario_->rootTask() && updateCellForTask(*scenario_->rootTask()))
        connectionsDidChange();
    willUpdateAppearance_ = false;
}

void ZKCAPertCanvas::updateConnections()
{
    NotificationCenter::defaultCenter().post(connectionsDidChangeNotification, this);
    willUpdateConnections_ = false;
}

void ZKCAPertCanvas::updateStylesForAllTasks()
{
    for (const Ref<ZKCAPertCell>& cell : cells_) {
        cell->updateTableStyle();
        cell->tableLayer()->setNeedsLayout();
    }
    willUpdateStyles_ = false;
}

void ZKCAPertCanvas::addCell(const Ref<ZKCAPertCell>& cell)
{
    if (!cell || cell->cellType() == ZKPertCellGroupEnd || cellIndex_.count(cell->task().get()))
        return;
    cells_.push_back(cell);
    cellIndex_[cell->task().get()] = cell.get();
}

void ZKCAPertCanvas::removeCell(ZKCAPertCell* cell)
{
    if (!cell)
        return;
    Ref<ZKCAPertCell> keep(cell);
    cell->removeFromCanvas();
    std::erase_if(selected_, [cell](const Weak<ZKCAPertCell>& w) { return !w.peek() || w.peek() == cell; });
    if (cell->cellType() != ZKPertCellGroupEnd) {
        auto found = cellIndex_.find(cell->task().get());
        if (found != cellIndex_.end() && found->second == cell) {
            cellIndex_.erase(found);
            std::erase_if(cells_, [cell](const Ref<ZKCAPertCell>& c) { return c.get() == cell; });
        }
    }
}

void ZKCAPertCanvas::removeAllCells()
{
    std::vector<Ref<Layer>> subs = sublayers();
    for (const Ref<Layer>& layer : subs)
        layer->removeFromSuperlayer();
    cells_.clear();
    cellIndex_.clear();
}

ZKCAPertCell* ZKCAPertCanvas::cellForTask(const ZKTask& task) const
{
    auto found = cellIndex_.find(&task);
    return found == cellIndex_.end() ? nullptr : found->second;
}

std::vector<ZKCAPertCell*> ZKCAPertCanvas::allCells() const
{
    std::vector<ZKCAPertCell*> result;
    for (const Ref<ZKCAPertCell>& cell : cells_)
        result.push_back(cell.get());
    return result;
}

ZKCAPertCell* ZKCAPertCanvas::cellAtPoint(Point p) const
{
    for (const Ref<ZKCAPertCell>& cell : cells_) {
        if (cell->bounds().contains(p))
            return cell.get();
        if (ZKCAPertCell* end = cell->existingEndCell(); end && end->bounds().contains(p))
            return cell.get();
    }
    return nullptr;
}

long ZKCAPertCanvas::indexOfValueInCell(ZKCAPertCell* cell, Point p) const
{
    if (!cell)
        return -1;
    return cell->indexForValueAtPoint(cell->tableLayer()->convertPointFromLayer(p, this));
}

std::vector<ZKCAPertCell*> ZKCAPertCanvas::selectedCells() const
{
    std::vector<ZKCAPertCell*> result;
    for (const Weak<ZKCAPertCell>& w : selected_)
        if (ZKCAPertCell* cell = w.peek())
            result.push_back(cell);
    return result;
}

ZKCAPertCell* ZKCAPertCanvas::selectedCell() const
{
    std::vector<ZKCAPertCell*> cells = selectedCells();
    return cells.size() == 1 ? cells.front() : nullptr;
}

void ZKCAPertCanvas::selectionChanged() { NotificationCenter::defaultCenter().post(selectionDidChangeNotification, this); }

void ZKCAPertCanvas::setSelectedCell(ZKCAPertCell* cell)
{
    deselectAll();
    selectCell(cell);
}

void ZKCAPertCanvas::selectCell(ZKCAPertCell* cell)
{
    if (!cell || cell->isSelected())
        return;
    cell->setIsSelected(true);
    selected_.emplace_back(cell);
    selectionChanged();
}

void ZKCAPertCanvas::deselectCell(ZKCAPertCell* cell)
{
    if (!cell || !cell->isSelected())
        return;
    cell->setIsSelected(false);
    std::erase_if(selected_, [cell](const Weak<ZKCAPertCell>& w) { return !w.peek() || w.peek() == cell; });
    selectionChanged();
}

void ZKCAPertCanvas::deselectAll()
{
    std::vector<ZKCAPertCell*> cells = selectedCells();
    if (cells.empty())
        return;
    for (ZKCAPertCell* cell : cells)
        cell->setIsSelected(false);
    selected_.clear();
    selectionChanged();
}

Ref<ZKTask> ZKCAPertCanvas::addNewTaskOfType(uint64_t type)
{
    if (!scenario_)
        return nullptr;
    Ref<ZKTask> task = scenario_->newTaskOfType(type);
    Ref<ZKTask> parent;
    std::vector<Ref<ZKTask>> prerequisites;
    for (ZKCAPertCell* cell : selectedCells()) {
        if (cell->cellType() == ZKPertCellGroupStart) {
            parent = cell->task();
        } else {
            prerequisites.push_back(cell->task());
            if (!parent)
                parent = cell->task()->parentTask();
        }
    }
    if (!parent)
        parent = scenario_->rootTask();
    Ref<ZKTask> after;
    for (const Ref<ZKTask>& t : prerequisites)
        if (t->parent().get() == parent.get() && (!after || after->compareByPosition(*t) < 0))
            after = t;
    size_t index = 0;
    bool found = false;
    if (after && parent->children()) {
        const auto& children = *parent->children();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == after.get())
                index = i + 1, found = true;
    }
    if (found)
        parent->insertChildTask(task, index);
    else
        parent->addChildTask(task);
    for (const Ref<ZKTask>& p : prerequisites)
        ZKDependency::dependencyWithPrerequisite(p, task);
    return task;
}

ZKCAPertCell* ZKCAPertCanvas::cellInDirection(Direction direction) const
{
    static const Point vectors[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    if (direction < Left || direction > Up)
        return nullptr;
    Point v = vectors[direction];
    ZKCAPertCell* only = selectedCell();
    Point origin;
    if (only) {
        origin = only->tableLayer()->position();
    } else {
        Rect b = bounds();
        Point starts[] = {{b.maxX() + 1000, b.midY()}, {b.midX(), b.minY() - 1000}, {b.minX() - 1000, b.midY()},
                          {b.midX(), b.maxY() + 1000}};
        origin = convertPointFromViewToSublayers(starts[direction]);
    }
    ZKCAPertCell* best = nullptr;
    double bestDistance = 1e100;
    for (const Ref<ZKCAPertCell>& cell : cells_) {
        if (cell.get() == only)
            continue;
        Point p = cell->tableLayer()->position();
        double dx = p.x - origin.x, dy = origin.y - p.y;
        Point own = std::abs(dx) > std::abs(dy) ? Point{std::signbit(dx) ? -1.0 : 1.0, 0} : Point{0, std::signbit(dy) ? -1.0 : 1.0};
        if (own != v)
            continue;
        double distance = dx * dx + dy * dy;
        if (distance < bestDistance)
            bestDistance = distance, best = cell.get();
    }
    return best;
}

void ZKCAPertCanvas::changeSelectionInDirection(Direction direction)
{
    if (ZKCAPertCell* cell = cellInDirection(direction))
        setSelectedCell(cell);
}

bool ZKCAPertCanvas::isCollapsed(const ZKTask& task) const { return collapsedGroupIds_.count(task.objectId()) > 0; }

void ZKCAPertCanvas::collapseGroup(const ZKTask& task)
{
    if (!task.isGroup())
        return;
    collapsedGroupIds_.insert(task.objectId());
    cachedVisibility_.reset();
    cellsDidChange();
}

void ZKCAPertCanvas::expandGroup(const ZKTask& task)
{
    if (!isCollapsed(task))
        return;
    collapsedGroupIds_.erase(task.objectId());
    cachedVisibility_.reset();
    cellsDidChange();
}

Point ZKCAPertCanvas::convertPointFromViewToSublayers(Point p) const
{
    Rect b = bounds();
    Point q = sublayerTransform().inverted().apply(Point{p.x - b.minX(), p.y - b.minY()});
    return {q.x + b.minX(), q.y + b.minY()};
}

Point ZKCAPertCanvas::convertPointFromSublayersToView(Point p) const
{
    Rect b = bounds();
    Point q = sublayerTransform().apply(Point{p.x - b.minX(), p.y - b.minY()});
    return {q.x + b.minX(), q.y + b.minY()};
}

void ZKCAPertCanvas::beginSelectionRectAtPoint(Point p)
{
    if (!selectionRect_) {
        selectionRect_ = make<Layer>();
        selectionRect_->setBorderWidth(1);
        selectionRect_->setBorderColor({0.5, 0.5, 0.5, 1});
    }
    TransactionScope scope;
    selectionRect_->setBounds(Rect());
    selectionRect_->setPosition(convertPointFromViewToSublayers(p));
    addSublayer(selectionRect_);
}

void ZKCAPertCanvas::continueSelectionRectAtPoint(Point p)
{
    if (!selectionRect_)
        return;
    Point s = selectionRect_->position(), q = convertPointFromViewToSublayers(p);
    double dx = q.x - s.x, dy = q.y - s.y;
    {
        TransactionScope scope;
        selectionRect_->setBounds(Rect(0, 0, std::abs(dx), std::abs(dy)));
        selectionRect_->setAnchorPoint({dx < 0 ? 1.0 : 0.0, dy < 0 ? 1.0 : 0.0});
    }
    Rect r = selectionRect_->convertRectToLayer(Rect(0, 0, std::abs(dx), std::abs(dy)), this);
    auto touches = [&r](const Rect& b) { return !b.isEmpty() && b.intersects(r); };
    std::vector<Weak<ZKCAPertCell>> now;
    for (const Ref<ZKCAPertCell>& cell : cells_) {
        ZKCAPertCell* end = cell->existingEndCell();
        bool inside = touches(cell->bounds()) || (end && touches(end->bounds()));
        cell->setIsSelected(inside);
        if (inside)
            now.emplace_back(cell.get());
    }
    selected_ = std::move(now);
    selectionChanged();
}

void ZKCAPertCanvas::endSelectionRectAtPoint(Point p)
{
    continueSelectionRectAtPoint(p);
    if (selectionRect_)
        selectionRect_->removeFromSuperlayer();
}

Point ZKCAPertCanvas::centerOfCell(ZKCAPertCell* cell)
{
    Rect f = cell->tableLayer()->frame();
    return {f.midX(), f.midY()};
}

void ZKCAPertCanvas::beginConnectionFromCell(ZKCAPertCell* origin)
{
    if (!origin)
        return;
    connectionOrigin_ = origin;
    connectionDestination_ = nullptr;
    if (!connectionLayer_)
        connectionLayer_ = make<Layer>();
    TransactionScope scope;
    connectionLayer_->setBackgroundColor(origin->taskFillColor());
    connectionLayer_->setBounds(Rect());
    connectionLayer_->setPosition(centerOfCell(origin));
    addSublayer(connectionLayer_);
}

void ZKCAPertCanvas::continueConnectionAtPoint(Point p)
{
    if (!connectionOrigin_)
        return;
    ZKCAPertCell* target = cellAtPoint(p);
    const ZKTask& origin = *connectionOrigin_->task();
    Point end;
    if (target && target->task()->wouldBeAllowedPrerequisite(origin) && !target->task()->prerequisiteForTask(origin)) {
        end = centerOfCell(target);
        selectCell(target);
    } else {
        target = nullptr;
        end = convertPointFromViewToSublayers(p);
    }
    if (target != connectionDestination_.get()) {
        deselectCell(connectionDestination_.get());
        connectionDestination_ = target;
    }
    TransactionScope scope;
    ZKCAPertCell::configureConnection(*connectionLayer_, centerOfCell(connectionOrigin_.get()), end, true);
}

void ZKCAPertCanvas::endConnectionAtPoint(Point)
{
    if (connectionOrigin_ && connectionDestination_)
        ZKDependency::dependencyWithPrerequisite(connectionOrigin_->task(), connectionDestination_->task());
    connectionCancelled();
}

void ZKCAPertCanvas::connectionCancelled()
{
    if (connectionLayer_)
        connectionLayer_->removeFromSuperlayer();
    connectionOrigin_ = nullptr;
    connectionDestination_ = nullptr;
}

void ZKCAPertCanvas::updateLines()
{
    std::vector<Ref<ZKCAPertCell>> cells = cells_;
    for (const Ref<ZKCAPertCell>& cell : cells)
        cell->updateConnectionStems();
    for (const Ref<ZKCAPertCell>& cell : cells)
        cell->updateConnectionLines();
    for (const Ref<ZKCAPertCell>& cell : cells)
        cell->cleanupOldConnectionLines();
}

std::string ZKCAPertCanvas::graphAsDOT()
{
    if (!scenario_)
        return "strict digraph G { rankdir = LR; node [shape=box]; }";
    GraphCells cells(*this);
    return zk::graphAsDOT(*scenario_, clusterGroups_, visiblePredicate(), cells);
}

} // namespace zk
