// The scenario as formula calculator delegate for its tasks, alone and under
// a real calculator.

#include "Calc/VCCalculator.h"
#include "Calc/VCCalculatorTypes.h"
#include "Calc/VCTimeSpan.h"
#include "Model/tests/PlanFixture.h"

#include <typeinfo>

namespace zk::test {
namespace {

class ScenarioCalcDelegateTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            project->changeUserInfoKeyFrom(std::nullopt, "Budget", typeid(ZKTask));
            project->changeUserInfoKeyFrom(std::nullopt, "Double", typeid(ZKTask));
            task = addTask(0);
            task->setTitle("Write");
        });
        context = Value(Ref<Object>(task));
    }

    Ref<ZKTask> task;
    Value context;
};

TEST_F(ScenarioCalcDelegateTest, TypesAndValuesOfReferences)
{
    edit([&] {
        task->setEffort(0);
        task->setUserData(std::string("1200"), "Budget");
        task->setUserData(std::string("kept"), "Unlisted");
    });
    struct Case {
        const char* reference;
        std::optional<std::string_view> type;
        Value value;
    };
    const Case cases[] = {
        // A zero effort still reads as a time span.
        {"Effort", VCCalculatorTimeSpanType, Value(0.0)},
        {"Title", VCCalculatorStringType, Value("Write")},
        {"Budget", VCCalculatorStringType, Value("1200")},
        // A listed key without a value reads as the empty text.
        {"Double", VCCalculatorStringType, Value("")},
        // Custom data under a key the project does not list is invisible.
        {"Unlisted", std::nullopt, Value()},
        {"No Such Column", std::nullopt, Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        std::optional<std::string> type = actual->typeForReference(c.reference, context);
        EXPECT_EQ(type, c.type ? std::optional<std::string>(std::string(*c.type)) : std::nullopt);
        Value value = actual->valueForReference(c.reference, context);
        if (c.value.isNumber())
            EXPECT_DOUBLE_EQ(value.doubleValue(), c.value.doubleValue());
        else
            EXPECT_EQ(value, c.value);
    }
    // Only tasks are contexts.
    EXPECT_EQ(actual->typeForReference("Title", Value("Write")), std::nullopt);
    EXPECT_TRUE(actual->valueForReference("Budget", Value()).isNull());
}

TEST_F(ScenarioCalcDelegateTest, WatchedKeys)
{
    EXPECT_EQ(actual->watchedKeyForReference("Effort"), ZKTask::keyForLocalizedColumnTitle("Effort"));
    EXPECT_TRUE(actual->watchedKeyForReference("Effort").has_value());
    EXPECT_EQ(actual->watchedKeyForReference("Budget"), "Budget");
    EXPECT_EQ(actual->watchedKeyForReference("Unlisted"), std::nullopt);
    EXPECT_EQ(make<ZKScenario>()->watchedKeyForReference("Budget"), std::nullopt);
}

TEST_F(ScenarioCalcDelegateTest, StoringWritesCustomDataUnderTheReference)
{
    edit([&] {
        actual->setValue(Value(4), "Budget", context);
        // A built-in column's title is still only a custom data key here.
        actual->setValue(Value("Other"), "Title", context);
        actual->setValue(Value(2.5), "Double", context);
    });
    EXPECT_EQ(task->userDataForKey("Budget"), "4");
    EXPECT_EQ(task->userDataForKey("Title"), "Other");
    EXPECT_EQ(task->title(), "Write");
    EXPECT_EQ(task->userDataForKey("Double"), "2.5");

    edit([&] { actual->setValue(Value(), "Budget", context); });
    ASSERT_TRUE(task->userData().has_value());
    EXPECT_FALSE(task->userData()->contains("Budget"));
}

TEST_F(ScenarioCalcDelegateTest, NoCalculatorIsAttached)
{
    EXPECT_EQ(actual->taskCalculator(), nullptr);
    EXPECT_EQ(make<ZKScenario>()->taskCalculator(), nullptr);
}

TEST_F(ScenarioCalcDelegateTest, DurationFormatterOfTheProjectReadsAndWritesSpans)
{
    Ref<VCTimeSpanFormatter> formatter = actual->timeSpanFormatterForCalculator(nullptr);
    ASSERT_TRUE(formatter);
    // The project counts working days of 8 hours.
    EXPECT_EQ(formatter->stringForObjectValue(Value(16 * 3600.0)),
              project->sharedDurationFormatter().stringForObjectValue(Value(16 * 3600.0)));
    Value parsed;
    ASSERT_TRUE(formatter->getObjectValue(&parsed, "2d", nullptr));
    auto span = dynamicRefCast<VCTimeSpan>(parsed.objectValue());
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->seconds(), 16 * 3600.0);
    std::string why;
    EXPECT_FALSE(formatter->getObjectValue(&parsed, "2 furlongs", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(actual->dateFormatterForCalculator(nullptr));
}

TEST_F(ScenarioCalcDelegateTest, FormulaOverEffortFollowsTheTask)
{
    auto calculator = make<VCCalculator>(actual.get());
    Ref<VCFormula> formula = calculator->formulaForString("Effort * 2", context);
    ASSERT_TRUE(formula->isValid());
    edit([&] {
        task->setEffort(4 * 3600);
        calculator->attachFormula(formula, "Double");
        calculator->addComputedObject(task);
    });
    // Time-span arithmetic gives seconds, stored as their text.
    EXPECT_EQ(task->userDataForKey("Double"), "28800");

    // A change of the effort is observed and computed again.
    edit([&] { task->setEffort(8 * 3600); });
    EXPECT_EQ(task->userDataForKey("Double"), "57600");

    calculator->removeComputedObject(task);
    edit([&] { task->setEffort(3600); });
    EXPECT_EQ(task->userDataForKey("Double"), "57600");
}

} // namespace
} // namespace zk::test
