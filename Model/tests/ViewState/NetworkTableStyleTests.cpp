#include "Model/Plan/ZKProjectItemAttribute.h"
#include "Model/Plan/ZKProjectItemAttributeSet.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/ViewState/ZKPertTableStyle.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zk;

namespace {

std::string localizedLabelOf(const char* identifier)
{
    Ref<ZKProjectItemAttribute> attribute = ZKTask::attributes().attributeWithIdentifier(identifier);
    return attribute ? attribute->localizedLabel() : std::string("<no attribute>");
}

} // namespace

TEST(ZKPertTableStyle, DefaultStylesHaveTheirRowsSizesAndHeadings)
{
    struct Case {
        Ref<ZKPertTableStyle> style;
        const char* templateString;
        size_t rows;
        double height;
    } cases[] = {
        {ZKPertTableStyle::defaultTaskStyle(), "Title\nStart:\nEnd:\nEffort:", 4, 127},
        {ZKPertTableStyle::defaultMilestoneStyle(), "Title\nEnd", 2, 83},
        {ZKPertTableStyle::defaultGroupStyle(), "Title\nStart:\nEnd:", 3, 105},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.style) << c.templateString;
        EXPECT_EQ(c.style->templateString(), c.templateString);
        EXPECT_EQ(c.style->numberOfRows(), c.rows);
        EXPECT_EQ(c.style->numberOfLabels(), c.rows);
        EXPECT_EQ(c.style->tableSize(), (ZKTableSize{200, c.height}));
    }
    EXPECT_EQ(ZKPertTableStyle::defaultTaskStyle(), ZKPertTableStyle::defaultTaskStyle()) << "shared";

    Ref<ZKPertTableStyle> task = ZKPertTableStyle::defaultTaskStyle();
    EXPECT_EQ(task->headingForLabelAtIndex(0), "");
    EXPECT_EQ(task->headingForLabelAtIndex(1), localizedLabelOf("Start"));
    EXPECT_EQ(task->headingForLabelAtIndex(3), localizedLabelOf("Effort"));
    EXPECT_FALSE(task->headingForLabelAtIndex(1).empty());
    EXPECT_EQ(ZKPertTableStyle::defaultMilestoneStyle()->headingForLabelAtIndex(1), "");
}

TEST(ZKPertTableStyle, ParsesRowsOfCellsAndRefusesEmptyCells)
{
    Ref<ZKPertTableStyle> twoCells = ZKPertTableStyle::withTemplate(std::string("Start:|End"));
    ASSERT_TRUE(twoCells);
    EXPECT_EQ(twoCells->rowCellCountArray(), (std::vector<int>{2}));
    EXPECT_EQ(twoCells->numberOfLabels(), 2u);
    EXPECT_EQ(twoCells->templateString(), "Start:|End");

    Ref<ZKPertTableStyle> none = ZKPertTableStyle::withTemplate(std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->tableSize(), (ZKTableSize{200, 39}));
    EXPECT_EQ(none->templateString(), "");

    for (const char* invalid : {"", "Title\n", "Start||End", ":", "Title\n:|End"})
        EXPECT_FALSE(ZKPertTableStyle::withTemplate(std::string(invalid))) << invalid;
}

TEST(ZKPertTableStyle, EditedCopiesLeaveTheReceiverAlone)
{
    Ref<ZKPertTableStyle> task = ZKPertTableStyle::defaultTaskStyle();
    EXPECT_EQ(task->styleByRemovingRow(5), task);
    Ref<ZKPertTableStyle> removed = task->styleByRemovingRow(0);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->templateString(), "Start:\nEnd:\nEffort:");
    Ref<ZKPertTableStyle> replaced = task->styleByReplacingRow(3, "Cost:|Notes");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->templateString(), "Title\nStart:\nEnd:\nCost:|Notes");
    EXPECT_FALSE(task->styleByReplacingRow(1, "|"));
    EXPECT_EQ(task->templateString(), "Title\nStart:\nEnd:\nEffort:");

    Ref<ZKPertTableStyle> one = ZKPertTableStyle::withTemplate(std::string("Title"));
    EXPECT_FALSE(one->styleByRemovingRow(0)) << "no rows left is no style";

    Ref<ZKPertTableStyle> appended = ZKPertTableStyle::defaultGroupStyle()->styleByAppendingRowWithTemplate("Cost:");
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->numberOfRows(), 4u);
    EXPECT_EQ(appended->tableSize().height, 127);
    EXPECT_EQ(appended->templateString(), "Title\nStart:\nEnd:\nCost:");

    // An empty style takes the row as its first.
    Ref<ZKPertTableStyle> first = ZKPertTableStyle::withTemplate(std::nullopt)->styleByAppendingRowWithTemplate("Title");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->templateString(), "Title");
}

TEST(ZKPertTableStyle, CustomDataCellsShowTheirCustomDataAttribute)
{
    Ref<ZKPertTableStyle> style = ZKPertTableStyle::withTemplate(std::string("Title\nBudget code:"));
    ASSERT_TRUE(style);
    Ref<ZKProjectItemAttribute> attribute = style->attributeForLabelAtIndex(1);
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->identifier(), "Budget code");
    EXPECT_EQ(style->headingForLabelAtIndex(1), "Budget code");
    EXPECT_EQ(style->positionDictionary().at("Budget code"), 1);
}

namespace {

// A node hears of every attribute its style shows: once at once, then on
// each change, until it stops observing.
TEST(ZKPertTableStyle, ANodeObservesEveryShownAttributeOfItsTask)
{
    Ref<ZKPertTableStyle> style = ZKPertTableStyle::withTemplate(std::string("Title\nPriority:|Budget code"));
    ASSERT_TRUE(style);
    Ref<ZKTask> task = make<ZKTask>();
    std::vector<std::string> heard;
    const std::vector<KeyValueObserverToken> observations =
        style->addObserver([&](const KeyValueChangeInfo& info) { heard.push_back(info.keyPath); }, *task);
    std::vector<std::string> expected;
    for (const auto& [key, index] : style->positionDictionary())
        expected.push_back(ZKTask::keyForIdentifier(key));
    std::sort(heard.begin(), heard.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(observations.size(), 3u);

    heard.clear();
    task->setTitle("Renamed");
    task->setPriority(700);
    EXPECT_EQ(heard, (std::vector<std::string>{"title", ZKTask::keyForIdentifier(ZKPriority)}));

    style->removeObserver(observations, *task);
    EXPECT_FALSE(task->hasObservers());
    heard.clear();
    task->setTitle("Again");
    EXPECT_TRUE(heard.empty());
}

} // namespace
