#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKAssignedUnitsValue.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKResourceType.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

using test::at;

class ScenarioValueStringTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours)
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(hours * hour);
        return task;
    }

    void undo()
    {
        document.undo->undo();
        RunLoop::main().runUntilIdle();
    }
};

ValueDictionary status(int64_t code, const char* abridged)
{
    ValueDictionary dictionary;
    dictionary[ZKStatus] = Value(code);
    dictionary[ZKAbridgedStatusKey] = Value(abridged);
    return dictionary;
}

TEST_F(ScenarioValueStringTest, TaskValueStringsByIdentifier)
{
    Ref<ZKTask> task;
    edit([&] { task = addWorkTask(8); });
    const struct {
        const char* identifier;
        Value value;
        std::string expected;
    } cases[] = {
        {ZKAttachments, Value(ValueArray{}), ""},
        {ZKAttachments, Value(ValueArray{Value("a"), Value("b")}), "2"},
        {ZKViolations, Value(ValueArray{Value(1), Value(2), Value(3)}), "3"},
        {ZKStatus, Value(status(0, "Due")), ""},
        {ZKStatus, Value(status(2, "Today")), "Today"},
        {ZKTask::ZKNoEarlierThanConstrainedTaskEnd, Value(1), "End"},
        {ZKTask::ZKNoLaterThanConstrainedTaskEnd, Value(0), "Start"},
        {ZKNoteContents, Value("call the supplier"), "call the supplier"},
        {"taskType", Value(1), ZKTask::displayStringForTaskType(ZKTask::Milestone)},
        {"resourceAssignmentType", Value(1), ZKTask::displayStringForResourceAssignmentType(ZKTask::FixedDuration)},
        {ZKTask::ZKTaskEarnedValue_CPI, Value(0.75), "0.75"},
        {ZKTask::ZKTaskEarnedValue_TCPI, Value(), ""},
        {ZKTask::ZKTaskEarnedValue_CVP, Value(0.25), "25%"},
        {"ev_estimateAtCompletion", Value(std::numeric_limits<double>::infinity()), ""},
        {"ev_varianceAtCompletion", Value(std::nan("")), ""},
        {"no such column", Value(42), "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actual->stringValueForObjectValue(c.value, c.identifier, *task), c.expected) << c.identifier;
}

TEST_F(ScenarioValueStringTest, MoneyMeasuresUseTheProjectCurrency)
{
    Ref<ZKTask> task;
    edit([&] {
        task = addWorkTask(8);
        project->setSelectedCurrency(ZKCurrency::currencyForCode("USD"));
    });
    ASSERT_TRUE(project->selectedCurrency());
    const std::string expected = project->selectedCurrency()->displayFormatter().stringForObjectValue(-300.0);
    EXPECT_NE(expected.find("300"), std::string::npos) << expected;
    EXPECT_EQ(actual->stringValueForObjectValue(Value(-300.0), "ev_costVariance", *task), expected);
    // The percentage and index measures are not money.
    EXPECT_EQ(actual->stringValueForObjectValue(Value(1.5), ZKTask::ZKTaskEarnedValue_SPI, *task), "1.5");
}

TEST_F(ScenarioValueStringTest, ResourceValueStringsByIdentifier)
{
    Ref<ZKResource> resource;
    edit([&] { resource = addResource(1); });
    ASSERT_TRUE(resource->resourceType());
    EXPECT_EQ(actual->stringValueForObjectValue(Value(), ZKResourceTypeIdentifier, *resource),
              resource->resourceType()->localizedName());
    EXPECT_FALSE(resource->resourceType()->localizedName().empty());
    EXPECT_EQ(actual->stringValueForObjectValue(Value(0.5), ZKEfficiency, *resource), "50%");
    EXPECT_EQ(actual->stringValueForObjectValue(Value(ValueArray{Value(1)}), ZKAttachments, *resource), "1");
    EXPECT_EQ(actual->stringValueForObjectValue(Value("text"), ZKNotes, *resource), "text");
    EXPECT_EQ(actual->stringValueForObjectValue(Value(), "no such column", *resource), "");
    EXPECT_EQ(actual->stringValueForObjectValue(Value(7), "no such column", *resource), "7");
    EXPECT_EQ(actual->stringValueForObjectValue(Value(8 * hour), ZKResourceTotalHours, *resource),
              project->sharedEffortFormatter().stringForObjectValue(Value(8 * hour)));
    const Value amount(Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(0.5, 1.0, true)));
    EXPECT_FALSE(actual->stringValueForObjectValue(amount, ZKTotalNumber, *resource).empty());
}

TEST_F(ScenarioValueStringTest, SetObjectValueGoesThroughTheAttributeKeys)
{
    Ref<ZKTask> task;
    Ref<ZKResource> resource;
    edit([&] {
        task = addWorkTask(8);
        resource = addResource(0);
        actual->setObjectValue(Value("Survey"), ZKTitle, *task);
        actual->setObjectValue(Value(16 * hour), ZKEffort, *task);
        actual->setObjectValue(Value("Surveyor"), ZKResourceName, *resource);
    });
    EXPECT_EQ(task->title(), "Survey");
    EXPECT_DOUBLE_EQ(task->effort(), 16 * hour);
    EXPECT_EQ(resource->name(), "Surveyor");
}

// Monday to Friday 40 h; a task ending Tuesday; one starting Thursday.
TEST_F(ScenarioValueStringTest, CompletingAsOfADateMarksWorkDoneUpToIt)
{
    Ref<ZKTask> week, early, later, ahead;
    edit([&] {
        week = addWorkTask(40);
        early = addWorkTask(16);
        later = addWorkTask(8);
        later->setNoEarlierThanConstraintDate(at(3, 8));
        ahead = addWorkTask(40);
        ahead->setEffortDone(30 * hour);
    });
    settle();
    const std::string before = test::dumpPlan(*project);
    const Ref<ZKDateTime> wednesdayNoon = at(2, 12);

    // Without partial updates only what ended is marked.
    edit([&] { actual->updateSelection(nullptr, wednesdayNoon, false); });
    EXPECT_DOUBLE_EQ(week->effortDone(), 0);
    EXPECT_DOUBLE_EQ(early->completed(), 1);
    EXPECT_DOUBLE_EQ(later->effortDone(), 0);
    undo();
    EXPECT_EQ(test::dumpPlan(*project), before);

    // With them, the running task gets Monday 8:00 to Wednesday 12:00 of
    // work; effort done already beyond the date stays.
    edit([&] { actual->updateSelection(nullptr, wednesdayNoon, true); });
    EXPECT_DOUBLE_EQ(week->effortDone(), 20 * hour);
    EXPECT_LT(week->completed(), 1);
    EXPECT_DOUBLE_EQ(early->completed(), 1);
    EXPECT_DOUBLE_EQ(later->effortDone(), 0);
    EXPECT_DOUBLE_EQ(ahead->effortDone(), 30 * hour);
    undo();
    EXPECT_EQ(test::dumpPlan(*project), before);

    // A selection limits the edit to its tasks.
    const std::vector<Ref<ZKTask>> selection{week};
    edit([&] { actual->updateSelection(&selection, wednesdayNoon, true); });
    EXPECT_DOUBLE_EQ(week->effortDone(), 20 * hour);
    EXPECT_DOUBLE_EQ(early->completed(), 0);
}

TEST_F(ScenarioValueStringTest, ReschedulingMovesUnfinishedWorkToTheDate)
{
    Ref<ZKTask> untouched, started;
    edit([&] {
        untouched = addWorkTask(16);
        started = addWorkTask(16);
        started->setEffortDone(4 * hour);
    });
    settle();
    const std::string before = test::dumpPlan(*project);
    const Ref<ZKDateTime> wednesday = at(2, 8);

    edit([&] { actual->rescheduleIncompleteSelection(nullptr, wednesday); });
    ASSERT_TRUE(untouched->noEarlierThanConstraintDate());
    EXPECT_TRUE(untouched->noEarlierThanConstraintDate()->isEqualToDate(wednesday.get()));
    EXPECT_EQ(untouched->noEarlierThanConstrainedTaskEnd(), 0);
    EXPECT_TRUE(untouched->startDate()->isEqualToDate(wednesday.get()));
    // The done work stays on Monday; the rest resumes on Wednesday.
    EXPECT_TRUE(started->isSplitTask());
    EXPECT_EQ(started->startDate()->dayNumber(), 0);
    ASSERT_TRUE(started->uncompletedStartDate());
    EXPECT_FALSE(started->uncompletedStartDate()->isEarlierThanDate(*wednesday));
    EXPECT_DOUBLE_EQ(started->effortDone(), 4 * hour);

    undo();
    EXPECT_EQ(test::dumpPlan(*project), before);
}

// A (Monday) -> B (Tuesday). Rescheduling to Tuesday 12:00 moves A first;
// B then starts after the date and is left as it is.
TEST_F(ScenarioValueStringTest, ReschedulingHandlesPrerequisitesBeforeTheirDependents)
{
    Ref<ZKTask> a, b, alone;
    edit([&] {
        a = addWorkTask(8);
        b = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(a, b);
        alone = addWorkTask(8);
        alone->setNoEarlierThanConstraintDate(at(1, 8));
    });
    ASSERT_EQ(b->startDate()->dayNumber(), 1);
    edit([&] { actual->rescheduleIncompleteSelection(nullptr, at(1, 12)); });
    ASSERT_TRUE(a->noEarlierThanConstraintDate());
    EXPECT_FALSE(b->noEarlierThanConstraintDate());
    EXPECT_FALSE(b->startDate()->isEarlierThanDate(*at(1, 12)));
    // Without a prerequisite holding it back, the same start is moved.
    ASSERT_TRUE(alone->noEarlierThanConstraintDate());
    EXPECT_TRUE(alone->noEarlierThanConstraintDate()->isEqualToDate(at(1, 12).get()));
}

TEST_F(ScenarioValueStringTest, AnonymisingNamesTheScenarioByItsKindAndNumber)
{
    int32_t next = 0;
    edit([&] { next = actual->gibberizeWithNumber(3); });
    EXPECT_EQ(next, 4);
    EXPECT_EQ(actual->name(), actual->subclassLocalizedTypeForUndo() + " 3");
}

} // namespace
} // namespace zk
