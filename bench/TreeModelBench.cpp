// The tree of nodes over a plan of 20,000 tasks: building it, expanding every
// row, one filter pass, one sort pass and one indent of a task among 1,000
// siblings, beside plain walks over the model's own task tree (the floor).
//
// `tree_model_bench TASKS` makes a smaller run. Times are the best of five
// runs, except the indent, the median of 21 edits (each undone after).

#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace zk;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double bestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        best = std::min(best, millisecondsOf(work));
    }
    return best;
}

class BenchDocument : public ZKDocumentProtocol {
public:
    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo.get(); }
    void setShowHeadingNumbers(bool) override {}
    void resourceLoadSubscriptionFlagDidChange() override {}
    Ref<UndoManager> undo = make<UndoManager>();
};

class Everything : public TYTreeNodeExpansionState {
public:
    bool canNodeHaveExpansion(TYTreeNode&, bool) override { return true; }
    bool isNodeExpanded(TYTreeNode&) override { return true; }
    unsigned setNodeExpanded(TYTreeNode&, bool) override { return 2; }
    bool isNodeNoteExpanded(TYTreeNode&) override { return false; }
    unsigned setNodeNoteExpanded(TYTreeNode&, bool) override { return 0; }
};

// A task outline: tasks whose number ends in 7 match the filter, groups
// are neutral, the rest hidden.
class TaskController : public TYTreeController {
public:
    TaskController() { setChildrenKeyPath("childrenSet"); }
    bool filter = false;
    unsigned visibilityForNode(TYTreeNode& node) override
    {
        if (!filter)
            return TYTreeNodeVisibilityImplicitlyVisible;
        auto& task = static_cast<ZKTask&>(*node.directlyRepresentedObject());
        if (task.countOfChildren() > 0)
            return TYTreeNodeVisibilityNeutral;
        return task.title().back() == '7' ? TYTreeNodeVisibilityMatchingVisible : TYTreeNodeVisibilityHidden;
    }
    TYTreeNodeExpansionState* expansionState() override { return &expansion; }
    bool performMoveNodes(const TYTreeNodes& nodes, const TYTreeNodeInsertionLocation& location, Error*) override
    {
        auto& parent = static_cast<ZKTask&>(*location.parentNode()->directlyRepresentedObject());
        for (const Ref<TYTreeNode>& node : nodes)
            parent.insertObject(Ref<ZKProjectItem>(static_cast<ZKTask*>(node->directlyRepresentedObject())),
                                parent.countOfChildren());
        return true;
    }
    Everything expansion;
};

} // namespace

int main(int argc, char** argv)
{
    const int taskCount = argc > 1 ? std::atoi(argv[1]) : 20000;
    BenchDocument document;
    Ref<ZKProject> project = make<ZKProject>(&document);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());
    RunLoop::main().runUntilIdle();
    document.undo->removeAllActions();

    // Groups three levels deep (10 x 10 x 10), leaves below them, and one
    // group of 1,000 siblings for the indent.
    const double built = millisecondsOf([&] {
        document.undo->disableUndoRegistration();
        std::vector<Ref<ZKTask>> level{scenario->rootTask()};
        int made = 0;
        for (int depth = 0; depth < 3; ++depth) {
            std::vector<Ref<ZKTask>> next;
            for (const auto& parent : level) {
                for (int i = 0; i < 10; ++i) {
                    Ref<ZKTask> group = scenario->newTaskOfType(ZKTask::StandardTask);
                    group->setTitle("Group " + std::to_string(++made));
                    parent->insertObject(group, parent->countOfChildren());
                    next.push_back(group);
                }
            }
            level = std::move(next);
        }
        Ref<ZKTask> siblings = level.front();
        for (int i = 0; made < taskCount; ++i, ++made) {
            const Ref<ZKTask>& parent = i < 1000 ? siblings : level[size_t(i) % level.size()];
            Ref<ZKTask> task = scenario->newTaskOfType(ZKTask::StandardTask);
            task->setTitle("Task " + std::to_string(made));
            parent->insertObject(task, parent->countOfChildren());
        }
        document.undo->enableUndoRegistration();
        RunLoop::main().runUntilIdle();
    });
    const Ref<ZKTask> root = scenario->rootTask();

    size_t walked = 0;
    const double floorPointers = bestOf(5, [] {}, [&] {
        walked = 0;
        std::vector<ZKProjectItem*> stack{root.get()};
        while (!stack.empty()) {
            ZKProjectItem* item = stack.back();
            stack.pop_back();
            ++walked;
            if (const auto& children = item->children())
                for (const auto& child : *children)
                    stack.push_back(child.get());
        }
    });
    const double floorKeyValue = bestOf(5, [] {}, [&] {
        walked = 0;
        std::vector<Ref<VFObject>> stack{root};
        while (!stack.empty()) {
            Ref<VFObject> item = std::move(stack.back());
            stack.pop_back();
            ++walked;
            const Value children = item->valueForKey("childrenSet");
            if (children.isArray())
                for (const Value& child : children.arrayValue())
                    stack.push_back(dynamicRefCast<VFObject>(child.objectValue()));
        }
    });

    Ref<TaskController> controller;
    const double build = bestOf(5, [&] { controller = make<TaskController>(); }, [&] {
        controller->setContent(root);
        controller->rootNode()->populateDescendants();
        controller->arrangeTree();
    });
    size_t rows = 0;
    const double expand = bestOf(5, [] {}, [&] { rows = controller->visibleNodes().size(); });
    auto markAll = [&] { controller->rootNode()->didChangeArrangementCriteria(*controller); };
    const double filter = bestOf(5, [&] {
        controller->filter = false;
        markAll();
        controller->arrangeTree();
        controller->filter = true;
        markAll();
    }, [&] { controller->arrangeTree(); });
    controller->filter = false;
    markAll();
    controller->arrangeTree();
    const double sort = bestOf(5, [&] {
        controller->setSortDescriptors({});
    }, [&] { controller->setSortDescriptors({{"title", false, nullptr}}); });
    controller->setSortDescriptors({});

    // Indent of the 500th of the 1,000 siblings, undone after each run.
    TYTreeNode* group = controller->rootNode()->childNodeAtIndex(0)->childNodeAtIndex(0)->childNodeAtIndex(0);
    std::vector<double> indents;
    for (int i = 0; i < 21; ++i) {
        Ref<TYTreeNode> node(group->childNodeAtIndex(500));
        document.undo->beginUndoGrouping();
        Error error;
        indents.push_back(millisecondsOf([&] { controller->indentNodes({node}, nullptr, &error); }));
        document.undo->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        document.undo->undo();
        RunLoop::main().runUntilIdle();
        controller->arrangeTree();
    }
    std::sort(indents.begin(), indents.end());

    std::printf("tasks %d (walked %zu), plan built in %.0f ms\n", taskCount, walked, built);
    std::printf("floor: pointer walk of the model's tree  %9.3f ms\n", floorPointers);
    std::printf("floor: key-value walk (childrenSet)      %9.3f ms\n", floorKeyValue);
    std::printf("build node tree (all loaded, arranged)   %9.3f ms  %6.1f x pointer floor  %5.1f x key-value floor\n",
                build, build / floorPointers, build / floorKeyValue);
    std::printf("expand all (%zu rows)                 %9.3f ms\n", rows, expand);
    std::printf("one filter pass                          %9.3f ms  %6.1f x pointer floor  %5.1f x key-value floor\n",
                filter, filter / floorPointers, filter / floorKeyValue);
    std::printf("one sort pass (title, descending)        %9.3f ms\n", sort);
    std::printf("indent 1 of 1,000 siblings (median)      %9.3f ms\n", indents[indents.size() / 2]);
    controller->setContent(nullptr);
    project->invalidate();
    RunLoop::main().runUntilIdle();
    return 0;
}
