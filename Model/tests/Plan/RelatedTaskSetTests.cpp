#include "Model/Plan/ZKRelatedTaskSet.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::PlanTest;

using test::hour;

class RelatedTaskSetTest : public PlanTest {
protected:
    Ref<ZKTask> addWorkTask(double hours, std::initializer_list<Ref<ZKResource>> resources = {})
    {
        Ref<ZKTask> task = addTask(ZKTask::StandardTask);
        task->setEffort(hours * hour);
        for (const auto& resource : resources)
            ZKAssignment::assignmentWithTask(task, 1.0, resource);
        return task;
    }
    static std::vector<ZKTask*> membersOf(const ZKRelatedTaskSet& set)
    {
        std::vector<ZKTask*> members;
        for (const auto& task : set.tasks())
            members.push_back(task.get());
        return members;
    }
    static ZKRelatedTaskSet::Sets distribute(std::initializer_list<Ref<ZKTask>> tasks)
    {
        ZKRelatedTaskSet::Sets sets;
        for (const auto& task : tasks)
            ZKRelatedTaskSet::addTask(task, sets);
        return sets;
    }
};

TEST_F(RelatedTaskSetTest, OverlapRelatesOnlyThroughACommonResource)
{
    Ref<ZKResource> ann, bob;
    Ref<ZKTask> a, b, c;
    edit([&] {
        ann = addResource(0);
        bob = addResource(0);
        a = addWorkTask(8, {ann});
        b = addWorkTask(8, {bob});
        c = addWorkTask(8, {ann});
    });
    const ZKRelatedTaskSet::Sets sets = distribute({a, b, c});
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(membersOf(*sets[0]), (std::vector<ZKTask*>{a.get(), c.get()}));
    EXPECT_EQ(membersOf(*sets[1]), (std::vector<ZKTask*>{b.get()}));
}

TEST_F(RelatedTaskSetTest, ATaskRelatedToTwoSetsMergesThemIntoTheFrontOne)
{
    Ref<ZKResource> ann, bob;
    Ref<ZKTask> a, b, both, lone;
    edit([&] {
        ann = addResource(0);
        bob = addResource(0);
        a = addWorkTask(8, {ann});
        b = addWorkTask(8, {bob});
        lone = addWorkTask(8);
        both = addWorkTask(8, {ann, bob});
    });
    ZKRelatedTaskSet::Sets sets = distribute({a, b, lone});
    ASSERT_EQ(sets.size(), 3u);
    const Ref<ZKRelatedTaskSet> front = sets[0];
    ZKRelatedTaskSet::addTask(both, sets);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0], front);
    EXPECT_EQ(membersOf(*sets[0]), (std::vector<ZKTask*>{a.get(), b.get(), both.get()}));
    EXPECT_EQ(membersOf(*sets[1]), (std::vector<ZKTask*>{lone.get()}));
    EXPECT_EQ(sets[0]->resources().size(), 2u);
}

// A task without assignments joins a set only through the dependency
// chains, in either direction and across several links.
TEST_F(RelatedTaskSetTest, TasksWithoutAssignmentsRelateThroughChainsOnly)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> first, middle, last, apart, before;
    edit([&] {
        ann = addResource(0);
        before = addWorkTask(8);
        first = addWorkTask(8, {ann});
        middle = addWorkTask(8);
        last = addWorkTask(8);
        apart = addWorkTask(8);
        ZKDependency::dependencyWithPrerequisite(before, first);
        ZKDependency::dependencyWithPrerequisite(first, middle);
        ZKDependency::dependencyWithPrerequisite(middle, last);
    });
    const ZKRelatedTaskSet::Sets sets = distribute({first, last, before, apart});
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(membersOf(*sets[0]), (std::vector<ZKTask*>{first.get(), last.get(), before.get()}));
    EXPECT_EQ(membersOf(*sets[1]), (std::vector<ZKTask*>{apart.get()}));
    const ZKTask::TaskSet& chain = sets[0]->prerequisiteChainForTask(last);
    EXPECT_EQ(chain.count(middle), 1u);
    EXPECT_EQ(chain.count(first), 1u);
    EXPECT_EQ(chain.count(apart), 0u);
}

// The set's window closes at the first task's no-later-than end (day 2,
// 8:00); tasks sharing the resource relate only when they start strictly
// before it.
TEST_F(RelatedTaskSetTest, AWindowThatOnlyTouchesDoesNotRelate)
{
    Ref<ZKResource> ann;
    Ref<ZKTask> bounded, touching, overlapping;
    edit([&] {
        ann = addResource(0);
        bounded = addWorkTask(8, {ann});
        bounded->setNoLaterThanConstraintDate(make<ZKDateTime>(int64_t(2), 8 * hour));
        touching = addWorkTask(8, {ann});
        touching->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(2), 8 * hour));
        overlapping = addWorkTask(8, {ann});
        overlapping->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(1), 16 * hour));
    });
    ZKRelatedTaskSet set;
    set.addTask(bounded);
    EXPECT_EQ(set.latestDate()->dayNumber(), 2);
    EXPECT_EQ(set.latestDate()->timeOfDay(), 8 * hour);
    EXPECT_FALSE(set.isRelatedTask(*touching));
    EXPECT_TRUE(set.isRelatedTask(*overlapping));
}

TEST_F(RelatedTaskSetTest, MergingWidensTheWindowAndKeepsCachedChains)
{
    Ref<ZKResource> ann, bob;
    Ref<ZKTask> early, late, pre;
    edit([&] {
        ann = addResource(0);
        bob = addResource(0);
        pre = addWorkTask(8);
        early = addWorkTask(8, {ann});
        early->setNoLaterThanConstraintDate(make<ZKDateTime>(int64_t(3), 17 * hour));
        late = addWorkTask(8, {bob});
        late->setNoEarlierThanConstraintDate(make<ZKDateTime>(int64_t(5), 8 * hour));
        ZKDependency::dependencyWithPrerequisite(pre, late);
    });
    ZKRelatedTaskSet into;
    const Ref<ZKDateTime> emptyStart = into.earliestDate();
    EXPECT_TRUE(emptyStart->isEqual(ZKDateTime::distantFuture().get()));
    EXPECT_TRUE(into.latestDate()->isEqual(ZKDateTime::distantPast().get()));
    into.addTask(early);
    ZKRelatedTaskSet other;
    other.addTask(late);
    into.addRelatedTaskSet(other);
    EXPECT_EQ(into.earliestDate()->dayNumber(), early->currentStartLimit()->dayNumber());
    EXPECT_TRUE(into.latestDate()->isEqual(ZKDateTime::distantFuture().get()));
    EXPECT_EQ(into.tasks().size(), 2u);
    EXPECT_EQ(into.dependencyChains().count(pre), 1u);
    EXPECT_EQ(into.prerequisiteChainForTask(late).count(pre), 1u);
}

} // namespace
} // namespace zk
