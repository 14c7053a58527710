// Critical paths: the walk from a root task through children within the
// slack limit and on to their prerequisites, the per-path date cache and the
// property list form.

#include "Model/Scheduling/ZKCriticalPath.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"

#include <cmath>

namespace zk {

namespace {

// The hue of a path through part of the plan: the number of paths already
// in the scenario, modulo 4, plus one, times 0.2, in single precision as
// the colour panel stores it.
Ref<Color> partialPathColor(size_t existingPaths)
{
    const float hue = float(existingPaths % 4 + 1) * 0.2f;
    return Color::withHue(double(hue), 0.5, double(0.8f), 1.0);
}

const Value* entry(const ValueDictionary& dictionary, std::string_view key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

// The tasks that hold the assignment's resource just before the task;
// empty when the resource contributes no effort.
std::vector<Ref<ZKTask>> previousResourceConstrainingTasks(const ZKAssignment& assignment)
{
    return assignment.previousResourceConstrainingTasks().value_or(std::vector<Ref<ZKTask>>{});
}

} // namespace

ZKCriticalPath::ZKCriticalPath(ZKTask& root)
    : pathRoot_(&root)
{
    Ref<ZKScenario> scenario = root.scenario();
    const bool isMainPath = scenario && scenario->rootTask().get() == &root;
    if (isMainPath || !root.parentTask())
        pathColor_ = Color::withRed(1.0, 0.5, 0.5, 1.0);
    else
        pathColor_ = partialPathColor(scenario ? scenario->criticalPaths().size() : 0);
}

ZKCriticalPath::ZKCriticalPath(ZKTask* root, Ref<Color> color, bool enabled)
    : pathColor_(std::move(color)), pathContents_(TaskSet()), isEnabled_(enabled), pathRoot_(root)
{
}

ZKCriticalPath::~ZKCriticalPath() = default;

Ref<ZKCriticalPath> ZKCriticalPath::withPropertyList(const Value& propertyList, ZKScenario& inScenario, Error* error)
{
    static constexpr const char* domain = "ZKCriticalPath";
    if (!propertyList.isDictionary()) {
        fail(error, domain, 1, "The critical path's properties are not a dictionary.");
        return nullptr;
    }
    const ValueDictionary& properties = propertyList.dictionaryValue();
    const Value* root = entry(properties, "root");
    if (!root || !root->isNumber() || !std::isfinite(root->doubleValue())) {
        fail(error, domain, 2, "The critical path names no root task.");
        return nullptr;
    }
    Ref<ZKTask> rootTask = inScenario.taskWithIdentifier(root->integerValue());
    if (!rootTask)
        return nullptr;
    bool enabled = true;
    if (const Value* flag = entry(properties, "enabled")) {
        if (!flag->isNumber()) {
            fail(error, domain, 3, "The critical path's enabled flag is not a number.");
            return nullptr;
        }
        enabled = flag->boolValue();
    }
    const Value* colorValue = entry(properties, "color");
    Ref<Color> color = colorValue ? Color::fromPropertyListRepresentation(*colorValue, error) : nullptr;
    if (!color) {
        if (!colorValue)
            fail(error, domain, 4, "The critical path has no colour.");
        return nullptr;
    }
    return Ref<ZKCriticalPath>(new ZKCriticalPath(rootTask.get(), std::move(color), enabled));
}

ValueDictionary ZKCriticalPath::propertyList() const
{
    ValueDictionary properties;
    properties["enabled"] = Value(isEnabled_);
    Ref<ZKTask> root = pathRoot();
    properties["root"] = Value(int64_t(root ? root->objectId() : 0));
    if (pathColor_)
        properties["color"] = pathColor_->propertyListRepresentation();
    return properties;
}

double ZKCriticalPath::slackLimit() const
{
    if (specificSlackLimit_ >= 0)
        return specificSlackLimit_;
    Ref<ZKTask> root = pathRoot();
    Ref<ZKScenario> scenario = root ? root->scenario() : nullptr;
    ZKProject* project = scenario ? scenario->project() : nullptr;
    return project ? project->criticalPathSlackLimit() : 0;
}

const ZKCriticalPath::TaskSet& ZKCriticalPath::pathContents()
{
    if (!pathContents_)
        computePathContents();
    if (!pathContents_)
        pathContents_.emplace();
    return *pathContents_;
}

bool ZKCriticalPath::containsTask(const ZKTask& task)
{
    return pathContents().count(Ref<ZKTask>(const_cast<ZKTask*>(&task))) != 0;
}

void ZKCriticalPath::computePathContents()
{
    Ref<ZKTask> root = pathRoot();
    if (!root)
        return;
    pathContents_.emplace();
    if (root->parentTask())
        prerequisiteChain_ = root->prerequisiteChain();
    cachedAbsoluteDates_.clear();
    Ref<ZKScenario> scenario = root->scenario();
    const bool fixedEnd = scenario && scenario->hasFixedEndDate();
    answersWithTaskLimits_ = canAnswerWithTaskLimits(*root, fixedEnd);
    if (!answersWithTaskLimits_)
        cacheDate(fixedEnd ? root->startDate() : root->endDate(), *root, !fixedEnd);
    walkSlackLimit_ = slackLimit();
    findCriticalPathWithinDescendentsOfTask(*root);
    answersWithTaskLimits_ = false;
    cachedAbsoluteDates_.clear();
    prerequisiteChain_.reset();
}

// The path seeds its root's end limit with the root's end date (its start
// limit with its start date in a fixed-end plan) and otherwise computes
// every limit as the task itself does, excluding nothing when the root has
// no parent. With resource constraints off, its limits are then the
// tasks' own wherever the seed is the root's own limit.
bool ZKCriticalPath::canAnswerWithTaskLimits(ZKTask& root, bool fixedEnd) const
{
    if (!mayAnswerWithTaskLimits_ || includeResourceConstraints_ || root.hasParent())
        return false;
    const Ref<ZKDateTime> seed = fixedEnd ? root.startDate() : root.endDate();
    const Ref<ZKDateTime> own = fixedEnd ? root.absoluteStartLimit() : root.absoluteEndLimit();
    return seed && own && seed->isEqualToDate(own.get());
}

bool ZKCriticalPath::isWithinSlackLimit(ZKTask& task)
{
    return task.resourceConstrainedTotalSlackForCriticalPath(*this) <= walkSlackLimit_;
}

// The walk goes one step deeper per task along a chain of prerequisites,
// so it runs on an explicit stack. Each frame keeps where its task's loop
// stands, and the slack test of a candidate is made when the loop reaches
// it, after everything walked before it: the same order as nested calls
// would take, so the path's date cache fills in the same order.
namespace {

struct WalkFrame {
    enum Step {
        // Descendants: test the next child and walk it.
        NextChild,
        // Prerequisites: join the path, follow the parent when it starts
        // at the same moment.
        Join,
        // Then the prerequisite links, then the resource-constraining tasks.
        NextPrerequisite,
        NextConstraining,
    };
    WalkFrame(Ref<ZKTask> task, Step step) : task(std::move(task)), step(step) {}
    Ref<ZKTask> task;
    Step step;
    std::vector<Ref<ZKTask>> candidates;
    size_t next = 0;
};

} // namespace

void ZKCriticalPath::findCriticalPathWithinDescendentsOfTask(ZKTask& task)
{
    walk(task, true);
}

void ZKCriticalPath::followCriticalPathToPrerequisitesOfTask(ZKTask& task)
{
    walk(task, false);
}

void ZKCriticalPath::walk(ZKTask& from, bool descendants)
{
    if (!pathContents_)
        pathContents_.emplace();
    std::vector<WalkFrame> stack;
    // Walking a task's descendants: its children within the slack limit,
    // or, for a task without a children array, its prerequisites.
    auto pushDescendants = [&stack](Ref<ZKTask> task) {
        const auto& children = task->children();
        if (!children) {
            stack.emplace_back(std::move(task), WalkFrame::Join);
            return;
        }
        WalkFrame frame(std::move(task), WalkFrame::NextChild);
        for (const auto& item : *children)
            frame.candidates.push_back(Ref<ZKTask>(static_cast<ZKTask*>(item.get())));
        stack.push_back(std::move(frame));
    };
    Ref<ZKTask> start(&from);
    if (descendants)
        pushDescendants(start);
    else
        stack.emplace_back(start, WalkFrame::Join);
    while (!stack.empty()) {
        WalkFrame& frame = stack.back();
        switch (frame.step) {
        case WalkFrame::Join: {
            if (!pathContents_->insert(frame.task).second) {
                stack.pop_back();
                break;
            }
            frame.step = WalkFrame::NextPrerequisite;
            for (const auto& link : frame.task->prerequisites())
                frame.candidates.push_back(link->prerequisite());
            if (Ref<ZKTask> parent = frame.task->parentTask()) {
                const Ref<ZKDateTime>& parentStart = parent->startDate();
                if (parentStart && parentStart->isEqualToDate(frame.task->startDate().get()))
                    stack.emplace_back(std::move(parent), WalkFrame::Join);
            }
            break;
        }
        case WalkFrame::NextChild:
        case WalkFrame::NextPrerequisite:
        case WalkFrame::NextConstraining: {
            if (frame.next < frame.candidates.size()) {
                Ref<ZKTask> candidate = frame.candidates[frame.next++];
                if (candidate && isWithinSlackLimit(*candidate))
                    pushDescendants(std::move(candidate));
                break;
            }
            if (frame.step != WalkFrame::NextPrerequisite || !includeResourceConstraints_) {
                stack.pop_back();
                break;
            }
            // The resource-constraining tasks are looked up only now, after
            // the prerequisites were walked, as their order reads dates.
            frame.step = WalkFrame::NextConstraining;
            frame.candidates.clear();
            frame.next = 0;
            Ref<ZKTask> task = frame.task;
            for (const auto& assignment : task->assignments()) {
                for (const auto& constraining : previousResourceConstrainingTasks(*assignment))
                    frame.candidates.push_back(constraining);
            }
            break;
        }
        }
    }
}

bool ZKCriticalPath::shouldBeExcluded(const ZKTask& task) const
{
    if (!prerequisiteChain_)
        return false;
    if (prerequisiteChain_->count(Ref<ZKTask>(const_cast<ZKTask*>(&task))) != 0)
        return false;
    Ref<ZKTask> root = pathRoot();
    return !(root && task.isAncestor(root.get()));
}

Ref<ZKDateTime> ZKCriticalPath::cachedDateForTask(const ZKTask& task, bool end) const
{
    auto found = cachedAbsoluteDates_.find(&task);
    if (found == cachedAbsoluteDates_.end() || !found->second.task.refersTo(&task))
        return nullptr;
    return end ? found->second.end : found->second.start;
}

void ZKCriticalPath::cacheDate(Ref<ZKDateTime> date, const ZKTask& forTask, bool end)
{
    CachedDate& entry = cachedAbsoluteDates_[&forTask];
    if (!entry.task.refersTo(&forTask))
        entry = CachedDate{Weak<ZKTask>(const_cast<ZKTask*>(&forTask)), nullptr, nullptr};
    (end ? entry.end : entry.start) = std::move(date);
}

void ZKCriticalPath::recalculatePath()
{
    std::optional<TaskSet> old = std::move(pathContents_);
    pathContents_.reset();
    if (isEnabled_) {
        computePathContents();
        if (pathContents_) {
            // Hold the new contents: a notice's observer may recalculate.
            const TaskSet now = *pathContents_;
            for (const auto& task : now) {
                if (!old || old->erase(task) == 0)
                    task->criticalPathMayHaveChanged();
            }
        }
    }
    if (old) {
        for (const auto& task : *old)
            task->criticalPathMayHaveChanged();
    }
}

void ZKCriticalPath::setIsEnabled(bool enabled)
{
    if (enabled == isEnabled_)
        return;
    if (enabled)
        pathContents_.reset();
    isEnabled_ = enabled;
    recalculatePath();
}

void ZKCriticalPath::setIncludeResourceConstraints(bool include)
{
    if (include == includeResourceConstraints_)
        return;
    includeResourceConstraints_ = include;
    recalculatePath();
}

void ZKCriticalPath::setPathColor(Ref<Color> color)
{
    if (color && pathColor_ && color->isEqual(*pathColor_))
        return;
    if (!color && !pathColor_)
        return;
    pathColor_ = std::move(color);
    if (!pathContents_)
        return;
    const TaskSet now = *pathContents_;
    for (const auto& task : now)
        task->criticalPathMayHaveChanged();
}

} // namespace zk
