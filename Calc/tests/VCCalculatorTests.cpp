#include "FakeCalcDelegate.h"

#include <gtest/gtest.h>

using namespace zk;
using namespace zk::test;

namespace {

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calculator = make<VCCalculator>(&delegate);
        delegate.calculator = calculator.get();
        for (double cost : {10.0, 20.0}) {
            auto item = make<TestItem>();
            item->set("Cost", "number", cost);
            item->set("Rate", "number", 2.0);
            items.push_back(item);
        }
    }
    void TearDown() override
    {
        calculator.reset();
        EXPECT_TRUE(delegate.observations.empty()) << "a destroyed calculator left observations behind";
    }

    Ref<VCFormula> formula(const std::string& text)
    {
        auto f = calculator->formulaForString(text, Value(Ref<Object>(items[0])));
        EXPECT_TRUE(f->isValid()) << text << ": " << f->errorDescription();
        return f;
    }
    double valueOf(int index, const std::string& key) { return items[index]->get(key).doubleValue(); }

    FakeCalcDelegate delegate;
    Ref<VCCalculator> calculator;
    std::vector<Ref<TestItem>> items;
};

TEST_F(CalculatorTest, AttachingEvaluatesOnEveryComputedObjectAndChangesEvaluateAgain)
{
    calculator->addComputedObject(items[0]);
    calculator->addComputedObject(items[1]);
    calculator->attachFormula(formula("Cost * Rate"), "Total");
    EXPECT_EQ(20.0, valueOf(0, "Total"));
    EXPECT_EQ(40.0, valueOf(1, "Total"));

    delegate.set(items[1], "Rate", "number", 3.0);
    EXPECT_EQ(60.0, valueOf(1, "Total"));
    EXPECT_EQ(3, delegate.storedCount("Total")) << "only the changed object is evaluated again";
}

TEST_F(CalculatorTest, AddingAnObjectComputesItBeforeObservingIt)
{
    calculator->attachFormula(formula("Cost + 1"), "Next");
    calculator->addComputedObject(items[0]);
    ASSERT_EQ(1u, delegate.stored.size());
    EXPECT_EQ(11.0, delegate.stored[0].value.doubleValue());
    EXPECT_EQ(1u, delegate.observations.count({"Cost", items[0].get()}));

    calculator->addComputedObject(items[0]);
    EXPECT_EQ(1u, delegate.observations.count({"Cost", items[0].get()})) << "adding twice observes once";
    EXPECT_EQ(1u, calculator->computedObjects().size());
}

TEST_F(CalculatorTest, FormulasReferringToEachOtherEvaluateOncePerChange)
{
    calculator->addComputedObject(items[0]);
    calculator->attachFormula(formula("Rate + Cost"), "A");
    items[0]->set("A", "number", 0.0);
    calculator->attachFormula(formula("A + 1"), "B");
    items[0]->set("B", "number", 0.0);
    calculator->attachFormula(formula("B + Cost"), "A");

    int a = delegate.storedCount("A"), b = delegate.storedCount("B");
    delegate.set(items[0], "Cost", "number", 100.0);
    EXPECT_EQ(a + 1, delegate.storedCount("A"));
    EXPECT_EQ(b + 1, delegate.storedCount("B"));
}

TEST_F(CalculatorTest, ReattachingReplacesTheFormulaAndDetachingStopsObserving)
{
    calculator->addComputedObject(items[0]);
    calculator->attachFormula(formula("Cost * 2"), "Total");
    calculator->attachFormula(formula("Rate * 3"), "Total");
    EXPECT_EQ(0u, delegate.observations.count({"Cost", items[0].get()})) << "only the earlier formula needed Cost";
    int stores = delegate.storedCount("Total");
    delegate.set(items[0], "Cost", "number", 1.0);
    EXPECT_EQ(stores, delegate.storedCount("Total"));
    delegate.set(items[0], "Rate", "number", 5.0);
    EXPECT_EQ(15.0, valueOf(0, "Total"));

    calculator->removeFormulaFromKey("Total");
    EXPECT_FALSE(calculator->attachedFormulaForKey("Total"));
    EXPECT_TRUE(delegate.observations.empty());
    delegate.set(items[0], "Rate", "number", 6.0);
    EXPECT_EQ(15.0, valueOf(0, "Total"));
}

TEST_F(CalculatorTest, OneFormulaUnderTwoKeysStaysComputedForTheKeyItKeeps)
{
    calculator->addComputedObject(items[0]);
    auto doubled = formula("Cost * 2");
    calculator->attachFormula(doubled, "X");
    calculator->attachFormula(doubled, "Y");
    calculator->removeFormulaFromKey("X");
    delegate.set(items[0], "Cost", "number", 7.0);
    EXPECT_EQ(14.0, valueOf(0, "Y"));
    EXPECT_EQ(20.0, valueOf(0, "X"));
}

TEST_F(CalculatorTest, RemovingObjectsStopsTheirObservationOnly)
{
    calculator->attachFormula(formula("Cost"), "Copy");
    calculator->removeComputedObject(items[0]);  // never added: nothing happens
    calculator->addComputedObject(items[0]);
    calculator->addComputedObject(items[1]);
    calculator->removeComputedObject(items[0]);
    delegate.set(items[0], "Cost", "number", 99.0);
    delegate.set(items[1], "Cost", "number", 98.0);
    EXPECT_EQ(10.0, valueOf(0, "Copy"));
    EXPECT_EQ(98.0, valueOf(1, "Copy"));
}

TEST_F(CalculatorTest, ArrayContextsAnswerTheValuesOfElementsThatHaveOne)
{
    auto empty = make<TestItem>();
    ValueArray objects{Value(Ref<Object>(items[0])), Value(Ref<Object>(empty)), Value(Ref<Object>(items[1]))};
    Value values = calculator->valueForReference("Cost", Value(objects));
    ASSERT_TRUE(values.isArray());
    EXPECT_EQ((ValueArray{Value(10.0), Value(20.0)}), values.arrayValue());
}

TEST_F(CalculatorTest, FormattersComeFromTheDelegateWhenItGivesThem)
{
    struct Fixed : VCTimeSpanFormatter {
        std::string stringForObjectValue(const Value&) const override { return "span"; }
        bool getObjectValue(Value*, std::string_view, std::string*) const override { return false; }
        Value timeSpanValueForNumberValue(const Value&) const override { return Value(); }
    };
    items[0]->set("Effort", "timespan", 3600.0);
    EXPECT_EQ("1h", formula("string(Effort)")->evaluateInObjectContext(Value(Ref<Object>(items[0]))).stringValue());
    delegate.timeSpanFormatter = make<Fixed>();
    EXPECT_EQ("span", formula("string(Effort)")->evaluateInObjectContext(Value(Ref<Object>(items[0]))).stringValue());
}

} // namespace
