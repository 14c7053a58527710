// Slack and critical paths on the textbook network (working days of 8 h):
// A 3 d, then B 2 d and C 4 d, then D 1 d after both. A runs days 0-3, B
// 3-5, C 3-7 and D 7-8, so B has two days of slack and A-C-D is critical.

#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace zk {
namespace {

using test::hour;
using test::workingDay;

class SlackCriticalPathTest : public test::PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            a = task("A", 3 * workingDay);
            b = task("B", 2 * workingDay);
            c = task("C", 4 * workingDay);
            d = task("D", 1 * workingDay);
            ZKDependency::dependencyWithPrerequisite(a, b);
            ZKDependency::dependencyWithPrerequisite(a, c);
            ZKDependency::dependencyWithPrerequisite(b, d);
            ZKDependency::dependencyWithPrerequisite(c, d);
        });
        if (!actual->rootTask()->criticalPathRoot())
            edit([&] { actual->addCriticalPath(make<ZKCriticalPath>(*actual->rootTask())); });
        mainPath = actual->rootTask()->criticalPathRoot();
        ASSERT_TRUE(mainPath);
    }

    Ref<ZKTask> task(const std::string& title, double effort)
    {
        Ref<ZKTask> t = addTask(ZKTask::StandardTask);
        t->setTitle(title);
        t->setEffort(effort);
        return t;
    }

    // The working-day index and hour of a date.
    std::pair<int64_t, double> where(const Ref<ZKDateTime>& date) const
    {
        if (!date)
            return {-999, -1};
        return {actual->dayIndexOfDate(*date), date->timeOfDay() / hour};
    }

    std::set<std::string> titles(ZKCriticalPath& path)
    {
        std::set<std::string> result;
        for (const auto& t : path.pathContents())
            if (t != actual->rootTask())
                result.insert(t->title());
        return result;
    }

    void TearDown() override
    {
        for (auto& [t, token] : tokens)
            t->removeObserver(token);
        PlanTest::TearDown();
    }

    // Counts the "criticalPath" notices each task hears (did-change only).
    void watchNotices()
    {
        for (const auto& t : {a, b, c, d}) {
            ZKTask* raw = t.get();
            tokens.push_back({t, t->addObserver([this, raw](const KeyValueChangeInfo&) { ++notices[raw->title()]; },
                                                "criticalPath")});
        }
    }

    Ref<ZKTask> a, b, c, d;
    Ref<ZKCriticalPath> mainPath;
    std::map<std::string, int> notices;
    std::vector<std::pair<Ref<ZKTask>, KeyValueObserverToken>> tokens;
};

TEST_F(SlackCriticalPathTest, TextbookNetworkDatesAndSlack)
{
    struct Case {
        Ref<ZKTask> task;
        std::pair<int64_t, double> start, end;
        double freeSlack, totalSlack;
    };
    const Case cases[] = {
        {a, {0, 8}, {2, 17}, 0, 0},
        {b, {3, 8}, {4, 17}, 2 * workingDay, 2 * workingDay},
        {c, {3, 8}, {6, 17}, 0, 0},
        {d, {7, 8}, {7, 17}, 0, 0},
    };
    for (const auto& [t, start, end, freeSlack, totalSlack] : cases) {
        SCOPED_TRACE(t->title());
        EXPECT_EQ(where(t->startDate()), start);
        EXPECT_EQ(where(t->endDate()), end);
        EXPECT_DOUBLE_EQ(t->freeSlack(), freeSlack);
        EXPECT_DOUBLE_EQ(t->totalSlack(), totalSlack);
        EXPECT_DOUBLE_EQ(t->resourceConstrainedTotalSlackForCriticalPath(*mainPath), totalSlack);
    }
}

TEST_F(SlackCriticalPathTest, LateTasksHaveNegativeTotalButNoResourceConstrainedSlack)
{
    // D must end by noon of its day, four working hours before it can.
    edit([&] {
        d->setNoLaterThanConstraintDate(actual->dateWithDayIndex(7, 12 * hour));
        d->setNoLaterThanConstrainedTaskEnd(1);
    });
    for (const auto& t : {a, c, d}) {
        SCOPED_TRACE(t->title());
        EXPECT_DOUBLE_EQ(t->totalSlack(), -4 * hour);
        EXPECT_DOUBLE_EQ(t->resourceConstrainedTotalSlackForCriticalPath(*mainPath), 0);
    }
    EXPECT_DOUBLE_EQ(b->totalSlack(), 2 * workingDay - 4 * hour);
    EXPECT_EQ(titles(*mainPath), (std::set<std::string>{"A", "C", "D"}));
}

TEST_F(SlackCriticalPathTest, MainPathFollowsZeroSlackTasks)
{
    EXPECT_EQ(titles(*mainPath), (std::set<std::string>{"A", "C", "D"}));
    EXPECT_TRUE(a->isOnCriticalPath());
    EXPECT_FALSE(b->isOnCriticalPath());
    EXPECT_EQ(c->onCriticalPath(), mainPath);
    EXPECT_EQ(b->onCriticalPath(), nullptr);
    EXPECT_EQ(a->sharedCriticalPathWithTask(*d), mainPath);
    EXPECT_EQ(a->sharedCriticalPathWithTask(*b), nullptr);
}

// A path keeps a task's start and end limits apart: an as-late-as-possible
// task asks its start limit through its parent, and the root's end must not
// answer for the root's start, which would leave no slack to any such task.
TEST_F(SlackCriticalPathTest, LateScheduledTaskWithSlackIsOffThePath)
{
    Ref<ZKTask> e;
    edit([&] {
        e = task("E", workingDay);
        e->setScheduleType(ZKTask::AsLateAsPossible);
    });
    EXPECT_EQ(where(e->startDate()), (std::pair<int64_t, double>{7, 8}));
    EXPECT_DOUBLE_EQ(e->totalSlack(), 7 * workingDay);
    ZKCriticalPath ownLimits(*actual->rootTask());
    ownLimits.setMayAnswerWithTaskLimits(false);
    for (ZKCriticalPath* path : {mainPath.get(), &ownLimits}) {
        EXPECT_DOUBLE_EQ(e->resourceConstrainedTotalSlackForCriticalPath(*path), 7 * workingDay);
        EXPECT_EQ(titles(*path), (std::set<std::string>{"A", "C", "D"}));
    }
}

TEST_F(SlackCriticalPathTest, SlackLimitDecidesMembershipAndOnlyChangesAreTold)
{
    watchNotices();
    struct Case {
        double limit;
        bool bOnPath;
        int bNotices;
    };
    const Case cases[] = {{2 * workingDay - 1, false, 0}, {2 * workingDay, true, 1}, {-1, false, 2}};
    for (const auto& [limit, bOnPath, bNotices] : cases) {
        SCOPED_TRACE(limit);
        mainPath->setSlackLimit(limit);
        mainPath->recalculatePath();
        EXPECT_EQ(titles(*mainPath).count("B") == 1, bOnPath);
        EXPECT_EQ(notices["B"], bNotices);
        EXPECT_EQ(notices["A"] + notices["C"] + notices["D"], 0);
    }
    // Without a limit of its own the path follows the project's, at once:
    // the project's setter recalculates every path.
    project->setCriticalPathSlackLimit(2 * workingDay);
    EXPECT_DOUBLE_EQ(mainPath->slackLimit(), 2 * workingDay);
    EXPECT_TRUE(b->isOnCriticalPath());
    EXPECT_EQ(notices["B"], 3);
    project->setCriticalPathSlackLimit(2 * workingDay);
    EXPECT_EQ(notices["B"], 3);
}

TEST_F(SlackCriticalPathTest, ChunksScheduledInOppositeDirectionsDoNotHandTheQuestionBack)
{
    // Each chunk's slack goes through its neighbour in its own direction:
    // the first (as soon as possible) asks the second, the second (as late
    // as possible) would ask the first again.
    Ref<ZKTask> split;
    edit([&] { split = task("Split", 2 * workingDay); });
    edit([&] { split->splitAtDate(actual->dateWithDayIndex(0, 17 * hour), actual->dateWithDayIndex(2, 8 * hour), false); });
    ASSERT_TRUE(split->isSplitTask());
    const auto chunks = split->childTasks();
    ASSERT_EQ(chunks.size(), 2u);
    edit([&] { chunks[1]->setScheduleType(ZKTask::AsLateAsPossible); });
    mainPath->recalculatePath();
    for (const auto& chunk : chunks) {
        const double slack = chunk->resourceConstrainedTotalSlackForCriticalPath(*mainPath);
        EXPECT_TRUE(std::isfinite(slack) && slack >= 0) << slack;
    }
}

TEST_F(SlackCriticalPathTest, DisablingTellsEveryTaskAndHidesThePathFromViews)
{
    watchNotices();
    mainPath->setIsEnabled(false);
    EXPECT_EQ(notices, (std::map<std::string, int>{{"A", 1}, {"C", 1}, {"D", 1}}));
    EXPECT_EQ(a->onCriticalPath(), nullptr);
    EXPECT_TRUE(a->isOnCriticalPath());

    mainPath->setIsEnabled(true);
    EXPECT_EQ(notices, (std::map<std::string, int>{{"A", 2}, {"C", 2}, {"D", 2}}));
    EXPECT_EQ(a->onCriticalPath(), mainPath);

    mainPath->setPathColor(Color::withRed(1.0, 0.5, 0.5, 1.0));
    EXPECT_EQ(notices["A"], 2);
    mainPath->setPathColor(Color::withRed(0, 0, 1));
    EXPECT_EQ(notices, (std::map<std::string, int>{{"A", 3}, {"C", 3}, {"D", 3}}));
}

TEST_F(SlackCriticalPathTest, LeafStartingWithItsParentBringsTheParent)
{
    Ref<ZKTask> group, first;
    edit([&] {
        group = addTask(ZKTask::Group);
        group->setTitle("G");
        first = addTask(ZKTask::StandardTask, group);
        first->setTitle("G1");
        first->setEffort(workingDay);
        ZKDependency::dependencyWithPrerequisite(first, a);
    });
    mainPath->recalculatePath();
    EXPECT_EQ(titles(*mainPath), (std::set<std::string>{"A", "C", "D", "G", "G1"}));
}

TEST_F(SlackCriticalPathTest, PathColoursStepThroughHues)
{
    const auto rgb = mainPath->pathColor()->rgbComponents();
    EXPECT_EQ(rgb, (std::array<double, 3>{1.0, 0.5, 0.5}));
    // The main path is the first; each new one steps on from the count.
    const std::pair<Ref<ZKTask>, double> cases[] = {{a, 0.4}, {b, 0.6}, {c, 0.8}, {d, 0.2}};
    for (const auto& [t, hue] : cases) {
        auto path = make<ZKCriticalPath>(*t);
        ASSERT_EQ(path->pathColor()->model(), Color::Model::HSB);
        EXPECT_DOUBLE_EQ(path->pathColor()->components()[0], double(float(hue)));
        EXPECT_DOUBLE_EQ(path->pathColor()->components()[2], double(0.8f));
        edit([&] { actual->addCriticalPath(path); });
    }
}

TEST_F(SlackCriticalPathTest, PropertyListRoundTripsAndRejectsBadInput)
{
    mainPath->setSlackLimit(hour);
    mainPath->setIsEnabled(false);
    const ValueDictionary properties = mainPath->propertyList();
    Error error;
    Ref<ZKCriticalPath> restored = ZKCriticalPath::withPropertyList(Value(properties), *actual, &error);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->pathRoot(), actual->rootTask());
    EXPECT_FALSE(restored->isEnabled());
    EXPECT_TRUE(restored->pathColor()->isEqual(*mainPath->pathColor()));
    EXPECT_DOUBLE_EQ(restored->slackLimit(), project->criticalPathSlackLimit());
    EXPECT_TRUE(restored->pathContents().empty());

    ValueDictionary unknownRoot = properties;
    unknownRoot["root"] = Value(int64_t(987654));
    Error none;
    EXPECT_FALSE(ZKCriticalPath::withPropertyList(Value(unknownRoot), *actual, &none));
    EXPECT_TRUE(none.domain.empty());

    ValueDictionary badColor = properties;
    badColor["color"] = Value(std::string("red"));
    ValueDictionary noRoot = properties;
    noRoot.erase("root");
    for (const Value& bad : {Value(badColor), Value(noRoot), Value(std::string("path"))}) {
        Error failure;
        EXPECT_FALSE(ZKCriticalPath::withPropertyList(bad, *actual, &failure));
        EXPECT_FALSE(failure.domain.empty());
    }
}

TEST_F(SlackCriticalPathTest, TaskPropertiesAddRecolourAndRemoveItsPathUndoably)
{
    auto path = make<ZKCriticalPath>(*d);
    Value properties(path->propertyList());
    edit([&] { EXPECT_TRUE(d->setCriticalPathProperties(properties)); });
    ASSERT_TRUE(d->criticalPathRoot());
    EXPECT_EQ(actual->criticalPaths().size(), 2u);

    ValueDictionary recoloured = path->propertyList();
    recoloured["color"] = Color::withWhite(0.5)->propertyListRepresentation();
    Ref<ZKCriticalPath> before = d->criticalPathRoot();
    edit([&] { d->setCriticalPathProperties(Value(recoloured)); });
    EXPECT_EQ(d->criticalPathRoot(), before);
    EXPECT_TRUE(before->pathColor()->isEqual(*Color::withWhite(0.5)));

    edit([&] { d->setCriticalPathProperties(Value()); });
    EXPECT_FALSE(d->criticalPathRoot());
    EXPECT_EQ(actual->criticalPaths().size(), 1u);
    document.undo->undo();
    EXPECT_EQ(d->criticalPathRoot(), before);
    EXPECT_EQ(actual->criticalPaths().size(), 2u);
}

TEST(ZKCriticalPathCache, FreedTaskNeverAnswersForANewOne)
{
    auto owner = make<ZKTask>();
    ZKCriticalPath path(*owner);
    auto date = make<ZKDateTime>(int64_t(3), 8 * hour);
    auto first = make<ZKTask>();
    path.cacheDate(date, *first, true);
    EXPECT_EQ(path.cachedDateForTask(*first, true), date);
    EXPECT_FALSE(path.cachedDateForTask(*first, false));
    first = nullptr;
    // Freed memory is commonly handed to the next object of the same size.
    auto second = make<ZKTask>();
    EXPECT_FALSE(path.cachedDateForTask(*second, true));
}

} // namespace
} // namespace zk
