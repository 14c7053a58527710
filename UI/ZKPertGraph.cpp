#include "UI/ZKPertGraph.h"

#include "Model/Plan/ZKScenario.h"

#include <algorithm>

namespace zk {

namespace {

// Ids are printed unsigned: the root task's -1 is 18446744073709551615.
std::string id(const ZKTask& task) { return std::to_string(static_cast<uint64_t>(task.objectId())); }
std::string id(const Ref<ZKTask>& task) { return task ? id(*task) : std::to_string(static_cast<uint64_t>(-1)); }

std::vector<Ref<ZKTask>> childTasks(const ZKTask& task)
{
    std::vector<Ref<ZKTask>> result;
    if (const auto& children = task.children())
        for (const Ref<ZKProjectItem>& child : *children)
            if (auto t = dynamicRefCast<ZKTask>(child))
                result.push_back(t);
    return result;
}

// The prerequisites in a stable order (by id), so that the text is the
// same on every run.
std::vector<Ref<ZKTask>> orderedPrerequisites(const ZKTask& task, const ZKTask::TaskFilter& visible)
{
    ZKTask::TaskSet set = task.prerequisiteTasksInFilter(visible);
    std::vector<Ref<ZKTask>> result(set.begin(), set.end());
    std::sort(result.begin(), result.end(), [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) {
        return static_cast<uint64_t>(a->objectId()) < static_cast<uint64_t>(b->objectId());
    });
    return result;
}

class Writer {
public:
    Writer(bool clusterGroups, const ZKTask::TaskFilter& visible, ZKPertGraphCells& cells)
        : cluster_(clusterGroups), visible_(visible), cells_(cells)
    {
    }

    void resetSubgraphFlagsForTask(const ZKTask& task)
    {
        if (ZKPertCellFlags* cell = cells_.cellForTask(task))
            cell->hasInternalPrerequisite = cell->hasInternalDependent = false;
        if (task.taskType() == ZKTask::Group)
            for (const Ref<ZKTask>& child : childTasks(task))
                resetSubgraphFlagsForTask(*child);
    }

    bool appendSubgraphForTask(const ZKTask& task, std::string& out)
    {
        ZKPertCellFlags* cell = cells_.cellForTask(task);
        if (task.taskType() == ZKTask::Group) {
            out += cluster_ ? "subgraph cluster" + id(task) + " { n" + id(task) + "; " : "subgraph group" + id(task) + " { ";
            bool wrote = false;
            std::vector<Ref<ZKTask>> children = childTasks(task);
            for (const Ref<ZKTask>& child : children)
                wrote = appendSubgraphForTask(*child, out) || wrote;
            if (!cell) {
                out += "}; ";
                return wrote;
            }
            out += "e" + id(task) + " [width=0.1 rank=sink group=g" + id(task) + "]; ";
            for (const Ref<ZKTask>& child : children) {
                ZKPertCellFlags* childCell = cells_.cellForTask(*child);
                if (!childCell)
                    continue;
                if (!childCell->hasInternalPrerequisite)
                    out += "n" + id(task) + ":e -> n" + id(*child) + ":w [len = 0.01]; ";
                if (!childCell->hasInternalDependent)
                    out += (childCell->cellType == ZKPertCellGroupStart ? "e" : "n") + id(*child) + ":e -> e" + id(task) +
                           ":w [len = 0.01]; ";
            }
            if (!wrote)
                out += "n" + id(task) + ":e -> e" + id(task) + ":w [weight=20, len=0.01]; ";
            out += "}; ";
        } else {
            if (!cell)
                return false;
            out += "n" + id(task) + " [group=g" + id(task.parentTask()) + "]; ";
        }
        Ref<ZKProjectItem> parent = task.parent();
        for (const Ref<ZKTask>& prerequisite : orderedPrerequisites(task, visible_)) {
            ZKPertCellFlags* prerequisiteCell = cells_.cellForTask(*prerequisite);
            if (!prerequisiteCell || prerequisite->parent() != parent)
                continue;
            out += edge(*prerequisite, task);
            prerequisiteCell->hasInternalDependent = true;
            cell->hasInternalPrerequisite = true;
        }
        return true;
    }

    void appendExternalConnectionsToString(std::string& out)
    {
        for (const auto& [task, cell] : cells_.allCells()) {
            Ref<ZKProjectItem> parent = task->parent();
            for (const Ref<ZKTask>& prerequisite : orderedPrerequisites(*task, visible_))
                if (cells_.cellForTask(*prerequisite) && prerequisite->parent() != parent)
                    out += edge(*prerequisite, *task);
        }
    }

private:
    // From a group's end node when the task waits for the whole group, else
    // from the prerequisite's start node.
    static std::string edge(const ZKTask& prerequisite, const ZKTask& task)
    {
        bool wholeGroup = false;
        if (prerequisite.taskType() == ZKTask::Group) {
            ZKTask::TaskSet chain = task.prerequisiteChain();
            wholeGroup = chain.count(Ref<ZKTask>(const_cast<ZKTask*>(&prerequisite))) > 0;
        }
        return std::string(wholeGroup ? "e" : "n") + id(prerequisite) + ":e -> n" + id(task) + ":w; ";
    }

    bool cluster_;
    const ZKTask::TaskFilter& visible_;
    ZKPertGraphCells& cells_;
};

} // namespace

std::string graphAsDOT(const ZKScenario& scenario, bool clusterGroups, const ZKTask::TaskFilter& visiblePredicate,
                       ZKPertGraphCells& cells)
{
    std::string out = "strict digraph G { rankdir = LR; node [shape=box]; ";
    if (clusterGroups)
        out += "clusterrank = local; ";
    Writer writer(clusterGroups, visiblePredicate, cells);
    if (const Ref<ZKTask>& root = scenario.rootTask()) {
        std::vector<Ref<ZKTask>> children = childTasks(*root);
        for (const Ref<ZKTask>& child : children)
            writer.resetSubgraphFlagsForTask(*child);
        for (const Ref<ZKTask>& child : children)
            writer.appendSubgraphForTask(*child, out);
    }
    writer.appendExternalConnectionsToString(out);
    return out + "}";
}

} // namespace zk
