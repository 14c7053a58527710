#include "Model/Plan/ZKDependency.h"
#include "Model/tests/PlanFixture.h"
#include "UI/ZKGanttCellHost.h"
#include "UI/ZKGanttLine.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

// A chart at one pixel per hour of calendar time from 1 January 2001.
struct Host : ZKGanttCellHost {
    int32_t mode = ZKViewModeActual;
    int32_t viewMode() const override { return mode; }
    double xPositionForDate(const ZKDateTime& d) override { return (d.nsDate().timeIntervalSinceReferenceDate) / 3600; }
    double xPositionForDate(const ZKDateTime& d, double, const ZKDateTime*) override { return xPositionForDate(d); }
    Ref<ZKTask> baselineTaskForActualTask(const ZKTask& task) override { return Ref<ZKTask>(const_cast<ZKTask*>(&task)); }
};

// A row with a bar where the test puts it.
struct LineEndRow : ZKGanttLineEnd {
    Ref<ZKTask> shown;
    Host* host = nullptr;
    Rect bar, row;
    bool rightLabel = false, expanded = false, critical = false;
    double ending = 6;
    Ref<ZKTask> task() const override { return shown; }
    ZKGanttCellHost* ganttView() const override { return host; }
    Rect barRect() const override { return bar; }
    Rect planRect() const override { return bar.offsetBy(0, 4); }
    Rect rowRect() const override { return row; }
    bool isExpanded() const override { return expanded; }
    bool isCritical() const override { return critical; }
    bool hasLeftString() const override { return false; }
    bool hasRightString() const override { return rightLabel; }
    double barEndingWidth() const override { return ending; }
    double comparisonBarEndingWidth() const override { return ending; }
};

class GanttLineTest : public PlanTest {
protected:
    // Two tasks: the prerequisite on row 0 (y 0-20), the dependent on row 1
    // (y 20-40); bars as the host places the tasks' dates.
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            a = addTask(ZKTask::StandardTask);
            b = addTask(ZKTask::StandardTask);
        });
        prerequisite = make<LineEndRow>();
        dependent = make<LineEndRow>();
        for (LineEndRow* r : {prerequisite.get(), dependent.get()})
            r->host = &host;
        prerequisite->shown = a;
        dependent->shown = b;
        prerequisite->row = Rect(0, 0, 2000, 20);
        dependent->row = Rect(0, 20, 2000, 20);
        placeBars();
    }
    void placeBars()
    {
        auto barOf = [&](const Ref<ZKTask>& t, double y) {
            // Bars are drawn with their edges on half points.
            double x0 = std::floor(host.xPositionForDate(*t->startDate())) + 0.5;
            double x1 = std::floor(host.xPositionForDate(*t->endDate())) + 0.5;
            return Rect(x0, y, x1 - x0, 10);
        };
        prerequisite->bar = barOf(a, 5);
        dependent->bar = barOf(b, 25);
    }
    Ref<ZKGanttLine> line(int32_t kind)
    {
        Ref<ZKDependency> link;
        edit([&] { link = ZKDependency::dependencyWithPrerequisite(a, b, kind); });
        placeBars();
        return make<ZKGanttLine>(link, prerequisite.get(), dependent.get(), 0);
    }
    Host host;
    Ref<ZKTask> a, b;
    Ref<LineEndRow> prerequisite, dependent;
};

// The four kinds: where the line leaves and where its arrow lands.
TEST_F(GanttLineTest, RoutesOfTheFourLinkKinds)
{
    struct Case { int32_t kind; bool leavesEnd; bool entersEnd; size_t points; } cases[] = {
        {ZKDependency::FinishToStart, true, false, 3},
        {ZKDependency::StartToStart, false, false, 5},
        {ZKDependency::FinishToFinish, true, true, 3},
        {ZKDependency::StartToFinish, false, true, 5},
    };
    for (const Case& c : cases) {
        Ref<ZKGanttLine> l = line(c.kind);
        Rect pre = prerequisite->bar, dep = dependent->bar;
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(l->startX(), std::floor(c.leavesEnd ? pre.maxX() : pre.minX()) + 0.5);
        double inset = prerequisite->ending - 1;
        if (dep.width() >= 2 * inset) {
            EXPECT_EQ(l->endX(), std::floor(c.entersEnd ? dep.maxX() - inset : dep.minX() + inset) + 0.5);
        }
        Point s = l->startPoint(), e = l->endPoint();
        EXPECT_EQ(s, (Point{l->startX(), std::floor(pre.midY()) + 0.5}));
        EXPECT_EQ(e, (Point{l->endX(), std::floor(dep.minY()) + 0.5}));  // the dependent is below: its top edge
        std::vector<Point> route = l->polyline();
        ASSERT_EQ(route.size(), c.points);
        if (c.points == 5) {
            // Out of the bar's start by 5 points, along the bottom of the row, then down.
            EXPECT_EQ(route[1], (Point{s.x - 5, s.y}));
            EXPECT_EQ(route[2], (Point{s.x - 5, 18.5}));
            EXPECT_EQ(route[3], (Point{e.x, 18.5}));
        } else {
            EXPECT_EQ(route[1], (Point{e.x, s.y}));
        }
        l->prepareForRemoval();
    }
}

TEST_F(GanttLineTest, MilestonesNarrowBarsLabelsAndRowsAbove)
{
    Ref<ZKGanttLine> l = line(ZKDependency::FinishToStart);
    Rect dep = dependent->bar;
    dependent->ending = dep.width() / 2 + 2;  // wider than half the bar: the midpoint rule
    l->updateFromDependency();
    double from = host.xPositionForDate(*b->startDate()), to = host.xPositionForDate(*b->endDate());
    EXPECT_EQ(l->endX(), std::floor((from + to) / 2) + 1.5);

    // A label on the right makes a long run step out and along the row gap.
    dependent->ending = 6;
    l->updateFromDependency();
    prerequisite->rightLabel = true;
    Point s = l->startPoint(), e = l->endPoint();
    ASSERT_GE(std::abs(e.x - s.x), 10);
    std::vector<Point> route = l->polyline();
    ASSERT_EQ(route.size(), 5u);
    EXPECT_EQ(route[1].x, s.x + 5);

    // A dependent above its prerequisite gets the arrow on its bottom edge.
    std::swap(prerequisite->bar.origin.y, dependent->bar.origin.y);
    EXPECT_EQ(l->endPoint().y, std::floor(dependent->bar.maxY()) + 0.5);

    // An expanded group's line leaves a third of the way down.
    edit([&] { a->setIsGroup(true); });
    prerequisite->expanded = true;
    Rect pre = prerequisite->bar;
    if (l->startPoint().x == l->startX()) {
        EXPECT_EQ(l->startPoint().y, std::floor(pre.minY() + pre.height() / 3) + 0.5);
    }
}

TEST_F(GanttLineTest, RowsAndLinesDoNotKeepEachOtherAlive)
{
    Weak<ZKGanttLine> weakLine;
    {
        Ref<ZKGanttLine> l = line(ZKDependency::FinishToStart);
        weakLine = l;
        ASSERT_EQ(prerequisite->dependentLines().size(), 1u);
        ASSERT_EQ(dependent->prerequisiteLines().size(), 1u);
        l->setPrerequisiteCell(prerequisite.get());  // the same row: nothing changes
        EXPECT_EQ(prerequisite->dependentLines().size(), 1u);
    }
    EXPECT_TRUE(weakLine.expired());  // the rows did not keep it
    EXPECT_TRUE(prerequisite->dependentLines().empty());

    Ref<ZKGanttLine> l = line(ZKDependency::FinishToStart);
    Weak<LineEndRow> weakRow = dependent;
    dependent.reset();
    EXPECT_TRUE(weakRow.expired());  // nor did the line keep its row
    EXPECT_EQ(l->dependentCell(), nullptr);
    auto other = make<LineEndRow>();
    l->setPrerequisiteCell(other.get());
    EXPECT_TRUE(prerequisite->dependentLines().empty());
    EXPECT_EQ(other->dependentLines().size(), 1u);
}

} // namespace
} // namespace zk::test
