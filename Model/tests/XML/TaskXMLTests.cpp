#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

using namespace zk;
using zk::test::PlanTest;

namespace {

class TaskXMLTest : public PlanTest {
protected:
    // Another scenario of the project (a baseline) with its own roots and
    // registries, to read documents into.
    Ref<ZKScenario> freshScenario()
    {
        Ref<ZKScenario> scenario = make<ZKScenario>();
        edit([&] {
            project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario),
                                                  project->scenarioPlaceholders().size());
            scenario->setProject(project.get());
        });
        settle();
        return scenario;
    }

    // The resource and task lists of a scenario, as the scenario element
    // holds them.
    static std::string written(ZKScenario& scenario)
    {
        Ref<VFXMLDocument> document = make<VFXMLDocument>("scenario");
        EXPECT_TRUE(ZKResource::writeXMLElementsFromResources({scenario.rootResource()}, document.get(), nullptr,
                                                              nullptr));
        EXPECT_TRUE(ZKTask::writeXMLElementsFromTasks({scenario.rootTask()}, nullptr, document.get(), nullptr,
                                                      nullptr));
        return document->xmlString();
    }

    // Reads both lists into the scenario and cleans up as a scenario load
    // does; answers the top tasks read.
    std::vector<Ref<ZKTask>> read(const std::string& xml, ZKScenario& into)
    {
        Error error;
        Ref<VFXMLDocument> document = VFXMLDocument::withString(xml, &error);
        EXPECT_TRUE(document) << error.localizedDescription;
        if (!document)
            return {};
        VFXMLCursor cursor = document->cursor();
        ZKResource::resourcesFromXMLCursor(cursor, into, nullptr, nullptr);
        std::vector<Ref<ZKTask>> tops = ZKTask::tasksFromXMLCursor(cursor, into, nullptr, nullptr);
        into.rootTask()->recursivelyComputeGroupEffort();
        settle();
        return tops;
    }

    static Ref<ZKTask> task(ZKScenario& scenario, int64_t id)
    {
        return dynamicRefCast<ZKTask>(scenario.taskDifferenceEngine()->objectWithId(id));
    }

    // A scenario's task list whose root task holds the tasks named.
    static std::string doc(std::initializer_list<int> topIds, const std::string& tasks)
    {
        std::string root = "<scenario><top-task idref=\"t-1\"/><task id=\"t-1\">";
        for (int id : topIds)
            root += "<child-task idref=\"t" + std::to_string(id) + "\"/>";
        return root + "</task>" + tasks + "</scenario>";
    }
};

Ref<ZKDateTime> workdayDate(int64_t dayNumber, double seconds = 8 * 3600) { return make<ZKDateTime>(dayNumber, seconds); }

TEST_F(TaskXMLTest, RichPlanRoundTripsToTheSameBytes)
{
    Ref<ZKTask> group, standard, milestone, fixed, later;
    Ref<ZKResource> person;
    edit([&] {
        person = addResource(0);
        group = addTask(ZKTask::Group);
        group->setTitle("Build");
        standard = addTask(ZKTask::StandardTask, group);
        standard->setTitle("Walls & <roof>");
        standard->setEffort(40 * 3600);
        standard->setMinEffortEstimate(30 * 3600);
        standard->setMaxEffortEstimate(60 * 3600);
        standard->setEffortDone(4 * 3600);
        standard->setPriority(3);
        standard->setStaticCost(125.5);
        standard->setScheduleType(ZKTask::AsLateAsPossible);
        standard->setIsSplittableTask(false);
        standard->setNotes(Value(std::string("first line\nsecond line")));
        standard->setUserData(std::string("north"), "site");
        standard->setNoEarlierThanConstraintDate(workdayDate(10));
        standard->setNoEarlierThanConstrainedTaskEnd(1);
        ZKAssignment::assignmentWithTask(standard, 1.0, person);
        milestone = addTask(ZKTask::Milestone);
        milestone->setTitle("Done");
        milestone->setCompleted(1);
        fixed = addTask(ZKTask::StandardTask);
        fixed->setMultiResourceWorkType(1);
        fixed->setResourceAssignmentType(ZKTask::FixedDuration);
        fixed->setStartLockedDate(workdayDate(3));
        later = addTask(ZKTask::StandardTask);
        later->setNoLaterThanConstraintDate(workdayDate(40, 17 * 3600));
        ZKDependency::dependencyWithPrerequisite(standard, milestone, ZKDependency::FinishToStart);
        ZKDependency::dependencyWithPrerequisite(milestone, later, ZKDependency::StartToStart);
    });
    settle();
    const std::string first = written(*actual);
    for (const char* expected :
         {"<title>Walls &amp; &lt;roof&gt;</title>", "<type>milestone</type>", "<type>group</type>",
          "<schedule-type>alap</schedule-type>", "<splittable>no</splittable>",
          "<multiResourceType>meeting</multiResourceType>", "<recalculate>effort</recalculate>", "<fixed-duration",
          "<min-estimate>", "<max-estimate>", "<effort-done>", "<priority>3</priority>", "<static-cost>",
          "<completion-percentage>1</completion-percentage>", "<locked-start-date>", "<start-constraint-date>",
          "<end-no-earlier-than>", "<end-constraint-date>", "<end-no-later-than>", "<note>", "<user-data>",
          "<prerequisite-task", "<assignment", "<child-task idref=\"t"})
        EXPECT_NE(first.find(expected), std::string::npos) << expected;

    Ref<ZKScenario> copy = freshScenario();
    std::vector<Ref<ZKTask>> tops = read(first, *copy);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0], copy->rootTask());
    EXPECT_EQ(written(*copy), first);

    Ref<ZKTask> readStandard = task(*copy, standard->objectId());
    ASSERT_TRUE(readStandard);
    EXPECT_EQ(readStandard->noteString(), "first line\nsecond line");
    EXPECT_EQ(readStandard->userDataForKey("site"), "north");
    EXPECT_EQ(readStandard->parentTask(), task(*copy, group->objectId()));
    EXPECT_DOUBLE_EQ(readStandard->expectedEffortEstimate(), standard->expectedEffortEstimate());
    ASSERT_EQ(readStandard->assignments().size(), 1u);
    EXPECT_EQ(readStandard->noEarlierThanConstrainedTaskEnd(), 1);
    EXPECT_EQ(readStandard->noEarlierThanConstraintDate()->dayNumber(), 10);
    Ref<ZKTask> readGroup = task(*copy, group->objectId());
    EXPECT_DOUBLE_EQ(readGroup->effort(), standard->effort());
    EXPECT_DOUBLE_EQ(readGroup->effortDone(), standard->effortDone());
}

TEST_F(TaskXMLTest, ExtendedFormReadsLikeThePlainForm)
{
    Ref<ZKTask> group, first, second;
    edit([&] {
        group = addTask(ZKTask::Group);
        first = addTask(ZKTask::StandardTask, group);
        second = addTask(ZKTask::StandardTask, group);
        second->setResourceLeveledDate(workdayDate(5));
        ZKDependency::dependencyWithPrerequisite(first, second, ZKDependency::FinishToStart);
        first->setNotes(Value(std::string("note")));
    });
    settle();
    const std::string plain = written(*actual);
    project->setWriteExtendedXML(true);
    const std::string extended = written(*actual);
    project->setWriteExtendedXML(false);
    for (const char* computed : {"<start-date>", "<total-cost>", "<recalculate>duration</recalculate>",
                                 "<preleveled-start>", "<elapsed-leveling-delay>"})
        EXPECT_NE(extended.find(computed), std::string::npos) << computed;
    Ref<ZKScenario> copy = freshScenario();
    read(extended, *copy);
    EXPECT_EQ(written(*copy), plain);
}

TEST_F(TaskXMLTest, ForwardReferencesResolveAndMissingOnesAreCleanedUp)
{
    // t4 names t5 as prerequisite before t5's element; t8 and t9 are never
    // supplied, nor resource r40.
    const std::string xml = doc({2, 3}, "<task id=\"t2\"><title>Later</title><effort>3600</effort></task>"
                                "<task id=\"t3\"><title>Group</title><type>group</type>"
                                "<child-task idref=\"t4\"/><child-task idref=\"t5\"/><child-task idref=\"t8\"/></task>"
                                "<task id=\"t4\"><effort>7200</effort><effort-done>3600</effort-done>"
                                "<prerequisite-task idref=\"t5\"/><prerequisite-task idref=\"t9\"/>"
                                "<assignment idref=\"r40\"/></task>"
                                "<task id=\"t5\"><effort>0</effort><effort-done>100</effort-done></task>");
    Ref<ZKScenario> copy = freshScenario();
    read(xml, *copy);
    Ref<ZKTask> group = task(*copy, 3), first = task(*copy, 4), second = task(*copy, 5);
    ASSERT_TRUE(group && first && second);
    ASSERT_EQ(group->childTasks().size(), 2u);
    EXPECT_EQ(group->childTasks()[0], first);
    EXPECT_FALSE(second->isFault());
    ASSERT_EQ(first->prerequisites().size(), 1u);
    EXPECT_EQ(first->prerequisites()[0]->prerequisite(), second);
    EXPECT_TRUE(first->assignments().empty());
    // Sums over the children; done only from children with effort.
    EXPECT_DOUBLE_EQ(group->effort(), 7200);
    EXPECT_DOUBLE_EQ(group->effortDone(), 3600);
    // Identifiers read move the next identifier past them.
    EXPECT_GT(copy->taskDifferenceEngine()->nextObjectId(), 5);
}

TEST_F(TaskXMLTest, ListReadingRules)
{
    // Only the first top task counts; a second element for an identifier is
    // passed over; a child already placed stays with its first parent.
    const std::string xml = "<scenario><top-task idref=\"t-1\"/><top-task idref=\"t2\"/>"
                            "<task id=\"t-1\"><child-task idref=\"t2\"/><child-task idref=\"t3\"/></task>"
                            "<task id=\"t2\"><title>One</title><type>group</type><child-task idref=\"t4\"/></task>"
                            "<task id=\"t2\"><title>Two</title></task>"
                            "<task id=\"t3\"><type>group</type><child-task idref=\"t4\"/></task>"
                            "<task id=\"t4\"/></scenario>";
    Ref<ZKScenario> copy = freshScenario();
    std::vector<Ref<ZKTask>> tops = read(xml, *copy);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0], copy->rootTask());
    EXPECT_EQ(task(*copy, 2)->title(), "One");
    EXPECT_EQ(task(*copy, 4)->parentTask(), task(*copy, 2));
    EXPECT_EQ(copy->rootTask()->childTasks().size(), 2u);
}

TEST_F(TaskXMLTest, ElementValuesAndOlderForms)
{
    const std::string xml =
        doc({2, 3, 4, 5, 6, 7, 8, 9}, "<task id=\"t2\"><effort>3600</effort></task>"
            "<task id=\"t3\"></task>"
            "<task id=\"t4\"><type>milestone</type><completion-percentage>1</completion-percentage></task>"
            "<task id=\"t5\"><schedule>alap</schedule><split/></task>"
            "<task id=\"t6\"><split>false</split><recalculate>units</recalculate>"
            "<fixed-duration>-50</fixed-duration></task>"
            "<task id=\"t7\"><recalculate>units</recalculate></task>"
            "<task id=\"t8\"><type>hammock</type><schedule-type>sideways</schedule-type></task>"
            "<task id=\"t9\"><start-constraint-date>2001-01-10T08:00:00.000Z</start-constraint-date>"
            "<start-plan-date>2001-01-01T08:00:00.000Z</start-plan-date><effort>60</effort></task>");
    Ref<ZKScenario> copy = freshScenario();
    read(xml, *copy);
    struct Case {
        int64_t id;
        uint64_t type;
        double effort, estimate;
        int32_t scheduleType;
        bool split;
        int32_t assignmentType;
    } cases[] = {
        {2, ZKTask::StandardTask, 3600, 3600, 0, false, 0}, {3, ZKTask::StandardTask, 0, 0, 0, false, 0},
        {4, ZKTask::Milestone, 0, 0, 0, false, 0},          {5, ZKTask::StandardTask, 0, 0, 1, true, 0},
        {6, ZKTask::StandardTask, 0, 0, 0, false, 2},       {7, ZKTask::StandardTask, 0, 0, 0, false, 2},
        {8, ZKTask::Hammock, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Ref<ZKTask> t = task(*copy, c.id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->taskType(), c.type);
        EXPECT_DOUBLE_EQ(t->effort(), c.effort);
        EXPECT_DOUBLE_EQ(t->minEffortEstimate(), c.estimate);
        EXPECT_DOUBLE_EQ(t->maxEffortEstimate(), c.estimate);
        EXPECT_EQ(t->scheduleType(), c.scheduleType);
        EXPECT_EQ(t->isSplitTask(), c.split);
        EXPECT_EQ(t->resourceAssignmentType(), c.assignmentType);
    }
    EXPECT_DOUBLE_EQ(task(*copy, 4)->completed(), 1);
    ASSERT_TRUE(task(*copy, 6)->durationObject());
    EXPECT_EQ(task(*copy, 6)->durationObject()->workSeconds(), 0);
    EXPECT_FALSE(task(*copy, 7)->durationObject());
    // The older constraint form alone still constrains the start; an
    // element out of place (the plan date before "effort" is fine, "effort"
    // after it is not where the reader looks) hides what follows.
    Ref<ZKTask> constrained = task(*copy, 9);
    ASSERT_TRUE(constrained->noEarlierThanConstraintDate());
    EXPECT_EQ(constrained->noEarlierThanConstrainedTaskEnd(), 0);
    EXPECT_DOUBLE_EQ(constrained->effort(), 0);
}

TEST_F(TaskXMLTest, OutOfPlaceElementHidesLaterSiblings)
{
    // "priority" belongs before "effort": once passed, it and everything
    // after it in the element are left unread.
    const std::string xml = doc({2}, "<task id=\"t2\"><title>A</title><effort>3600</effort><priority>4</priority>"
                                "<static-cost>10</static-cost></task>");
    Ref<ZKScenario> copy = freshScenario();
    read(xml, *copy);
    Ref<ZKTask> t = task(*copy, 2);
    EXPECT_EQ(t->title(), "A");
    EXPECT_DOUBLE_EQ(t->effort(), 3600);
    EXPECT_EQ(t->priority(), 0);
    EXPECT_DOUBLE_EQ(t->staticCost(), 0);
}

TEST_F(TaskXMLTest, BadIdentifiersAndWordsDoNotCrash)
{
    const std::string xml = doc({7}, "<task id=\"x\"><type>rocket</type><effort>nan</effort></task>"
                                "<task id=\"t99999999999999\"><effort>-5</effort><child-task idref=\"t99999999999999\"/></task>"
                                "<task id=\"t7\"><effort>1e300</effort><child-task/><prerequisite-task/>"
                                "<prerequisite-task idref=\"t7\"/></task>");
    Ref<ZKScenario> copy = freshScenario();
    read(xml, *copy);
    Ref<ZKTask> t = task(*copy, 7);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->effort(), 691200000);
    EXPECT_TRUE(t->prerequisites().empty());
    EXPECT_FALSE(t->hasChildren());
    // Only the root's one child: the element without identifier made none.
    EXPECT_EQ(copy->rootTask()->childTasks(), std::vector<Ref<ZKTask>>{t});

    EXPECT_EQ(ZKTask::taskTypeForXMLArchiveString("rocket"), ~uint64_t(0));
    EXPECT_EQ(ZKTask::scheduleTypeForXMLArchiveString("ASAP"), -1);
}

TEST_F(TaskXMLTest, SubsetMarksExternalLinksAndLeavesOutOtherChildren)
{
    Ref<ZKTask> group, inside, outside, source;
    edit([&] {
        source = addTask(ZKTask::StandardTask);
        group = addTask(ZKTask::Group);
        inside = addTask(ZKTask::StandardTask, group);
        outside = addTask(ZKTask::StandardTask, group);
        ZKDependency::dependencyWithPrerequisite(source, inside, ZKDependency::FinishToStart);
    });
    settle();
    ZKTask::TaskSet subset{group, inside};
    Ref<VFXMLDocument> document = make<VFXMLDocument>("paste");
    ASSERT_TRUE(ZKTask::writeXMLElementsFromTasks({group, inside}, &subset, document.get(), nullptr, nullptr));
    const std::string text = document->xmlString();
    EXPECT_NE(text.find("<top-task idref=\"" + group->idRefString() + "\"/>"), std::string::npos);
    EXPECT_EQ(text.find("idref=\"" + outside->idRefString() + "\""), std::string::npos);
    EXPECT_NE(text.find("external=\"yes\""), std::string::npos);
    EXPECT_NE(text.find("<external-dependencies-start>"), std::string::npos);

    // Read back with the external milestone: the external link becomes one
    // from the milestone, which joins the top task.
    Ref<ZKScenario> copy = freshScenario();
    Error error;
    Ref<VFXMLDocument> reread = VFXMLDocument::withString(text, &error);
    VFXMLCursor cursor = reread->cursor();
    std::vector<Ref<ZKTask>> tops = ZKTask::tasksFromXMLCursor(cursor, *copy, nullptr, nullptr);
    ASSERT_EQ(tops.size(), 1u);
    Ref<ZKTask> milestone = tops[0]->childTasks().at(0);
    EXPECT_EQ(milestone->title(), "External Dependencies");
    EXPECT_TRUE(milestone->isMilestone());
    ASSERT_EQ(milestone->dependents().size(), 1u);
    EXPECT_EQ(milestone->dependents()[0]->dependent()->objectId(), inside->objectId());

    Ref<VFXMLDocument> none = make<VFXMLDocument>("paste");
    EXPECT_TRUE(ZKTask::writeXMLElementsFromTasks({}, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(ZKTask::writeXMLElementsFromTasks({group}, nullptr, nullptr, nullptr, nullptr));
}

} // namespace
