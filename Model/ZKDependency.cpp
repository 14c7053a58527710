// Dependency links between tasks, and the task's side of them: the lists
// of prerequisite and dependent links.

#include "Model/ZKDependency.h"

#include "Model/ZKScenario.h"
#include "Model/ZKSchedulingEngine.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>

namespace zk {

namespace {

void nameAction(UndoManager* undo, std::string_view name)
{
    if (undo)
        undo->setActionNameIfGrouped(localizedString(name, "ZarvikModel"));
}

// Links of a split chunk belong to its split task.
Ref<ZKTask> linkEnd(const Ref<ZKTask>& task)
{
    if (task && task->isSplitChunk())
        return task->parentTask();
    return task;
}

bool cannotAlignToEnd(const ZKTask& task)
{
    return task.isGroup() || task.isMilestone();
}

constexpr unsigned startLimits = ZKSchedulingEngine::CurrentStartLimitCache | ZKSchedulingEngine::AbsoluteStartLimitCache;
constexpr unsigned endLimits = ZKSchedulingEngine::CurrentEndLimitCache | ZKSchedulingEngine::AbsoluteEndLimitCache;

} // namespace

ZKDependency::ZKDependency(const Ref<ZKTask>& prerequisite, const Ref<ZKTask>& andDependent, int32_t andKind)
    : nonretainedPrerequisite_(linkEnd(prerequisite)), nonretainedDependent_(linkEnd(andDependent))
{
    storeKind(andKind);
}

Ref<ZKDependency> ZKDependency::dependencyWithPrerequisite(const Ref<ZKTask>& prerequisite,
                                                           const Ref<ZKTask>& andDependent, int32_t andKind)
{
    Ref<ZKDependency> dependency = ghostDependencyWithPrerequisite(prerequisite, andDependent, andKind);
    if (dependency)
        dependency->instantiate();
    return dependency;
}

Ref<ZKDependency> ZKDependency::ghostDependencyWithPrerequisite(const Ref<ZKTask>& prerequisite,
                                                                const Ref<ZKTask>& andDependent, int32_t andKind)
{
    if (!prerequisite || !andDependent)
        return nullptr;
    return make<ZKDependency>(prerequisite, andDependent, andKind);
}

bool ZKDependency::removeDependencyWithPrerequisite(const Ref<ZKTask>& prerequisite, const ZKTask& andDependent)
{
    if (!prerequisite)
        return false;
    const ZKTask::Dependencies& links = prerequisite->dependents();
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        if ((*it)->dependent().get() == &andDependent) {
            Ref<ZKDependency> found = *it;
            found->remove();
            return true;
        }
    }
    return false;
}

// --- Kind

int32_t ZKDependency::dependencyKind() const
{
    return (prerequisiteAlignedToEnd_ ? 2 : 0) + (dependentAlignedToEnd_ ? 1 : 0);
}

void ZKDependency::storeKind(int32_t kind)
{
    if (kind < StartToStart || kind > FinishToFinish)
        return;
    setPrerequisiteAlignedToEnd(kind >= FinishToStart);
    setDependentAlignedToEnd(kind == StartToFinish || kind == FinishToFinish);
}

void ZKDependency::setDependencyKind(int32_t kind)
{
    if (!isValid_) {
        storeKind(kind);
        return;
    }
    Ref<ZKDependency> me = self();
    UndoManager* undo = undoManager();
    registerUndo(undo, me, [me, old = dependencyKind()] { me->setDependencyKind(old); });
    nameAction(undo, "Change Dependency Kind");
    willChangeValueForKey("dependencyKind");
    storeKind(kind);
    didChangeValueForKey("dependencyKind");
}

void ZKDependency::changeLink(const std::function<void()>& store)
{
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    if (!isValid_ || !pre || !dep) {
        store();
        return;
    }
    store();
    dep->invalidateDateCaches(startLimits);
    pre->invalidateDateCaches(endLimits);
}

void ZKDependency::setPrerequisiteAlignedToEnd(bool aligned)
{
    if (aligned == prerequisiteAlignedToEnd_)
        return;
    changeLink([&] { prerequisiteAlignedToEnd_ = aligned; });
}

void ZKDependency::setDependentAlignedToEnd(bool aligned)
{
    Ref<ZKTask> dep = dependent();
    if (aligned && dep && cannotAlignToEnd(*dep))
        aligned = false;
    if (aligned == dependentAlignedToEnd_)
        return;
    changeLink([&] { dependentAlignedToEnd_ = aligned; });
}

// --- Activity

bool ZKDependency::isActive() const
{
    if (!isActive_)
        return false;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    return pre && dep && pre->parent() && dep->parent();
}

void ZKDependency::setIsActive(bool active)
{
    if (active == isActive_)
        return;
    isActive_ = active;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    if (dep)
        dep->invalidateDateCaches(startLimits);
    if (pre)
        pre->invalidateDateCaches(endLimits);
}

// --- Lead time

bool ZKDependency::hasLeadTime() const
{
    return leadTimeIsPercentage_ ? leadPercentage_ != 0 : leadDuration_ != nullptr;
}

void ZKDependency::prepareLeadTimeChange()
{
    UndoManager* undo = isValid_ ? undoManager() : nullptr;
    if (!undo)
        return;
    Ref<ZKDependency> me = self();
    if (leadTimeIsPercentage_)
        registerUndo(undo, me, [me, old = leadPercentage_] { me->setLeadTimePercentage(old); });
    else
        registerUndo(undo, me, [me, old = leadDuration_] { me->setLeadTimeDuration(old); });
    nameAction(undo, "Dependency Lead Time");
}

void ZKDependency::setLeadTimePercentage(int32_t percentage)
{
    if (leadTimeIsPercentage_ && percentage == leadPercentage_)
        return;
    prepareLeadTimeChange();
    if (isValid_)
        willChangeValueForKey("leadTimeGhostDependency");
    changeLink([&] {
        leadTimeIsPercentage_ = true;
        leadPercentage_ = percentage;
    });
    if (isValid_)
        didChangeValueForKey("leadTimeGhostDependency");
}

void ZKDependency::setLeadTimeDuration(Ref<ZKDuration> duration)
{
    if (!leadTimeIsPercentage_ && duration == leadDuration_)
        return;
    prepareLeadTimeChange();
    if (isValid_)
        willChangeValueForKey("leadTimeGhostDependency");
    changeLink([&] {
        leadTimeIsPercentage_ = false;
        leadDuration_ = std::move(duration);
    });
    if (isValid_)
        didChangeValueForKey("leadTimeGhostDependency");
}

// --- Insertion and removal

UndoManager* ZKDependency::undoManager() const
{
    for (const Ref<ZKTask>& task : {prerequisite(), dependent()}) {
        if (!task)
            continue;
        if (Ref<ZKScenario> s = task->scenario())
            return s->undoManager();
    }
    return nullptr;
}

void ZKDependency::instantiate()
{
    if (isValid_)
        return;
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    if (!pre || !dep)
        return;
    Ref<ZKDependency> me = self();
    UndoManager* undo = undoManager();
    registerUndo(undo, me, [me] { removeDependency(me); });
    nameAction(undo, "Create Dependency");
    isValid_ = true;
    isActive_ = true;
    pre->addDependent(me);
    dep->addPrerequisite(me);
}

void ZKDependency::removeWithUndoManager(UndoManager* undo)
{
    if (!isValid_)
        return;
    Ref<ZKDependency> me = self();
    registerUndo(undo, me, [me] { instantiateDependency(me); });
    if (undo && undo->groupingLevel() == 1)
        undo->setActionName(localizedString("Remove Dependency", "ZarvikModel"));
    isValid_ = false;
    if (Ref<ZKTask> pre = prerequisite())
        pre->removeDependent(*this);
    if (Ref<ZKTask> dep = dependent())
        dep->removePrerequisite(*this);
}

void ZKDependency::remove()
{
    removeWithUndoManager(undoManager());
}

void ZKDependency::instantiateDependency(const Ref<ZKDependency>& dependency)
{
    if (dependency && !dependency->isValid_)
        dependency->instantiate();
}

void ZKDependency::removeDependency(const Ref<ZKDependency>& dependency)
{
    if (dependency && dependency->isValid_)
        dependency->remove();
}

std::string ZKDependency::description() const
{
    Ref<ZKTask> pre = prerequisite();
    Ref<ZKTask> dep = dependent();
    return (pre ? pre->title() : std::string()) + (isActive_ ? " -> " : " x> ") + (dep ? dep->title() : std::string());
}

// --- The task's side

ZKTask::Links::Links() = default;
ZKTask::Links::Links(const Links&) {}
ZKTask::Links& ZKTask::Links::operator=(const Links&)
{
    return *this;
}
ZKTask::Links::~Links() = default;

void ZKTask::addPrerequisite(const Ref<ZKDependency>& dependency)
{
    willChangeValueForKey("prerequisites");
    links_.prerequisites.push_back(dependency);
    didChangeValueForKey("prerequisites");
    invalidateDateCaches(startLimits);
}

void ZKTask::addDependent(const Ref<ZKDependency>& dependency)
{
    willChangeValueForKey("dependents");
    links_.dependents.push_back(dependency);
    didChangeValueForKey("dependents");
    invalidateDateCaches(endLimits);
}

void ZKTask::removePrerequisite(const ZKDependency& dependency)
{
    auto& list = links_.prerequisites;
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<ZKDependency>& d) { return d.get() == &dependency; });
    if (it == list.end())
        return;
    // The list may hold the last strong reference.
    Ref<ZKDependency> keepAlive = *it;
    willChangeValueForKey("prerequisites");
    list.erase(it);
    didChangeValueForKey("prerequisites");
    invalidateDateCaches(startLimits);
}

void ZKTask::removeDependent(const ZKDependency& dependency)
{
    auto& list = links_.dependents;
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<ZKDependency>& d) { return d.get() == &dependency; });
    if (it == list.end())
        return;
    Ref<ZKDependency> keepAlive = *it;
    willChangeValueForKey("dependents");
    list.erase(it);
    didChangeValueForKey("dependents");
    invalidateDateCaches(endLimits);
}

} // namespace zk
