// Resources: names, types, capacity and rates with their group rules and
// notices, hierarchy queries, merging, links, anonymising, and the
// resource's side of its work schedule. Every edit is checked against undo
// (back to the same plan) and redo (back to the edited plan).

#include "Model/Plan/ZKAssignment.h"
#include "Model/tests/PlanFixture.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zk {
namespace {

using test::dumpPlan;
using test::dumpResourceDetails;
using test::PlanTest;

// Records the key of every will-change (prefixed "+") and did-change ("-")
// notice of the observed keys of one object.
class NoticeLog {
public:
    NoticeLog(VFObject& object, std::initializer_list<const char*> keys) : object_(object)
    {
        for (const char* key : keys) {
            tokens_.push_back(object.addObserver(
                [this](const KeyValueChangeInfo& c) { notices.push_back((c.isPrior ? "+" : "-") + c.keyPath); }, key,
                KeyValueObservingOptionPrior));
        }
    }
    ~NoticeLog()
    {
        for (auto token : tokens_)
            object_.removeObserver(token);
    }
    int count(const std::string& notice) const { return int(std::count(notices.begin(), notices.end(), notice)); }
    std::vector<std::string> notices;

private:
    VFObject& object_;
    std::vector<KeyValueObserverToken> tokens_;
};

class ResourceNotificationCounter {
public:
    ResourceNotificationCounter(const std::string& name, const Object* object)
        : token_(NotificationCenter::defaultCenter().addObserver(name, object, [this](const Notification&) { ++count; }))
    {
    }
    ~ResourceNotificationCounter() { NotificationCenter::defaultCenter().removeObserver(token_); }
    int count = 0;

private:
    NotificationCenter::Token token_;
};

// The change text of a calendar holding one event per title, on
// consecutive days from day 10.
std::string changeStringWithEvents(std::initializer_list<const char*> titles)
{
    auto calendar = make<ZKCalendar>(nullptr);
    int64_t day = 10;
    for (const char* title : titles) {
        auto event = make<ZKCalendarEvent>();
        event->setStart(make<ZKDateTime>(day, 9 * 3600.0));
        event->setEnd(make<ZKDateTime>(day, 12 * 3600.0));
        event->setTitle(title);
        calendar->addEvent(event);
        ++day;
    }
    return calendar->internalChangeString();
}

class ResourceTest : public PlanTest {
protected:
    std::string state() { return dumpPlan(*project) + dumpResourceDetails(*actual->rootResource()); }

    // Runs one edit as a user action, then checks that undo gives back the
    // state before it and redo the state after it.
    void expectUndoable(const std::function<void()>& change)
    {
        const std::string before = state();
        edit(change);
        const std::string after = state();
        EXPECT_NE(before, after);
        document.undo->undo();
        EXPECT_EQ(state(), before);
        document.undo->redo();
        EXPECT_EQ(state(), after);
    }

    Ref<ZKResource> staff(const std::string& name, double units, double efficiency,
                          const Ref<ZKResource>& parent = nullptr)
    {
        Ref<ZKResource> resource = addResource(ZKResourceType::StaffRank, parent);
        resource->setName(name);
        resource->setUnitsAvailable(units);
        resource->setEfficiency(efficiency);
        return resource;
    }
};

TEST_F(ResourceTest, ANewResourceIsOneFullTimeStaffMemberWithoutName)
{
    auto resource = make<ZKResource>();
    EXPECT_TRUE(resource->isStaff());
    EXPECT_EQ(resource->name(), "");
    EXPECT_EQ(resource->unitsAvailable(), 1.0);
    EXPECT_EQ(resource->efficiency(), 1.0);
    EXPECT_EQ(resource->costPerUse(), 0);
    EXPECT_EQ(resource->costPerHour(), 0);
    EXPECT_FALSE(resource->emailAddress());
    EXPECT_EQ(resource->schedule()->delegate(), resource.get());
}

TEST_F(ResourceTest, NamesLoseTheDelimitersOfAssignmentTexts)
{
    Ref<ZKResource> resource;
    edit([&] { resource = addResource(ZKResourceType::StaffRank); });
    expectUndoable([&] { resource->setName("Plan [A]; B {c}"); });
    EXPECT_EQ(resource->name(), "Plan (A), B (c)");
    EXPECT_EQ(resource->valueForKey("title").stringValue(), "Plan (A), B (c)");
}

TEST_F(ResourceTest, EveryEditUndoesToTheSamePlanAndRedoesToTheEditedOne)
{
    Ref<ZKResource> group, member, other;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        member = staff("Member", 1.0, 1.0, group);
        other = staff("Other", 2.0, 0.5);
        member->timeOffString();
        member->overtimeString();
    });
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"efficiency", [&] { member->setEfficiencyPercentage(0.25); }},
        {"units", [&] { member->setUnitsAvailable(3); }},
        {"cost per use", [&] { member->setCostPerUse(12); }},
        {"start of schedule", [&] { member->setStartOfSchedule(make<ZKDateTime>(40, 0.0)); }},
        {"end of schedule", [&] { member->setEndOfSchedule(make<ZKDateTime>(90, 0.0)); }},
        {"time off", [&] { member->setTimeOffString(changeStringWithEvents({"Away"})); }},
        {"standard hours", [&] { group->setStandardHoursString("-;8:00-9:00;-;-;-;-;-"); }},
        {"member added", [&] { group->insertObject(other, 0); }},
        {"member removed", [&] { group->removeObjectFromChildrenAtIndex(1); }},
        {"made a group", [&] { other->setIsGroup(true); }},
        {"renamed by identifier", [&] { other->setValue(Value("Renamed"), ZKResourceName); }},
    };
    for (const auto& [name, change] : edits) {
        SCOPED_TRACE(name);
        expectUndoable(change);
    }
}

TEST_F(ResourceTest, EmailChangesAreAnnouncedOutsideLoading)
{
    Ref<ZKResource> resource;
    edit([&] { resource = addResource(ZKResourceType::StaffRank); });
    ResourceNotificationCounter posts(ZKResourceEmailAddressDidChange, resource.get());
    expectUndoable([&] { resource->setEmailAddress("anna@example.org"); });
    EXPECT_EQ(resource->emailAddress(), "anna@example.org");
    const int afterEdits = posts.count;
    EXPECT_EQ(afterEdits, 3);  // edit, undo, redo
    edit([&] { resource->setEmailAddress("anna@example.org"); });
    EXPECT_EQ(posts.count, afterEdits);

    edit([&] {
        actual->setIsLoading(true);
        resource->setEmailAddress("bob@example.org");
        actual->setIsLoading(false);
    });
    EXPECT_EQ(posts.count, afterEdits);
    EXPECT_EQ(resource->emailAddress(), "bob@example.org");
}

TEST_F(ResourceTest, GroupCapacityComesFromItsMembers)
{
    Ref<ZKResource> group, full, part;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        full = staff("Full", 1.0, 1.0, group);
        part = staff("Part", 0.5, 0.4, group);
    });
    EXPECT_DOUBLE_EQ(group->unitsAvailable(), 1.5);
    EXPECT_DOUBLE_EQ(group->efficiency(), 0.8);  // (1.0 + 0.2) / 1.5
    EXPECT_TRUE(group->showsUnitsAvailableAsPercentage());

    // A material in a mixed group does not count; units set on a group are
    // ignored.
    Ref<ZKResource> material;
    edit([&] {
        material = addResource(ZKResourceType::MaterialRank, group);
        group->setUnitsAvailable(7);
    });
    EXPECT_DOUBLE_EQ(group->unitsAvailable(), 1.5);
    EXPECT_EQ(material->efficiency(), 0);
    EXPECT_FALSE(material->efficiencyPercentage());
    EXPECT_FALSE(material->showsUnitsAvailableAsPercentage());
    EXPECT_FALSE(group->groupContainingOnlyMaterials());

    Ref<ZKResource> stock;
    edit([&] {
        stock = addResource(ZKResourceType::GroupRank);
        addResource(ZKResourceType::MaterialRank, stock);
    });
    EXPECT_TRUE(stock->groupContainingOnlyMaterials());
    EXPECT_FALSE(stock->showsUnitsAvailableAsPercentage());
    EXPECT_FALSE(stock->doesContributeEffort());
    EXPECT_TRUE(group->doesContributeEffort());

    // Negative units are refused.
    edit([&] { full->setUnitsAvailable(-1); });
    EXPECT_EQ(full->unitsAvailable(), 1.0);
}

TEST_F(ResourceTest, AGroupHandsItsEfficiencyToItsContributingLeaves)
{
    Ref<ZKResource> team, group, a, idle, b, material, slower;
    edit([&] {
        slower = staff("Slower", 1.0, 0.6);
        team = addResource(ZKResourceType::GroupRank);
        group = addResource(ZKResourceType::GroupRank, team);
        a = staff("A", 1.0, 1.0, group);
        idle = staff("Idle", 1.0, 0.0, group);
        b = staff("B", 2.0, 0.5, group);
        material = addResource(ZKResourceType::MaterialRank, group);
    });
    NoticeLog teamNotices(*team, {"efficiency"});
    expectUndoable([&] { group->setEfficiency(0.7); });
    EXPECT_EQ(a->efficiency(), 0.7);
    EXPECT_EQ(b->efficiency(), 0.7);
    EXPECT_EQ(idle->efficiency(), 0.0);
    EXPECT_EQ(material->efficiency(), 0.0);
    EXPECT_DOUBLE_EQ(group->efficiency(), 0.7);
    // The stored value is the mean, not the hand-down marker, so the
    // comparators see it too; and the enclosing group heard of the change.
    EXPECT_EQ(group->compareByEfficiency(*slower), 1);
    EXPECT_GT(teamNotices.count("-efficiency"), 0);

    document.undo->undo();
    EXPECT_EQ(a->efficiency(), 1.0);
    EXPECT_EQ(b->efficiency(), 0.5);
}

TEST_F(ResourceTest, TypeChangesFollowTheTypeRules)
{
    struct Case {
        const char* name;
        uint64_t from;
        uint64_t to;
        double units;
        double costPerUse;
        double costPerHour;
    };
    // Starting from units 2, cost per use 5 and cost per hour 20 where the
    // type allows them.
    const Case cases[] = {
        {"material to staff", ZKResourceType::MaterialRank, ZKResourceType::StaffRank, 1.0, 5, 20},
        {"staff to material", ZKResourceType::StaffRank, ZKResourceType::MaterialRank, 0, 5, 0},
        {"staff to equipment", ZKResourceType::StaffRank, ZKResourceType::EquipmentRank, 2, 5, 20},
        {"staff to group", ZKResourceType::StaffRank, ZKResourceType::GroupRank, 0, 0, 0},
        {"empty group to equipment", ZKResourceType::GroupRank, ZKResourceType::EquipmentRank, 1.0, 5, 20},
        {"material to group", ZKResourceType::MaterialRank, ZKResourceType::GroupRank, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ZKResource> resource;
        edit([&] {
            resource = addResource(c.from);
            resource->setUnitsAvailable(2);
            resource->setCostPerUse(5);
            resource->setCostPerHour(20);
            resource->setMissingAddressBookUUID("card-1");
        });
        expectUndoable([&] { resource->setResourceTypeRank(c.to); });
        EXPECT_EQ(resource->resourceTypeRank(), c.to);
        EXPECT_EQ(resource->isGroup(), c.to == ZKResourceType::GroupRank);
        EXPECT_EQ(resource->unitsAvailable(), c.units);
        EXPECT_EQ(resource->costPerUse(), c.costPerUse);
        EXPECT_EQ(resource->costPerHour(), c.costPerHour);
        EXPECT_FALSE(resource->missingAddressBookUUID());
        document.undo->undo();
        EXPECT_EQ(resource->missingAddressBookUUID(), "card-1");
    }
}

TEST_F(ResourceTest, AGroupWithMembersKeepsItsType)
{
    Ref<ZKResource> group;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        addResource(ZKResourceType::StaffRank, group);
    });
    const std::string before = state();
    edit([&] {
        group->setResourceTypeRank(ZKResourceType::StaffRank);
        group->setResourceType(nullptr);
    });
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(group->isGroup());
}

TEST_F(ResourceTest, GroupRatesAreUnitWeightedOverAllLeaves)
{
    Ref<ZKResource> group, a, b;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        a = staff("A", 1.0, 1.0, group);
        b = staff("B", 1.0, 1.0, group);
        a->setCostPerHour(50);
        b->setCostPerUse(3);
    });
    EXPECT_DOUBLE_EQ(group->costPerHour(), 25);
    EXPECT_DOUBLE_EQ(group->costPerUse(), 1.5);

    edit([&] { b->setCostPerHour(30); });
    expectUndoable([&] { group->setCostPerHour(45); });
    EXPECT_EQ(a->costPerHour(), 45);
    EXPECT_EQ(b->costPerHour(), 45);
    document.undo->undo();
    EXPECT_EQ(a->costPerHour(), 50);
    EXPECT_EQ(b->costPerHour(), 30);

    // A single leaf of two units doubles its rate in the group's figure.
    Ref<ZKResource> solo;
    edit([&] {
        solo = addResource(ZKResourceType::GroupRank);
        Ref<ZKResource> member = staff("Solo", 2.0, 1.0, solo);
        member->setCostPerHour(50);
    });
    EXPECT_DOUBLE_EQ(solo->costPerHour(), 100);
    EXPECT_DOUBLE_EQ(solo->valueForKey("costPerHour").doubleValue(), 100);
}

TEST_F(ResourceTest, AMemberChangeBracketsTheSummaryKeysOfEveryAncestorOnce)
{
    Ref<ZKResource> outer, inner, leaf;
    edit([&] {
        outer = addResource(ZKResourceType::GroupRank);
        inner = addResource(ZKResourceType::GroupRank, outer);
        leaf = staff("Leaf", 1.0, 1.0, inner);
    });
    const auto summaryKeys = {"unitsAvailable", "unitsAvailableForBinding", "costPerUse", "costPerHour"};
    NoticeLog outerLog(*outer, summaryKeys);
    NoticeLog innerLog(*inner, summaryKeys);
    NoticeLog leafLog(*leaf, {"costPerHour", "currentTotalCost"});
    edit([&] { leaf->setCostPerHour(12); });
    EXPECT_EQ(leafLog.notices,
              (std::vector<std::string>{"+costPerHour", "+currentTotalCost", "-currentTotalCost", "-costPerHour"}));
    for (const NoticeLog* log : {&outerLog, &innerLog}) {
        EXPECT_EQ(log->notices.size(), 8u);
        for (const char* key : summaryKeys) {
            EXPECT_EQ(log->count(std::string("+") + key), 1) << key;
            EXPECT_EQ(log->count(std::string("-") + key), 1) << key;
        }
    }

    // Adding a member brackets them as well.
    outerLog.notices.clear();
    edit([&] { staff("New", 1.0, 1.0, inner); });
    EXPECT_EQ(outerLog.count("-unitsAvailable"), 1);
    EXPECT_DOUBLE_EQ(outer->unitsAvailable(), 2.0);
}

TEST_F(ResourceTest, HierarchyQueries)
{
    Ref<ZKResource> group, inner, anna, empty;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        group->setName("Team");
        inner = addResource(ZKResourceType::GroupRank, group);
        anna = staff("Anna", 1.0, 1.0, inner);
        empty = addResource(ZKResourceType::GroupRank, group);
    });
    const Ref<ZKResource>& root = actual->rootResource();
    edit([&] { root->setName("Root"); });
    EXPECT_FALSE(root->findResourceWithName("Root"));
    EXPECT_EQ(root->findResourceWithName("Anna"), anna);
    EXPECT_FALSE(group->childResourceWithName("Anna"));
    EXPECT_EQ(inner->childResourceWithName("Anna"), anna);
    EXPECT_EQ(group->leafResources(), (std::vector<Ref<ZKResource>>{anna, empty}));
    EXPECT_TRUE(anna->isDescendentOfResource(*group));
    EXPECT_TRUE(anna->isDescendentOfResource(*anna));
    EXPECT_FALSE(group->isDescendentOfResource(*anna));
    EXPECT_EQ(root->allResourcesButSelf().size(), 4u);
}

TEST_F(ResourceTest, AResourceCannotBecomeAMemberOfItselfOrItsMembers)
{
    Ref<ZKResource> group, inner;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        inner = addResource(ZKResourceType::GroupRank, group);
    });
    Error error;
    EXPECT_FALSE(inner->canAddMember(*group, &error));
    EXPECT_EQ(error.domain, "Zarvik");
    EXPECT_EQ(error.code, 1);
    EXPECT_FALSE(group->canAddMember(*group, nullptr));
    EXPECT_TRUE(group->canAddMember(*make<ZKResource>(), nullptr));

    const std::string before = state();
    NoticeLog log(*group, {"unitsAvailable"});
    edit([&] {
        inner->insertObject(group, 0);
        group->insertObject(group, 0);
        EXPECT_FALSE(inner->replaceObjectInChildrenAtIndex(0, group));
    });
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(log.notices.empty());
}

TEST_F(ResourceTest, ImportedNamesakesMergeIntoTheExistingResource)
{
    Ref<ZKResource> team, anna, importedTeam, importedAnna, bob;
    edit([&] {
        team = addResource(ZKResourceType::GroupRank);
        team->setName("Team");
        anna = staff("Anna", 1.0, 1.0, team);
        importedTeam = addResource(ZKResourceType::GroupRank);
        importedTeam->setName("Import");
    });
    // The imported copy sits in a holding group until it is merged.
    edit([&] {
        Ref<ZKResource> copy = addResource(ZKResourceType::GroupRank, importedTeam);
        copy->setName("Team");
        importedAnna = staff("Anna", 1.0, 1.0, copy);
        bob = staff("Bob", 1.0, 1.0, copy);
        importedTeam = copy;
    });
    std::map<std::string, Ref<ZKResource>> mapping{{"r1", importedTeam}, {"r2", importedAnna}, {"r3", bob}};
    const Ref<ZKResource>& root = actual->rootResource();
    expectUndoable([&] { EXPECT_EQ(root->discardDuplicateResource(importedTeam, mapping), team); });
    EXPECT_EQ(mapping["r1"], team);
    EXPECT_EQ(mapping["r2"], anna);
    EXPECT_EQ(mapping["r3"], bob);
    EXPECT_EQ(team->childResources(), (std::vector<Ref<ZKResource>>{anna, bob}));
    EXPECT_FALSE(importedTeam->scenario());

    auto stranger = make<ZKResource>();
    stranger->setName("Nobody");
    EXPECT_FALSE(root->discardDuplicateResource(stranger, mapping));
}

TEST_F(ResourceTest, ComparatorsReadTheStoredValues)
{
    Ref<ZKResource> a, b;
    edit([&] {
        a = staff("Alpha", 1.0, 0.5);
        b = staff("Beta", 2.0, 0.5);
    });
    EXPECT_EQ(a->compareByName(*b), -1);
    EXPECT_EQ(b->compareByName(*a), 1);
    EXPECT_EQ(a->compareByEfficiency(*b), 0);
    EXPECT_EQ(a->compareByUnitsAvailable(*b), -1);
    EXPECT_EQ(b->compareByUnitsAvailable(*a), 1);
}

class SavedDocument : public test::FakeDocument {
public:
    std::optional<std::filesystem::path> fileURL() const override { return std::filesystem::path("/plans/My Plan.zplan"); }
};

TEST(ZKResourceLinkTest, ResourceURLsNameTheDocumentAndTheIdentifiers)
{
    SavedDocument document;
    document.undo->beginUndoGrouping();
    auto project = make<ZKProject>(&document);
    auto scenario = make<ZKScenario>();
    scenario->setIsActualScenario(true);
    project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
    scenario->setProject(project.get());
    Ref<ZKResource> a = scenario->newResourceOfType(ZKResourceType::StaffRank);
    Ref<ZKResource> b = scenario->newResourceOfType(ZKResourceType::StaffRank);
    scenario->rootResource()->insertObject(a, 0);
    scenario->rootResource()->insertObject(b, 1);
    const std::string ids = std::to_string(a->objectId()) + "," + std::to_string(b->objectId());
    EXPECT_EQ(ZKResource::urlForResources({a, b}),
              "zarvik://localhost%2Fplans%2FMy%20Plan.zplan/resource/" + ids);
    EXPECT_EQ(a->url(), "zarvik://localhost%2Fplans%2FMy%20Plan.zplan/resource/" + std::to_string(a->objectId()));
    EXPECT_FALSE(ZKResource::urlForResources({}));
    EXPECT_FALSE(make<ZKResource>()->url());
    document.undo->endUndoGrouping();
    project->invalidate();
}

TEST_F(ResourceTest, AnonymisingScramblesAddressEventTitlesAndOtherCalendarNames)
{
    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(ZKResourceType::StaffRank);
        resource->setEmailAddress("Ab.Cde-2");
        resource->setTimeOffString(changeStringWithEvents({"Holiday"}));
        resource->setOvertimeString(changeStringWithEvents({"Rush"}));
        resource->setOtherCalendarsDict(ValueDictionary{{"Team Days", Value(changeStringWithEvents({"Offsite"}))}});
    });
    edit([&] { resource->gibberizeWithNumber(1); });
    EXPECT_EQ(resource->emailAddress(), "Xx.Xxx-x");
    std::map<std::string, std::string> titles;
    for (const auto& calendar : resource->schedule()->calendars())
        titles[calendar->name()] = calendar->events().at(0)->title();
    EXPECT_EQ(titles, (std::map<std::string, std::string>{
                          {"Time Off", "Xxxxxxx"}, {"Overtime", "Xxxx"}, {"Xxxx Xxxx", "Xxxxxxx"}}));
}

TEST_F(ResourceTest, CopiesKeepValuesMembersAndSchedule)
{
    Ref<ZKResource> group, member;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        group->setName("Crew");
        member = staff("Ann", 0.5, 0.8, group);
        member->setCostPerUse(4);
        member->setEmailAddress("ann@example.org");
        member->setStandardHoursString("-;9:00-13:00;-;-;-;-;-");
        member->setStartOfSchedule(make<ZKDateTime>(30, 0.0));
    });
    Ref<ZKResource> copy = group->copy();
    EXPECT_FALSE(copy->scenario());
    EXPECT_EQ(dumpResourceDetails(*copy), dumpResourceDetails(*group));
    ASSERT_EQ(copy->childResources().size(), 1u);
    EXPECT_EQ(copy->childResources()[0]->emailAddress(), "ann@example.org");
    EXPECT_EQ(copy->childResources()[0]->schedule()->inheritedSchedule(), copy->schedule());
}

// --- Schedules

TEST_F(ResourceTest, MembersInheritTheGroupScheduleAndHearItsChanges)
{
    Ref<ZKResource> group, member;
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        member = staff("M", 1.0, 1.0, group);
    });
    EXPECT_EQ(member->schedule()->inheritedSchedule(), group->schedule());
    EXPECT_EQ(group->schedule()->inheritedSchedule(), actual->rootResource()->schedule());
    EXPECT_EQ(member->inheritedScheduleForSchedule(member->schedule().get()), group->schedule());
    EXPECT_EQ(group->childSchedules(), (std::vector<Ref<ZKSchedule>>{member->schedule()}));
    EXPECT_TRUE(member->childSchedules().empty());

    NoticeLog memberLog(*member, {"hasTrackedChanges", "hasCustomNormalSchedule", "hasScheduleExceptions"});
    ResourceNotificationCounter memberPosts(ScheduleDidChangeNotification, member->schedule().get());
    expectUndoable([&] { group->setStandardHoursString("-;10:00-14:00;-;-;-;-;-"); });
    EXPECT_TRUE(group->hasCustomNormalSchedule());
    EXPECT_FALSE(member->hasCustomNormalSchedule());
    EXPECT_EQ(memberPosts.count, 3);  // edit, undo, redo
    EXPECT_EQ(std::vector<std::string>(memberLog.notices.begin(), memberLog.notices.begin() + 6),
              (std::vector<std::string>{"+hasTrackedChanges", "+hasCustomNormalSchedule", "+hasScheduleExceptions",
                                        "-hasTrackedChanges", "-hasCustomNormalSchedule", "-hasScheduleExceptions"}));

    // Leaving the plan unwires the inheritance.
    edit([&] { member->deleteSelf(); });
    EXPECT_FALSE(member->schedule()->inheritedSchedule());
}

TEST_F(ResourceTest, TheRootResourceSpeaksForTheTasksWithoutAssignments)
{
    Ref<ZKTask> first, second;
    Ref<ZKResource> resource;
    edit([&] {
        first = addTask(ZKTask::StandardTask);
        second = addTask(ZKTask::StandardTask);
        resource = addResource(ZKResourceType::StaffRank);
    });
    const std::vector<Ref<ZKTask>> unassigned = actual->unassignedTasks();
    EXPECT_EQ(actual->rootResource()->tasksToNotifyOfScheduleChange(), unassigned);
    EXPECT_FALSE(unassigned.empty());
    EXPECT_TRUE(resource->tasksToNotifyOfScheduleChange().empty());
}

// A change of working hours moves the work of the tasks that use them: a
// resource's tasks, and for the root resource the tasks without resources.
TEST_F(ResourceTest, WorkingHourChangesRescheduleTheTasksThatUseThem)
{
    Ref<ZKTask> assigned, unassigned;
    Ref<ZKResource> resource;
    edit([&] {
        assigned = addTask(ZKTask::StandardTask);
        unassigned = addTask(ZKTask::StandardTask);
        resource = addResource(ZKResourceType::StaffRank);
        ZKAssignment::assignmentWithTask(assigned, 1.0, resource);
    });
    settle();
    const auto endOf = [](const Ref<ZKTask>& task) { return task->endDate()->description(); };
    const std::string assignedEnd = endOf(assigned);
    const std::string unassignedEnd = endOf(unassigned);

    // Mornings only (the hours are seconds after midnight): a day's work
    // ends a day later.
    edit([&] { resource->setStandardHoursString("-;28800,43200;28800,43200;28800,43200;28800,43200;28800,43200;-"); });
    EXPECT_NE(endOf(assigned), assignedEnd);
    EXPECT_EQ(endOf(unassigned), unassignedEnd);
    document.undo->undo();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(endOf(assigned), assignedEnd);

    edit([&] { actual->rootResource()->setStandardHoursString(";28800,43200;28800,43200;28800,43200;28800,43200;28800,43200;"); });
    EXPECT_NE(endOf(unassigned), unassignedEnd);
}

TEST_F(ResourceTest, ScheduleExceptionsCountEveryCalendar)
{
    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(ZKResourceType::StaffRank);
        resource->setStandardHoursString("-;-;-;-;-;-;-");
        // The built-in calendars are made on first request.
        resource->timeOffString();
        resource->overtimeString();
    });
    EXPECT_FALSE(resource->hasScheduleExceptions());
    expectUndoable([&] { resource->setOvertimeString(changeStringWithEvents({"Late"})); });
    EXPECT_TRUE(resource->hasScheduleExceptions());
    EXPECT_EQ(resource->overtimeString(), changeStringWithEvents({"Late"}));
    EXPECT_EQ(resource->timeOffString(), changeStringWithEvents({}));
}

TEST_F(ResourceTest, OtherCalendarsAsADictionary)
{
    Ref<ZKResource> resource;
    edit([&] {
        resource = addResource(ZKResourceType::StaffRank);
        resource->setTimeOffString(changeStringWithEvents({"Off"}));
        resource->overtimeString();
    });
    EXPECT_FALSE(resource->otherCalendarsDict());

    // Nothing to remove or add, but still one bracketed change.
    ResourceNotificationCounter posts(ScheduleDidChangeNotification, resource->schedule().get());
    const std::string before = state();
    edit([&] { resource->setOtherCalendarsDict(std::nullopt); });
    EXPECT_EQ(posts.count, 1);
    EXPECT_EQ(state(), before);

    const std::string a1 = changeStringWithEvents({"A"});
    const std::string a2 = changeStringWithEvents({"A", "A again"});
    const std::string b = changeStringWithEvents({"B"});
    edit([&] { resource->setOtherCalendarsDict(ValueDictionary{{"Alpha", Value(a1)}, {"Gone", Value(b)}}); });
    const Ref<ZKCalendar> alpha = resource->schedule()->calendarNamed("Alpha");
    ASSERT_TRUE(alpha);

    expectUndoable([&] { resource->setOtherCalendarsDict(ValueDictionary{{"Alpha", Value(a2)}, {"Beta", Value(b)}}); });
    EXPECT_EQ(resource->otherCalendarsDict(), (ValueDictionary{{"Alpha", Value(a2)}, {"Beta", Value(b)}}));
    EXPECT_EQ(resource->schedule()->calendarNamed("Alpha"), alpha);
    EXPECT_FALSE(resource->schedule()->calendarNamed("Gone"));
    EXPECT_EQ(resource->timeOffString(), changeStringWithEvents({"Off"}));

    document.undo->undo();
    EXPECT_EQ(resource->otherCalendarsDict(), (ValueDictionary{{"Alpha", Value(a1)}, {"Gone", Value(b)}}));
    EXPECT_EQ(resource->valueForKey("otherCalendarsDict").dictionaryValue(),
              (ValueDictionary{{"Alpha", Value(a1)}, {"Gone", Value(b)}}));
}

TEST_F(ResourceTest, KeyValueAccessIgnoresNullNumbers)
{
    Ref<ZKResource> resource;
    edit([&] { resource = staff("K", 0.5, 0.9); });
    const std::string before = state();
    edit([&] {
        for (const char* key : {"unitsAvailable", "efficiency", "costPerUse", "costPerHour"})
            resource->setValue(Value(), key);
    });
    EXPECT_EQ(state(), before);
    expectUndoable([&] { resource->setValue(Value(0.75), "unitsAvailable"); });
    EXPECT_EQ(resource->unitsAvailable(), 0.75);
    // The number forms of the rates store the single-precision value.
    edit([&] { resource->setValue(Value(0.1), "costPerHourNumber"); });
    EXPECT_EQ(resource->costPerHour(), double(0.1f));
    EXPECT_EQ(resource->valueForKey("costPerHourNumber"), Value(double(0.1f)));
}

} // namespace
} // namespace zk
