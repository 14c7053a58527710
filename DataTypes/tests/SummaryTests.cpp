#include "DataTypes/Summaries/TYDecimalAverage.h"
#include "DataTypes/Summaries/TYSummaryComputation.h"
#include "DataTypes/Summaries/TYSummaryKinds.h"
#include "DataTypes/TYPopulation.h"
#include "TreeItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zk {
namespace {

using test::ItemTreeController;
using test::TreeItem;

Value pop(uint64_t k, uint64_t n)
{
    return Value(Ref<Object>(TYPopulation::newPopulation(k, n)));
}

// The rule of a kind over given child values and parent value.
Value summarize(const TYSummary& summary, const ValueArray& children, const Value& parent = {})
{
    TYSummary::Operations operations;
    operations.parentModelValue = [&] { return parent; };
    operations.summaryValueForObjectAtIndex = [&](size_t i) { return children[i]; };
    return summary.summarizedValueWithOperations(operations, children.size());
}

std::string populationText(const Value& v)
{
    auto* p = dynamic_cast<TYPopulation*>(v.objectValue().get());
    return p ? std::to_string(p->population()) + " of " + std::to_string(p->totalPopulation()) : "none";
}

TEST(TYSummary, KindsFollowTheirRules)
{
    TYTotalSummary total;
    TYAverageSummary average;
    TYMinimumSummary minimum;
    TYMaximumSummary maximum;
    TYStateSummary state;
    EXPECT_TRUE(summarize(total, {}).isNull());
    EXPECT_TRUE(summarize(total, {Value(), Value()}).isNull()) << "all missing gives no value, not zero";
    total.setIncludeParentModelValue(true);
    EXPECT_EQ(summarize(total, {}, Value(4)).doubleValue(), 4);
    EXPECT_EQ(summarize(total, {Value(1), Value(2.5)}, Value(4)).doubleValue(), 7.5);
    EXPECT_TRUE(summarize(average, {}).isNull());
    EXPECT_TRUE(summarize(minimum, {}).isNull());
    EXPECT_EQ(summarize(minimum, {Value(3), Value(), Value(1), Value(2)}).doubleValue(), 1);
    EXPECT_EQ(summarize(maximum, {Value("b"), Value("c"), Value("a")}).stringValue(), "c");

    // A parent's average is the mean of all leaves below it.
    const Value nested(Ref<Object>(make<TYDecimalAverage>(3, 9, 3)));
    const Value mean = summarize(average, {Value(1), Value(2), nested});
    long double sum = 0;
    uint64_t count = 0;
    ASSERT_TRUE(TYGetTotalAndCount(mean, sum, count));
    EXPECT_EQ(double(sum), 12);
    EXPECT_EQ(count, 5u);
    EXPECT_NEAR(dynamic_cast<TYDecimalAverage*>(mean.objectValue().get())->doubleValue(), 2.4, 1e-12);

    EXPECT_EQ(populationText(summarize(state, {pop(1, 1), pop(0, 1), pop(0, 0)})), "1 of 2");
    EXPECT_EQ(populationText(summarize(state, {pop(0, 0), pop(0, 0)}, pop(1, 2))), "0 of 1");
    EXPECT_EQ(populationText(summarize(state, {pop(1, 1)}, pop(0, 0))), "0 of 0");
    EXPECT_EQ(populationText(summarize(state, {}, pop(1, 3))), "0 of 1");
    EXPECT_EQ(populationText(summarize(state, {}, pop(1, 1))), "1 of 1");
}

TEST(TYSummary, RegistryAnswersByNameCodeAndValueClass)
{
    EXPECT_EQ(TYSummary::makeSummaryForXMLName("sum")->xmlName(), "sum");
    EXPECT_EQ(TYSummary::makeSummaryForXMLName("total"), nullptr);
    EXPECT_EQ(TYSummary::makeSummaryForScriptCode(TYSummaryScriptCode('6'))->xmlName(), "average");
    EXPECT_EQ(TYSummary::makeSummaryForScriptCode(TYSummaryScriptCode('9')), nullptr);
    auto names = [](TYSummaryValueClass c) {
        std::string text;
        for (const auto& kind : TYSummary::validSummariesForValueClass(c))
            text += kind->xmlName() + " ";
        return text;
    };
    EXPECT_EQ(names(TYSummaryValueClass::Number), "sum minimum maximum average hidden ");
    EXPECT_EQ(names(TYSummaryValueClass::Population), "state hidden ");
    TYSummaryComputation computation(make<TYTotalSummary>(), "status.value", 3);
    EXPECT_EQ(computation.key(), "$summary_TYSummaryComputation_status_value_3");
    EXPECT_TRUE(TYIsSummaryKey(computation.key()));
}

// Brute force over the model items: sum, minimum, maximum and mean of the
// leaves below each item.
struct Expected {
    long double sum = 0;
    double minimum = INFINITY, maximum = -INFINITY;
    uint64_t count = 0;
};

Expected bruteForce(TreeItem& item)
{
    Expected e;
    if (item.items().empty()) {
        if (item.value().isNumber()) {
            const double v = item.value().doubleValue();
            e = {v, v, v, 1};
        }
        return e;
    }
    for (const Ref<TreeItem>& child : item.items()) {
        const Expected c = bruteForce(*child);
        e.sum += c.sum;
        e.minimum = std::min(e.minimum, c.minimum);
        e.maximum = std::max(e.maximum, c.maximum);
        e.count += c.count;
    }
    return e;
}

TEST(TYTreeNodeSummaries, MatchABruteForceComputationOverRandomTrees)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        auto content = make<TreeItem>("root");
        std::vector<Ref<TreeItem>> items{content};
        for (int i = 0; i < 60; ++i) {
            Ref<TreeItem> parent = items[random() % items.size()];
            const bool missing = random() % 7 == 0;
            items.push_back(parent->add("n" + std::to_string(i), missing ? Value() : Value(int(random() % 100) - 30)));
        }
        auto controller = make<ItemTreeController>();
        controller->setContent(content);
        const std::string sum = controller->summaryKeyByComputingSummary(make<TYTotalSummary>(), "value");
        const std::string minimum = controller->summaryKeyByComputingSummary(make<TYMinimumSummary>(), "value");
        const std::string maximum = controller->summaryKeyByComputingSummary(make<TYMaximumSummary>(), "value");
        const std::string average = controller->summaryKeyByComputingSummary(make<TYAverageSummary>(), "value");
        auto check = [&](const char* when) {
            controller->arrangeTree();
            controller->rootNode()->apply([&](TYTreeNode& node) {
                auto* item = static_cast<TreeItem*>(node.directlyRepresentedObject());
                const Expected e = bruteForce(*item);
                const std::string where = std::string(when) + " at " + item->title();
                if (e.count == 0) {
                    EXPECT_TRUE(node.valueForKey(sum).isNull()) << where;
                    EXPECT_TRUE(node.valueForKey(minimum).isNull()) << where;
                    return 0;
                }
                EXPECT_NEAR(node.valueForKey(sum).doubleValue(), double(e.sum), 1e-9) << where;
                EXPECT_EQ(node.valueForKey(minimum).doubleValue(), e.minimum) << where;
                EXPECT_EQ(node.valueForKey(maximum).doubleValue(), e.maximum) << where;
                auto* mean = dynamic_cast<TYDecimalAverage*>(node.valueForKey(average).objectValue().get());
                if (node.childNodes().empty()) {
                    EXPECT_EQ(node.valueForKey(average).doubleValue(), double(e.sum)) << where;
                } else {
                    EXPECT_NE(mean, nullptr) << where;
                    if (mean) {
                        EXPECT_NEAR(mean->doubleValue(), double(e.sum / e.count), 1e-9) << where;
                    }
                }
                return 0;
            });
        };
        check("built");
        // Values change, leaves come and go: cached summaries follow.
        for (int edit = 0; edit < 15; ++edit) {
            Ref<TreeItem> item = items[1 + random() % (items.size() - 1)];
            switch (random() % 3) {
            case 0:
                item->setItemValue(Value(int(random() % 50)));
                break;
            case 1:
                items.push_back(item->add("extra" + std::to_string(edit), Value(int(random() % 50))));
                break;
            default:
                if (TreeItem* parent = item->parent(); parent && item->items().empty()) {
                    parent->remove(item);
                    std::erase(items, item);
                }
                break;
            }
            check("edited");
        }
    }
}

TEST(TYTreeNodeSummaries, ChangeNoticesClimbAndHiddenChildrenCountOnlyWhenAsked)
{
    auto content = make<TreeItem>("root");
    Ref<TreeItem> group = content->add("group");
    Ref<TreeItem> a = group->add("a", Value(2));
    Ref<TreeItem> b = group->add("b", Value(5));
    struct Filtered : ItemTreeController {
        unsigned visibilityForNode(TYTreeNode& node) override
        {
            return node.valueForKey("title").stringValue() == "b" ? 0 : 2;
        }
    };
    auto controller = make<Filtered>();
    controller->setContent(content);
    const std::string sum = controller->summaryKeyByComputingSummary(make<TYTotalSummary>(), "value");
    TYTreeNode* groupNode = test::nodeTitled(*controller->rootNode(), "group");
    EXPECT_EQ(groupNode->valueForKey(sum).doubleValue(), 7) << "hidden children count by default";
    controller->setSummariesIncludeVisibleNodesOnly(true);
    controller->summaryCriteriaChangedForSummaryKey(sum);
    EXPECT_EQ(groupNode->valueForKey(sum).doubleValue(), 2);

    // Will notices from the node up, then did notices from the node up.
    std::vector<std::string> heard;
    TYTreeNode* aNode = test::nodeTitled(*controller->rootNode(), "a");
    for (TYTreeNode* node : {aNode, groupNode, controller->rootNode()}) {
        const std::string name = node->isRootNode() ? "root" : node->valueForKey("title").stringValue();
        node->addObserver([&heard, name](const KeyValueChangeInfo& info) { heard.push_back((info.isPrior ? "will " : "did ") + name); },
                          sum, KeyValueObservingOptionPrior);
    }
    a->setItemValue(Value(10));
    const std::vector<std::string> expected{"will a", "will group", "will root", "did a", "did group", "did root"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(groupNode->valueForKey(sum).doubleValue(), 10);
    controller->removeSummaryKey(sum);
    EXPECT_FALSE(controller->hasSummaries());
}

TEST(TYTreeNodeSummaries, CheckStatesReachTheLeavesThroughCheckedParents)
{
    auto content = make<TreeItem>("root");
    Ref<TreeItem> group = content->add("group");
    Ref<TreeItem> a = group->add("a");
    Ref<TreeItem> none = group->add("none");
    Ref<TreeItem> below = none->add("below");
    a->setStatus(pop(0, 1));
    none->setStatus(pop(0, 0));
    below->setStatus(pop(0, 1));
    auto controller = make<ItemTreeController>();
    controller->setContent(content);
    const std::string state = controller->summaryKeyByComputingSummary(make<TYStateSummary>(), "status");
    TYTreeNode* groupNode = test::nodeTitled(*controller->rootNode(), "group");
    EXPECT_EQ(groupNode->stateForKeyPath(state), TYPopulationStateUnchecked);
    groupNode->setState(TYPopulationStateChecked, state);
    EXPECT_EQ(populationText(a->status()), "1 of 1");
    EXPECT_EQ(populationText(below->status()), "0 of 1") << "a child without a checkbox hides its subtree";
    EXPECT_EQ(groupNode->stateForKeyPath(state), TYPopulationStateChecked);
    EXPECT_EQ(test::nodeTitled(*controller->rootNode(), "a")->stateForKeyPath("title"), TYPopulationStateMixed)
        << "no population reads as mixed";
    // Toggling a parent with its child goes by the child alone.
    TYTreeNode* aNode = test::nodeTitled(*controller->rootNode(), "a");
    EXPECT_TRUE(controller->toggleStatusOnNodes({Ref<TYTreeNode>(groupNode), Ref<TYTreeNode>(aNode)}, &state));
    EXPECT_EQ(populationText(a->status()), "0 of 1");
}

} // namespace
} // namespace zk
