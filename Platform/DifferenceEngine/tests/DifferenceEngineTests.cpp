#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

namespace {

// An item that announces which children change, so that the engine reads
// only those.
struct AnnouncingItem : Item {
    using Item::Item;
    bool announcesChildrenChanges() const override { return true; }
};

std::string describe(const VDDifference& d)
{
    std::string text = std::to_string(d.objectId());
    if (d.isMoveDifference()) {
        const auto& m = static_cast<const VDMoveDifference&>(d);
        return text + " move " + std::to_string(m.oldParentId()) + "@" + std::to_string(m.oldPosition()) + " -> " +
               std::to_string(m.newParentId()) + "@" + std::to_string(m.newPosition());
    }
    if (d.isInsertDifference()) {
        const auto& i = static_cast<const VDInsertDifference&>(d);
        return text + (i.isDeletion() ? " delete " : " insert ") + std::to_string(i.parentId()) + "@" +
               std::to_string(i.position());
    }
    return text + " attribute";
}

// One bracket on the parent: each step announces the children it names
// (none: any), then changes the list.
struct ChildStep {
    std::vector<int64_t> named;
    bool namesNone = false;
    std::function<void(std::vector<Ref<VDObject>>&, std::map<int64_t, Ref<VDObject>>&)> change;
};

template <class Parent>
std::vector<std::string> recordSteps(const std::vector<std::vector<ChildStep>>& brackets)
{
    Ref<VDDifferenceEngine> engine = make<VDDifferenceEngine>();
    std::map<int64_t, Ref<VDObject>> items;
    for (int64_t id : {1, 2, 3, 4, 5, 6, 7, 8})
        items[id] = make<Item>(id);
    items[0] = make<Item>(0);
    Ref<Parent> parent = make<Parent>(100);
    for (int64_t id : {1, 2, 3, 4, 5})
        parent->children.push_back(items[id]);
    for (const auto& bracket : brackets) {
        engine->objectWillChange(*parent);
        for (const ChildStep& step : bracket) {
            std::vector<VDObject*> named;
            for (int64_t id : step.named)
                named.push_back(items[id].get());
            engine->objectWillChangeChildren(*parent, step.namesNone ? nullptr : &named);
            step.change(parent->children, items);
        }
        engine->objectDidChange(*parent);
    }
    std::vector<std::string> result;
    const Ref<VDChangeSet> recorded = engine->currentChangeSet();
    for (const Ref<VDDifference>& d : recorded->differences())
        result.push_back(describe(*d));
    return result;
}

void insertAt(std::vector<Ref<VDObject>>& children, const Ref<VDObject>& item, size_t index)
{
    children.insert(children.begin() + std::ptrdiff_t(index), item);
}

void removeId(std::vector<Ref<VDObject>>& children, int64_t id)
{
    std::erase_if(children, [id](const Ref<VDObject>& c) { return c->objectId() == id; });
}

} // namespace

// Children read whole at each bracket, or only the announced ones: the same
// moves, at the same positions, in the same order.
TEST(DifferenceEngineChildren, AnnouncedChangesRecordWhatAWholeReadingRecords)
{
    using Steps = std::vector<std::vector<ChildStep>>;
    const std::vector<std::pair<const char*, Steps>> cases = {
        {"append", {{{{6}, false, [](auto& c, auto& items) { c.push_back(items[6]); }}}}},
        {"insert in the middle, then remove", {{{{6}, false, [](auto& c, auto& items) { insertAt(c, items[6], 2); }}},
                                               {{{3}, false, [](auto& c, auto&) { removeId(c, 3); }}}}},
        {"two changes in one bracket",
         {{{{7}, false, [](auto& c, auto& items) { insertAt(c, items[7], 1); }},
           {{2, 8}, false, [](auto& c, auto& items) { removeId(c, 2); insertAt(c, items[8], 0); }}}}},
        {"removals and insertions, then any change",
         {{{{1, 4}, false, [](auto& c, auto&) { removeId(c, 1); removeId(c, 4); }},
           {{}, true, [](auto& c, auto& items) { std::reverse(c.begin(), c.end()); c.push_back(items[6]); }}}}},
        {"a child without identifier is not counted",
         {{{{0}, false, [](auto& c, auto& items) { insertAt(c, items[0], 0); }}},
          {{{7}, false, [](auto& c, auto& items) { insertAt(c, items[7], 3); }}}}},
        {"named but unchanged", {{{{3}, false, [](auto&, auto&) {}}}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        const std::vector<std::string> whole = recordSteps<Item>(steps);
        EXPECT_FALSE(name == std::string("named but unchanged") ? !whole.empty() : whole.empty());
        EXPECT_EQ(recordSteps<AnnouncingItem>(steps), whole);
    }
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
