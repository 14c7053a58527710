// The task's side of its dependency links: the two lists, the bookkeeping
// that ZKDependency sends around each change of a link, the text form of
// the prerequisites, and the triggers of the loop searches.

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"

#include <algorithm>

namespace zk {

namespace {

// Takes that very link out of the list; the caller keeps it alive.
bool eraseLink(ZKTask::Dependencies& list, const ZKDependency& dependency)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<ZKDependency>& d) { return d.get() == &dependency; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Appends the link, or puts it back where it stood before its removal.
void insertLink(ZKTask::Dependencies& list, const Ref<ZKDependency>& dependency, std::optional<size_t> formerIndex)
{
    const size_t index = std::min(formerIndex.value_or(list.size()), list.size());
    list.insert(list.begin() + std::ptrdiff_t(index), dependency);
}

} // namespace

ZKTask::Links::Links() = default;
ZKTask::Links::Links(const Links&) {}
ZKTask::Links& ZKTask::Links::operator=(const Links&)
{
    return *this;
}
ZKTask::Links::~Links() = default;

// --- Bookkeeping sent by the links

void ZKTask::addPrerequisite(const Ref<ZKDependency>& dependency)
{
    willChangeValueForKey("prerequisites");
    insertLink(links_.prerequisites, dependency, dependency->returnToPrerequisiteIndex_);
    Ref<ZKTask> other = dependency->prerequisite();
    // While loading nothing is checked: the whole plan is searched once it
    // is read. The alignment flag is kept in every case, so that a loaded
    // plan knows its end-tied prerequisites too.
    if (!isLoading() && (!other || !wouldBeAllowedPrerequisite(*other) || dependencyWouldCauseLoop(dependency.get())))
        deactivatePrerequisite(dependency, {});
    else
        updatePrerequisiteAlignments(*dependency);
    invalidateCurrentStartLimit();
    invalidateAbsoluteStartLimit();
    performSplitRejoining();
    didChangeValueForKey("prerequisites");
}

void ZKTask::removePrerequisite(const ZKDependency& dependency)
{
    if (std::none_of(links_.prerequisites.begin(), links_.prerequisites.end(),
                     [&](const Ref<ZKDependency>& d) { return d.get() == &dependency; }))
        return;
    // The list may hold the last strong reference.
    Ref<ZKDependency> keepAlive(const_cast<ZKDependency*>(&dependency));
    prerequisiteWillChange(dependency);
    const bool wasActive = dependency.isActive();
    eraseLink(links_.prerequisites, dependency);
    if (wasActive)
        findFixedDependencyLoops();
    else
        removeLoopIssueForDependency(dependency);
    prerequisiteDidChange(dependency);
}

void ZKTask::addDependent(const Ref<ZKDependency>& dependency)
{
    willChangeValueForKey("dependents");
    insertLink(links_.dependents, dependency, dependency->returnToDependentIndex_);
    invalidateAbsoluteEndLimit();
    invalidateCurrentEndLimit();
    didChangeValueForKey("dependents");
}

void ZKTask::removeDependent(const ZKDependency& dependency)
{
    if (std::none_of(links_.dependents.begin(), links_.dependents.end(),
                     [&](const Ref<ZKDependency>& d) { return d.get() == &dependency; }))
        return;
    Ref<ZKDependency> keepAlive(const_cast<ZKDependency*>(&dependency));
    willChangeValueForKey("dependents");
    eraseLink(links_.dependents, dependency);
    invalidateAbsoluteEndLimit();
    invalidateCurrentEndLimit();
    didChangeValueForKey("dependents");
}

void ZKTask::prerequisiteWillChange(const ZKDependency&)
{
    willChangeValueForKey("prerequisites");
}

void ZKTask::prerequisiteDidChange(const ZKDependency& dependency)
{
    updatePrerequisiteAlignments(dependency);
    invalidateAbsoluteStartLimit();
    invalidateCurrentStartLimit();
    didChangeValueForKey("prerequisites");
}

void ZKTask::dependentDidChange(const ZKDependency&)
{
    invalidateAbsoluteEndLimit();
    invalidateCurrentEndLimit();
    willChangeValueForKey("dependents");
    didChangeValueForKey("dependents");
}

void ZKTask::updatePrerequisiteAlignments(const ZKDependency& dependency)
{
    if (dependency.dependentAlignedToEnd()) {
        setFlag(HasEndingPrerequisitesFlag, true);
        return;
    }
    if (!hasEndingPrerequisites())
        return;
    const Dependencies& list = links_.prerequisites;
    const bool another = std::any_of(list.rbegin(), list.rend(), [&](const Ref<ZKDependency>& d) {
        return d.get() != &dependency && d->dependentAlignedToEnd();
    });
    setFlag(HasEndingPrerequisitesFlag, another);
}

// --- Text form

std::optional<std::string> ZKTask::internalPrerequisitesString() const
{
    return ZKDependency::internalStringRepresentationForDependencies(links_.prerequisites);
}

void ZKTask::setInternalPrerequisitesString(const std::optional<std::string>& string)
{
    Dependencies ghosts;
    if (string)
        ghosts = ZKDependency::ghostDependenciesWithInternalStringRepresentation(*string, Ref<ZKTask>(this));
    setPrerequisites(ghosts);
}

// --- Triggers of the loop searches

void ZKTask::recheckDependencies()
{
    Ref<ZKScenario> s = scenario();
    deactivateDisallowedDependencies();
    findNewDependencyLoops();
    if (s && s->errorCount() != 0) {
        findFixedDependencyLoops();
        if (const Ref<ZKTask>& root = s->rootTask())
            root->unmarkRecursively();
    }
}

void ZKTask::findFixedDependencyLoops()
{
    Ref<ZKScenario> s = scenario();
    if (!s || isLoading() || s->isLevelingResources() || s->errorCount() == 0)
        return;
    if (const Ref<ZKTask>& root = s->rootTask())
        root->topDownFindFixedDependencyLoops();
}

void ZKTask::findNewDependencyLoops()
{
    Ref<ZKScenario> s = scenario();
    if (!s)
        return;
    if (const Ref<ZKTask>& root = s->rootTask())
        root->dfsSearch();
}

} // namespace zk
