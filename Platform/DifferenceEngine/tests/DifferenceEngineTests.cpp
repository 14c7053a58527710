#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

struct Item : VDObject {
    explicit Item(int64_t id) { setObjectId(id); }
    ValueDictionary attributesSnapshot() const override { return attributes; }
    std::vector<Ref<VDObject>> childrenSnapshot() const override { return children; }
    ValueDictionary attributes;
    std::vector<Ref<VDObject>> children;
};

struct Fixture : ::testing::Test {
    Ref<VDDifferenceEngine> engine = make<VDDifferenceEngine>();

    void set(Item& item, const std::string& key, Value value)
    {
        engine->objectWillChange(item);
        item.attributes[key] = std::move(value);
        engine->objectDidChange(item);
    }
    std::vector<Ref<VDDifference>> differences() const { return engine->currentChangeSet()->differences(); }
};

using DifferenceEngine = Fixture;

} // namespace

TEST_F(DifferenceEngine, AttributeChangeRecordsOldAndNewValueUntilAccepted)
{
    Ref<Item> item = make<Item>(7);
    item->attributes["title"] = "a";
    EXPECT_FALSE(engine->hasCurrentDifferencesForId(7));

    set(*item, "title", "b");
    set(*item, "title", "c");
    ASSERT_EQ(differences().size(), 1u);
    ASSERT_TRUE(differences()[0]->isAttributeDifference());
    const auto& d = static_cast<const VDAttributeDifference&>(*differences()[0]);
    EXPECT_EQ(d.objectId(), 7);
    EXPECT_EQ(d.attributeKey(), "title");
    EXPECT_EQ(d.oldValue(), Value("a"));
    EXPECT_EQ(d.newValue(), Value("c"));
    EXPECT_TRUE(engine->hasCurrentDifferencesForId(7));
    EXPECT_FALSE(engine->hasCurrentDifferencesForId(8));

    Ref<VDChangeSet> accepted = engine->acceptChanges();
    EXPECT_EQ(accepted->differences().size(), 1u);
    EXPECT_FALSE(engine->hasCurrentDifferencesForId(7));
}

TEST_F(DifferenceEngine, ChangeBackToFirstValueLeavesNoDifference)
{
    Ref<Item> item = make<Item>(1);
    item->attributes["effort"] = 10;
    set(*item, "effort", 20);
    set(*item, "effort", 10);
    EXPECT_FALSE(engine->hasCurrentDifferencesForId(1));
    EXPECT_TRUE(differences().empty());
}

TEST_F(DifferenceEngine, LenientBracketsAndUntrackedObjects)
{
    Ref<Item> item = make<Item>(3);
    item->attributes["x"] = 1;

    // Doubled will-change keeps the first snapshot; the extra did is ignored.
    engine->objectWillChange(*item);
    item->attributes["x"] = 2;
    engine->objectWillChange(*item);
    item->attributes["x"] = 3;
    engine->objectDidChange(*item);
    engine->objectDidChange(*item);
    ASSERT_EQ(differences().size(), 1u);
    EXPECT_EQ(static_cast<const VDAttributeDifference&>(*differences()[0]).oldValue(), Value(1));

    // A did without a will, and a will never closed, record nothing.
    Ref<Item> other = make<Item>(4);
    other->attributes["x"] = 1;
    engine->objectDidChange(*other);
    engine->objectWillChange(*other);
    other->attributes["x"] = 5;
    EXPECT_FALSE(engine->hasCurrentDifferencesForId(4));

    // Objects without an identifier are not tracked.
    Ref<Item> anonymous = make<Item>(0);
    set(*anonymous, "x", 9);
    engine->objectDidInsert(*anonymous);
    EXPECT_FALSE(engine->hasCurrentDifferencesForId(0));
}

TEST_F(DifferenceEngine, InsertionDeletionAndResurrectionKeepAttributeValues)
{
    Ref<Item> item = make<Item>(5);
    item->attributes["title"] = "Design";
    engine->objectDidInsert(*item);
    engine->objectWillDelete(*item);
    engine->objectWillDelete(*item);
    engine->objectDidInsert(*item);

    std::vector<Ref<VDDifference>> ds = differences();
    ASSERT_EQ(ds.size(), 3u);
    struct Expected { bool deletion, resurrection; } expected[] = {{false, false}, {true, false}, {false, true}};
    for (size_t i = 0; i < ds.size(); ++i) {
        ASSERT_TRUE(ds[i]->isInsertDifference());
        const auto& d = static_cast<const VDInsertDifference&>(*ds[i]);
        EXPECT_EQ(d.isDeletion(), expected[i].deletion) << i;
        EXPECT_EQ(d.isResurrection(), expected[i].resurrection) << i;
        EXPECT_EQ(d.insertionValueForAttributeKey("title"), Value("Design"));
        EXPECT_TRUE(d.insertionValueForAttributeKey("missing").isNull());
    }
}

TEST_F(DifferenceEngine, ChildLeavingOneParentForAnotherIsOneMove)
{
    Ref<Item> a = make<Item>(10), b = make<Item>(11), child = make<Item>(12);
    a->children.push_back(child);

    engine->objectWillChange(*a);
    a->children.clear();
    engine->objectDidChange(*a);
    engine->objectWillChange(*b);
    b->children.push_back(child);
    engine->objectDidChange(*b);

    ASSERT_EQ(differences().size(), 1u);
    ASSERT_TRUE(differences()[0]->isMoveDifference());
    const auto& move = static_cast<const VDMoveDifference&>(*differences()[0]);
    EXPECT_EQ(move.objectId(), 12);
    EXPECT_EQ(move.oldParentId(), 10);
    EXPECT_EQ(move.newParentId(), 11);

    // Moving it back cancels the move.
    engine->objectWillChange(*b);
    b->children.clear();
    engine->objectDidChange(*b);
    engine->objectWillChange(*a);
    a->children.push_back(child);
    engine->objectDidChange(*a);
    EXPECT_FALSE(engine->hasCurrentDifferencesForId(12));
}

TEST_F(DifferenceEngine, ChangedKeysAreRecordedInTheObjectsOrder)
{
    struct Ordered : Item {
        using Item::Item;
        std::vector<std::string> orderChangedAttributes(std::vector<std::string> keys, const ValueDictionary&,
                                                        const ValueDictionary&) const override
        {
            std::reverse(keys.begin(), keys.end());
            return keys;
        }
    };
    Ref<Ordered> item = make<Ordered>(2);
    engine->objectWillChange(*item);
    item->attributes["a"] = 1;
    item->attributes["b"] = 2;
    engine->objectDidChange(*item);
    ASSERT_EQ(differences().size(), 2u);
    EXPECT_EQ(static_cast<const VDAttributeDifference&>(*differences()[0]).attributeKey(), "b");
    EXPECT_EQ(static_cast<const VDAttributeDifference&>(*differences()[1]).attributeKey(), "a");
}
