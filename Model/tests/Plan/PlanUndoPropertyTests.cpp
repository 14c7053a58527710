// Random plans under random edits of every kind the model offers, each edit
// one undo group: the group sums hold after each edit, undoing everything
// gives back the starting plan exactly and redoing everything the final one.
// Also the edits the model refuses: reported through the document, nothing
// changed.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zk::test {
namespace {

using test::hour;

std::vector<Ref<ZKTask>> childTasks(const ZKTask& task)
{
    std::vector<Ref<ZKTask>> result;
    if (const auto& items = task.children()) {
        for (const auto& item : *items)
            result.push_back(dynamicRefCast<ZKTask>(item));
    }
    return result;
}

// The first group (or split task) whose effort, effort done or fixed cost
// differs from its children's sums, described; "" when all hold.
std::string firstWrongUndoSum(const ZKTask& task)
{
    for (const auto& child : childTasks(task)) {
        std::string wrong = firstWrongUndoSum(*child);
        if (!wrong.empty())
            return wrong;
    }
    if (!task.children())
        return {};
    double effort = 0, done = 0, cost = 0;
    for (const auto& child : childTasks(task)) {
        effort += child->effort();
        done += child->isMilestone() || child->effort() == 0 ? 0 : child->effortDone();
        cost += child->totalCost();
    }
    const auto off = [](double stored, double sum) {
        return std::abs(stored - sum) > 1e-6 * std::max(1.0, std::abs(sum));
    };
    std::ostringstream out;
    if (off(task.effort(), effort))
        out << "task#" << task.objectId() << " effort " << task.effort() << " but children " << effort;
    else if (off(task.effortDone(), done))
        out << "task#" << task.objectId() << " effort done " << task.effortDone() << " but children " << done;
    else if (!task.isSplitTask() && off(task.totalCost(), cost))
        out << "task#" << task.objectId() << " cost " << task.totalCost() << " but children " << cost;
    return out.str();
}

class PlanUndoPropertyTest : public PlanTest {
protected:
    size_t pick(size_t n) { return n == 0 ? 0 : size_t(rng() % n); }
    double hours(int most) { return double(1 + pick(size_t(most))) * hour; }
    Ref<ZKDateTime> someDay() { return make<ZKDateTime>(int64_t(pick(30)), int64_t(8 + pick(9)) * int64_t(hour)); }

    template <class Keep>
    Ref<ZKTask> anyTask(const Keep& keep)
    {
        std::vector<Ref<ZKTask>> candidates;
        for (const auto& task : actual->rootTask()->allTasksButSelf()) {
            if (keep(*task))
                candidates.push_back(task);
        }
        return candidates.empty() ? nullptr : candidates[pick(candidates.size())];
    }

    template <class Keep>
    Ref<ZKResource> anyResource(const Keep& keep)
    {
        std::vector<Ref<ZKResource>> candidates;
        for (const auto& resource : actual->rootResource()->allResourcesButSelf()) {
            if (keep(*resource))
                candidates.push_back(resource);
        }
        return candidates.empty() ? nullptr : candidates[pick(candidates.size())];
    }

    static bool isLeafWork(const ZKTask& t) { return !t.children() && !t.isMilestone() && !t.isHammock(); }
    static bool isPlainGroup(const ZKTask& t) { return t.children() && !t.isSplitTask(); }
    static bool isWhole(const ZKTask& t) { return !t.isSplitChunk(); }

    Ref<ZKTask> anyGroupOrRoot()
    {
        Ref<ZKTask> group = anyTask(isPlainGroup);
        return group && pick(4) != 0 ? group : actual->rootTask();
    }

    Ref<ZKResource> anyGroupResourceOrRoot()
    {
        Ref<ZKResource> group = anyResource([](const ZKResource& r) { return r.resourceTypeRank() == ZKResourceType::GroupRank; });
        return group && pick(2) != 0 ? group : actual->rootResource();
    }

    Ref<ZKTask> detachedTask()
    {
        Ref<ZKTask> task = make<ZKTask>();
        task->setEffort(hours(8));
        return task;
    }

    void buildPlan()
    {
        // Groups several levels deep.
        for (int i = 0; i < 6; ++i)
            addTask(ZKTask::Group, anyGroupOrRoot());
        for (int i = 0; i < 16; ++i) {
            Ref<ZKTask> task = addTask(pick(5) == 0 ? ZKTask::Milestone : ZKTask::StandardTask, anyGroupOrRoot());
            task->setTitle("task " + std::to_string(i));
            if (!task->isMilestone()) {
                task->setEffort(hours(16));
                task->setEffortDone(double(pick(3)) * hour);
            }
            task->setStaticCost(double(pick(5)) * 12.5);
        }
        team = addResource(ZKResourceType::GroupRank);
        team->setName("Team");
        for (int i = 0; i < 3; ++i) {
            Ref<ZKResource> member = addResource(ZKResourceType::StaffRank, team);
            member->setName("Member " + std::to_string(i));
            member->setCostPerHour(double(10 + 5 * i));
        }
        Ref<ZKResource> solo = addResource(ZKResourceType::StaffRank);
        solo->setName("Solo");
        solo->setCostPerUse(40);
        Ref<ZKResource> truck = addResource(ZKResourceType::EquipmentRank);
        truck->setName("Truck");
        Ref<ZKResource> paint = addResource(ZKResourceType::MaterialRank);
        paint->setName("Paint");
        paint->setCostPerUse(3);
        for (int i = 0; i < 8; ++i)
            assignSomething();
        for (int i = 0; i < 2; ++i)
            assignSpecifically();
        for (int i = 0; i < 4; ++i)
            linkSomething();
    }

    void assignSomething()
    {
        Ref<ZKTask> task = anyTask([](const ZKTask& t) { return isLeafWork(t) && isWhole(t); });
        Ref<ZKResource> resource = anyResource([](const ZKResource&) { return true; });
        if (task && resource)
            ZKAssignment::assignmentWithTask(task, 0.25 * double(1 + pick(4)), resource);
    }

    // A general assignment of the team with specific assignments of two of
    // its members, made as the change log writes it.
    void assignSpecifically()
    {
        Ref<ZKTask> task = anyTask([](const ZKTask& t) { return isLeafWork(t) && isWhole(t); });
        if (!task)
            return;
        const auto members = team->childResources();
        if (members.size() < 2)
            return;
        ZKAssignment::removeAssignmentWithTask(task, team);
        const std::string text = std::to_string(team->objectId()) + "[" + std::to_string(members[0]->objectId()) +
                                 " {" + std::to_string(10 * (1 + pick(9))) + "}; " +
                                 std::to_string(members.back()->objectId()) + " {50}]";
        ZKAssignment::assignmentsForChangelogString(text, task, true);
    }

    void linkSomething()
    {
        Ref<ZKTask> a = anyTask(isWhole);
        Ref<ZKTask> b = anyTask(isWhole);
        if (a && b && b->wouldBeAllowedPrerequisite(*a) && !b->prerequisiteForTask(*a) && !a->prerequisiteForTask(*b))
            ZKDependency::dependencyWithPrerequisite(a, b, int32_t(pick(4)));
    }

    Ref<ZKAssignment> anyAssignment()
    {
        Ref<ZKTask> task = anyTask([](const ZKTask& t) { return !t.assignments().empty(); });
        return task ? task->assignments()[pick(task->assignments().size())] : nullptr;
    }

    // One random edit; answers its kind for the failure message.
    std::string randomEdit()
    {
        const auto leaf = [](const ZKTask& t) { return isLeafWork(t); };
        const auto wholeLeaf = [](const ZKTask& t) { return isLeafWork(t) && isWhole(t); };
        switch (pick(34)) {
        case 0:
            // A task's first title is part of making it and has no undo
            // step of its own, so only titled tasks are renamed here.
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return isWhole(t) && !t.title().empty(); }))
                t->setTitle("title " + std::to_string(pick(100)));
            return "title";
        case 1:
            if (Ref<ZKTask> t = anyTask(leaf))
                t->setEffort(hours(20));
            return "effort";
        case 2:
            if (Ref<ZKTask> t = anyTask(leaf))
                t->setEffortDone(double(pick(6)) * hour);
            return "effort done";
        case 3:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return isLeafWork(t) && t.isStandardTask(); })) {
                const size_t which = pick(3);
                if (which == 0)
                    t->setMinEffortEstimate(hours(4));
                else if (which == 1)
                    t->setExpectedEffortEstimate(hours(8));
                else
                    t->setMaxEffortEstimate(hours(16));
            }
            return "estimate";
        case 4:
            if (Ref<ZKTask> t = anyTask(wholeLeaf))
                t->setDuration(hours(24));
            return "duration";
        case 5:
            if (Ref<ZKTask> t = anyTask(wholeLeaf))
                t->setStaticCost(double(pick(9)) * 7.25);
            return "fixed cost";
        case 6:
            if (Ref<ZKTask> t = anyTask(isWhole))
                t->setPriority(int32_t(pick(1000)));
            return "priority";
        case 7:
            if (Ref<ZKTask> t = anyTask(isWhole))
                t->setScheduleType(int32_t(pick(2)));
            return "schedule type";
        case 8:
            if (Ref<ZKTask> t = anyTask(wholeLeaf))
                t->setResourceAssignmentType(int32_t(pick(3)));
            return "assignment type";
        case 9: {
            Ref<ZKTask> t = anyTask([](const ZKTask& t) { return isWhole(t) && !isPlainGroup(t); });
            if (t)
                t->setTaskType(pick(3));
            return "task type";
        }
        case 10:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return t.isStandardTask() && !t.children(); }))
                t->setTaskType(ZKTask::StandardTask, true, std::vector<Ref<ZKTask>>{detachedTask(), detachedTask()});
            return "split";
        case 11:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return t.isSplitTask(); }))
                t->setTaskType(ZKTask::StandardTask, false);
            return "rejoin";
        case 12:
            if (Ref<ZKTask> t = anyTask(wholeLeaf)) {
                if (pick(2) == 0)
                    t->setNoEarlierThanConstraintDate(pick(4) == 0 ? nullptr : someDay());
                else
                    t->setNoLaterThanConstraintDate(pick(4) == 0 ? nullptr : someDay());
                t->setNoEarlierThanConstrainedTaskEnd(int32_t(pick(2)));
            }
            return "constraint";
        case 13:
            if (Ref<ZKTask> t = anyTask(wholeLeaf)) {
                if (pick(2) == 0)
                    t->setStartLockedDate(pick(3) == 0 ? nullptr : someDay());
                else
                    t->setEndLockedDate(pick(3) == 0 ? nullptr : someDay());
            }
            return "lock";
        case 14:
            linkSomething();
            return "link";
        case 15:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return !t.prerequisites().empty(); })) {
                Ref<ZKDependency> link = t->prerequisites()[pick(t->prerequisites().size())];
                switch (pick(3)) {
                case 0:
                    ZKDependency::removeDependencyWithPrerequisite(link->prerequisite(), *t);
                    break;
                case 1:
                    link->setDependencyKind(int32_t(pick(4)));
                    break;
                default:
                    link->setLeadTimePercentage(int32_t(pick(5)) * 25);
                }
            }
            return "link change";
        case 16:
            assignSomething();
            return "assign";
        case 17:
            if (Ref<ZKAssignment> a = anyAssignment())
                ZKAssignment::removeAssignmentWithTask(a->task(), a->resource());
            return "unassign";
        case 18:
            if (Ref<ZKAssignment> a = anyAssignment())
                a->setUnitsAssigned(0.25 * double(1 + pick(8)));
            return "units";
        case 19:
            assignSpecifically();
            return "specific assignment";
        case 20:
            if (Ref<ZKResource> r = anyResource([](const ZKResource&) { return true; }))
                r->setName("resource " + std::to_string(pick(100)));
            return "resource name";
        case 21:
            if (Ref<ZKResource> r = anyResource([](const ZKResource& r) { return r.countOfChildren() == 0; }))
                r->setUnitsAvailable(0.5 * double(1 + pick(4)));
            return "resource units";
        case 22:
            if (Ref<ZKResource> r = anyResource([](const ZKResource&) { return true; })) {
                if (pick(2) == 0)
                    r->setCostPerHour(double(pick(50)));
                else
                    r->setCostPerUse(double(pick(20)));
            }
            return "resource rate";
        case 23:
            if (Ref<ZKResource> r = anyResource([](const ZKResource& r) { return !r.isMaterial(); }))
                r->setEfficiency(0.5 + 0.25 * double(pick(4)));
            return "resource efficiency";
        case 24:
            if (Ref<ZKResource> r = anyResource([](const ZKResource& r) { return r.countOfChildren() == 0; }))
                r->setStandardHoursString(pick(2) == 0 ? "7:00-12:00, 13:00-16:00" : "9:00-17:00");
            return "resource schedule";
        case 25:
        case 26:
            addTask(pick(3) == 0 ? ZKTask::Milestone : ZKTask::StandardTask, anyGroupOrRoot())->setEffort(hours(10));
            return "insert task";
        case 27: {
            Ref<ZKTask> task = anyTask(isWhole);
            Ref<ZKTask> into = anyGroupOrRoot();
            if (task && task != into && !into->isAncestor(task.get()) && !task->isAncestor(into.get()))
                into->insertObject(task, pick(into->countOfChildren() + 1));
            return "move task";
        }
        case 28: {
            const bool groupsToo = pick(4) == 0;
            if (Ref<ZKTask> t = anyTask([&](const ZKTask& t) { return isWhole(t) && (groupsToo || !t.hasChildren()); }))
                t->deleteSelf();
            return "delete task";
        }
        case 29: {
            Ref<ZKResource> r = addResource(pick(3) == 0 ? ZKResourceType::MaterialRank : ZKResourceType::StaffRank,
                                            anyGroupResourceOrRoot());
            r->setName("new " + std::to_string(pick(100)));
            return "insert resource";
        }
        case 30: {
            Ref<ZKResource> r = anyResource([&](const ZKResource& r) { return r.countOfChildren() == 0 && &r != team.get(); });
            Ref<ZKResource> into = anyGroupResourceOrRoot();
            if (r && r->parentResource() != into)
                into->insertObject(r, into->countOfChildren());
            return "move resource";
        }
        case 31:
            if (Ref<ZKResource> r = anyResource([&](const ZKResource& r) { return &r != team.get(); }))
                r->deleteSelf();
            return "delete resource";
        case 32:
            if (Ref<ZKTask> t = anyTask([](const ZKTask& t) { return isWhole(t) && t.isStandardTask() && !t.children(); }))
                t->insertObject(detachedTask(), 0);
            return "first child";
        default:
            actual->rootTask()->clearLevelingForTasks(nullptr);
            return "clear leveling";
        }
    }

    std::string dump()
    {
        return dumpPlan(*project) + dumpResourceDetails(*actual->rootResource());
    }

    Ref<ZKResource> team;
    std::mt19937 rng;
};

TEST_F(PlanUndoPropertyTest, UndoingEveryEditRestoresThePlanAndRedoingRestoresTheEnd)
{
    for (const unsigned seed : {7u, 20261216u, 424242u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        rng.seed(seed);
        edit([&] { buildPlan(); });
        ASSERT_EQ(firstWrongUndoSum(*actual->rootTask()), "");
        settle();
        const std::string start = dump();

        constexpr int steps = 160;
        for (int step = 0; step < steps; ++step) {
            const std::string before = dump();
            std::string kind;
            edit([&] { kind = randomEdit(); });
            ASSERT_EQ(firstWrongUndoSum(*actual->rootTask()), "") << "after step " << step << ", " << kind;
            // Each edit undone and redone at once names the kind that breaks;
            // an edit that changed nothing may have left no undo group.
            const std::string after = dump();
            if (after != before) {
                document.undo->undo();
                RunLoop::main().runUntilIdle();
                ASSERT_EQ(dump(), before) << "undoing step " << step << ", " << kind;
                document.undo->redo();
                RunLoop::main().runUntilIdle();
                ASSERT_EQ(dump(), after) << "redoing step " << step << ", " << kind;
            }
        }
        const std::string end = dump();

        while (document.undo->canUndo()) {
            document.undo->undo();
            RunLoop::main().runUntilIdle();
            ASSERT_EQ(firstWrongUndoSum(*actual->rootTask()), "") << "undoing";
        }
        ASSERT_EQ(dump(), start);

        while (document.undo->canRedo()) {
            document.undo->redo();
            RunLoop::main().runUntilIdle();
            ASSERT_EQ(firstWrongUndoSum(*actual->rootTask()), "") << "redoing";
        }
        ASSERT_EQ(dump(), end);

        // A fresh plan for the next seed.
        edit([&] {
            for (const auto& task : childTasks(*actual->rootTask()))
                task->deleteSelf();
            for (const auto& resource : actual->rootResource()->childResources())
                resource->deleteSelf();
        });
        settle();
        EXPECT_TRUE(document.presentedErrors.empty());
    }
}

// Edits the model refuses: each is shown through the document as an error
// of domain "Zarvik" and code 1, and leaves the plan as it was.
class RefusedEditTest : public PlanTest {};

TEST_F(RefusedEditTest, RefusedEditsAreReportedAndChangeNothing)
{
    Ref<ZKTask> group, leaf;
    Ref<ZKResource> team, member;
    edit([&] {
        group = addTask(ZKTask::Group);
        leaf = addTask(ZKTask::StandardTask, group);
        leaf->setEffort(5 * hour);
        team = addResource(ZKResourceType::GroupRank);
        member = addResource(ZKResourceType::StaffRank, team);
    });
    settle();

    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"effort on a group", [&] { group->setEffort(3 * hour); }},
        {"duration on a group", [&] { group->setDuration(3 * hour); }},
        {"negative effort", [&] { leaf->setEffort(-hour); }},
        {"not-a-number effort", [&] { leaf->setEffort(std::nan("")); }},
        {"negative remaining effort", [&] { leaf->setEffortRemaining(-20 * hour); }},
        {"group into its own member", [&] { member->insertObject(team, 0); }},
        {"group into itself", [&] { team->insertObject(team, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document.presentedErrors.clear();
        const std::string before = dumpPlan(*project) + dumpResourceDetails(*actual->rootResource());
        edit(c.change);
        ASSERT_EQ(document.presentedErrors.size(), 1u);
        EXPECT_EQ(document.presentedErrors[0].domain, "Zarvik");
        EXPECT_EQ(document.presentedErrors[0].code, 1);
        EXPECT_FALSE(document.presentedErrors[0].localizedDescription.empty());
        EXPECT_EQ(dumpPlan(*project) + dumpResourceDetails(*actual->rootResource()), before);
        settle();
    }
}

}  // namespace
}  // namespace zk::test
