// A copy of a task goes through its plan XML: it must hold everything the
// original's XML holds, apart from its identity and its links to tasks
// outside the copy.

#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <regex>

using namespace zk;
using zk::test::PlanTest;

namespace {

Ref<ZKDateTime> day(int64_t dayNumber, double seconds = 8 * 3600) { return make<ZKDateTime>(dayNumber, seconds); }

void collect(const Ref<ZKTask>& task, std::vector<Ref<ZKTask>>& into)
{
    into.push_back(task);
    for (const Ref<ZKTask>& child : task->childTasks())
        collect(child, into);
}

class TaskCopyTest : public PlanTest {
protected:
    // The elements of the task and its subtree, as the plan file holds
    // them, with each task's identifier replaced by its place in the
    // subtree, and the links to tasks outside it left out.
    static std::string xmlForm(const Ref<ZKTask>& top)
    {
        std::vector<Ref<ZKTask>> tasks;
        collect(top, tasks);
        const ZKTask::TaskSet included(tasks.begin(), tasks.end());
        Ref<VFXMLDocument> document = make<VFXMLDocument>("tasks");
        for (const Ref<ZKTask>& task : tasks) {
            document->pushElement(ZKTask::xmlElementName());
            task->writeContentsXML(*document, &included, nullptr, nullptr);
            document->popElement();
        }
        std::string text = document->xmlString();
        text = std::regex_replace(text, std::regex("\\n *<prerequisite-task [^>]*external=\"yes\"[^>]*/>"), "");
        for (size_t i = 0; i < tasks.size(); ++i)
            text = std::regex_replace(text, std::regex("\"t" + std::to_string(tasks[i]->objectId()) + "\""),
                                      "\"#" + std::to_string(i) + "\"");
        return text;
    }

    // Places the copy in the plan beside its original, so that it is
    // written with the same scenario.
    void insertBeside(const Ref<ZKTask>& copy, const Ref<ZKTask>& original)
    {
        Ref<ZKTask> parent = original->parentTask();
        edit([&] { parent->insertObject(copy, parent->countOfChildren()); });
        settle();
    }
};

TEST_F(TaskCopyTest, ACopyOfARichSubtreeHoldsWhatTheOriginalsXMLHolds)
{
    Ref<ZKTask> before, group, rich, chunked, follower, after;
    Ref<ZKResource> person, crew, memberA, memberB;
    edit([&] {
        person = addResource(ZKResourceType::StaffRank);
        crew = addResource(ZKResourceType::GroupRank);
        memberA = addResource(ZKResourceType::StaffRank, crew);
        memberB = addResource(ZKResourceType::StaffRank, crew);
        before = addTask(ZKTask::StandardTask);
        group = addTask(ZKTask::Group);
        group->setTitle("Build");
        group->setNotes(Value(std::string("the whole house")));
        rich = addTask(ZKTask::StandardTask, group);
        rich->setTitle("Walls");
        rich->setEffort(40 * 3600);
        rich->setMinEffortEstimate(30 * 3600);
        rich->setMaxEffortEstimate(60 * 3600);
        rich->setEffortDone(4 * 3600);
        rich->setPriority(3);
        rich->setStaticCost(125.5);
        rich->setIsSplittableTask(false);
        rich->setMultiResourceWorkType(1);
        rich->setStartLockedDate(day(3));
        rich->setNoLaterThanConstraintDate(day(40, 17 * 3600));
        rich->setNotes(Value(std::string("first line\nsecond line")));
        rich->setUserData(std::string("north"), "site");
        ZKAssignment::assignmentWithTask(rich, 0.5, person);
        chunked = addTask(ZKTask::StandardTask, group);
        chunked->setTitle("Roof");
        chunked->setEffort(24 * 3600);
        follower = addTask(ZKTask::Milestone, group);
        follower->setTitle("Done");
        after = addTask(ZKTask::StandardTask);
        ZKDependency::dependencyWithPrerequisite(before, rich, ZKDependency::FinishToStart);
        ZKDependency::dependencyWithPrerequisite(rich, follower, ZKDependency::StartToStart);
        ZKDependency::dependencyWithPrerequisite(chunked, follower, ZKDependency::FinishToStart);
        ZKDependency::dependencyWithPrerequisite(follower, after, ZKDependency::FinishToStart);
    });
    Ref<ZKAssignment> general;
    edit([&] { general = ZKAssignment::assignmentWithTask(chunked, 1.0, crew); });
    edit([&] {
        general->setSpecificAssignments(ZKAssignment::List{ZKAssignment::ghostAssignmentWithTask(chunked, 0.4, memberA),
                                                           ZKAssignment::ghostAssignmentWithTask(chunked, 0.6, memberB)});
    });
    edit([&] { chunked->splitAtDate(day(1, 12 * 3600), day(2, 12 * 3600), false); });
    settle();
    ASSERT_TRUE(chunked->isSplitTask());
    ASSERT_EQ(chunked->countOfChildren(), 2u);
    const std::string original = xmlForm(group);
    for (const char* expected : {"<locked-start-date>", "<end-no-later-than>", "<note>", "<user-data>",
                                 "units=\"0.5\"", "units=\"0.4\"", "<split/>", "<prerequisite-task"})
        EXPECT_NE(original.find(expected), std::string::npos) << expected;

    Ref<ZKTask> copy = group->copyIncludingSubtasks(true);
    EXPECT_FALSE(copy->scenario());
    EXPECT_EQ(copy->objectId(), 0);
    // Links into and out of the copy are the plan's own: nothing joins them.
    EXPECT_EQ(before->dependents().size(), 1u);
    EXPECT_EQ(after->prerequisites().size(), 1u);
    std::vector<Ref<ZKTask>> copies;
    collect(copy, copies);
    ASSERT_EQ(copies.size(), 6u);
    const Ref<ZKTask>& richCopy = copies[1];
    const Ref<ZKTask>& followerCopy = copies[5];
    EXPECT_TRUE(richCopy->prerequisites().empty());
    EXPECT_TRUE(followerCopy->dependents().empty());
    ASSERT_EQ(followerCopy->prerequisites().size(), 2u);
    for (const Ref<ZKDependency>& link : followerCopy->prerequisites()) {
        Ref<ZKTask> prerequisite = link->prerequisite();
        EXPECT_TRUE(prerequisite == richCopy || prerequisite == copies[2]) << prerequisite->title();
    }

    insertBeside(copy, group);
    EXPECT_EQ(xmlForm(copy), original);
    // The original keeps its links and assignments.
    EXPECT_EQ(rich->prerequisites().size(), 1u);
    EXPECT_EQ(person->assignments().size(), 2u);
}

TEST_F(TaskCopyTest, ACopyWithoutSubtasksKeepsItsOwnValuesAndNoLinks)
{
    Ref<ZKTask> before, rich, group, inner;
    Ref<ZKResource> person;
    edit([&] {
        person = addResource(ZKResourceType::StaffRank);
        before = addTask(ZKTask::StandardTask);
        rich = addTask(ZKTask::StandardTask);
        rich->setTitle("Paint");
        rich->setEndLockedDate(day(9, 17 * 3600));
        rich->setNoEarlierThanConstraintDate(day(4));
        rich->setNoEarlierThanConstrainedTaskEnd(1);
        rich->setResourceAssignmentType(ZKTask::FixedDuration);
        rich->setNotes(Value(std::string("two coats")));
        rich->setUserData(std::string("blue"), "colour");
        ZKAssignment::assignmentWithTask(rich, 0.25, person);
        ZKDependency::dependencyWithPrerequisite(before, rich, ZKDependency::FinishToStart);
        group = addTask(ZKTask::Group);
        inner = addTask(ZKTask::StandardTask, group);
    });
    settle();
    const std::string original = xmlForm(rich);

    Ref<ZKTask> copy = rich->copy();
    EXPECT_TRUE(copy->prerequisites().empty());
    EXPECT_EQ(before->dependents().size(), 1u);
    insertBeside(copy, rich);
    EXPECT_EQ(xmlForm(copy), original);
    // The note takes the plan's note style once the copy joins the plan.
    ASSERT_TRUE(copy->notes());
    EXPECT_EQ(copy->notes()->baseStyle(), actual->noteStyle());

    Ref<ZKTask> alone = group->copy();
    EXPECT_TRUE(alone->isGroup());
    EXPECT_EQ(alone->countOfChildren(), 0u);
}

// A prototype holds the task's assignments without taking a place in the
// resources' lists; a task made from it holds them too, and takes its place.
TEST_F(TaskCopyTest, PrototypesAndTheTasksMadeFromThemKeepNotesAndAssignments)
{
    Ref<ZKTask> model;
    Ref<ZKResource> person;
    edit([&] {
        person = addResource(ZKResourceType::StaffRank);
        model = addTask(ZKTask::StandardTask);
        model->setTitle("Inspection");
        model->setNotes(Value(std::string("bring the forms")));
        ZKAssignment::assignmentWithTask(model, 0.5, person);
    });
    settle();
    Ref<ZKTask> prototype = actual->newPrototypeFromTask(*model);
    EXPECT_TRUE(prototype->isPrototype());
    ASSERT_EQ(prototype->assignments().size(), 1u);
    EXPECT_EQ(person->assignments().size(), 1u);
    edit([&] { actual->setPrototypeTask(prototype); });

    Ref<ZKTask> made;
    edit([&] {
        made = actual->newTaskOfType(ZKTask::StandardTask);
        actual->rootTask()->insertObject(made, actual->rootTask()->countOfChildren());
    });
    EXPECT_FALSE(made->isPrototype());
    EXPECT_EQ(made->noteString(), "bring the forms");
    ASSERT_EQ(made->assignments().size(), 1u);
    EXPECT_EQ(made->assignments().front()->unitsAssigned(), 0.5);
    EXPECT_EQ(person->assignments().size(), 2u);
}

} // namespace
