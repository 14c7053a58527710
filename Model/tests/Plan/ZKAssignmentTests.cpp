#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zk::test {
namespace {

using test::hour;

class AssignmentTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            task = addTask(ZKTask::StandardTask);
            ann = addResource(ZKResourceType::StaffRank);
            bob = addResource(ZKResourceType::StaffRank);
        });
        settle();
    }

    Ref<ZKAssignment> assign(const Ref<ZKTask>& to, double units, const Ref<ZKResource>& resource)
    {
        Ref<ZKAssignment> made;
        edit([&] { made = ZKAssignment::assignmentWithTask(to, units, resource); });
        return made;
    }

    // A general assignment of a two-member group, the members at 0.4 and 0.6.
    Ref<ZKAssignment> assignGroupWithMembers()
    {
        edit([&] {
            group = addResource(ZKResourceType::GroupRank);
            memberA = addResource(ZKResourceType::StaffRank, group);
            memberB = addResource(ZKResourceType::StaffRank, group);
        });
        Ref<ZKAssignment> general = assign(task, 1.0, group);
        edit([&] {
            general->setSpecificAssignments(ZKAssignment::List{
                ZKAssignment::ghostAssignmentWithTask(task, 0.4, memberA),
                ZKAssignment::ghostAssignmentWithTask(task, 0.6, memberB)});
        });
        return general;
    }

    // Two working days, Monday 8:00 to Tuesday 17:00 of the standard week.
    // A fixed-duration task kept at two working days (Monday 8:00 to
    // Tuesday 17:00 from the plan's start).
    void giveTwoWorkingDays(const Ref<ZKTask>& t)
    {
        edit([&] { t->setDuration(16 * hour); });
    }

    Ref<ZKTask> task;
    Ref<ZKResource> ann;
    Ref<ZKResource> bob;
    Ref<ZKResource> group;
    Ref<ZKResource> memberA;
    Ref<ZKResource> memberB;
};

TEST_F(AssignmentTest, UnitsThatAreNotPositiveMakeNothing)
{
    for (double units : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(assign(task, units, ann)) << units;
        EXPECT_TRUE(task->assignments().empty()) << units;
        EXPECT_TRUE(ann->assignments().empty()) << units;
    }
}

TEST_F(AssignmentTest, AssigningAResourceAgainChangesTheExistingAssignment)
{
    Ref<ZKAssignment> first = assign(task, 0.5, ann);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isValid());
    Ref<ZKAssignment> second = assign(task, 0.75, ann);
    EXPECT_EQ(second, first);
    ASSERT_EQ(task->assignments().size(), 1u);
    EXPECT_EQ(ann->assignments().size(), 1u);
    EXPECT_EQ(first->unitsAssigned(), 0.75);
    EXPECT_EQ(task->assignmentForResource(*ann), first);
    EXPECT_FALSE(task->assignmentForResource(*bob));
}

TEST_F(AssignmentTest, AssigningAGroupTaskAssignsEveryLeafBelowIt)
{
    Ref<ZKTask> outer;
    Ref<ZKTask> inner;
    Ref<ZKTask> leaf1;
    Ref<ZKTask> leaf2;
    edit([&] {
        outer = addTask(ZKTask::Group);
        leaf1 = addTask(ZKTask::StandardTask, outer);
        inner = addTask(ZKTask::Group, outer);
        leaf2 = addTask(ZKTask::StandardTask, inner);
    });
    EXPECT_FALSE(assign(outer, 1.0, ann));
    EXPECT_TRUE(outer->assignments().empty());
    EXPECT_TRUE(inner->assignments().empty());
    EXPECT_TRUE(leaf1->assignmentForResource(*ann));
    EXPECT_TRUE(leaf2->assignmentForResource(*ann));
    EXPECT_EQ(ann->assignments().size(), 2u);

    bool removed = false;
    edit([&] { removed = ZKAssignment::removeAssignmentWithTask(outer, ann); });
    EXPECT_TRUE(removed);
    EXPECT_TRUE(ann->assignments().empty());
    EXPECT_FALSE(ZKAssignment::removeAssignmentWithTask(leaf1, ann));
}

TEST_F(AssignmentTest, AChunkStandsForItsWholeSplitTask)
{
    Ref<ZKTask> first = make<ZKTask>();
    Ref<ZKTask> second = make<ZKTask>();
    first->setEffort(3 * hour);
    second->setEffort(5 * hour);
    // Far enough from the first chunk not to be rejoined with it.
    second->setNoEarlierThanConstraintDate(make<ZKDateTime>(30, 0));
    edit([&] { task->setTaskType(ZKTask::StandardTask, true, std::vector<Ref<ZKTask>>{first, second}); });
    ASSERT_TRUE(task->isSplitTask());

    EXPECT_FALSE(assign(first, 0.5, ann));
    ASSERT_TRUE(first->assignmentForResource(*ann));
    ASSERT_TRUE(second->assignmentForResource(*ann));
    const std::string assigned = dumpPlan(*project);

    edit([&] { first->assignmentForResource(*ann)->remove(); });
    EXPECT_FALSE(first->assignmentForResource(*ann));
    EXPECT_FALSE(second->assignmentForResource(*ann));
    EXPECT_TRUE(ann->assignments().empty());
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), assigned);
}

TEST_F(AssignmentTest, AssigningAndRemovingUndoAndRedoToTheSamePlan)
{
    const std::string empty = dumpPlan(*project);
    assign(task, 0.5, ann);
    const std::string assigned = dumpPlan(*project);
    EXPECT_NE(assigned, empty);
    EXPECT_EQ(document.undo->undoActionName(), "Assignment");
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), empty);
    document.undo->redo();
    EXPECT_EQ(dumpPlan(*project), assigned);

    edit([&] { task->assignments().front()->setUnitsAssigned(0); });
    EXPECT_EQ(dumpPlan(*project), empty);
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), assigned);
    EXPECT_EQ(task->assignments().front()->unitsAssigned(), 0.5);
}

TEST_F(AssignmentTest, UndoOfARemovalBringsBackTheSpecificAssignments)
{
    Ref<ZKAssignment> general = assignGroupWithMembers();
    const std::string before = dumpPlan(*project);
    ASSERT_EQ(memberA->assignments().size(), 1u);

    edit([&] { general->remove(); });
    EXPECT_FALSE(general->isValid());
    EXPECT_FALSE(general->specificAssignments());
    EXPECT_TRUE(memberA->assignments().empty());
    EXPECT_TRUE(memberB->assignments().empty());
    EXPECT_TRUE(group->assignments().empty());
    const std::string removed = dumpPlan(*project);

    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    ASSERT_TRUE(general->specificAssignments());
    EXPECT_EQ(general->specificAssignments()->size(), 2u);
    EXPECT_EQ(memberA->assignments().size(), 1u);
    EXPECT_EQ(memberB->assignments().size(), 1u);
    document.undo->redo();
    EXPECT_EQ(dumpPlan(*project), removed);
}

TEST_F(AssignmentTest, NewUnitsOfAGeneralAssignmentDropItsSpecificOnesUntilUndone)
{
    Ref<ZKAssignment> general = assignGroupWithMembers();
    const std::string before = dumpPlan(*project);
    edit([&] { general->setUnitsAssigned(2.0); });
    EXPECT_FALSE(general->specificAssignments());
    EXPECT_TRUE(memberA->assignments().empty());
    EXPECT_EQ(document.undo->undoActionName(), "Change Units Assigned");
    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    EXPECT_EQ(general->unitsAssigned(), 1.0);
}

TEST_F(AssignmentTest, RemovingOneSpecificAssignmentTakesOutAllOfItsGeneralAssignment)
{
    Ref<ZKAssignment> general = assignGroupWithMembers();
    Ref<ZKAssignment> first = general->specificAssignments()->front();
    EXPECT_EQ(general->specificAssignmentForResource(*memberA), first);
    EXPECT_EQ(task->specificAssignmentForResource(*memberA), first);
    EXPECT_TRUE(task->assignments().size() == 1 && memberA->assignments().size() == 1);

    edit([&] { first->remove(); });
    EXPECT_FALSE(general->specificAssignments());
    EXPECT_FALSE(first->generalAssignment());
    EXPECT_TRUE(memberA->assignments().empty());
    EXPECT_TRUE(memberB->assignments().empty());
    EXPECT_TRUE(general->isValid());
    EXPECT_EQ(group->assignments().size(), 1u);
}

TEST_F(AssignmentTest, AssignmentsFollowTheCapacityAndUndoRestoresTheirOwnUnits)
{
    Ref<ZKAssignment> full;
    Ref<ZKAssignment> half;
    Ref<ZKTask> other;
    edit([&] { other = addTask(ZKTask::StandardTask); });
    full = assign(task, 1.0, ann);
    half = assign(other, 0.5, ann);
    const std::string before = dumpPlan(*project);

    struct Step {
        double capacity, full, half;
    };
    // Raising: the full one follows, the half one stays; lowering below
    // both cuts both down.
    for (const Step& step : {Step{1.5, 1.5, 0.5}, Step{0.4, 0.4, 0.4}}) {
        edit([&] { ann->setUnitsAvailable(step.capacity); });
        EXPECT_EQ(full->unitsAssigned(), step.full) << step.capacity;
        EXPECT_EQ(half->unitsAssigned(), step.half) << step.capacity;
    }
    const std::string lowered = dumpPlan(*project);
    document.undo->undo();
    document.undo->undo();
    EXPECT_EQ(full->unitsAssigned(), 1.0);
    EXPECT_EQ(half->unitsAssigned(), 0.5);
    EXPECT_EQ(dumpPlan(*project), before);
    document.undo->redo();
    document.undo->redo();
    EXPECT_EQ(dumpPlan(*project), lowered);
}

TEST_F(AssignmentTest, MaterialsNeitherFollowCapacityNorRaiseIssues)
{
    Ref<ZKResource> cement;
    edit([&] { cement = addResource(ZKResourceType::MaterialRank); });
    Ref<ZKAssignment> bags = assign(task, 5, cement);
    EXPECT_EQ(cement->unitsAvailable(), 5);
    EXPECT_FALSE(task->hasIssuesOfKind(ZKTask::assignmentIssueKind));
    edit([&] { cement->setName("Cement"); });
    EXPECT_EQ(bags->unitsAssigned(), 5);
}

TEST_F(AssignmentTest, OverAllocationIsComparedInWholePercent)
{
    struct Case {
        double units;
        bool issue;
    };
    for (const Case& c : {Case{1.004, false}, Case{1.01, true}, Case{0.5, false}}) {
        Ref<ZKAssignment> a = assign(task, c.units, ann);
        EXPECT_EQ(task->hasIssuesOfKind(ZKTask::assignmentIssueKind), c.issue) << c.units;
    }
    edit([&] { ann->setUnitsAvailable(0.4); });
    EXPECT_FALSE(task->hasIssuesOfKind(ZKTask::assignmentIssueKind)) << "cut to the capacity";
    edit([&] { task->assignments().front()->setUnitsAssigned(2); });
    EXPECT_TRUE(task->hasIssuesOfKind(ZKTask::assignmentIssueKind));
    EXPECT_EQ(actual->errorCount(), 1u);
    edit([&] { task->assignments().front()->remove(); });
    EXPECT_FALSE(task->hasIssuesOfKind(ZKTask::assignmentIssueKind));
    EXPECT_EQ(actual->errorCount(), 0u);
}

TEST_F(AssignmentTest, BothFixedTasksRescaleUnitsToKeepEffortAndDates)
{
    edit([&] {
        task->setEffort(16 * hour);
        task->setResourceAssignmentType(ZKTask::BothFixed);
    });
    giveTwoWorkingDays(task);
    Ref<ZKAssignment> first = assign(task, 1.0, ann);
    EXPECT_EQ(first->unitsAssigned(), 1.0);

    Ref<ZKAssignment> second = assign(task, 1.0, bob);
    EXPECT_DOUBLE_EQ(first->unitsAssigned(), 0.5);
    EXPECT_DOUBLE_EQ(second->unitsAssigned(), 0.5);

    // Units typed by the user: the other assignment absorbs the change.
    edit([&] {
        first->setManuallyAdjustingUnitsAssigned(true);
        first->setUnitsAssigned(0.25);
        first->setManuallyAdjustingUnitsAssigned(false);
    });
    EXPECT_DOUBLE_EQ(second->unitsAssigned(), 0.75);

    edit([&] { first->remove(); });
    EXPECT_DOUBLE_EQ(second->unitsAssigned(), 1.0);
    EXPECT_EQ(task->effort(), 16 * hour);
}

TEST_F(AssignmentTest, FixedDurationTasksTakeTheirEffortFromTheUnits)
{
    edit([&] { task->setResourceAssignmentType(ZKTask::FixedDuration); });
    giveTwoWorkingDays(task);
    Ref<ZKAssignment> a = assign(task, 1.0, ann);
    EXPECT_EQ(task->effort(), 16 * hour);
    edit([&] { a->setUnitsAssigned(1.5); });
    EXPECT_EQ(task->effort(), 24 * hour);
    EXPECT_EQ(task->endDate()->dayNumber(), 1);
    document.undo->undo();
    EXPECT_EQ(a->unitsAssigned(), 1.0);
    EXPECT_EQ(task->effort(), 16 * hour);
}

TEST_F(AssignmentTest, MaterialTimeIsUnitsTimesTheTaskDuration)
{
    Ref<ZKResource> cement;
    edit([&] { cement = addResource(ZKResourceType::MaterialRank); });
    Ref<ZKAssignment> bags = assign(task, 3, cement);
    Ref<ZKAssignment> staff = assign(task, 0.5, ann);
    staff->setTimeSpent(-5);
    EXPECT_EQ(staff->timeSpent(), 0);
    staff->setTimeSpent(4 * hour);
    EXPECT_EQ(staff->totalEffort(), 4 * hour);
    EXPECT_EQ(staff->totalDuration(), 8 * hour);
    EXPECT_EQ(bags->timeSpent(), 3 * task->duration());
}

TEST_F(AssignmentTest, CostsChargeHoursAndUsesPerUnit)
{
    edit([&] {
        ann->setCostPerHour(10);
        ann->setCostPerUse(7);
    });
    Ref<ZKAssignment> a = assign(task, 2, ann);
    a->setTimeSpent(3 * hour);
    EXPECT_EQ(a->totalCost(), 3 * 10 + 2 * 7);
    EXPECT_EQ(ann->currentTotalCost(), 3 * 10 + 2 * 7);
    EXPECT_EQ(ann->totalHours(), 3 * hour);
    EXPECT_EQ(ann->totalAssignments(), 2);
}

TEST_F(AssignmentTest, LocalAssignmentsAreEqualByIdsAndUnitsExternalOnesOnlyToThemselves)
{
    Ref<ZKAssignment> a = ZKAssignment::ghostAssignmentWithTask(task, 0.5, ann);
    Ref<ZKAssignment> b = ZKAssignment::ghostAssignmentWithTask(task, 0.5, ann);
    Ref<ZKAssignment> c = ZKAssignment::ghostAssignmentWithTask(task, 0.6, ann);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));

    Ref<ZKResource> outsider = make<ZKResource>();
    Ref<ZKAssignment> external = ZKAssignment::ghostAssignmentWithTask(task, 0.5, outsider);
    Ref<ZKAssignment> twin = ZKAssignment::ghostAssignmentWithTask(task, 0.5, outsider);
    EXPECT_TRUE(external->isExternal());
    EXPECT_TRUE(external->isEqual(*external));
    EXPECT_FALSE(external->isEqual(*twin));
    EXPECT_FALSE(a->isEqual(*external));
}

TEST_F(AssignmentTest, SpecificAssignmentsAreFullySpecifiedWithinATenThousandth)
{
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        memberA = addResource(ZKResourceType::StaffRank, group);
        memberB = addResource(ZKResourceType::StaffRank, group);
    });
    struct Case {
        double a, b;
        bool full;
    };
    for (const Case& c : {Case{0.6, 0.39995, true}, Case{0.6, 0.3, false}, Case{0.6, 0.4, true}}) {
        Ref<ZKAssignment> general = ZKAssignment::ghostAssignmentWithTask(task, 1.0, group);
        general->setSpecificAssignments(ZKAssignment::List{ZKAssignment::ghostAssignmentWithTask(task, c.a, memberA),
                                                           ZKAssignment::ghostAssignmentWithTask(task, c.b, memberB)});
        EXPECT_EQ(general->specificAssignmentsFullySpecified(), c.full) << c.b;
    }
    EXPECT_TRUE(ZKAssignment::ghostAssignmentWithTask(task, 5, ann)->specificAssignmentsFullySpecified());
}

TEST_F(AssignmentTest, ArchiveDictionaryRoundTripsAndMalformedOnesChangeNothing)
{
    Ref<ZKAssignment> general = assignGroupWithMembers();
    const ValueDictionary archived = general->archiveDictionary();
    EXPECT_EQ(archived.at("id").integerValue(), group->objectId());

    // Units are read back as 32-bit floats.
    Ref<ZKAssignment> copy = ZKAssignment::ghostAssignmentWithTask(task, 0.5, group);
    Error error;
    bool loaded = false;
    edit([&] { loaded = copy->loadFromArchiveDictionary(archived, &error); });
    ASSERT_TRUE(loaded) << error.localizedDescription;
    EXPECT_EQ(copy->unitsAssigned(), 1.0);
    ASSERT_TRUE(copy->specificAssignments());
    ASSERT_EQ(copy->specificAssignments()->size(), 2u);
    EXPECT_EQ(copy->specificAssignments()->at(1)->resource(), memberB);
    EXPECT_FLOAT_EQ(float(copy->specificAssignments()->at(1)->unitsAssigned()), 0.6f);
    EXPECT_FALSE(copy->specificAssignments()->at(1)->isValid()) << "the copy is a ghost";

    auto withSpecific = [&](Value entry) {
        ValueDictionary d{{"units", Value(1.0)}};
        d["specifics"] = Value(ValueArray{std::move(entry)});
        return d;
    };
    const std::vector<ValueDictionary> malformed = {
        {},
        {{"units", Value("lots")}},
        {{"units", Value(-1.0)}},
        {{"units", Value(std::numeric_limits<double>::infinity())}},
        {{"units", Value(1.0)}, {"specifics", Value("none")}},
        withSpecific(Value(3)),
        withSpecific(Value(ValueDictionary{{"units", Value(0.5)}})),
        withSpecific(Value(ValueDictionary{{"id", Value(987654)}, {"units", Value(0.5)}})),
        withSpecific(Value(ValueDictionary{{"id", Value((long long)memberA->objectId())}})),
    };
    for (size_t i = 0; i < malformed.size(); ++i) {
        Ref<ZKAssignment> target = ZKAssignment::ghostAssignmentWithTask(task, 0.25, group);
        Error refusal;
        bool loaded = true;
        edit([&] { loaded = target->loadFromArchiveDictionary(malformed[i], &refusal); });
        EXPECT_FALSE(loaded) << i;
        EXPECT_FALSE(refusal.localizedDescription.empty()) << i;
        EXPECT_EQ(target->unitsAssigned(), 0.25) << i;
        EXPECT_FALSE(target->specificAssignments()) << i;
    }
}

TEST_F(AssignmentTest, DuplicatedAssignmentsCarryUnitsAndSpecificOnes)
{
    Ref<ZKAssignment> general = assignGroupWithMembers();
    Ref<ZKTask> other;
    edit([&] { other = addTask(ZKTask::StandardTask); });
    edit([&] { ZKAssignment::duplicateAssignments({general}, other); });
    Ref<ZKAssignment> copy = other->assignmentForResource(*group);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isValid());
    ASSERT_TRUE(copy->specificAssignments());
    EXPECT_EQ(copy->specificAssignments()->size(), 2u);
    EXPECT_EQ(memberA->assignments().size(), 2u);
    EXPECT_EQ(memberA->assignmentsForTask(*other).size(), 1u);
}

TEST_F(AssignmentTest, AResourceLeavingThePlanLeavesItsTasks)
{
    assign(task, 1.0, ann);
    edit([&] { ann->deleteSelf(); });
    EXPECT_TRUE(task->assignments().empty());
    EXPECT_TRUE(ann->assignments().empty());
    document.undo->undo();
    EXPECT_EQ(task->assignments().size(), 1u);
}

TEST_F(AssignmentTest, AResourceListsItsTasksAndTheirAssignments)
{
    Ref<ZKAssignment> first = ZKAssignment::ghostAssignmentWithTask(task, 0.5, ann);
    Ref<ZKAssignment> second = ZKAssignment::ghostAssignmentWithTask(task, 0.3, ann);
    edit([&] {
        first->instantiate();
        second->instantiate();
    });
    EXPECT_EQ(ann->assignmentForTask(*task), first);
    EXPECT_EQ(ann->assignmentsForTask(*task), (ZKAssignment::List{first, second}));
    EXPECT_EQ(ann->assignedTasks(), (std::vector<Ref<ZKTask>>{task, task}));
    EXPECT_TRUE(bob->assignmentsForTask(*task).empty());
    EXPECT_FALSE(bob->assignmentForTask(*task));
}

TEST_F(AssignmentTest, AddingAnAssignmentAnnouncesTotalsAroundTheListChange)
{
    edit([&] {
        group = addResource(ZKResourceType::GroupRank);
        memberA = addResource(ZKResourceType::StaffRank, group);
    });
    std::vector<std::string> heard;
    auto listen = [&](const Ref<ZKResource>& who, const std::string& name, const char* key) {
        auto record = [&heard, name](const KeyValueChangeInfo& info) {
            heard.push_back(name + (info.isPrior ? " will " : " did ") + info.keyPath);
        };
        return who->addObserver(record, key, KeyValueObservingOptionPrior);
    };
    std::vector<std::pair<Ref<ZKResource>, KeyValueObserverToken>> tokens{
        {memberA, listen(memberA, "member", "currentTotalCost")},
        {memberA, listen(memberA, "member", "assignments")},
        {group, listen(group, "group", "currentTotalCost")},
    };
    assign(task, 1.0, memberA);
    for (auto& [who, token] : tokens)
        who->removeObserver(token);
    const std::vector<std::string> expected = {
        "member will currentTotalCost", "group will currentTotalCost", "member will assignments",
        "member did assignments",       "member did currentTotalCost", "group did currentTotalCost",
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(AssignmentTest, OnlyMaterialsAnnounceTheirUnitsWhenAssigned)
{
    Ref<ZKResource> cement;
    edit([&] { cement = addResource(ZKResourceType::MaterialRank); });
    for (const Ref<ZKResource>& resource : {ann, cement}) {
        bool heard = false;
        const KeyValueObserverToken token =
            resource->addObserver([&](const KeyValueChangeInfo&) { heard = true; }, "unitsAvailableForBinding");
        assign(task, 2, resource);
        resource->removeObserver(token);
        EXPECT_EQ(heard, resource->isMaterial()) << resource->name();
    }
}

} // namespace
} // namespace zk::test
