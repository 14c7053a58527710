#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKExternalAssignmentSet.h"
#include "Model/WorkTime/AssignedDates.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk {
namespace {

using test::PlanTest;


using test::at;

// A source that offers fixed resources and records what it is asked.
class RecordingSource : public ZKExternalAssignmentSource {
public:
    RecordingSource(std::vector<Ref<ZKResource>> offered, std::optional<std::string> uuid)
        : offered_(std::move(offered)), uuid_(std::move(uuid))
    {
    }
    std::vector<Ref<ZKResource>> resourcesForPossibleExternalAssignments() override { return offered_; }
    void findExternalAssignmentSetsForResource(const Ref<ZKResource>& resource) override { seen.push_back(resource); }
    std::optional<std::string> externalAssignmentsLiveDocumentUUID() override { return uuid_; }
    void didUnregisterExternalAssignmentsForLiveDocumentUUID(const std::string& uuid) override
    {
        departed.push_back(uuid);
    }

    std::vector<Ref<ZKResource>> seen;
    std::vector<std::string> departed;

private:
    std::vector<Ref<ZKResource>> offered_;
    std::optional<std::string> uuid_;
};

class ExternalAssignmentSetTest : public PlanTest {
protected:
    void TearDown() override
    {
        for (const auto& source : ZKExternalAssignmentSet::registeredSources())
            ZKExternalAssignmentSet::unregisterExternalAssignmentSource(source);
        PlanTest::TearDown();
    }

    Ref<RecordingSource> source(std::vector<Ref<ZKResource>> offered, std::optional<std::string> uuid = std::nullopt)
    {
        return make<RecordingSource>(std::move(offered), std::move(uuid));
    }

    // The largest load on the resource from the first date to the second.
    static double load(const ZKResource& resource, const Ref<ZKDateTime>& from, const Ref<ZKDateTime>& to)
    {
        return resource.assignedDates()->maxAssignedUnitsFromDate(*from, *to);
    }
};

TEST_F(ExternalAssignmentSetTest, RegistrationIntroducesEverySourceToTheOthersResourcesOnce)
{
    Ref<ZKResource> r1, r2;
    edit([&] {
        r1 = addResource(0);
        r2 = addResource(0);
    });
    Ref<RecordingSource> first = source({r1});
    Ref<RecordingSource> second = source({r2});
    ZKExternalAssignmentSet::registerExternalAssignmentSource(first);
    ZKExternalAssignmentSet::registerExternalAssignmentSource(second);
    // The first saw its own resource at its registration and the second's
    // at the second's; the second saw its own, then the first's.
    EXPECT_EQ(first->seen, (std::vector<Ref<ZKResource>>{r1, r2}));
    EXPECT_EQ(second->seen, (std::vector<Ref<ZKResource>>{r2, r1}));
    EXPECT_EQ(ZKExternalAssignmentSet::allPossibleResourcesExcludingSource(second.get()),
              (std::vector<Ref<ZKResource>>{r1}));

    ZKExternalAssignmentSet::registerExternalAssignmentSource(second);
    EXPECT_EQ(ZKExternalAssignmentSet::registeredSources().size(), 2u);
    EXPECT_EQ(second->seen.size(), 2u);
    EXPECT_EQ(first->seen.size(), 2u);
}

TEST_F(ExternalAssignmentSetTest, OnlyALiveDocumentsDepartureIsAnnounced)
{
    Ref<RecordingSource> listener = source({});
    Ref<RecordingSource> live = source({}, "doc-1");
    Ref<RecordingSource> server = source({});
    for (const auto& s : {listener, live, server})
        ZKExternalAssignmentSet::registerExternalAssignmentSource(s);
    EXPECT_TRUE(ZKExternalAssignmentSet::hasLiveDocumentExternalAssignmentsForUUID("doc-1"));
    EXPECT_FALSE(ZKExternalAssignmentSet::hasLiveDocumentExternalAssignmentsForUUID("doc-2"));

    ZKExternalAssignmentSet::unregisterExternalAssignmentSource(server);
    EXPECT_TRUE(listener->departed.empty());
    ZKExternalAssignmentSet::unregisterExternalAssignmentSource(live);
    EXPECT_EQ(listener->departed, std::vector<std::string>{"doc-1"});
    EXPECT_TRUE(live->departed.empty());
    EXPECT_FALSE(ZKExternalAssignmentSet::hasLiveDocumentExternalAssignmentsForUUID("doc-1"));
}

// Outside load of half the resource from Monday 8:00 to Wednesday 17:00, on
// top of a local task on Monday.
TEST_F(ExternalAssignmentSetTest, OutsideLoadEntersTheAssignedDatesAndLeavesWithTheSet)
{
    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(0);
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        ZKAssignment::assignmentWithTask(task, 1.0, resource);
    });
    ASSERT_DOUBLE_EQ(load(*resource, at(0, 9), at(0, 10)), 1.0);

    auto set = make<ZKExternalAssignmentSet>(resource);
    resource->addExternalAssignmentSet(set);
    set->addAssignedUnits(0.5, at(0, 8), at(2, 17));
    ASSERT_EQ(set->tasks().size(), 1u);
    ASSERT_EQ(set->assignments().size(), 1u);
    EXPECT_DOUBLE_EQ(load(*resource, at(0, 9), at(0, 10)), 1.5);
    EXPECT_DOUBLE_EQ(load(*resource, at(2, 9), at(2, 10)), 0.5);
    EXPECT_DOUBLE_EQ(load(*resource, at(3, 9), at(3, 10)), 0.0);
    EXPECT_EQ(resource->assignedDates()->allExternalAssignments().size(), 1u);

    // Units that are not a positive number and empty periods add nothing.
    set->addAssignedUnits(0, at(0, 8), at(1, 17));
    set->addAssignedUnits(0.5, at(1, 8), at(1, 8));
    EXPECT_EQ(set->assignments().size(), 1u);

    resource->removeAllExternalAssignmentSets();
    EXPECT_TRUE(set->isInvalid());
    EXPECT_TRUE(set->isEmpty());
    EXPECT_TRUE(resource->externalAssignmentSets().empty());
    EXPECT_DOUBLE_EQ(load(*resource, at(0, 9), at(0, 10)), 1.0);
    EXPECT_DOUBLE_EQ(load(*resource, at(2, 9), at(2, 10)), 0.0);
    EXPECT_TRUE(resource->assignedDates()->allExternalAssignments().empty());

    // An invalid set takes no more load.
    set->addAssignedUnits(1.0, at(0, 8), at(1, 17));
    EXPECT_TRUE(set->isEmpty());
}

TEST_F(ExternalAssignmentSetTest, RemovingATaskFindsItByIdentity)
{
    Ref<ZKResource> resource;
    edit([&] { resource = addResource(0); });
    auto set = make<ZKExternalAssignmentSet>(resource);
    set->addAssignedUnits(1.0, at(0, 8), at(0, 17));
    set->addAssignedUnits(0.25, at(1, 8), at(1, 17));
    const Ref<ZKTask> monday = set->tasks()[0];

    set->removeExternalAssignmentToTask(*monday->copy());
    EXPECT_EQ(set->tasks().size(), 2u);

    set->removeExternalAssignmentToTask(*monday);
    ASSERT_EQ(set->tasks().size(), 1u);
    ASSERT_EQ(set->assignments().size(), 1u);
    EXPECT_DOUBLE_EQ(set->assignments()[0]->unitsAssigned(), 0.25);
    EXPECT_DOUBLE_EQ(load(*resource, at(0, 9), at(0, 10)), 0.0);
    EXPECT_DOUBLE_EQ(load(*resource, at(1, 9), at(1, 10)), 0.25);

    // A set that goes away takes its load with it.
    set = nullptr;
    EXPECT_DOUBLE_EQ(load(*resource, at(1, 9), at(1, 10)), 0.0);
}


// A watched published plan that puts half a unit on Monday on each resource
// it knows, in a set of its own, whenever it is asked to find sets.
class MondayLoadSource : public RecordingSource {
public:
    explicit MondayLoadSource(std::vector<Ref<ZKResource>> known) : RecordingSource({}, std::nullopt), known_(std::move(known)) {}
    void findExternalAssignmentSetsForResource(const Ref<ZKResource>& resource) override
    {
        if (std::find(known_.begin(), known_.end(), resource) == known_.end())
            return;
        auto set = make<ZKExternalAssignmentSet>(resource);
        set->addAssignedUnits(0.5, at(0, 8), at(0, 17));
        resource->addExternalAssignmentSet(set);
    }

private:
    std::vector<Ref<ZKResource>> known_;
};

// Switching the subscription drops the sets of the levelling resources of
// the actual plan and tells the document, which (when the plan now
// subscribes) has the sources build them again. Building again on top of
// sets that were kept would count the outside load twice.
TEST_F(ExternalAssignmentSetTest, SwitchingTheSubscriptionDropsTheLevelingResourcesSets)
{
    Ref<ZKResource> staff, material;
    edit([&] {
        staff = addResource(ZKResourceType::StaffRank);
        material = addResource(ZKResourceType::MaterialRank);
    });
    ZKExternalAssignmentSet::registerExternalAssignmentSource(make<MondayLoadSource>(std::vector{staff, material}));
    // What the document does for its levelling resources.
    const auto findSetsAgain = [&] {
        for (const auto& resource : actual->rootResource()->allResourcesToIncludeInLeveling())
            ZKExternalAssignmentSet::findExternalAssignmentSetsForResource(resource);
    };
    ZKExternalAssignmentSet::findExternalAssignmentSetsForResource(material);
    findSetsAgain();
    ASSERT_EQ(staff->externalAssignmentSets().size(), 1u);
    const Ref<ZKExternalAssignmentSet> before = staff->externalAssignmentSets()[0];

    project->setSubscribeToAllocations(true);
    EXPECT_EQ(document.subscriptionChanges, 1);
    EXPECT_TRUE(before->isInvalid());
    EXPECT_TRUE(staff->externalAssignmentSets().empty());
    EXPECT_DOUBLE_EQ(load(*staff, at(0, 9), at(0, 10)), 0.0);
    EXPECT_EQ(material->externalAssignmentSets().size(), 1u) << "a resource outside levelling keeps its sets";
    findSetsAgain();
    EXPECT_DOUBLE_EQ(load(*staff, at(0, 9), at(0, 10)), 0.5);

    // The same value again does nothing.
    project->setSubscribeToAllocations(true);
    EXPECT_EQ(document.subscriptionChanges, 1);
    EXPECT_EQ(staff->externalAssignmentSets().size(), 1u);

    project->setSubscribeToAllocations(false);
    EXPECT_EQ(document.subscriptionChanges, 2);
    EXPECT_TRUE(staff->externalAssignmentSets().empty());
    EXPECT_DOUBLE_EQ(load(*staff, at(0, 9), at(0, 10)), 0.0);

    // While a scenario loads the flag is only stored.
    findSetsAgain();
    project->setLoadingScenario(true);
    project->setSubscribeToAllocations(true);
    project->setLoadingScenario(false);
    EXPECT_TRUE(project->subscribeToAllocations());
    EXPECT_EQ(document.subscriptionChanges, 2);
    EXPECT_EQ(staff->externalAssignmentSets().size(), 1u);
}

} // namespace
} // namespace zk
