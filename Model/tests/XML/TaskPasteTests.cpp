#include "Model/XML/ZKTaskPaste.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk {
namespace {

// A second plan to paste into.
struct OtherPlan {
    OtherPlan()
    {
        project = make<ZKProject>(&document);
        scenario = make<ZKScenario>();
        scenario->setIsActualScenario(true);
        document.undo->beginUndoGrouping();
        project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
        scenario->setProject(project.get());
        document.undo->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        document.undo->removeAllActions();
    }
    ~OtherPlan()
    {
        project->invalidate();
        RunLoop::main().runUntilIdle();
    }
    test::FakeDocument document;
    Ref<ZKProject> project;
    Ref<ZKScenario> scenario;
};

class TaskPasteTest : public test::PlanTest {
protected:
    // Pastes into the scenario and places the tasks at the end of its root.
    std::vector<Ref<ZKTask>> paste(const Data& data, ZKScenario& into)
    {
        std::vector<Ref<ZKTask>> tops;
        into.project()->document()->undoManager()->beginUndoGrouping();
        tops = tasksFromXMLData(data, into);
        for (const Ref<ZKTask>& top : tops)
            into.rootTask()->insertObject(top, into.rootTask()->countOfChildren());
        into.project()->document()->undoManager()->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        return tops;
    }

    static std::vector<std::string> prerequisiteTitles(const ZKTask& task)
    {
        std::vector<std::string> titles;
        for (const Ref<ZKDependency>& link : task.prerequisites())
            titles.push_back(link->prerequisite()->title() + "#" + std::to_string(link->prerequisite()->objectId()));
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    static std::vector<Ref<ZKResource>> assignedResources(const ZKTask& task)
    {
        std::vector<Ref<ZKResource>> resources;
        for (const Ref<ZKAssignment>& assignment : task.assignments())
            resources.push_back(assignment->resource());
        return resources;
    }

    void SetUp() override
    {
        test::PlanTest::SetUp();
        edit([&] {
            ann = addResource(ZKResourceType::StaffRank);
            ann->setName("Ann");
            crew = addResource(ZKResourceType::GroupRank);
            crew->setName("Crew");
            bob = addResource(ZKResourceType::StaffRank, crew);
            bob->setName("Bob");
            design = addTask(ZKTask::StandardTask);
            design->setTitle("Design");
            order = addTask(ZKTask::StandardTask);
            order->setTitle("Order");
            build = addTask(ZKTask::StandardTask);
            build->setTitle("Build");
            ZKDependency::dependencyWithPrerequisite(design, build, ZKDependency::FinishToStart);
            ZKDependency::dependencyWithPrerequisite(order, build, ZKDependency::FinishToStart);
            ZKAssignment::assignmentWithTask(build, 1, ann);
            ZKAssignment::assignmentWithTask(order, 1, bob);
        });
        settle();
    }

    Ref<ZKResource> ann, crew, bob;
    Ref<ZKTask> design, order, build;
};

TEST_F(TaskPasteTest, PastingIntoItsOwnScenarioDuplicates)
{
    ZKTask::TaskSet copied{order, build};
    Data data = xmlDataForTasks({order, build}, &copied);
    std::vector<Ref<ZKTask>> tops = paste(data, *actual);
    ASSERT_EQ(tops.size(), 2u);
    Ref<ZKTask> orderCopy = tops[0], buildCopy = tops[1];
    EXPECT_EQ(orderCopy->title(), "Order");
    EXPECT_EQ(buildCopy->title(), "Build");
    EXPECT_NE(orderCopy->objectId(), order->objectId());
    EXPECT_NE(buildCopy->objectId(), build->objectId());
    // The copy depends on the copy of its copied prerequisite and on the
    // other prerequisite itself; the copies keep the same resources.
    EXPECT_EQ(prerequisiteTitles(*buildCopy),
              (std::vector<std::string>{"Design#" + std::to_string(design->objectId()),
                                        "Order#" + std::to_string(orderCopy->objectId())}));
    EXPECT_EQ(assignedResources(*buildCopy), std::vector<Ref<ZKResource>>{ann});
    EXPECT_EQ(assignedResources(*orderCopy), std::vector<Ref<ZKResource>>{bob});
    // The originals are untouched.
    EXPECT_EQ(prerequisiteTitles(*build).size(), 2u);
    EXPECT_EQ(actual->rootTask()->countOfChildren(), 5u);
}

TEST_F(TaskPasteTest, PastingIntoAnotherPlanImportsAndMergesResources)
{
    OtherPlan other;
    Ref<ZKResource> otherAnn;
    other.document.undo->beginUndoGrouping();
    otherAnn = other.scenario->newResourceOfType(ZKResourceType::StaffRank);
    otherAnn->setName("Ann");
    other.scenario->rootResource()->insertObject(otherAnn, 0);
    other.document.undo->endUndoGrouping();
    RunLoop::main().runUntilIdle();

    ZKTask::TaskSet copied{order, build};
    std::vector<Ref<ZKTask>> tops = paste(xmlDataForTasks({order, build}, &copied), *other.scenario);
    ASSERT_EQ(tops.size(), 2u);
    // Only the link between the copied tasks comes along.
    EXPECT_EQ(prerequisiteTitles(*tops[1]), std::vector<std::string>{"Order#" + std::to_string(tops[0]->objectId())});
    // Ann joins the plan's Ann; Bob, assigned without his group, comes as a
    // top-level resource of his own.
    std::vector<Ref<ZKResource>> members = other.scenario->rootResource()->childResources();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], otherAnn);
    EXPECT_EQ(members[1]->name(), "Bob");
    EXPECT_EQ(assignedResources(*tops[1]), std::vector<Ref<ZKResource>>{otherAnn});
    EXPECT_EQ(assignedResources(*tops[0]), std::vector<Ref<ZKResource>>{members[1]});
}

TEST_F(TaskPasteTest, DatesShiftBetweenRealAndGenericPlans)
{
    Ref<ZKDateTime> constraint = actual->startDate()->dateByAddingDays(4);
    edit([&] { design->setNoEarlierThanConstraintDate(constraint); });
    settle();
    OtherPlan generic;
    generic.document.undo->beginUndoGrouping();
    generic.scenario->setHasGenericDates(true);
    generic.document.undo->endUndoGrouping();
    RunLoop::main().runUntilIdle();
    std::vector<Ref<ZKTask>> tops = paste(xmlDataForTasks({design}, nullptr), *generic.scenario);
    ASSERT_EQ(tops.size(), 1u);
    ASSERT_TRUE(tops[0]->noEarlierThanConstraintDate());
    EXPECT_EQ(tops[0]->noEarlierThanConstraintDate()->dayNumber() - generic.scenario->startDate()->dayNumber(),
              constraint->dayNumber() - actual->startDate()->dayNumber());
}

// Paste data from another process may name objects it does not hold, hold
// cycles or chains deeper than an outline: the paste reads what it can and
// never touches the target's own objects.
TEST_F(TaskPasteTest, DamagedPasteDataIsReadSafely)
{
    const std::string head = "<tasks xmlns=\"http://zarvik.example/namespace/Zarvik/v2\"><uuid>elsewhere</uuid>";
    std::string chain = head + "<top-task idref=\"t1\"/>";
    for (int i = 1; i <= 1000; ++i)
        chain += "<task id=\"t" + std::to_string(i) + "\"><title>T" + std::to_string(i) + "</title>" +
                 (i < 1000 ? "<child-task idref=\"t" + std::to_string(i + 1) + "\"/>" : std::string()) + "</task>";
    chain += "</tasks>";

    const std::string buildId = std::to_string(build->objectId());
    const std::string annId = std::to_string(ann->objectId());
    struct Case {
        std::string name;
        std::string xml;
        size_t tops;
    } cases[] = {
        {"not XML", "<tasks", 0},
        {"other root", "<plan/>", 0},
        {"missing objects",
         head + "<top-task idref=\"t1\"/><top-task idref=\"t99\"/><task id=\"t1\"><title>A</title>" +
             "<child-task idref=\"t" + buildId + "\"/><prerequisite-task idref=\"t" + buildId +
             "\"/><assignment idref=\"r" + annId + "\"/></task></tasks>",
         1},
        {"cycle",
         head + "<top-task idref=\"t1\"/><task id=\"t1\"><child-task idref=\"t2\"/></task>" +
             "<task id=\"t2\"><child-task idref=\"t1\"/></task></tasks>",
         1},
        {"deep chain", chain, 1},
    };
    const std::string before = test::dumpPlan(*project);
    for (const Case& c : cases) {
        OtherPlan other;
        other.document.undo->beginUndoGrouping();
        std::vector<Ref<ZKTask>> tops = tasksFromXMLData(Data(c.xml.begin(), c.xml.end()), *other.scenario);
        other.document.undo->endUndoGrouping();
        EXPECT_EQ(tops.size(), c.tops) << c.name;
        for (const Ref<ZKTask>& top : tops)
            EXPECT_FALSE(top->parent()) << c.name;
        // Pasted into the plan the references point into, nothing of it
        // is taken over or changed.
        document.undo->beginUndoGrouping();
        std::vector<Ref<ZKTask>> own = tasksFromXMLData(Data(c.xml.begin(), c.xml.end()), *actual);
        document.undo->endUndoGrouping();
        for (const Ref<ZKTask>& top : own) {
            EXPECT_NE(top, build) << c.name;
            EXPECT_TRUE(top->assignments().empty()) << c.name;
            EXPECT_TRUE(top->prerequisites().empty()) << c.name;
        }
        own.clear();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(test::dumpPlan(*project), before) << c.name;
    }
}

} // namespace
} // namespace zk
