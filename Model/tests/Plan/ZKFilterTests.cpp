#include "Model/Plan/ZKFilter.h"
#include "Model/Plan/ZKFilterEntry.h"

#include "Platform/Foundation/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zk {
namespace {

bool isXMLNameOfLettersAndDigits(const std::string& text)
{
    if (text.empty() || !(text[0] >= 'a' && text[0] <= 'z'))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

TEST(ZKFilterTests, NewFiltersHaveUniqueIdentifiersAsNames)
{
    std::set<std::string> identifiers;
    for (int i = 0; i < 1000; ++i) {
        Ref<ZKFilter> filter = make<ZKFilter>();
        EXPECT_EQ(filter->name(), filter->filterId());
        EXPECT_TRUE(isXMLNameOfLettersAndDigits(filter->filterId())) << filter->filterId();
        EXPECT_TRUE(identifiers.insert(filter->filterId()).second) << filter->filterId();
        EXPECT_FALSE(filter->predicate());
        EXPECT_FALSE(filter->displayFlatLeaves());
    }

    Ref<Predicate> predicate = Predicate::predicateWithFormat("effort > 28800", nullptr);
    Ref<ZKFilter> filter = ZKFilter::filterWithPredicate(predicate);
    EXPECT_EQ(filter->predicate().get(), predicate.get());
    EXPECT_EQ(filter->name(), filter->filterId());
}

TEST(ZKFilterTests, CompareNameIsByteOrder)
{
    auto named = [](const char* name) {
        Ref<ZKFilter> filter = make<ZKFilter>();
        filter->setName(name);
        return filter;
    };
    EXPECT_EQ(named("Zeta")->compareName(*named("alpha")), -1);
    EXPECT_EQ(named("alpha")->compareName(*named("Zeta")), 1);
    EXPECT_EQ(named("same")->compareName(*named("same")), 0);
    EXPECT_EQ(named("a")->compareName(*named("ab")), -1);
}

TEST(ZKFilterTests, FiltersAreFoundByAPredicateOnTheirName)
{
    // The project looks up a saved filter by name with "name == %@".
    std::vector<Ref<ZKFilter>> filters;
    for (const char* name : {"Late", "Critical", "Mine"}) {
        filters.push_back(make<ZKFilter>());
        filters.back()->setName(name);
    }
    Error error;
    Ref<Predicate> byName = Predicate::predicateWithFormat("name == %@", {"Critical"}, &error);
    ASSERT_TRUE(byName) << error.localizedDescription;
    auto found = std::find_if(filters.begin(), filters.end(), [&](const Ref<ZKFilter>& f) { return byName->evaluateWithObject(*f); });
    ASSERT_NE(found, filters.end());
    EXPECT_EQ((*found)->name(), "Critical");
    EXPECT_EQ(std::count_if(filters.begin(), filters.end(), [&](const Ref<ZKFilter>& f) { return byName->evaluateWithObject(*f); }), 1);
}

TEST(ZKFilterTests, SettersAnnounceOnlyChanges)
{
    Ref<ZKFilter> filter = make<ZKFilter>();
    int notices = 0;
    filter->addObserver([&](const KeyValueChangeInfo&) { ++notices; }, "name");
    filter->setName("Late");
    filter->setName("Late");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(filter->valueForKey("name"), Value("Late"));
    filter->setValue(Value(true), "displayFlatLeaves");
    EXPECT_TRUE(filter->displayFlatLeaves());
}

TEST(ZKFilterEntryTests, UnitsArchiveStrings)
{
    const std::pair<int32_t, const char*> cases[] = {
        {1, "seconds"}, {60, "minute"}, {3600, "hours"}, {86400, "days"},
        {604800, "weeks"}, {2592000, "months"}, {31536000, "years"},
    };
    ZKFilterEntry entry;
    for (const auto& [units, text] : cases) {
        entry.setUnits(units);
        EXPECT_EQ(entry.unitsArchiveString(), std::optional<std::string>(text)) << units;
    }
    for (int32_t units : {0, 120, -60}) {
        entry.setUnits(units);
        EXPECT_EQ(entry.unitsArchiveString(), std::nullopt) << units;
    }
}

TEST(ZKFilterEntryTests, LoadsFromTheEditorDictionary)
{
    ZKFilterEntry entry;
    entry.setUnits(3600);
    entry.loadFromArchiveDictionary(ValueDictionary{
        {VAFilterEntryEditorKeyPath, "effort"},
        {VAFilterEntryEditorOperator, ">="},
        {VAFilterEntryEditorValue, 28800},
    });
    EXPECT_EQ(entry.keyPath(), std::optional<std::string>("effort"));
    EXPECT_EQ(entry.operatorString(), std::optional<std::string>(">="));
    EXPECT_EQ(entry.value(), Value(28800));
    EXPECT_EQ(entry.units(), 3600);

    // Missing keys set none; a key path that is no text is none too.
    entry.loadFromArchiveDictionary(ValueDictionary{{VAFilterEntryEditorKeyPath, 5}});
    EXPECT_EQ(entry.keyPath(), std::nullopt);
    EXPECT_EQ(entry.operatorString(), std::nullopt);
    EXPECT_TRUE(entry.value().isNull());
    EXPECT_EQ(entry.units(), 3600);
}

} // namespace
} // namespace zk
