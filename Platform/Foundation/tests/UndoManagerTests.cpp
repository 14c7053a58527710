#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace zk;

namespace {

// A value whose setter registers its own inverse, as model setters do.
struct Counter : Object {
    Counter(UndoManager* um, std::vector<int>* applied) : undoManager(um), applied(applied) {}

    void set(int v, const std::string& actionName = "Set Value")
    {
        int old = value;
        registerUndo(undoManager, Ref<Object>(this), [this, old, actionName] { set(old, actionName); });
        undoManager->setActionName(actionName);
        value = v;
        applied->push_back(v);
    }

    UndoManager* undoManager;
    std::vector<int>* applied;
    int value = 0;
};

class UndoManagerTest : public ::testing::Test {
protected:
    RunLoop loop;
    Ref<UndoManager> um = make<UndoManager>(&loop);
    std::vector<int> applied;
    Ref<Counter> counter = make<Counter>(um.get(), &applied);
};

TEST_F(UndoManagerTest, GroupUndoesInReverseOrderAndRedoesInOrderKeepingItsName)
{
    um->beginUndoGrouping();
    counter->set(1);
    counter->set(2);
    counter->set(3);
    um->setActionName("Edit Three");
    um->endUndoGrouping();
    loop.runOneTurn();
    applied.clear();

    EXPECT_EQ(um->undoActionName(), "Edit Three");
    um->undo();
    EXPECT_EQ(applied, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(counter->value, 0);
    EXPECT_FALSE(um->canUndo());
    ASSERT_TRUE(um->canRedo());
    // The setters asked for "Set Value" while undoing; the step keeps its name.
    EXPECT_EQ(um->redoActionName(), "Edit Three");

    applied.clear();
    um->redo();
    EXPECT_EQ(applied, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(counter->value, 3);
    EXPECT_EQ(um->undoActionName(), "Edit Three");
    EXPECT_FALSE(um->canRedo());
}

TEST_F(UndoManagerTest, NestedGroupsFormOneStepAndEmptyGroupsAreDropped)
{
    um->beginUndoGrouping();
    EXPECT_EQ(um->groupingLevel(), 2);  // inside the turn's by-event group
    counter->set(1);
    um->beginUndoGrouping();
    counter->set(2);
    um->endUndoGrouping();
    um->beginUndoGrouping();
    um->endUndoGrouping();
    um->endUndoGrouping();
    loop.runOneTurn();
    EXPECT_EQ(um->groupingLevel(), 0);

    um->beginUndoGrouping();
    um->endUndoGrouping();
    loop.runOneTurn();

    um->undo();
    EXPECT_EQ(counter->value, 0);
    EXPECT_FALSE(um->canUndo()) << "the empty group must not be a step";
}

TEST_F(UndoManagerTest, ByEventGroupClosesAtEndOfTurnAndUndoClosesItFirst)
{
    counter->set(1);
    EXPECT_EQ(um->groupingLevel(), 1);
    counter->set(2);
    loop.runOneTurn();
    EXPECT_EQ(um->groupingLevel(), 0);

    counter->set(3);
    loop.post([&] { counter->set(4); });
    loop.runOneTurn();  // 3 and 4 fall into the same turn's group

    counter->set(5);
    EXPECT_TRUE(um->canUndo());
    um->undo();  // closes the open group of 5 and undoes it
    EXPECT_EQ(counter->value, 4);
    um->undo();
    EXPECT_EQ(counter->value, 2);
    um->undo();
    EXPECT_EQ(counter->value, 0);
}

TEST_F(UndoManagerTest, RegistrationsRouteByUndoAndRedoAndNewChangesClearRedo)
{
    counter->set(1);
    loop.runOneTurn();

    bool sawUndoing = false;
    um->registerUndo([&] { sawUndoing = um->isUndoing() && um->isUndoingOrRedoing() && !um->isRedoing(); });
    loop.runOneTurn();
    um->undo();
    EXPECT_TRUE(sawUndoing);

    um->undo();
    EXPECT_EQ(counter->value, 0);
    EXPECT_FALSE(um->canUndo());
    um->redo();  // registrations made while redoing go back to the undo stack
    EXPECT_EQ(counter->value, 1);
    EXPECT_TRUE(um->canUndo());
    EXPECT_FALSE(um->canRedo());

    um->undo();
    EXPECT_TRUE(um->canRedo());
    counter->set(7);
    EXPECT_FALSE(um->canRedo());
}

TEST_F(UndoManagerTest, ActionNameIfGroupedOnlyNamesOpenGroups)
{
    um->setGroupsByEvent(false);
    um->beginUndoGrouping();
    counter->set(1, "First");
    um->endUndoGrouping();
    ASSERT_EQ(um->groupingLevel(), 0);

    um->setActionNameIfGrouped("Ignored");
    EXPECT_EQ(um->undoActionName(), "First");
    um->setActionName("Renamed");
    EXPECT_EQ(um->undoActionName(), "Renamed");

    um->beginUndoGrouping();
    counter->set(2, "Second");
    um->setActionNameIfGrouped("Grouped");
    um->endUndoGrouping();
    EXPECT_EQ(um->undoActionName(), "Grouped");

    // Without by-event grouping a registration outside any group is dropped.
    counter->set(3);
    um->undo();
    EXPECT_EQ(counter->value, 1);
}

TEST_F(UndoManagerTest, DisablingNests)
{
    um->disableUndoRegistration();
    um->disableUndoRegistration();
    um->enableUndoRegistration();
    EXPECT_FALSE(um->isUndoRegistrationEnabled());
    counter->set(1);
    loop.runOneTurn();
    EXPECT_FALSE(um->canUndo());

    um->enableUndoRegistration();
    EXPECT_TRUE(um->isUndoRegistrationEnabled());
    um->enableUndoRegistration();  // unbalanced: logged, stays enabled
    EXPECT_TRUE(um->isUndoRegistrationEnabled());
    counter->set(2);
    loop.runOneTurn();
    EXPECT_TRUE(um->canUndo());
}

TEST_F(UndoManagerTest, WillCloseIsPostedBeforeTheGroupClosesAndMayStillRegister)
{
    std::vector<std::string> events;
    auto& center = NotificationCenter::defaultCenter();
    std::vector<NotificationCenter::Token> tokens;
    for (const std::string* name : {&UndoManagerDidOpenUndoGroupNotification, &UndoManagerDidCloseUndoGroupNotification})
        tokens.push_back(center.addObserver(*name, um.get(), [&](const Notification& n) { events.push_back(n.name); }));
    bool recomputed = false;
    tokens.push_back(center.addObserver(UndoManagerWillCloseUndoGroupNotification, um.get(), [&](const Notification& n) {
        events.push_back(n.name);
        EXPECT_EQ(um->groupingLevel(), 1);
        if (!recomputed) {
            recomputed = true;
            um->registerUndo([&] { events.push_back("undo recompute"); });
        }
    }));

    counter->set(1);
    loop.runOneTurn();
    EXPECT_EQ(events, (std::vector<std::string>{UndoManagerDidOpenUndoGroupNotification,
                                                UndoManagerWillCloseUndoGroupNotification,
                                                UndoManagerDidCloseUndoGroupNotification}));
    events.clear();
    um->undo();
    EXPECT_EQ(counter->value, 0);
    EXPECT_NE(std::find(events.begin(), events.end(), "undo recompute"), events.end())
        << "the registration made at will-close belongs to the step";
    for (auto token : tokens)
        center.removeObserver(token);
}

TEST_F(UndoManagerTest, RemovingActionsOfATargetAndLimitingLevels)
{
    std::vector<int> otherApplied;
    Ref<Counter> other = make<Counter>(um.get(), &otherApplied);
    counter->set(1);
    loop.runOneTurn();
    other->set(5);
    loop.runOneTurn();
    counter->set(2);
    other->set(6);
    loop.runOneTurn();

    um->removeAllActions(other.get());
    um->undo();
    EXPECT_EQ(counter->value, 1);
    EXPECT_EQ(other->value, 6);
    um->undo();
    EXPECT_EQ(counter->value, 0);
    EXPECT_FALSE(um->canUndo()) << "the step that held only the other target's action is gone";

    um->removeAllActions();
    um->setLevelsOfUndo(2);
    for (int v = 1; v <= 3; ++v) {
        counter->set(10 + v);
        loop.runOneTurn();
    }
    um->undo();
    um->undo();
    EXPECT_FALSE(um->canUndo());
    EXPECT_EQ(counter->value, 11);
}

TEST(UndoManagerHelpers, StepsKeepTheirTargetsAliveAndANullManagerIsANoOp)
{
    registerUndo(nullptr, [] { FAIL(); });
    registerUndo(nullptr, nullptr, [] { FAIL(); });

    RunLoop loop;
    Ref<UndoManager> um = make<UndoManager>(&loop);
    std::vector<int> applied;
    Weak<Counter> weak;
    {
        Ref<Counter> counter = make<Counter>(um.get(), &applied);
        weak = counter;
        counter->set(1);
    }
    EXPECT_TRUE(weak.lock()) << "the undo step holds its target";
    um->removeAllActions();
    EXPECT_FALSE(weak.lock());
}

// Registration belongs to the main thread; debug builds stop a call from
// anywhere else at once rather than let it corrupt the stacks.
TEST(UndoManagerDeathTest, RegisteringOffTheMainThreadStopsDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled into debug builds only";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RunLoop loop;
    Ref<UndoManager> um = make<UndoManager>(&loop);
    EXPECT_DEATH(std::thread([&] { um->registerUndo([] {}); }).join(),
                 "UndoManager::registerUndo called off the main thread");
    um->registerUndo([] {});
    EXPECT_TRUE(um->canUndo());
}

} // namespace
