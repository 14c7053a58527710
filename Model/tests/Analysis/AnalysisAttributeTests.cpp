#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProjectItemAttributeSet.h"

#include <gtest/gtest.h>
#include <limits>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

// The text a column shows for a value of the task attribute in the plan.
class AnalysisAttributeTest : public PlanTest {
protected:
    std::string text(std::string_view identifier, const Value& value)
    {
        Ref<ZKProjectItemAttribute> attribute = ZKTask::attributes().attributeWithIdentifier(identifier);
        if (!attribute)
            return "<no attribute " + std::string(identifier) + ">";
        Ref<Formatter> formatter = attribute->formatterForScenario()(actual.get());
        return formatter ? formatter->stringForObjectValue(value) : "<no formatter>";
    }

    void chooseDollars()
    {
        edit([&] {
            project->setSelectedCurrency(
                ZKCurrency::currencyWithSymbol("$", ZKCurrency::SymbolBefore, 2, std::string(","), std::string(".")));
        });
    }
};

TEST_F(AnalysisAttributeTest, MoneyFiguresShowInTheProjectCurrencyAndRatiosAsTheyAre)
{
    chooseDollars();
    const struct {
        const char* identifier;
        Value value;
        std::string expected;
    } cases[] = {
        {"ev_budgetedCostOfWorkScheduled", Value(400.0), "$400.00"},
        {"ev_costVariance", Value(-300.0), "-$300.00"},
        {"ev_budgetedAtCompletion", Value(234.5), "$234.50"},
        {"ev_varianceAtCompletion", Value(-100.0), "-$100.00"},
        // Money spent with nothing earned has no estimate to show.
        {"ev_estimateAtCompletion", Value(std::numeric_limits<double>::infinity()), ""},
        {"ev_estimateAtCompletion", Value(std::numeric_limits<double>::quiet_NaN()), ""},
        {"ev_costVariancePercent", Value(-0.25), "-25%"},
        {"ev_scheduleVariancePercent", Value(0.5), "50%"},
        // No figure at all (a ratio without a divisor) shows nothing.
        {"ev_scheduleVariancePercent", Value(), ""},
        {"mc_minimumCost", Value(240.0), "$240.00"},
        {"mc_maximumCost", Value(500.0), "$500.00"},
        // The indices keep the plain formatter.
        {"ev_costPerformanceIndex", Value(0.5), "0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.identifier, c.value), c.expected) << c.identifier;

    // A changed currency reaches the columns at once.
    edit([&] {
        project->setSelectedCurrency(
            ZKCurrency::currencyWithSymbol("€", ZKCurrency::SymbolAfterWithBlank, 0, std::string("."), std::string(",")));
    });
    EXPECT_EQ(text("mc_averageCost", Value(234.4)), "234 €");
}

TEST_F(AnalysisAttributeTest, MoneyWithoutCurrencyOrScenarioStillShowsTheAmount)
{
    ASSERT_FALSE(project->selectedCurrency());
    EXPECT_NE(text("ev_budgetedAtCompletion", Value(250.0)).find("250"), std::string::npos);
    Ref<Formatter> detached = ZKTask::attributes().attributeWithIdentifier("mc_averageCost")->formatterForScenario()(nullptr);
    ASSERT_TRUE(detached);
    EXPECT_NE(detached->stringForObjectValue(Value(250.0)).find("250"), std::string::npos);
}

// The completion days of a simulation are midnights; the columns show the
// calendar day and read it back.
TEST_F(AnalysisAttributeTest, CompletionDaysShowAsCalendarDays)
{
    // Noon of 2001-01-04, a day in every time zone.
    const SystemDate thursday(3 * 86400 + 43200);
    for (const char* identifier : {"mc_earliestCompletion", "mc_fiftyPercentCompletion", "mc_latestCompletion"})
        EXPECT_EQ(text(identifier, Value(thursday)), "2001-01-04") << identifier;
    const Ref<ZKDateTime> date = make<ZKDateTime>(thursday);
    EXPECT_EQ(text("mc_latestCompletion", boxDateTime(date)), "2001-01-04");
    EXPECT_EQ(text("mc_latestCompletion", Value()), "");
    EXPECT_EQ(text("mc_latestCompletion", Value("soon")), "");

    Ref<Formatter> formatter = ZKTask::attributes().attributeWithIdentifier("mc_latestCompletion")->formatterForScenario()(actual.get());
    Value read;
    ASSERT_TRUE(formatter->getObjectValue(&read, "2001-01-04", nullptr));
    EXPECT_EQ(formatter->stringForObjectValue(read), "2001-01-04");
    std::string reason;
    EXPECT_FALSE(formatter->getObjectValue(&read, "next week", &reason));
    EXPECT_FALSE(reason.empty());
}

// Columns and exports read the figures by their identifiers against the
// baseline they compare with, and show them through the attribute.
TEST_F(AnalysisAttributeTest, EarnedValueReadByIdentifierAgainstTheChosenBaseline)
{
    chooseDollars();
    Ref<ZKScenario> baseline = make<ZKScenario>();
    edit([&] { project->addScenario(baseline); });
    Ref<ZKTask> task;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->setEffort(8 * hour);
        task->setCompleted(0.5);
    });
    Ref<ZKTask> base = baseline->newTaskOfType(ZKTask::StandardTask);
    base->setObjectId(task->objectId());
    baseline->rootTask()->insertObject(base, baseline->rootTask()->countOfChildren());
    base->setStaticCost(1000);
    baseline->recomputeSchedulingForTasks();

    const Value bcwp = ZKTask::valueForEarnedValueKey("ev_budgetedCostOfWorkPerformed", *task, *baseline);
    ASSERT_TRUE(bcwp.isNumber());
    EXPECT_DOUBLE_EQ(bcwp.doubleValue(), 500) << "half of the baseline's cost, whatever the task's own";
    EXPECT_EQ(text("ev_budgetedCostOfWorkPerformed", bcwp), "$500.00");
    EXPECT_DOUBLE_EQ(ZKTask::valueForEarnedValueKey("budgetedAtCompletion", *task, *baseline).doubleValue(), 1000);

    // Against the plan itself (no copy of the task with that cost) the
    // budget is the task's own, and against an empty baseline it is 0.
    Ref<ZKScenario> empty = make<ZKScenario>();
    EXPECT_DOUBLE_EQ(ZKTask::valueForEarnedValueKey("ev_budgetedAtCompletion", *task, *empty).doubleValue(), 0);
    EXPECT_TRUE(ZKTask::valueForEarnedValueKey("ev_schedulePerformanceIndex", *task, *empty).isNull());
    EXPECT_TRUE(ZKTask::valueForEarnedValueKey("ev_noSuchFigure", *task, *baseline).isNull());
}

} // namespace
} // namespace zk
