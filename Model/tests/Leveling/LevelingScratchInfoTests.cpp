#include "Model/Leveling/ZKLevelingScratchInfo.h"
#include "Model/WorkTime/AssignedDates.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace zk {
namespace {

using test::dumpPlan;
using test::PlanTest;

using test::hour;

using test::at;

// Replaying a split makes new chunk objects, so chunks are compared by
// their values, not their identifiers.
std::string withoutChunkIds(const std::string& dump)
{
    static const std::regex chunkId(R"(task#\d+( '[^']*' [^\n]* chunk ))");
    return std::regex_replace(dump, chunkId, "task#*$1");
}

class LevelingScratchInfoTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours, const Ref<ZKResource>& resource = nullptr)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(hours * hour);
        if (resource)
            ZKAssignment::assignmentWithTask(task, 1.0, resource);
        return task;
    }

    // The chunks of a split task share its assignments; a chunk that a
    // split resumes is given them here.
    static void assignEveryChunk(const Ref<ZKTask>& splitTask, const Ref<ZKResource>& resource)
    {
        for (const auto& chunk : splitTask->childTasks()) {
            if (chunk->assignments().empty())
                ZKAssignment::assignmentWithTask(chunk, 1.0, resource);
        }
    }

    // One levelling run as the scenario makes it: the scratch state records
    // with undo registration off, the run changes the plan, the state
    // completes, and one undo action is registered for all of it.
    Ref<ZKLevelingScratchInfo> run(const std::vector<Ref<ZKTask>>* tasks,
                                   const std::function<void(ZKLevelingScratchInfo&)>& levelling = {})
    {
        Ref<ZKLevelingScratchInfo> info;
        edit([&] {
            UndoManager* undo = document.undo.get();
            undo->disableUndoRegistration();
            info = make<ZKLevelingScratchInfo>(*actual, tasks);
            actual->setLevelingInfo(info);
            if (levelling)
                levelling(*info);
            info->levelingComplete();
            actual->setLevelingInfo(nullptr);
            undo->enableUndoRegistration();
            registerUndo(undo, actual, [info] { info->undoLeveling(); });
        });
        return info;
    }

    void undo()
    {
        document.undo->undo();
        RunLoop::main().runUntilIdle();
    }
    void redo()
    {
        document.undo->redo();
        RunLoop::main().runUntilIdle();
    }

    // Undo, redo and undo again must each give the recorded plan exactly.
    void expectUndoAndRedoReplay(const std::string& before, const std::string& leveled)
    {
        ASSERT_NE(before, leveled);
        undo();
        EXPECT_EQ(withoutChunkIds(dumpPlan(*project)), withoutChunkIds(before)) << "after undo";
        redo();
        EXPECT_EQ(withoutChunkIds(dumpPlan(*project)), withoutChunkIds(leveled)) << "after redo";
        undo();
        EXPECT_EQ(withoutChunkIds(dumpPlan(*project)), withoutChunkIds(before)) << "after a second undo";
        EXPECT_FALSE(document.undo->canUndo());
    }
};

TEST_F(LevelingScratchInfoTest, UndoAndRedoReplayLevelledDates)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> a, b, c;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        a = addWorkTask(8, ann);
        b = addWorkTask(8, ann);
        c = addWorkTask(8);
        // Left by an earlier run.
        b->setResourceLeveledDate(at(2, 8));
    });
    settle();
    const std::string before = dumpPlan(*project);
    run(nullptr, [&](ZKLevelingScratchInfo&) {
        EXPECT_FALSE(b->resourceLeveledDate()) << "a run starts from cleared levelling";
        b->setResourceLeveledDate(at(1, 8));
        c->setResourceLeveledDate(at(3, 8));
    });
    const std::string leveled = dumpPlan(*project);
    EXPECT_EQ(b->resourceLeveledDate()->dayNumber(), 1);
    expectUndoAndRedoReplay(before, leveled);
    EXPECT_EQ(b->resourceLeveledDate()->dayNumber(), 2);
    EXPECT_FALSE(c->resourceLeveledDate());
}

TEST_F(LevelingScratchInfoTest, UndoAndRedoReplaySpecificAssignmentsOfGroups)
{
    Ref<ZKResource> team, first, second;
    Ref<ZKTask> task;
    Ref<ZKAssignment> general;
    edit([&] {
        team = addResource(ZKResourceType::GroupRank);
        first = addResource(ZKResourceType::StaffRank, team);
        second = addResource(ZKResourceType::StaffRank, team);
        task = addWorkTask(8);
        general = ZKAssignment::assignmentWithTask(task, 1.0, team);
        general->setSpecificAssignments(ZKAssignment::List{make<ZKAssignment>(task, 1.0, first)});
    });
    settle();
    const std::string before = dumpPlan(*project);
    run(nullptr, [&](ZKLevelingScratchInfo& info) {
        EXPECT_FALSE(general->specificAssignments()) << "a run starts from cleared specific assignments";
        EXPECT_FALSE(info.hasSpecificAssignments());
        info.recordSpecificAssignments({make<ZKAssignment>(task, 1.0, second)}, general);
        EXPECT_TRUE(info.hasSpecificAssignments());
    });
    const std::string leveled = dumpPlan(*project);
    ASSERT_TRUE(general->specificAssignments());
    EXPECT_EQ((*general->specificAssignments())[0]->generalAssignment(), general);
    expectUndoAndRedoReplay(before, leveled);
}

// The run splits a plain 16-hour task (day 0 and day 1) at the end of day
// 0, resuming on day 3: undo makes it one task again, redo splits it with
// the same chunks, and after the run its chunks may rejoin again.
TEST_F(LevelingScratchInfoTest, ASplitMadeByTheRunIsUndoneAndRedone)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> task;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        task = addWorkTask(16, ann);
    });
    settle();
    const std::string before = dumpPlan(*project);
    run(nullptr, [&](ZKLevelingScratchInfo& info) {
        ASSERT_TRUE(task->splitAtDate(at(0, 17), at(3, 8), true));
        assignEveryChunk(task, ann);
        info.newlySplitTask(task);
    });
    ASSERT_TRUE(task->isSplitTask());
    EXPECT_EQ(task->taskFlags() & ZKTask::DelayingSplitRejoiningFlag, 0u) << "its chunks may rejoin again after the run";
    const std::string leveled = dumpPlan(*project);
    expectUndoAndRedoReplay(before, leveled);
    EXPECT_FALSE(task->isSplitTask());
    redo();
    ASSERT_TRUE(task->isSplitTask());
    const std::vector<Ref<ZKTask>> chunks = task->childTasks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0]->effort(), 8 * hour);
    EXPECT_EQ(chunks[1]->effort(), 8 * hour);
    ASSERT_TRUE(chunks[1]->noEarlierThanConstraintDate());
    EXPECT_EQ(chunks[1]->noEarlierThanConstraintDate()->dayNumber(), 3);
}

// A task split before the run comes back with the chunks it had then, also
// when the run moved and cut them; a chunk's levelled date comes back too.
TEST_F(LevelingScratchInfoTest, ATaskSplitBeforeTheRunGetsItsFormerChunksBack)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> task;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        task = addWorkTask(24, ann);
    });
    edit([&] {
        ASSERT_TRUE(task->splitAtDate(at(0, 17), at(3, 8), false));
        assignEveryChunk(task, ann);
    });
    edit([&] { task->childTasks()[0]->setResourceLeveledDate(at(0, 8)); });
    settle();
    ASSERT_EQ(task->childTasks().size(), 2u);
    const std::string before = dumpPlan(*project);
    run(nullptr, [&](ZKLevelingScratchInfo&) {
        ASSERT_TRUE(task->splitAtDate(at(3, 17), at(7, 8), true));
        assignEveryChunk(task, ann);
        task->childTasks()[1]->setResourceLeveledDate(at(3, 8));
    });
    ASSERT_EQ(task->childTasks().size(), 3u);
    const std::string leveled = dumpPlan(*project);
    expectUndoAndRedoReplay(before, leveled);
    ASSERT_EQ(task->childTasks().size(), 2u);
}

// Only ordinary tasks are recorded (a chunk stands for its split task), and
// with tasks given only they lose their levelling.
TEST_F(LevelingScratchInfoTest, RecordsOrdinaryTasksAndClearsOnlyTheGivenOnes)
{
    Ref<ZKTask> plain, other, milestone, group, child, split;
    edit([&] {
        plain = addWorkTask(8);
        other = addWorkTask(8);
        milestone = addTask(ZKTask::Milestone);
        group = addTask(ZKTask::Group);
        child = addWorkTask(8);
        group->insertObject(child, 0);
        split = addWorkTask(24);
        plain->setResourceLeveledDate(at(1, 8));
        other->setResourceLeveledDate(at(1, 8));
    });
    edit([&] { ASSERT_TRUE(split->splitAtDate(at(0, 17), at(3, 8), false)); });
    settle();
    const std::vector<Ref<ZKTask>> chunks = split->childTasks();
    {
        const std::vector<Ref<ZKTask>> given{plain, milestone, group, chunks[0], chunks[1]};
        Ref<ZKLevelingScratchInfo> info = run(&given);
        EXPECT_EQ(info->effectedTasks(), (std::vector<Ref<ZKTask>>{plain, split}));
        EXPECT_FALSE(plain->resourceLeveledDate());
        EXPECT_TRUE(other->resourceLeveledDate()) << "a task outside the given ones keeps its levelling";
    }
    Ref<ZKLevelingScratchInfo> all = run(nullptr);
    EXPECT_EQ(all->effectedTasks(), (std::vector<Ref<ZKTask>>{plain, other, child, split}));
}

// Tasks are silent while levelling moves them, so a run's changes reach
// change tracking only through the run's own notices. A custom data value
// stands in here for a tracked value the run changes.
TEST_F(LevelingScratchInfoTest, OnlyARunStartedByHandShowsInChangeTracking)
{
    Ref<ZKTask> task;
    edit([&] {
        project->changeUserInfoKeyFrom(std::nullopt, std::string("mark"), typeid(ZKTask));
        task = addWorkTask(8);
    });
    settle();
    for (const bool automatic : {false, true}) {
        edit([&] { project->setAutoLevelResources(automatic); });
        settle();
        actual->taskDifferenceEngine()->acceptChanges();
        run(nullptr, [&](ZKLevelingScratchInfo&) {
            actual->setIsLevelingResources(true);
            task->setUserData(std::string(automatic ? "automatic" : "by hand"), "mark");
            actual->setIsLevelingResources(false);
        });
        EXPECT_EQ(actual->taskDifferenceEngine()->hasCurrentDifferencesForId(task->objectId()), !automatic)
            << (automatic ? "automatic" : "by hand");
    }
}

// A group's levelling index carries its members' load; resources outside
// levelling (materials) have none, and the run's end drops the copies.
TEST_F(LevelingScratchInfoTest, AssignedDatesClimbToGroupsAndAreCheckedForOverallocation)
{
    Ref<ZKResource> team, ann, bob, paint;
    Ref<ZKTask> first, second;
    edit([&] {
        team = addResource(ZKResourceType::GroupRank);
        ann = addResource(ZKResourceType::StaffRank, team);
        bob = addResource(ZKResourceType::StaffRank, team);
        paint = addResource(ZKResourceType::MaterialRank);
        first = addWorkTask(8, ann);
        second = addWorkTask(8, ann);
    });
    settle();
    run(nullptr, [&](ZKLevelingScratchInfo& info) {
        EXPECT_FALSE(info.assignedDatesForResource(*paint));
        ASSERT_TRUE(info.assignedDatesForResource(*team));
        ASSERT_TRUE(info.assignedDatesForResource(*bob));
        const auto load = [&](const Ref<ZKResource>& resource) {
            return info.assignedDatesForResource(*resource)->maxAssignedUnitsFromDate(*at(-10, 0), *at(10, 0));
        };
        EXPECT_EQ(load(ann), 0) << "a run starts with the outside load only";
        info.addTaskAssignedDates(*first);
        EXPECT_EQ(load(ann), 1);
        EXPECT_EQ(load(team), 1);
        EXPECT_EQ(load(bob), 0);
        EXPECT_TRUE(info.assignedDatesAreValid());
        info.addTaskAssignedDates(*second);
        EXPECT_EQ(load(team), 2);
        EXPECT_FALSE(info.assignedDatesAreValid());
        info.removeTaskAssignedDates(*first);
        EXPECT_EQ(load(ann), 1);
        EXPECT_TRUE(info.assignedDatesAreValid());
        EXPECT_NE(info.description().find("***** " + ann->name() + " *****\n"), std::string::npos);
    });
    EXPECT_FALSE(ann->hasLevelingAssignedDates());
    EXPECT_FALSE(team->hasLevelingAssignedDates());
}

TEST_F(LevelingScratchInfoTest, ASwapReplacesTheSpecificAssignmentAndIsNeverSwappedAgain)
{
    Ref<ZKResource> team, ann, bob, cid;
    Ref<ZKTask> task;
    Ref<ZKAssignment> general;
    edit([&] {
        team = addResource(ZKResourceType::GroupRank);
        ann = addResource(ZKResourceType::StaffRank, team);
        bob = addResource(ZKResourceType::StaffRank, team);
        cid = addResource(ZKResourceType::StaffRank, team);
        task = addWorkTask(8);
        general = ZKAssignment::assignmentWithTask(task, 1.5, team);
    });
    settle();
    run(nullptr, [&](ZKLevelingScratchInfo& info) {
        const Ref<ZKAssignment> toAnn = make<ZKAssignment>(task, 0.5, ann);
        const Ref<ZKAssignment> toBob = make<ZKAssignment>(task, 0.5, bob);
        const Ref<ZKAssignment> toCid = make<ZKAssignment>(task, 0.5, cid);
        info.recordSpecificAssignments({toAnn, toBob, toCid}, general);
        // Bob takes over Ann's share, merged with his own.
        const Ref<ZKAssignment> merged = make<ZKAssignment>(task, 1.0, bob);
        EXPECT_TRUE(info.canSwapOutAssignment(toAnn));
        info.swapAssignment(toAnn, merged);
        EXPECT_EQ(*general->specificAssignments(), (ZKAssignment::List{merged, toCid}));
        EXPECT_FALSE(info.canSwapOutAssignment(merged));
        EXPECT_TRUE(info.canSwapOutAssignment(toCid));
    });
}

} // namespace
} // namespace zk
