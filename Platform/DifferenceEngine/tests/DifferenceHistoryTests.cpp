#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

#include <gtest/gtest.h>

#include <map>

using namespace zk;

namespace {

struct HistoryItem : VDObject {
    explicit HistoryItem(int64_t id) { setObjectId(id); }
    ValueDictionary attributesSnapshot() const override { return attributes; }
    void applyDifferenceAttribute(const Value& value, const std::string& forKey) override
    {
        attributes.insert_or_assign(forKey, value);
    }
    ValueDictionary attributes;
};

struct Registry : VDDifferenceEngine {
    Ref<VDObject> objectForId(int64_t id) const override
    {
        auto it = items.find(id);
        return it == items.end() ? nullptr : it->second;
    }
    std::map<int64_t, Ref<HistoryItem>> items;
};

struct DifferenceHistory : ::testing::Test {
    Ref<Registry> engine = make<Registry>();
    Ref<HistoryItem> item = make<HistoryItem>(1);

    void SetUp() override { engine->items[1] = item; }

    void set(const std::string& key, Value value)
    {
        engine->objectWillChange(*item);
        item->attributes[key] = std::move(value);
        engine->objectDidChange(*item);
    }
    Ref<VDChangeSet> incoming(double timestamp, const std::string& key, Value from, Value to)
    {
        auto set = make<VDChangeSet>();
        set->addDifference(make<VDAttributeDifference>(1, key, std::move(from), std::move(to)));
        set->setUser("other", SystemDate(timestamp));
        return set;
    }
};

} // namespace

TEST_F(DifferenceHistory, EntriesResolveFromTheOldestOnAndResolvedOnesCanBeForgotten)
{
    set("title", "A");
    engine->saveCurrentChanges(SystemDate(10));
    set("title", "B");
    set("cost", 5);
    engine->saveCurrentChanges(SystemDate(20));
    ASSERT_EQ(engine->historicChangeSets().size(), 2u);
    EXPECT_EQ(engine->historicChangeSets()[0]->user(), std::optional<std::string>(""));

    Ref<VDHistoricalValues> title = engine->historyForId(1)->historicalValuesForKey("title");
    ASSERT_EQ(title->entries().size(), 2u);
    EXPECT_EQ(title->lastUnresolvedDifferenceIndex(), 0);
    title->resolveAll();
    EXPECT_EQ(title->lastUnresolvedDifferenceIndex(), 2);
    EXPECT_TRUE(title->lastUnresolvedSetOfDifferences().empty());
    title->setUnresolvedDifferenceIndex(1);
    EXPECT_EQ(title->lastUnresolvedDifferenceIndex(), 1);
    ASSERT_EQ(title->lastUnresolvedSetOfDifferences().size(), 1u);
    EXPECT_EQ(static_cast<const VDAttributeDifference&>(*title->lastUnresolvedSetOfDifferences()[0]).newValue(),
              Value("B"));

    // Only the resolved first "title" goes; the second set keeps its
    // unresolved differences.
    engine->forgetResolvedHistoryBeforeDate(SystemDate(30));
    ASSERT_EQ(engine->historicChangeSets().size(), 1u);
    EXPECT_EQ(engine->historicChangeSets()[0]->differences().size(), 2u);
    EXPECT_EQ(title->entries().size(), 1u);
}

TEST_F(DifferenceHistory, IncomingChangesApplyUnlessALaterLocalChangeStandsThenConflict)
{
    set("title", "Local");
    engine->saveCurrentChanges(SystemDate(100));

    engine->beginChangeSetInsertions();
    engine->insertChangeSetIntoHistory(incoming(50, "title", "Old", "Theirs"));
    engine->insertChangeSetIntoHistory(incoming(60, "notes", Value(), "n"));
    engine->insertChangeSetIntoHistory(incoming(60, "notes", Value(), "n")); // already known
    engine->endChangeSetInsertions();

    EXPECT_EQ(item->attributes["title"], Value("Local"));
    EXPECT_EQ(item->attributes["notes"], Value("n"));
    EXPECT_TRUE(engine->currentChangeSet()->isEmpty());
    ASSERT_EQ(engine->historicChangeSets().size(), 3u);
    EXPECT_EQ(engine->historicChangeSets()[0]->timestamp(), SystemDate(50));

    ASSERT_TRUE(engine->hasConflicts());
    Ref<VDSavedConflict> conflict = engine->historicalConflicts().at(0);
    EXPECT_EQ(conflict->attributeKey(), std::optional<std::string>("title"));
    EXPECT_EQ(conflict->firstIndex(), 0);
    EXPECT_EQ(conflict->lastIndex(), 0);
    EXPECT_EQ(conflict->localIndex(), 1);
    engine->historyForId(1)->historicalValuesForKey("title")->conflictResolved();
    EXPECT_FALSE(engine->hasConflicts());

    // The same value arriving is no conflict.
    engine->insertChangeSetIntoHistory(incoming(70, "title", "Old", "Local"));
    EXPECT_FALSE(engine->hasConflicts());
}

TEST_F(DifferenceHistory, RollbackUndoesTheDifferencesLastFirst)
{
    item->attributes["n"] = 3;
    VDChangeSet set;
    set.addDifference(make<VDAttributeDifference>(1, "n", 1, 2));
    set.addDifference(make<VDAttributeDifference>(1, "n", 2, 3));
    set.rollbackWithEngine(*engine);
    EXPECT_EQ(item->attributes["n"], Value(1));
}
