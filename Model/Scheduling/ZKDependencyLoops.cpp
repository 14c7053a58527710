// Dependency loop detection. The active links of a scenario must form no
// loop in a graph of two nodes per task:
//   start node of T -> end node of each active prerequisite (labelled with
//                      the link), then the start node of T's parent;
//   end node of T   -> end node of each child, then T's own start node.
// Every loop therefore holds at least one link. A link that closes a loop is
// switched off (it stays in both tasks) and its dependent gets a loop issue;
// when a loop may have gone, switched-off links are tried again.
//
// The search is depth first with an explicit stack of frames, so that long
// chains of links cannot exhaust the call stack. Its marks (two bits each in
// the task's flags) and traversal links live in the tasks and are shared by
// all searches of a scenario: searches never nest.

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UndoManager.h"

#include <vector>

namespace zk {

namespace {

struct Successor {
    ZKTask* task;
    bool start;
    ZKDependency* label;
};

struct Frame {
    ZKTask* task;
    bool start;
    std::vector<Successor> successors;
    size_t next = 0;
};

// A task's children are tasks (inserting refuses anything else); the walk
// runs over the whole plan for each link added, so it stays cheap.
template <typename Body>
void forEachChild(const ZKTask& task, const Body& body)
{
    if (const auto& items = task.children()) {
        for (const auto& item : *items)
            body(*static_cast<ZKTask*>(item.get()));
    }
}

std::vector<Successor> successorsOf(ZKTask& task, bool start)
{
    std::vector<Successor> result;
    if (start) {
        for (const Ref<ZKDependency>& link : task.prerequisites()) {
            if (!link->isActive())
                continue;
            if (Ref<ZKTask> prerequisite = link->prerequisite())
                result.push_back({prerequisite.get(), false, link.get()});
        }
        if (Ref<ZKTask> parent = task.parentTask())
            result.push_back({parent.get(), true, nullptr});
    } else {
        forEachChild(task, [&](ZKTask& child) { result.push_back({&child, false, nullptr}); });
        result.push_back({&task, true, nullptr});
    }
    return result;
}

} // namespace

void ZKTask::unmarkRecursively()
{
    std::vector<ZKTask*> pending{this};
    while (!pending.empty()) {
        ZKTask* task = pending.back();
        pending.pop_back();
        task->setStartMark(0);
        task->setEndMark(0);
        task->setStartTraversal(nullptr);
        task->setEndTraversal(nullptr);
        forEachChild(*task, [&](ZKTask& child) { pending.push_back(&child); });
    }
}

std::optional<ZKTask::FoundLoop> ZKTask::searchForLoop()
{
    Ref<ZKScenario> s = scenario();
    const Ref<ZKTask> root = s ? s->rootTask() : nullptr;
    if (!root)
        return std::nullopt;
    root->unmarkRecursively();
    // A task outside the root's tree would keep old marks.
    if (root.get() != this && !parentTask())
        unmarkRecursively();

    setEndMark(1);
    setEndTraversal(nullptr);
    std::vector<Frame> stack;
    stack.push_back({this, false, successorsOf(*this, false)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.successors.size()) {
            if (frame.start)
                frame.task->setStartMark(2);
            else
                frame.task->setEndMark(2);
            stack.pop_back();
            continue;
        }
        const Successor successor = frame.successors[frame.next++];
        ZKTask& target = *successor.task;
        const unsigned mark = successor.start ? target.startMark() : target.endMark();
        if (mark == 2)
            continue;
        if (mark == 1) {
            FoundLoop found;
            found.toTask = &target;
            found.toStart = successor.start;
            found.dependency = Ref<ZKDependency>(successor.label);
            found.inTask = frame.task;
            found.inStart = frame.start;
            return found;
        }
        if (successor.start) {
            target.setStartMark(1);
            target.setStartTraversal(frame.task);
        } else {
            target.setEndMark(1);
            target.setEndTraversal(successor.label);
        }
        // Taken before the push, which may move the frame.
        std::vector<Successor> next = successorsOf(target, successor.start);
        stack.push_back({&target, successor.start, std::move(next)});
    }
    return std::nullopt;
}

bool ZKTask::foundLoopToStart(bool toStart, ZKTask* task, const Ref<ZKDependency>& dependency, bool inStart)
{
    Dependencies loop;
    if (dependency)
        loop.push_back(dependency);
    ZKTask* node = this;
    bool atStart = inStart;
    while (node && !(node == task && atStart == toStart)) {
        if (atStart) {
            Ref<ZKTask> from = node->startTraversal();
            if (from.get() == node)
                atStart = false;
            else
                node = from.get();
        } else if (Ref<ZKDependency> link = node->endTraversal()) {
            loop.push_back(link);
            node = link->dependent().get();
            atStart = true;
        } else {
            node = node->parentTask().get();
        }
    }
    if (loop.empty()) {
        ZK_NOT_REACHED("a dependency loop without a link");
        return false;
    }
    Ref<ZKDependency> first = loop.front();
    loop.erase(loop.begin());
    Ref<ZKTask> dependent = first->dependent();
    if (!dependent)
        return false;
    dependent->deactivatePrerequisite(first, loop);
    return true;
}

void ZKTask::dfsSearch()
{
    while (std::optional<FoundLoop> found = searchForLoop()) {
        if (!found->inTask->foundLoopToStart(found->toStart, found->toTask, found->dependency, found->inStart))
            return;
    }
}

bool ZKTask::dependencyWouldCauseLoop(const ZKDependency*)
{
    Ref<ZKScenario> s = scenario();
    if (!s || s->shortcircuitDependencyLoopTesting())
        return false;
    return searchForLoop().has_value();
}

Ref<ZKTask> ZKTask::startTraversal() const
{
    return engine_->startTraversal.lock();
}

void ZKTask::setStartTraversal(ZKTask* task)
{
    engine_->startTraversal = Weak<ZKTask>(task);
}

Ref<ZKDependency> ZKTask::endTraversal() const
{
    return engine_->endTraversal.lock();
}

void ZKTask::setEndTraversal(ZKDependency* dependency)
{
    engine_->endTraversal = Weak<ZKDependency>(dependency);
}

Ref<ZKDependencyLoopError> ZKTask::loopIssueForDependency(const ZKDependency& dependency)
{
    for (const Ref<ZKIssue>& issue : issues()) {
        auto* loopIssue = dynamic_cast<ZKDependencyLoopError*>(issue.get());
        if (loopIssue && loopIssue->dependency() && loopIssue->dependency()->isEqual(dependency))
            return Ref<ZKDependencyLoopError>(loopIssue);
    }
    return nullptr;
}

void ZKTask::removeLoopIssueForDependency(const ZKDependency& dependency)
{
    if (Ref<ZKDependencyLoopError> issue = loopIssueForDependency(dependency))
        removeIssue(issue);
}

void ZKTask::deactivatePrerequisite(const Ref<ZKDependency>& dependency, const Dependencies& loop)
{
    if (dependency->isActive()) {
        if (UndoManager* undo = undoManager()) {
            registerUndo(undo, dependency, [dependency] {
                if (Ref<ZKTask> dependent = dependency->dependent())
                    dependent->reactivatePrerequisite(dependency);
            });
        }
        dependency->setIsActive(false);
    } else if (loopIssueForDependency(*dependency)) {
        return;
    }
    ZKDependencyLoopError::issueForDependency(dependency, loop);
}

void ZKTask::reactivatePrerequisite(const Ref<ZKDependency>& dependency)
{
    if (dependency->isActive())
        return;
    Ref<ZKTask> prerequisite = dependency->prerequisite();
    if (!prerequisite || !wouldBeAllowedPrerequisite(*prerequisite))
        return;
    dependency->setIsActive(true);
    if (searchForLoop()) {
        dependency->setIsActive(false);
        return;
    }
    Ref<ZKDependencyLoopError> issue = loopIssueForDependency(*dependency);
    Dependencies loop = issue ? issue->loop() : Dependencies();
    if (UndoManager* undo = undoManager()) {
        Ref<ZKTask> me(this);
        registerUndo(undo, me, [me, dependency, loop] { me->deactivatePrerequisite(dependency, loop); });
    }
    if (issue)
        removeIssue(issue);
}

void ZKTask::deactivateDisallowedDependencies()
{
    const Dependencies prerequisites = links_.prerequisites;
    for (const Ref<ZKDependency>& link : prerequisites) {
        Ref<ZKTask> prerequisite = link->prerequisite();
        if (prerequisite && !wouldBeAllowedPrerequisite(*prerequisite))
            deactivatePrerequisite(link, {});
    }
    const Dependencies dependents = links_.dependents;
    for (const Ref<ZKDependency>& link : dependents) {
        Ref<ZKTask> dependent = link->dependent();
        if (dependent && !dependent->wouldBeAllowedPrerequisite(*this))
            dependent->deactivatePrerequisite(link, {});
    }
}

void ZKTask::topDownFindFixedDependencyLoops()
{
    // Pre-order: a parent's links are tried before its children's.
    std::vector<Ref<ZKTask>> pending{Ref<ZKTask>(this)};
    while (!pending.empty()) {
        Ref<ZKTask> task = pending.back();
        pending.pop_back();
        const Dependencies prerequisites = task->links_.prerequisites;
        for (const Ref<ZKDependency>& link : prerequisites) {
            if (!link->isActive())
                task->reactivatePrerequisite(link);
        }
        std::vector<Ref<ZKTask>> children;
        forEachChild(*task, [&](ZKTask& child) { children.push_back(Ref<ZKTask>(&child)); });
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

} // namespace zk
