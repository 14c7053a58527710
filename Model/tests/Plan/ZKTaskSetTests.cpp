// Linking and unlinking selections of tasks, pruning and subtree lookups.

#include "Model/tests/PlanFixture.h"

namespace zk::test {
namespace {

class TaskSetTest : public PlanTest {};

using LinkList = std::vector<std::pair<int64_t, int32_t>>;

LinkList links(const ZKTask& task)
{
    LinkList result;
    for (const auto& link : task.prerequisites())
        result.emplace_back(link->prerequisite()->objectId(), link->dependencyKind());
    return result;
}

TEST_F(TaskSetTest, ConnectingLinksNeighboursByPositionAndUndoRemovesTheLinks)
{
    Ref<ZKTask> t1 = addTask(ZKTask::StandardTask);
    Ref<ZKTask> t2 = addTask(ZKTask::StandardTask);
    Ref<ZKTask> t3 = addTask(ZKTask::StandardTask);
    settle();
    const std::string before = dumpPlan(*project);

    bool made = false;
    edit([&] { made = ZKTask::connectTasks({t3, t1, t2}, ZKDependency::FinishToStart); });
    EXPECT_TRUE(made);
    EXPECT_TRUE(links(*t1).empty());
    EXPECT_EQ(links(*t2), (LinkList{{t1->objectId(), 2}}));
    EXPECT_EQ(links(*t3), (LinkList{{t2->objectId(), 2}}));
    EXPECT_EQ(t1->dependents().size(), 1u);
    EXPECT_EQ(document.undo->undoActionName(), "Create Dependency");
    const std::string linked = dumpPlan(*project);

    edit([&] { made = ZKTask::connectTasks({t1, t2}, ZKDependency::StartToStart); });
    EXPECT_FALSE(made) << "only the kind changed";
    EXPECT_EQ(links(*t2), (LinkList{{t1->objectId(), 0}}));
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), linked);
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    document.undo->redo();
    EXPECT_EQ(dumpPlan(*project), linked);
}

TEST_F(TaskSetTest, NoLinkIntoOwnSubtreeAndEndAlignmentRefusedOnMilestones)
{
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> inner = addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> other = addTask(ZKTask::StandardTask);
    Ref<ZKTask> milestone = addTask(ZKTask::Milestone);
    settle();
    struct Case {
        Ref<ZKTask> dependent, prerequisite;
        bool allowed;
    };
    for (const Case& c : {Case{inner, inner, false}, Case{group, inner, false}, Case{inner, group, false},
                          Case{other, inner, true}, Case{inner, other, true}})
        EXPECT_EQ(c.dependent->wouldBeAllowedPrerequisite(*c.prerequisite), c.allowed)
            << c.dependent->title() << " after " << c.prerequisite->title();

    bool made = true;
    edit([&] { made = ZKTask::connectTasks({group, inner}, ZKDependency::FinishToStart); });
    EXPECT_FALSE(made);
    EXPECT_TRUE(inner->prerequisites().empty());

    edit([&] { ZKTask::connectTasks({other, milestone}, ZKDependency::FinishToFinish); });
    ASSERT_EQ(milestone->prerequisites().size(), 1u);
    EXPECT_EQ(milestone->prerequisites()[0]->dependencyKind(), ZKDependency::FinishToStart)
        << "a milestone cannot be aligned to its end";
}

TEST_F(TaskSetTest, DisconnectingRemovesOnlyLinksWithinTheSelection)
{
    Ref<ZKTask> a = addTask(ZKTask::StandardTask);
    Ref<ZKTask> b = addTask(ZKTask::StandardTask);
    Ref<ZKTask> c = addTask(ZKTask::StandardTask);
    edit([&] { ZKTask::connectTasks({a, b, c}, ZKDependency::FinishToStart); });
    EXPECT_TRUE(ZKTask::connectionBetweenTasks({b, c}));
    EXPECT_FALSE(ZKTask::connectionBetweenTasks({b}));
    EXPECT_FALSE(ZKTask::connectionBetweenTasks({a, c}));

    bool removed = false;
    edit([&] { removed = ZKTask::disconnectTasks({c, b}); });
    EXPECT_TRUE(removed);
    EXPECT_EQ(document.undo->undoActionName(), "Remove Dependency");
    EXPECT_EQ(links(*b), (LinkList{{a->objectId(), 2}}));
    EXPECT_TRUE(c->prerequisites().empty());
    EXPECT_FALSE(ZKTask::disconnectTasks({c, b}));
    document.undo->undo();
    EXPECT_EQ(links(*c), (LinkList{{b->objectId(), 2}}));
}

TEST_F(TaskSetTest, PruningKeepsTasksWhoseAncestorsAreAllKept)
{
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> kept = addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> dropped = addTask(ZKTask::StandardTask, group);
    Ref<ZKTask> orphanGroup = addTask(ZKTask::Group);
    Ref<ZKTask> orphan = addTask(ZKTask::StandardTask, orphanGroup);
    settle();
    edit([&] { actual->rootTask()->removeTasksAbsentFromSet({actual->rootTask(), group, kept, orphan}); });
    std::vector<int64_t> remaining;
    for (const auto& t : actual->rootTask()->allTasksButSelf())
        remaining.push_back(t->objectId());
    EXPECT_EQ(remaining, (std::vector<int64_t>{group->objectId(), kept->objectId()}));
}

TEST_F(TaskSetTest, LookupsAndUrlOfAnUnsavedDocument)
{
    Ref<ZKTask> a = addTask(ZKTask::StandardTask);
    Ref<ZKTask> group = addTask(ZKTask::Group);
    Ref<ZKTask> b = addTask(ZKTask::StandardTask, group);
    a->setTitle("Build");
    b->setTitle("Build");
    std::vector<Ref<ZKTask>> found = actual->rootTask()->tasksWithName("Build");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], b);
    EXPECT_FALSE(ZKTask::urlForTasks({a, b}));
    EXPECT_FALSE(ZKTask::urlForTasks({}));
}

} // namespace
} // namespace zk::test
