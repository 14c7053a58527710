// Random sequences of tree edits on a random plan. After each edit the tree
// of nodes equals one built afresh over the same plan, and undoing and
// redoing the edit restores identical trees and selections.

#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNodeExpansionState.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "Model/tests/PlanFixture.h"
#include "DataTypes/tests/TreeItem.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

namespace zk {
namespace {

class AllExpanded : public TYTreeNodeExpansionState {
public:
    bool canNodeHaveExpansion(TYTreeNode&, bool) override { return true; }
    bool isNodeExpanded(TYTreeNode&) override { return true; }
    unsigned setNodeExpanded(TYTreeNode&, bool) override { return 2; }
    bool isNodeNoteExpanded(TYTreeNode&) override { return false; }
    unsigned setNodeNoteExpanded(TYTreeNode&, bool) override { return 0; }
};

// The application's side of a task outline: what a new task is, how a
// location becomes a model index, the filter and the sort.
class TaskTreeController : public TYTreeController {
public:
    explicit TaskTreeController(ZKScenario* scenario) : scenario_(scenario) { setChildrenKeyPath("childrenSet"); }

    bool filter = false;
    int made = 0;

    void setFilter(bool on)
    {
        filter = on;
        didChangeArrangementCriteria();
    }
    void setSorted(bool on) { setSortDescriptors(on ? TYSortDescriptors{{"title", false, nullptr}} : TYSortDescriptors{}); }

    static ZKTask& task(TYTreeNode& node) { return static_cast<ZKTask&>(*node.directlyRepresentedObject()); }

    unsigned visibilityForNode(TYTreeNode& node) override
    {
        if (!filter)
            return TYTreeNodeVisibilityImplicitlyVisible;
        const ZKTask& t = task(node);
        if (t.title().size() > 1 && (t.title().back() - '0') % 3 == 0)
            return TYTreeNodeVisibilityMatchingVisible;
        return t.countOfChildren() > 0 ? TYTreeNodeVisibilityNeutral : TYTreeNodeVisibilityHidden;
    }
    // The filter reads the title and the children: changes of either
    // re-arrange a node, hidden ones included (a hidden leaf that becomes a
    // group turns neutral).
    void addAutomaticRearrangementKeyPaths(std::set<std::string>& keyPaths) override
    {
        TYTreeController::addAutomaticRearrangementKeyPaths(keyPaths);
        if (filter) {
            keyPaths.insert("title");
            keyPaths.insert("childrenSet");
        }
    }
    TYTreeNodeExpansionState* expansionState() override { return &expansion_; }
    std::vector<ValueArray> representedObjectPathsForObject(const Ref<VFObject>& object, bool) override
    {
        auto* t = dynamic_cast<ZKTask*>(object.get());
        if (!t || !t->scenario())
            return {};
        ValueArray path;
        for (ZKProjectItem* item = t; item && item->hasParent(); item = item->parentPeek())
            path.push_back(Value(Ref<Object>(Ref<ZKProjectItem>(item))));
        std::reverse(path.begin(), path.end());
        return {path};
    }
    Ref<VFObject> addLeafObjectAtLocation(const TYTreeNodeInsertionLocation& location) override
    {
        return insertNew(location, ZKTask::StandardTask);
    }
    Ref<VFObject> addGroupObjectAtLocation(const TYTreeNodeInsertionLocation& location) override
    {
        return insertNew(location, ZKTask::StandardTask);
    }
    bool performMoveNodes(const TYTreeNodes& nodes, const TYTreeNodeInsertionLocation& location, Error*) override
    {
        ZKTask& parent = task(*location.parentNode());
        std::vector<const Object*> moving;
        for (const Ref<TYTreeNode>& node : nodes)
            moving.push_back(node->directlyRepresentedObject());
        const Value children = parent.childrenSet();
        const size_t index = test::modelIndexForLocation(*location.parentNode(), location.effectiveChildIndex(), moving,
                                                         children.isArray() ? children.arrayValue() : ValueArray());
        const ZKProjectItem* anchor = nullptr;
        for (size_t m = index; m < parent.countOfChildren(); ++m) {
            Ref<ZKProjectItem> child = parent.objectInChildrenAtIndex(m);
            if (std::find(moving.begin(), moving.end(), child.get()) == moving.end()) {
                anchor = child.get();
                break;
            }
        }
        for (const Ref<TYTreeNode>& node : nodes) {
            Ref<ZKTask> moved(&task(*node));
            if (moved.get() == &parent || parent.isAncestor(moved.get()))
                continue;
            size_t at = parent.countOfChildren();
            for (size_t m = 0; m < parent.countOfChildren(); ++m) {
                if (parent.objectInChildrenAtIndex(m).get() == anchor)
                    at = m;
            }
            parent.insertObject(moved, at);
        }
        return true;
    }
    bool performDeleteNodes(const TYTreeNodes& nodes, Error*) override
    {
        for (const Ref<TYTreeNode>& node : nodes)
            task(*node).deleteSelf();
        return true;
    }

private:
    Ref<VFObject> insertNew(const TYTreeNodeInsertionLocation& location, uint64_t type)
    {
        ZKTask& parent = task(*location.parentNode());
        Ref<ZKTask> t = scenario_->newTaskOfType(type);
        t->setTitle("t" + std::to_string(1000 + made++));
        const Value children = parent.childrenSet();
        parent.insertObject(t, test::modelIndexForLocation(*location.parentNode(), location.effectiveChildIndex(), {},
                                                           children.isArray() ? children.arrayValue() : ValueArray()));
        return t;
    }

    ZKScenario* scenario_;
    AllExpanded expansion_;
};

class TreePlanPropertyTest : public test::PlanTest {
protected:
    size_t pick(size_t n) { return n == 0 ? 0 : size_t(rng() % n); }

    int idOf(const Object* object)
    {
        auto [it, added] = ids.emplace(object, int(ids.size()));
        return it->second;
    }

    // The visible tree with each node's hidden children, by stable ids.
    std::string treeText(TYTreeController& controller)
    {
        std::ostringstream out;
        struct Frame {
            TYTreeNode* node;
            int depth;
        };
        std::vector<Frame> stack{{controller.rootNode(), 0}};
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            out << std::string(size_t(depth), ' ') << idOf(node->directlyRepresentedObject());
            std::vector<int> hidden;
            for (const Ref<TYTreeNode>& h : node->hiddenChildNodes())
                hidden.push_back(idOf(h->directlyRepresentedObject()));
            std::sort(hidden.begin(), hidden.end());
            for (int h : hidden)
                out << " -" << h;
            out << "\n";
            const TYTreeNodes& children = node->childNodes();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({it->get(), depth + 1});
        }
        return out.str();
    }

    std::string selectionText(TYTreeController& controller)
    {
        std::vector<int> selected;
        for (const auto& [key, node] : controller.selectedNodes()) {
            EXPECT_TRUE(node->inTree()) << "a selected node left the tree";
            selected.push_back(idOf(node->directlyRepresentedObject()));
        }
        std::sort(selected.begin(), selected.end());
        std::string text;
        for (int id : selected)
            text += std::to_string(id) + " ";
        return text;
    }

    std::string fresh(const TaskTreeController& like)
    {
        auto other = make<TaskTreeController>(actual.get());
        other->filter = like.filter;
        other->setSortDescriptors(like.sortDescriptors());
        other->setContent(actual->rootTask());
        other->rootNode()->populateDescendants();
        other->arrangeTree();
        return treeText(*other);
    }

    TYTreeNodes allNodes(TYTreeController& controller)
    {
        TYTreeNodes nodes = controller.rootNode()->descendants();
        return nodes;
    }

    TYTreeNodes randomSelection(TYTreeController& controller)
    {
        TYTreeNodes nodes = allNodes(controller);
        TYTreeNodes chosen;
        if (nodes.empty())
            return chosen;
        // Mostly one node or a run of siblings; sometimes scattered nodes.
        Ref<TYTreeNode> first = nodes[pick(nodes.size())];
        chosen.push_back(first);
        if (pick(3) == 0) {
            TYTreeNode* parent = first->parentNode();
            const size_t index = parent->indexOfChildNode(first.get());
            for (size_t k = 1, n = pick(3); k <= n && index + k < parent->countOfChildNodes(); ++k)
                chosen.push_back(Ref<TYTreeNode>(parent->childNodeAtIndex(index + k)));
        } else if (pick(5) == 0) {
            chosen.push_back(nodes[pick(nodes.size())]);
        }
        return chosen;
    }

    // Each restore step selects its objects and registers itself again, so
    // that undo ends with the selection before an edit and redo with the one
    // after it.
    void registerSelection(const Ref<TaskTreeController>& controller, std::vector<Ref<VFObject>> objects)
    {
        document.undo->registerUndo([this, controller, objects] {
            registerSelection(controller, objects);
            controller->arrangeTree();
            controller->setSelectedNodes(controller->nodesForObjects(objects));
        });
    }

    std::mt19937 rng{1};
    std::unordered_map<const Object*, int> ids;
};

TEST_F(TreePlanPropertyTest, RandomEditsMatchAFreshTreeAndUndoRestoresTreeAndSelection)
{
    for (uint32_t seed : {1u, 2u, 3u, 12u}) {
        rng.seed(seed);
        // A random plan: groups several levels deep.
        std::vector<Ref<ZKTask>> tasks{actual->rootTask()};
        edit([&] {
            for (int i = 0; i < 40; ++i) {
                Ref<ZKTask> parent = tasks[pick(tasks.size())];
                Ref<ZKTask> t = addTask(ZKTask::StandardTask, parent);
                t->setTitle("t" + std::to_string(i));
                tasks.push_back(t);
            }
        });
        settle();
        auto controller = make<TaskTreeController>(actual.get());
        controller->setContent(actual->rootTask());
        controller->rootNode()->populateDescendants();
        ASSERT_EQ(treeText(*controller), fresh(*controller));

        for (int step = 0; step < 120; ++step) {
            controller->rootNode()->populateDescendants();
            controller->setSelectedNodes(randomSelection(*controller));
            const std::string treeBefore = treeText(*controller);
            const std::string selectionBefore = selectionText(*controller);
            const TYTreeNodes selected = controller->sortedSelectedNodes();
            std::string kind;
            Error error;
            document.undo->beginUndoGrouping();
            registerSelection(controller, controller->selectedObjects());
            switch (pick(10)) {
            case 0:
                kind = "add";
                controller->addItemAtLocation(*controller->nodeInsertionLocation(nullptr, TYTreeInsertionCommand::AddItem),
                                              nullptr, &error);
                break;
            case 1:
                kind = "group";
                if (!selected.empty())
                    controller->groupNodes(selected, controller->nodeInsertionLocation(nullptr, TYTreeInsertionCommand::Group),
                                           nullptr, &error);
                break;
            case 2:
                kind = "ungroup";
                controller->ungroupNodes(selected, &error);
                break;
            case 3:
                kind = "indent";
                controller->indentNodes(selected, nullptr, &error);
                break;
            case 4:
                kind = "outdent";
                controller->outdentNodes(selected, nullptr, &error);
                break;
            case 5: {
                kind = "move";
                TYTreeNodes nodes = allNodes(*controller);
                // A filter may leave no node shown.
                TYTreeNode* target =
                    nodes.empty() || pick(4) == 0 ? controller->rootNode() : nodes[pick(nodes.size())].get();
                if (!selected.empty() && !target->isDescendantOfAnyNode(selected))
                    controller->moveNodes(TYTreeNode::topNodesForNodes(selected),
                                          *TYTreeNodeInsertionLocation::locationWithParent(target, pick(target->countOfChildNodes() + 1)),
                                          &error);
                break;
            }
            case 6:
                kind = "delete";
                controller->deleteNodes(selected, controller->closestSelectableNodeAfterSelectedNodes(), &error);
                break;
            case 7:
                kind = "reorganize";
                if (pick(2))
                    controller->reorganizeUp(selected, nullptr, &error);
                else
                    controller->reorganizeDown(selected, nullptr, &error);
                break;
            case 8:
                kind = "filter";
                controller->setFilter(!controller->filter);
                break;
            default:
                kind = "sort";
                controller->setSorted(controller->sortDescriptors().empty());
                break;
            }
            controller->arrangeTree();
            registerSelection(controller, controller->selectedObjects());
            document.undo->endUndoGrouping();
            RunLoop::main().runUntilIdle();
            // A new row stays shown while it is edited even where the filter
            // would hide it; editing ends here.
            controller->rootNode()->recursivelyRemoveTransientlyAddedChildObjects();
            controller->arrangeTree();
            controller->rootNode()->populateDescendants();
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + kind;
            const std::string treeAfter = treeText(*controller);
            const std::string selectionAfter = selectionText(*controller);
            ASSERT_EQ(treeAfter, fresh(*controller)) << where;
            if (kind == "filter" || kind == "sort")
                continue;  // view settings: no undo step of the plan

            document.undo->undo();
            RunLoop::main().runUntilIdle();
            controller->arrangeTree();
            controller->rootNode()->populateDescendants();
            ASSERT_EQ(treeText(*controller), treeBefore) << where << ": undo";
            ASSERT_EQ(selectionText(*controller), selectionBefore) << where << ": undo";
            document.undo->redo();
            RunLoop::main().runUntilIdle();
            controller->arrangeTree();
            controller->rootNode()->populateDescendants();
            ASSERT_EQ(treeText(*controller), treeAfter) << where << ": redo";
            ASSERT_EQ(selectionText(*controller), selectionAfter) << where << ": redo";
        }
        controller->setContent(nullptr);
        edit([&] {
            for (size_t i = actual->rootTask()->countOfChildren(); i-- > 0;)
                static_cast<ZKTask&>(*actual->rootTask()->objectInChildrenAtIndex(i)).deleteSelf();
        });
        settle();
    }
}

} // namespace
} // namespace zk
