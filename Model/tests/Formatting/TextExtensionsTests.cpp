#include "Model/Formatting/ZKIdentityFormatter.h"
#include "Model/Formatting/ZKResourceNameFormatter.h"
#include "Model/Formatting/ZKTextExtensions.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/tests/CurrentLocale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk {
namespace {

TEST(ResourceNameFormatterTest, AssignmentDelimitersBecomeBracketsAndCommas)
{
    ZKResourceNameFormatter formatter;
    Value value;
    ASSERT_TRUE(formatter.getObjectValue(&value, "Team [A]; {lead}", nullptr));
    EXPECT_EQ(value.stringValue(), "Team (A), (lead)");

    // While typing the field shows the cleaned text at once.
    std::string typed = "Team [";
    EXPECT_FALSE(formatter.isPartialStringValid(&typed, nullptr));
    EXPECT_EQ(typed, "Team (");
    EXPECT_TRUE(formatter.isPartialStringValid(&typed, nullptr));

    EXPECT_EQ(formatter.stringForObjectValue(Value("Anna")), "Anna");
    EXPECT_EQ(formatter.stringForObjectValue(Value(42)), "");
}

TEST(IdentityFormatterTest, NumbersShowAsTextAndTextReadsAsItself)
{
    const ZKIdentityFormatter& identity = *ZKIdentityFormatter::identity();
    EXPECT_EQ(identity.stringForObjectValue(Value(42)), "42");
    Value value;
    ASSERT_TRUE(identity.getObjectValue(&value, "42", nullptr));
    EXPECT_TRUE(value.isString());
    EXPECT_EQ(value.stringValue(), "42");
}

TEST(UniqueNameTest, NumbersStartWhereAsked)
{
    const std::vector<std::string> single = {"Task"};
    EXPECT_EQ(uniquifyName("Task", single, 1), "Task 1");
    EXPECT_EQ(uniquifyName("Task", single, 2), "Task 2");
    EXPECT_EQ(uniquifyName("Task", {"Task", "Task 2"}, 2), "Task 3");
    EXPECT_EQ(uniquifyName("Task", {"Task 1"}, 2), "Task");

    const struct {
        const char* name;
        std::optional<std::string> base;
    } bases[] = {{"Task 5", "Task 1"}, {"Task 5b", "Task 1"}, {"Task 0", std::nullopt},
                 {"Task", std::nullopt}, {"Task ", std::nullopt}, {"My Task x", std::nullopt}};
    for (const auto& c : bases)
        EXPECT_EQ(baseNameForUniquedName(c.name), c.base) << c.name;
}

TEST(PositionalIDTest, ComparesPartsAsNumbers)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"2", "10", -1}, {"1.2", "1.10", -1}, {"1.2", "1.2", 0}, {"1.2.1", "1.2", 1},
                 {"1.2", "1.2.1", -1}, {"", "0", 0}, {"", "1", -1}, {"3.1", "2.9.9", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(comparePositionalIDStrings(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(BackwardVisitTest, VisitorMayRemoveItsElement)
{
    std::vector<int> items = {1, 2, 3, 4};
    std::vector<int> seen;
    removeObjectsUsingBlock(items, [&](int item) {
        seen.push_back(item);
        std::erase(items, item);
    });
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_TRUE(items.empty());
}

TEST(CurrencyNameTest, NamesTheLocalesCurrencyInTheUsersLanguage)
{
    {
        test::CurrentLocale english("en_US");
        EXPECT_EQ(currencyDisplayNameInCurrentLocale("de_DE"), "Euro");
        EXPECT_EQ(currencyDisplayNameInCurrentLocale("ja_JP"), "Japanese Yen");
    }
    test::CurrentLocale german("de_DE");
    EXPECT_EQ(currencyDisplayNameInCurrentLocale("en_US"), "US-Dollar");
    EXPECT_EQ(currencyDisplayNameInCurrentLocale("und"), "");
}

} // namespace
} // namespace zk
