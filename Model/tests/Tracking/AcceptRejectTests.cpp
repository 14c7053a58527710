#include "Model/Tracking/ZKTrackedChanges.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

using namespace zk;
using namespace zk::test;

namespace {

class AcceptReject : public PlanTest {
protected:
    static Ref<VDHistoricalValues> values(const ZKProjectItem& item, const VDHistoryKey& key)
    {
        return item.differenceEngine()->historyForId(item.objectId())->historicalValuesForKey(key);
    }

    // A resource named `name` whose creation is committed and accepted.
    Ref<ZKResource> acceptedResource(const std::string& name)
    {
        Ref<ZKResource> resource;
        edit([&] {
            resource = addResource(0);
            resource->setName(name);
        });
        actual->changeTrackingMark();
        for (const VDHistoryKey& key : {VDHistoryKey(), VDHistoryKey("name")})
            values(*resource, key)->resolveAll();
        settle();
        return resource;
    }

    std::string dump() { return dumpPlan(*project); }
    UndoManager& undo() { return *document.undo; }
};

} // namespace

TEST_F(AcceptReject, AcceptCommitsCurrentChangesAndUndoMakesThemUnresolvedAgain)
{
    Ref<ZKResource> resource = acceptedResource("A");
    edit([&] { resource->setName("B"); });
    Ref<VDHistoricalValues> name = values(*resource, "name");
    ASSERT_TRUE(name->hasCurrentDifferences());
    const int64_t index = name->lastUnresolvedDifferenceIndex();

    edit([&] { ZKTrackedChanges::doAccept(*name); });
    EXPECT_FALSE(name->hasCurrentDifferences());
    EXPECT_EQ(name->entries().size(), 2u);
    EXPECT_EQ(name->lastUnresolvedDifferenceIndex(), 2);
    EXPECT_EQ(undo().undoActionName(), "Accept Change");

    undo().undo();
    EXPECT_EQ(name->lastUnresolvedDifferenceIndex(), index);
    EXPECT_EQ(name->lastUnresolvedSetOfDifferences().size(), 1u);
    undo().redo();
    EXPECT_EQ(name->lastUnresolvedDifferenceIndex(), 2);
}

TEST_F(AcceptReject, RejectRestoresThePlanAndUndoRedoFollow)
{
    Ref<ZKResource> resource = acceptedResource("A");
    const std::string before = dump();
    edit([&] {
        resource->setName("B");
        resource->setCostPerHour(12);
    });
    actual->changeTrackingMark();
    const std::string changed = dump();
    ASSERT_NE(changed, before);

    Ref<VDHistoricalValues> name = values(*resource, "name");
    Ref<VDHistoricalValues> cost = values(*resource, "costPerHour");
    const int64_t index = name->lastUnresolvedDifferenceIndex();
    edit([&] {
        for (const auto& v : ZKTrackedChanges::orderChangesToReject({name, cost}))
            ZKTrackedChanges::doReject(*v);
    });
    EXPECT_EQ(resource->name(), "A");
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(name->lastUnresolvedSetOfDifferences().empty());
    EXPECT_EQ(undo().undoActionName(), "Reject Change");

    undo().undo();
    EXPECT_EQ(dump(), changed);
    EXPECT_EQ(name->lastUnresolvedDifferenceIndex(), index);
    undo().redo();
    EXPECT_EQ(dump(), before);
}

TEST_F(AcceptReject, ConflictsAreResolvedByAcceptingNeverByRejecting)
{
    Ref<ZKResource> resource = acceptedResource("A");
    edit([&] { resource->setName("B"); });
    actual->changeTrackingMark();
    Ref<VDHistoricalValues> name = values(*resource, "name");
    name->createSavedConflictFromIndex(1, 2, 0);
    settle();

    ZKTrackedChanges::doReject(*name);
    EXPECT_EQ(resource->name(), "B");
    EXPECT_FALSE(undo().canUndo());
    ASSERT_TRUE(name->conflict());

    edit([&] { ZKTrackedChanges::doAccept(*name); });
    EXPECT_FALSE(name->conflict());
    EXPECT_EQ(undo().undoActionName(), "Resolve Conflict");
    undo().undo();
    ASSERT_TRUE(name->conflict());
    EXPECT_EQ(std::tuple(name->conflict()->firstIndex(), name->conflict()->lastIndex(), name->conflict()->localIndex()),
              std::tuple(int64_t(1), int64_t(2), int64_t(0)));
}

TEST_F(AcceptReject, RejectingAGroupsCreationKeepsItsChildrenInItsPlace)
{
    Ref<ZKTask> first, group, a, b;
    edit([&] { first = addTask(0); });
    actual->changeTrackingMark();
    edit([&] {
        group = addTask(2);
        a = addTask(0, group);
        b = addTask(0, group);
    });
    actual->changeTrackingMark();

    edit([&] { ZKTrackedChanges::doReject(*values(*group, std::nullopt)); });
    const auto& top = *actual->rootTask()->children();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0], first);
    EXPECT_EQ(top[1], a);
    EXPECT_EQ(top[2], b);
    EXPECT_FALSE(group->parent());
}

TEST_F(AcceptReject, DeepestChangesAreRejectedFirst)
{
    Ref<ZKTask> top, middle, deep;
    edit([&] {
        top = addTask(2);
        middle = addTask(2, top);
        deep = addTask(0, middle);
    });
    Ref<VDHistoricalValues> gone = actual->taskDifferenceEngine()->historyForId(9999)->historicalValuesForKey({});
    const auto ordered = ZKTrackedChanges::orderChangesToReject(
        {values(*top, {}), gone, values(*deep, {}), values(*middle, {})});
    ASSERT_EQ(ordered.size(), 4u);
    EXPECT_EQ(ordered[0]->objectHistory()->objectId(), deep->objectId());
    EXPECT_EQ(ordered[1]->objectHistory()->objectId(), middle->objectId());
    EXPECT_EQ(ordered[2]->objectHistory()->objectId(), top->objectId());
    EXPECT_EQ(ordered[3], gone);
}
