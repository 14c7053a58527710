#include "Model/tests/ProjectItemFixture.h"

#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <functional>

namespace zk {
namespace {

using test::dump;
using test::FakeScenario;
using test::item;
using test::TestItem;
using Items = ZKProjectItem::Items;

class ItemTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenario = make<FakeScenario>();
        root = item("root", -1);
        edit([&] {
            root->setScenario(scenario.get());
            for (int i = 0; i < 5; ++i) {
                top.push_back(item(std::string(1, char('A' + i)), i + 1));
                root->insertObject(top.back(), size_t(i));
            }
            a1 = item("A1", 11);
            a2 = item("A2", 12);
            top[0]->insertObject(a1, 0);
            top[0]->insertObject(a2, 1);
        });
        scenario->undo->removeAllActions();
        scenario->engine->acceptChanges();
    }

    void edit(const std::function<void()>& change)
    {
        scenario->undo->beginUndoGrouping();
        change();
        scenario->undo->endUndoGrouping();
    }

    std::string titles(const ZKProjectItem& parent) const
    {
        std::string s;
        if (parent.children()) {
            for (const auto& child : *parent.children())
                s += child->title();
        }
        return s;
    }

    Ref<FakeScenario> scenario;
    Ref<TestItem> root;
    std::vector<Ref<TestItem>> top;
    Ref<TestItem> a1, a2;
};

TEST_F(ItemTreeTest, MovingAChildUsesTheIndexBeforeWhichItGoes)
{
    struct Case {
        size_t index;
        std::string order;
    };
    // C starts at index 2 of ABCDE.
    const Case cases[] = {{3, "ABDCE"}, {4, "ABDCE"}, {5, "ABDEC"}, {9, "ABDEC"}, {2, "ABCDE"},
                          {0, "CABDE"}, {1, "ACBDE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string before = dump(*root);
        edit([&] { root->insertObject(top[2], c.index); });
        EXPECT_EQ(titles(*root), c.order);
        if (c.order == "ABCDE") {
            EXPECT_FALSE(scenario->undo->canUndo());
            continue;
        }
        EXPECT_EQ(scenario->undo->undoActionName(), "Move Task");
        scenario->undo->undo();
        EXPECT_EQ(dump(*root), before);
    }
}

TEST_F(ItemTreeTest, EveryEditUndoesToTheSameTreeAndRedoesToTheEditedOne)
{
    struct Edit {
        const char* name;
        std::function<void()> change;
    };
    auto fresh = item("N", 20);
    const Edit edits[] = {
        {"insert new", [&] { root->insertObject(fresh, 1); }},
        {"move down one", [&] { root->insertObject(top[1], 2); }},
        {"move to end", [&] { root->insertObject(top[0], 99); }},
        {"move up", [&] { root->insertObject(top[4], 0); }},
        {"move to other parent", [&] { top[3]->insertObject(a1, 0); }},
        {"remove", [&] { root->removeObjectFromChildrenAtIndex(0); }},
        {"replace", [&] { root->replaceObjectInChildrenAtIndex(2, fresh); }},
        {"replace with a child of another parent", [&] { root->replaceObjectInChildrenAtIndex(4, a2); }},
        {"insert several", [&] { root->insertChildItems({top[4], a1, fresh}, 1); }},
        {"remove several", [&] { root->removeChildItems({top[1], top[3]}); }},
        {"reorder", [&] { root->reorderChildItems({top[4], top[2], top[0], top[1], top[3]}); }},
        {"replace selected", [&] { root->replaceSelectedItems({1, 3}, {top[3], top[1]}); }},
        {"ungroup", [&] { top[0]->setIsGroup(false); }},
        {"make group", [&] { top[2]->setIsGroup(true); }},
        {"delete", [&] { top[0]->deleteSelf(); }},
        {"sort", [&] { root->sortChildrenWithDescriptors({{"title", false, {}}}, true); }},
        {"user data", [&] { a1->setUserData(std::string("Ann"), "Owner"); }},
        {"note", [&] { top[1]->setNotes(Value("call the client")); }},
        {"style", [&] { top[2]->style()->setValue(Value(14.0), VSStyleAttribute::fontSize()); }},
        {"lift children by difference", [&] { top[0]->applyDifferenceAttribute(Value(false), "isGroup"); }},
        {"gibberize", [&] { root->gibberizeWithNumber(0); }},
    };
    // Earlier values that the edits change away from.
    edit([&] {
        a1->setUserData(std::string("Bo"), "Budget");
        top[2]->setNotes(Value("old note"));
    });
    scenario->undo->removeAllActions();

    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const std::string before = dump(*root);
        edit(e.change);
        const std::string after = dump(*root);
        ASSERT_NE(after, before);
        ASSERT_TRUE(scenario->undo->canUndo());
        scenario->undo->undo();
        EXPECT_EQ(dump(*root), before);
        scenario->undo->redo();
        EXPECT_EQ(dump(*root), after);
        scenario->undo->undo();
        EXPECT_EQ(dump(*root), before);
        scenario->undo->removeAllActions();
    }
}

TEST_F(ItemTreeTest, TakingAnItemFromAnotherParentIsOneMoveOfTwoSteps)
{
    edit([&] { root->insertObject(a1, 0); });
    EXPECT_EQ(scenario->undo->undoActionName(), "Move Task");
    EXPECT_EQ(a1->parent(), Ref<ZKProjectItem>(root));
    EXPECT_EQ(titles(*top[0]), "A2");
    scenario->undo->undo();
    EXPECT_EQ(titles(*top[0]), "A1A2");
    EXPECT_EQ(titles(*root), "ABCDE");
    EXPECT_EQ(a1->parent(), Ref<ZKProjectItem>(top[0]));
}

TEST_F(ItemTreeTest, AddingAFreshItemNamesTheStepAndUndoingTakesItOutOfTheScenario)
{
    auto fresh = item("N", 20);
    edit([&] { root->insertObject(fresh, 0); });
    EXPECT_EQ(scenario->undo->undoActionName(), "Add Task");
    EXPECT_EQ(fresh->scenario(), Ref<ZKScenario>(scenario));
    scenario->undo->undo();
    EXPECT_FALSE(fresh->parent());
    EXPECT_FALSE(fresh->scenario());
    scenario->undo->redo();
    EXPECT_EQ(fresh->parent(), Ref<ZKProjectItem>(root));
    EXPECT_EQ(fresh->scenario(), Ref<ZKScenario>(scenario));
}

TEST_F(ItemTreeTest, BadIndexesAndCyclesAreRefusedWithoutChange)
{
    const std::string before = dump(*root);
    ScopedLogCapture log;
    edit([&] {
        EXPECT_FALSE(root->removeObjectFromChildrenAtIndex(5));
        EXPECT_FALSE(root->removeObjectFromChildrenAtIndex(size_t(-1)));
        EXPECT_FALSE(top[1]->removeObjectFromChildrenAtIndex(0));  // not a group
        EXPECT_FALSE(root->replaceObjectInChildrenAtIndex(5, item("N")));
        EXPECT_FALSE(root->replaceObjectInChildrenAtIndex(0, nullptr));
        EXPECT_FALSE(top[0]->replaceObjectInChildrenAtIndex(0, root));    // its own ancestor
        EXPECT_FALSE(root->replaceObjectInChildrenAtIndex(0, top[1]));    // already a child
        EXPECT_FALSE(root->replaceSelectedItems({1, 7}, {top[1], top[2]}));
        EXPECT_FALSE(root->replaceSelectedItems({1, 2}, {top[2]}));
        EXPECT_FALSE(root->replaceSelectedItems({1, 1}, {top[1], top[1]}));
        EXPECT_FALSE(root->replaceSelectedItems({1, 2}, {top[2], a1}));  // not the selected children
        EXPECT_FALSE(root->reorderChildItems({top[0], top[1]}));
        EXPECT_FALSE(root->reorderChildItems({top[0], top[1], top[2], top[3], top[3]}));
        top[0]->insertObject(top[0], 0);  // into itself
        a1->insertObject(root, 0);        // below itself
    });
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_EQ(dump(*root), before);
    EXPECT_FALSE(scenario->undo->canUndo());
}

TEST_F(ItemTreeTest, InsertingItemsAlreadyInPlaceDoesNothing)
{
    edit([&] { root->insertChildItems({top[1], top[2], top[3]}, 1); });
    EXPECT_FALSE(scenario->undo->canUndo());
    EXPECT_EQ(titles(*root), "ABCDE");
}

TEST_F(ItemTreeTest, NoticesReachTheMovedChildrenAndTheParent)
{
    for (const auto& t : top)
        t->positionNotices = 0;
    root->childrenNotices = 0;
    edit([&] { root->insertObject(top[3], 1); });  // D moves from 3 to 1
    const int expected[] = {0, 1, 1, 1, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(top[i]->positionNotices, expected[i]) << top[i]->title();
    EXPECT_EQ(root->childrenNotices, 1);
}

TEST_F(ItemTreeTest, AnEmptyGroupIsStillAGroup)
{
    edit([&] { top[1]->setIsGroup(true); });
    EXPECT_TRUE(top[1]->isGroup());
    EXPECT_EQ(top[1]->countOfChildren(), 0u);
    ASSERT_TRUE(top[1]->childrenSet().isArray());
    EXPECT_TRUE(top[1]->childrenSet().arrayValue().empty());
    EXPECT_TRUE(top[2]->childrenSet().isNull());
}

TEST_F(ItemTreeTest, PositionsAndOutlineOrder)
{
    EXPECT_EQ(root->level(), 0u);
    EXPECT_EQ(top[0]->level(), 1u);
    EXPECT_EQ(a2->level(), 2u);
    EXPECT_EQ(a2->rootItem(), Ref<ZKProjectItem>(root));
    EXPECT_EQ(a2->childrenRank(), 1);
    EXPECT_EQ(root->childrenRank(), -1);
    EXPECT_TRUE(a2->isAncestor(root.get()));
    EXPECT_FALSE(root->isAncestor(a2.get()));

    auto loose = item("loose");
    EXPECT_FALSE(loose->ancestryPath());
    EXPECT_EQ(loose->level(), 0u);

    EXPECT_LT(root->compareByPosition(*a1), 0);
    EXPECT_LT(top[0]->compareByPosition(*a1), 0);  // ancestor first
    EXPECT_GT(a1->compareByPosition(*top[0]), 0);
    EXPECT_LT(a2->compareByPosition(*top[1]), 0);
    EXPECT_GT(top[4]->compareByPosition(*a1), 0);
    EXPECT_EQ(a1->compareByPosition(*a1), 0);

    const Items ordered = ZKProjectItem::orderedItemsForItems({top[4], a2, root, top[0], a1});
    const Items expectedOrder{root, top[0], a1, a2, top[4]};
    EXPECT_EQ(ordered, expectedOrder);
    const Items topLevel = ZKProjectItem::topLevelItemsForItems({a2, top[3], top[0], a1});
    const Items expectedTop{top[0], top[3]};
    EXPECT_EQ(topLevel, expectedTop);
}

TEST_F(ItemTreeTest, SequenceNumbersGoToMarkedItemsInOutlineOrder)
{
    for (auto& t : top)
        t->setSequenceNumber(99);
    a1->setShouldIncludeInSequence(true);
    top[3]->setShouldIncludeInSequence(true);
    EXPECT_TRUE(top[0]->shouldIncludeInSequence());  // marking climbs to the ancestors
    EXPECT_EQ(root->sequenceStartingAtNumber(0), 4u);
    EXPECT_EQ(root->sequenceNumber(), 0u);
    EXPECT_EQ(top[0]->sequenceNumber(), 1u);
    EXPECT_EQ(a1->sequenceNumber(), 2u);
    EXPECT_EQ(top[3]->sequenceNumber(), 3u);
    EXPECT_EQ(top[1]->sequenceNumber(), 99u);
    EXPECT_EQ(a2->sequenceNumber(), 0u);
    EXPECT_FALSE(top[0]->shouldIncludeInSequence());
    EXPECT_FALSE(a1->shouldIncludeInSequence());

    EXPECT_LT(top[0]->ascendingCompareBySequenceNumber(*top[3]), 0);
    EXPECT_GT(top[0]->descendingCompareBySequenceNumber(*top[3]), 0);
    EXPECT_LT(top[3]->compareByLevelAndSequenceNumber(*a1), 0);
    EXPECT_GT(top[0]->compareByAscendingLevelAndDescendingSequenceNumber(*top[1]), 0);
}

TEST_F(ItemTreeTest, DescendantsAndSubtreeUserData)
{
    const Items all = root->allItemsButSelf();
    const Items expected{top[0], a1, a2, top[1], top[2], top[3], top[4]};
    EXPECT_EQ(all, expected);
    EXPECT_EQ(root->recursiveChildrenCount(), 7u);
    Items groups;
    root->addDescendentsMatchingPredicate([](const ZKProjectItem& i) { return i.isGroup(); }, groups);
    EXPECT_EQ(groups, Items{top[0]});
    EXPECT_TRUE(top[0]->hasDescendentInSet({a2.get()}));
    EXPECT_FALSE(top[1]->hasDescendentInSet({a2.get()}));

    edit([&] { a2->setUserData(std::string("x"), "Owner"); });
    EXPECT_TRUE(root->hasAnyValuesForUserDataKey("Owner", {}));
    EXPECT_FALSE(root->hasAnyValuesForUserDataKey("Owner", {a2.get()}));
    edit([&] { root->userDataChangedKeyFrom("Owner", std::string("Lead")); });
    EXPECT_EQ(a2->userDataForKey("Lead"), "x");
    EXPECT_EQ(a2->userDataForKey("Owner"), "");
    scenario->undo->undo();
    EXPECT_EQ(a2->userDataForKey("Owner"), "x");

    int visited = 0;
    root->enumerateObjectsUsingBlock([&](const Ref<ZKProjectItem>&, size_t index, bool& stop) {
        ++visited;
        stop = index == 1;
    });
    EXPECT_EQ(visited, 2);
}

TEST_F(ItemTreeTest, SortingReadsKeysThroughKeyValueAccess)
{
    top[0]->setEffort(3);
    top[1]->setEffort(1);
    top[2]->setEffort(3);
    top[3]->setEffort(2);
    top[4]->setEffort(1);
    edit([&] {
        root->sortChildrenWithDescriptors({{"effort", true, {}}, {"title", false, {}}}, false);
    });
    EXPECT_EQ(titles(*root), "EBDCA");
    scenario->undo->undo();
    EXPECT_EQ(titles(*root), "ABCDE");

    // A key no item defines reads as nothing: no message is ever made from
    // it, the order is kept and nothing fails.
    edit([&] { root->sortChildrenWithDescriptors({{"ev_costVariance:", true, {}}}, true); });
    EXPECT_EQ(titles(*root), "ABCDE");
}

TEST_F(ItemTreeTest, SnapshotsForChangeTracking)
{
    const ValueDictionary leaf = top[1]->attributesSnapshot();
    EXPECT_EQ(leaf.at("Owner"), Value(""));
    EXPECT_EQ(leaf.at("Budget"), Value(""));
    EXPECT_EQ(leaf.at("isGroup"), Value(false));
    EXPECT_EQ(leaf.at("effort"), Value(8.0));
    EXPECT_FALSE(leaf.contains("notesAllowingNil"));
    EXPECT_FALSE(leaf.contains("attachmentDict"));

    const ValueDictionary group = top[0]->attributesSnapshot();
    EXPECT_EQ(group.at("isGroup"), Value(true));
    EXPECT_FALSE(group.contains("effort"));

    EXPECT_EQ(a1->parentSnapshot().get(), top[0].get());
    EXPECT_EQ(top[0]->childrenSnapshot().size(), 2u);
    EXPECT_TRUE(top[1]->childrenSnapshot().empty());

    const std::vector<std::string> ordered = top[0]->orderChangedAttributes({"effort", "title", "isGroup"}, {}, {});
    EXPECT_EQ(ordered, (std::vector<std::string>{"isGroup", "effort", "title"}));
}

TEST_F(ItemTreeTest, ApplyingDifferences)
{
    // Group-ness off lifts the children right after the item, in order.
    edit([&] { top[0]->applyDifferenceAttribute(Value(false), "isGroup"); });
    EXPECT_EQ(titles(*root), "AA1A2BCDE");
    EXPECT_FALSE(top[0]->isGroup());

    edit([&] {
        top[1]->applyDifferenceAttribute(Value(5.0), "effort");
        top[1]->applyDifferenceAttribute(Value("Zed"), "title");  // not a tracked attribute
        top[1]->applyDifferenceAttribute(Value("Cy"), "Owner");
        top[1]->applyDifferenceAttribute(Value("x"), "nonsense");
    });
    EXPECT_EQ(top[1]->effort(), 5.0);
    EXPECT_EQ(top[1]->title(), "B");
    EXPECT_EQ(top[1]->userDataForKey("Owner"), "Cy");

    edit([&] { top[2]->applyDifferenceAttribute(Value(true), "isGroup"); });
    edit([&] { top[2]->applyDifferenceAttribute(Value(9.0), "effort"); });  // ignored on a group
    EXPECT_EQ(top[2]->effort(), 8.0);

    edit([&] { top[2]->insertDifference(a2, 0); });
    EXPECT_EQ(a2->parent(), Ref<ZKProjectItem>(top[2]));
    edit([&] { top[2]->removeDifferenceAtIndex(0); });
    EXPECT_FALSE(a2->parent());
    EXPECT_FALSE(a2->scenario());
    edit([&] { top[2]->removeDifferenceAtIndex(4); });  // nothing there
}

TEST_F(ItemTreeTest, ChangesReachTheEngineInPairs)
{
    auto& engine = *scenario->engine;
    int notices = 0;
    const auto token = top[1]->addObserver([&](const KeyValueChangeInfo&) { ++notices; }, "hasTrackedChanges");
    edit([&] {
        top[1]->setUserData(std::string("Ann"), "Owner");
        top[1]->setNotes(Value("n"));
        top[1]->setEffort(4);
        top[1]->setTitle("Bee");  // not tracked
        root->insertObject(item("N", 30), 0);
        root->reorderChildItems(Items(*root->children()));
        root->removeObjectFromChildrenAtIndex(0);
        top[0]->setIsGroup(false);
    });
    EXPECT_EQ(engine.willCount, engine.didCount + 1);  // the reorder tells the engine twice before
    EXPECT_EQ(notices, 3);
    EXPECT_TRUE(top[1]->hasTrackedChanges());
    EXPECT_TRUE(top[1]->valueForKey("hasTrackedChanges").boolValue());
    EXPECT_FALSE(top[4]->hasTrackedChanges());
    top[1]->removeObserver(token);
}

TEST_F(ItemTreeTest, ItemStyles)
{
    Ref<VSStyle> style = top[1]->style();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->cascadeStyles(), std::vector<Ref<VSStyle>>{scenario->base});
    EXPECT_EQ(style->owner().get(), top[1].get());
    EXPECT_TRUE(top[1]->styleDict().isNull());

    ZKProjectItem::setItemChildIndentationAttribute(scenario->indentation);
    Ref<VSStyle> rootStyle = root->style();
    EXPECT_EQ(rootStyle->valueForAttribute(*scenario->indentation).doubleValue(), 5.0);
    EXPECT_FALSE(rootStyle->owner());
    ZKProjectItem::setItemChildIndentationAttribute(nullptr);

    edit([&] { style->setValue(Value(15.0), VSStyleAttribute::fontSize()); });
    const Value dict = top[1]->styleDict();
    ASSERT_FALSE(dict.isNull());
    edit([&] { top[3]->setStyleDict(dict); });
    EXPECT_EQ(top[3]->style()->valueForAttribute(VSStyleAttribute::fontSize()).doubleValue(), 15.0);
    edit([&] { top[3]->setStyleDict(Value()); });
    EXPECT_TRUE(top[3]->styleDict().isNull());

    scenario->actual = false;
    EXPECT_FALSE(top[4]->style());  // baselines have no item styles
}

TEST_F(ItemTreeTest, ShownDifferences)
{
    const int64_t self = top[1]->objectId();
    Ref<VDChangeSet> plain = make<VDChangeSet>(std::vector<Ref<VDDifference>>{
        make<VDAttributeDifference>(self, "effort", Value(1.0), Value(2.0))});
    Ref<VDChangeSet> withGroupChange = make<VDChangeSet>(std::vector<Ref<VDDifference>>{
        make<VDAttributeDifference>(99, "isGroup", Value(false), Value(true))});
    struct Case {
        const char* name;
        Ref<VDDifference> difference;
        const Ref<VDChangeSet>* changeSet;
        bool shown;
    };
    const Case cases[] = {
        {"own non-group attribute", make<VDAttributeDifference>(self, "effort", Value(1.0), Value(2.0)), &plain, true},
        {"own non-group attribute beside a group change",
         make<VDAttributeDifference>(self, "effort", Value(1.0), Value(2.0)), &withGroupChange, false},
        {"own base attribute", make<VDAttributeDifference>(self, "styleDict", Value(), Value(1)), &plain, true},
        {"own user data", make<VDAttributeDifference>(self, "Owner", Value(""), Value("a")), &plain, true},
        {"own untracked attribute", make<VDAttributeDifference>(self, "title", Value(""), Value("a")), &plain, false},
        {"own move", make<VDMoveDifference>(self, 1, 2), &plain, true},
        {"other's insertion", make<VDInsertDifference>(77, false, false, ValueDictionary{}), &plain, false},
        {"other's deletion", make<VDInsertDifference>(77, true, false, ValueDictionary{}), &plain, true},
        {"other moved between parents", make<VDMoveDifference>(77, 1, 2), &plain, false},
        {"other moved within its parent", make<VDMoveDifference>(77, 1, 1), &plain, true},
        {"other's attribute", make<VDAttributeDifference>(77, "effort", Value(1), Value(2)), &plain, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(top[1]->shouldShowDifference(*c.difference, **c.changeSet), c.shown) << c.name;
}

TEST_F(ItemTreeTest, GibberizingNumbersTheTitlesInOutlineOrder)
{
    edit([&] {
        a1->setNotes(Value("Call Bob at 5"));
        a1->setUserData(std::string("Ann Lee"), "Owner");
        EXPECT_EQ(root->gibberizeWithNumber(0), 8);
    });
    EXPECT_EQ(root->title(), "Task 0");
    EXPECT_EQ(top[0]->title(), "Task 1");
    EXPECT_EQ(a1->title(), "Task 2");
    EXPECT_EQ(a2->title(), "Task 3");
    EXPECT_EQ(top[4]->title(), "Task 7");
    EXPECT_EQ(a1->noteString(), "Xxxx Xxx xx x");
    EXPECT_EQ(a1->userDataForKey("Owner"), "Xxx Xxx");
}

} // namespace
} // namespace zk
