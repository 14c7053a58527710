#include "ImageCheck.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Layers/LayerRenderer.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKCABarLayer.h"
#include "UI/ZKCAGanttLine.h"
#include "UI/ZKCAGanttLineContents.h"
#include "UI/ZKGanttCellHost.h"

#include <gtest/gtest.h>

#include <map>

namespace zk::test {
namespace {

// A chart whose dates sit where the test puts the bars.
struct Chart : ZKGanttCellHost, ZKGanttLineLayerHost, ZKCABarLayerHost {
    // The row host's forms of these stay as they are.
    using ZKGanttCellHost::backingScale;
    using ZKGanttCellHost::desiredBarHeightForCell;
    using ZKGanttCellHost::ganttBackgroundColor;
    using ZKGanttCellHost::layer;
    int32_t mode = ZKViewModeActual;
    double scale = 1;
    bool critical = false;
    std::map<double, double> xOfDate;
    Ref<Layer> root = make<Layer>();

    static double key(const ZKDateTime& d) { return d.nsDate().timeIntervalSinceReferenceDate; }
    int32_t viewMode() const override { return mode; }
    double xPositionForDate(const ZKDateTime& d) override
    {
        auto found = xOfDate.find(key(d));
        return found == xOfDate.end() ? 0 : found->second;
    }
    double xPositionForDate(const ZKDateTime& d, double, const ZKDateTime*) override { return xPositionForDate(d); }
    Ref<ZKTask> baselineTaskForActualTask(const ZKTask& task) override { return Ref<ZKTask>(const_cast<ZKTask*>(&task)); }
    double backingScale() const override { return scale; }
    double desiredBarHeightForCell(const ZKGanttLineEnd&) const override { return 20; }
    bool showCriticalPath() const override { return critical; }
    Layer* layer() const override { return root.get(); }
    std::optional<RGBAColor> ganttBackgroundColor() const override { return RGBAColor{1, 1, 1, 1}; }
    int groupDrawingStyle() const override { return 0; }
    bool taskHasScenario() const override { return true; }
};

struct Row : ZKGanttLineEnd {
    Ref<ZKTask> shown;
    Chart* chart = nullptr;
    Rect bar, row;
    Ref<ZKTask> task() const override { return shown; }
    ZKGanttCellHost* ganttView() const override { return chart; }
    Rect barRect() const override { return bar; }
    Rect planRect() const override { return bar; }
    Rect rowRect() const override { return row; }
    bool isExpanded() const override { return false; }
    bool isCritical() const override { return false; }
    bool hasLeftString() const override { return false; }
    bool hasRightString() const override { return false; }
    double barEndingWidth() const override { return 6; }
    double comparisonBarEndingWidth() const override { return 6; }
};

class GanttLineLayerTest : public PlanTest {
protected:
    // A row for a new task whose bar spans x0...x1 on row `index` (rows are
    // 24 points; bars 12 points high in their middle).
    Ref<Row> row(int index, double x0, double x1, uint64_t type = ZKTask::StandardTask)
    {
        Ref<ZKTask> task;
        edit([&] { task = addTask(type); });
        auto r = make<Row>();
        r->shown = task;
        r->chart = &chart;
        r->row = Rect(0, index * 24.0, 420, 24);
        r->bar = Rect(x0, index * 24.0 + 6, x1 - x0, 12);
        rows.push_back(r);
        return r;
    }
    // Links the rows' tasks, then pins each task's dates to its bar.
    Ref<ZKCAGanttLine> link(const Ref<Row>& from, const Ref<Row>& to, int32_t kind, int32_t type = 0)
    {
        Ref<ZKDependency> dependency;
        edit([&] { dependency = ZKDependency::dependencyWithPrerequisite(from->shown, to->shown, kind); });
        for (const Ref<Row>& r : {from, to}) {
            chart.xOfDate[Chart::key(*r->shown->startDate())] = r->bar.minX();
            chart.xOfDate[Chart::key(*r->shown->endDate())] = r->bar.maxX();
        }
        auto line = make<ZKCAGanttLine>(dependency, from.get(), to.get(), type);
        lines.push_back(line);
        return line;
    }
    void TearDown() override
    {
        for (const Ref<ZKCAGanttLine>& l : lines)
            l->prepareForRemoval();
        PlanTest::TearDown();
    }
    Ref<Chart> chartRef = make<Chart>();
    Chart& chart = *chartRef;
    std::vector<Ref<Row>> rows;
    std::vector<Ref<ZKCAGanttLine>> lines;
};

TEST_F(GanttLineLayerTest, FinishToStartDownAndRight)
{
    // Hand-worked for thickness 1, scale 1 and bars 20 high: arrow length 4,
    // first segment 5 x 5; the line leaves at x 160.5 - 1.5 and enters the
    // dependent 5 points inside its start (205.5), pixel-aligned to 205.
    Ref<Row> a = row(0, 100.5, 160.5), b = row(1, 200.5, 260.5);
    a->bar = Rect(100.5, 5, 60, 10);
    b->bar = Rect(200.5, 25, 60, 10);
    Ref<ZKCAGanttLine> l = link(a, b, ZKDependency::FinishToStart);
    l->updateFromDependency();
    ASSERT_NE(l->segmentLayer(0), nullptr);
    EXPECT_EQ(l->segmentLayer(0)->frame(), Rect(159, 10, 5, 5)) << "angled, right and down";
    EXPECT_EQ(l->segmentLayer(1)->frame(), Rect(163, 15, 1, 1));
    EXPECT_EQ(l->segmentLayer(2)->frame(), Rect(164, 15, 41, 1));
    EXPECT_EQ(l->segmentLayer(3)->frame(), Rect(205, 15, 1, 1));
    EXPECT_EQ(l->segmentLayer(4)->frame(), Rect(205, 16, 1, 5));
    EXPECT_EQ(l->arrowLayer()->frame(), Rect(203, 21, 5, 4)) << "tip on the dependent's top edge";
    EXPECT_EQ(l->segmentLayer(0)->zPosition(), 6);
    EXPECT_EQ(l->arrowLayer()->superlayer(), chart.root.get());
}

TEST_F(GanttLineLayerTest, RoutesByKindAndPlace)
{
    struct Case {
        int32_t kind;
        double depX0, depX1;
        bool firstVertical;  // the line first drops at the bar's edge and turns back
        bool run;            // a horizontal run exists
    } cases[] = {
        {ZKDependency::FinishToStart, 200.5, 260.5, false, true},
        {ZKDependency::FinishToStart, 120.5, 180.5, true, true},  // the dependent starts before the end
        {ZKDependency::StartToStart, 140.5, 200.5, true, true},
        {ZKDependency::FinishToFinish, 60.5, 160.5, true, true},  // the arrow lands 5 inside the shared end: back left
        {ZKDependency::StartToFinish, 20.5, 100.5, false, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.depX0);
        Ref<Row> a = row(index, 100.5, 160.5), b = row(index + 1, c.depX0, c.depX1);
        index += 2;
        Ref<ZKCAGanttLine> l = link(a, b, c.kind);
        l->updateFromDependency();
        ASSERT_NE(l->segmentLayer(0), nullptr);
        EXPECT_EQ(l->segmentLayer(0)->anchorPoint(), (Point{c.firstVertical ? 1.0 : 0.0, 0}));
        EXPECT_EQ(l->segmentLayer(2) != nullptr, c.run);
        ASSERT_NE(l->segmentLayer(4), nullptr);
        EXPECT_NE(l->arrowLayer()->contents(), nullptr);
        Rect arrow = l->arrowLayer()->frame();
        EXPECT_EQ(arrow.maxY(), std::floor(b->bar.minY())) << "the arrow ends on the dependent's top edge";
        EXPECT_NEAR(arrow.midX(), l->endX(), 1);
    }
}

TEST_F(GanttLineLayerTest, StraightDropsBaselineLinesAndRemoval)
{
    // The arrow's x (5 inside the dependent's start, 159.5 - 0.5) equals
    // the start's (160.5 - 1.5) over the prerequisite's bar: the line drops
    // straight from the bar's lower edge, with only the final run and the
    // arrow.
    Ref<Row> a = row(0, 100.5, 160.5), b = row(1, 154.5, 214.5);
    Ref<ZKCAGanttLine> l = link(a, b, ZKDependency::FinishToStart);
    l->updateFromDependency();
    EXPECT_EQ(l->segmentLayer(0), nullptr);
    EXPECT_EQ(l->segmentLayer(1), nullptr);
    EXPECT_EQ(l->segmentLayer(2), nullptr);
    EXPECT_EQ(l->segmentLayer(3), nullptr);
    ASSERT_NE(l->segmentLayer(4), nullptr);
    EXPECT_EQ(l->segmentLayer(4)->frame(), Rect(159, 18, 1, 8)) << "from the bar's lower edge to the arrow";

    // Baseline-only lines are faint, and gone in the actual view.
    Ref<ZKCAGanttLine> baseline = link(a, b, ZKDependency::FinishToStart, 2);
    chart.mode = ZKViewModeBoth;
    baseline->updateFromDependency();
    EXPECT_EQ(baseline->segmentLayer(4)->opacity(), 0.5);
    EXPECT_EQ(baseline->arrowLayer()->opacity(), 0.3);
    chart.mode = ZKViewModeActual;
    baseline->updateFromDependency();
    EXPECT_EQ(baseline->arrowLayer()->superlayer(), nullptr);
    EXPECT_NE(baseline->segmentLayer(4), nullptr) << "taken out, kept for later";
    // A changed line has no layers in the plan view.
    Ref<ZKCAGanttLine> changed = link(a, b, ZKDependency::FinishToStart, 1);
    chart.mode = ZKViewModePlan;
    changed->updateFromDependency();
    EXPECT_EQ(changed->arrowLayer()->superlayer(), nullptr);

    // Without critical paths shown there are no bands.
    EXPECT_EQ(l->criticalPathLayer(0), nullptr);
    EXPECT_EQ(l->arrowCriticalLayer(), nullptr);

    l->prepareForRemoval();
    EXPECT_EQ(l->arrowLayer()->superlayer(), nullptr);
    chart.mode = ZKViewModeActual;
    l->updateFromDependency();
    EXPECT_EQ(l->arrowLayer()->superlayer(), nullptr) << "a removed line stays off the chart";
}

TEST(GanttLineContents, PiecesAreSharedPerColourAndTheCacheIsBounded)
{
    auto grey = ZKCAGanttLine::defaultColorReference();
    Ref<ZKCAGanttLineContents> contents = ZKCAGanttLineContents::contentsForReference(grey);
    EXPECT_EQ(contents, ZKCAGanttLineContents::contentsForReference(grey->mutableCopy())) << "equal colours, one set";
    EXPECT_NE(contents->angledLineImageWithHeight(6), contents->angledLineImageWithHeight(7));
    Ref<Image> six = contents->angledLineImageWithHeight(6);
    EXPECT_EQ(contents->angledLineImageWithHeight(6), six);
    for (double h = 100; h < 140; ++h)
        contents->angledLineImageWithHeight(h);
    EXPECT_NE(contents->angledLineImageWithHeight(6), six) << "zooming through many heights keeps only some";
    EXPECT_EQ(contents->cornerImageForBounds(Rect(0, 0, 0, 1)), nullptr);
    EXPECT_EQ(contents->cornerImageForBounds(Rect(0, 0, 1, -1)), nullptr);
    Ref<Image> small = contents->cornerImageForBounds(Rect(0, 0, 0.2, 0.2));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixelWidth(), 1);

    Ref<Image> arrow = contents->arrowImageWithArrowLength(4, 1);
    EXPECT_EQ(contents->arrowImageWithArrowLength(8, 1), arrow) << "kept whatever length later calls ask";
    Ref<Image> sharp = contents->arrowImageWithArrowLength(4, 2);
    EXPECT_EQ(sharp->pixelWidth(), 2 * arrow->pixelWidth()) << "another screen's scale gets its own arrow";
    contents->invalidateArrowImage();
    EXPECT_EQ(contents->arrowImageWithArrowLength(8, 1)->pixelHeight(), 8);
    // Filled style, gap 1: the tip is a pixel above the image's lower edge.
    Ref<Image> head = contents->arrowImageWithArrowLength(8, 1);
    int mid = head->pixelWidth() / 2;
    EXPECT_GT(head->pixel(mid, head->pixelHeight() - 2) >> 24, 0u);

    for (size_t i = 0; i < ZKCAGanttLineContents::cacheCapacity + 5; ++i) {
        double v = static_cast<double>(i + 1) / 1000;
        ZKCAGanttLineContents::contentsForReference(make<ZKCABarColorReference>(std::array<double, 8>{v, 0, 0, 1, v, 0, 0, 1}));
    }
    EXPECT_EQ(ZKCAGanttLineContents::cachedCount(), ZKCAGanttLineContents::cacheCapacity);
    EXPECT_NE(ZKCAGanttLineContents::contentsForReference(grey), contents) << "the oldest colour was dropped";
    EXPECT_NE(arrow, nullptr) << "images still shown stay alive";
}

// Bars and lines of the four link kinds, and a link back to the left.
Ref<Image> renderLinks(GanttLineLayerTest& test, Chart& chart, double scale,
                       const std::function<Ref<ZKCAGanttLine>(const Ref<Row>&, const Ref<Row>&, int32_t)>& link,
                       const std::function<Ref<Row>(int, double, double)>& row)
{
    chart.scale = scale;
    chart.root->setBackgroundColor({1, 1, 1, 1});
    struct Pair {
        int32_t kind;
        double a0, a1, b0, b1;
    } pairs[] = {
        {ZKDependency::FinishToStart, 40.5, 140.5, 170.5, 250.5},
        {ZKDependency::StartToStart, 40.5, 140.5, 80.5, 190.5},
        {ZKDependency::FinishToFinish, 40.5, 140.5, 90.5, 200.5},
        {ZKDependency::StartToFinish, 120.5, 220.5, 30.5, 140.5},
        {ZKDependency::FinishToStart, 40.5, 160.5, 120.5, 230.5},
    };
    int index = 0;
    for (const Pair& p : pairs) {
        Ref<Row> a = row(index, p.a0, p.a1), b = row(index + 1, p.b0, p.b1);
        index += 2;
        for (const Ref<Row>& r : {a, b}) {
            auto bar = make<ZKCABarLayer>();
            bar->setHost(&chart);
            bar->setAnchorPoint({0, 0});
            bar->setRealPointHeight(20);
            bar->setBounds(Rect(0, 0, r->bar.width(), 20));
            bar->setPosition({r->bar.minX(), r->row.minY() + 2});
            bar->setColorStyle({RGBAColor{0.32, 0.52, 0.86, 1}, std::nullopt, std::nullopt}, false);
            chart.root->addSublayer(bar);
            r->bar = Rect(r->bar.minX(), r->row.minY() + 6, r->bar.width(), 12);
        }
        link(a, b, p.kind)->updateFromDependency();
    }
    (void)test;
    chart.root->setBounds(Rect(0, 0, 280, index * 24.0));
    return renderLayerToImage(*chart.root, chart.root->bounds(), scale);
}

TEST_F(GanttLineLayerTest, LinksOfEveryKindAtScaleOneAndTwo)
{
    for (double scale : {1.0, 2.0}) {
        Ref<Chart> freshRef = make<Chart>();
        Chart& fresh = *freshRef;
        // Each scale gets its own chart and rows.
        std::vector<Ref<Row>> own;
        auto makeRow = [&](int index, double x0, double x1) {
            Ref<Row> r = row(index, x0, x1);
            r->chart = &fresh;
            r->row = Rect(0, index * 24.0, 280, 24);
            own.push_back(r);
            return r;
        };
        auto makeLink = [&](const Ref<Row>& from, const Ref<Row>& to, int32_t kind) {
            Ref<ZKDependency> dependency;
            edit([&] { dependency = ZKDependency::dependencyWithPrerequisite(from->shown, to->shown, kind); });
            for (const Ref<Row>& r : {from, to}) {
                fresh.xOfDate[Chart::key(*r->shown->startDate())] = r->bar.minX();
                fresh.xOfDate[Chart::key(*r->shown->endDate())] = r->bar.maxX();
            }
            auto l = make<ZKCAGanttLine>(dependency, from.get(), to.get(), 0);
            lines.push_back(l);
            return l;
        };
        Ref<Image> image = renderLinks(*this, fresh, scale, makeLink, makeRow);
        EXPECT_TRUE(matchesReferenceImage(*image, scale == 1 ? "links@1x" : "links@2x"));
        for (const Ref<ZKCAGanttLine>& l : lines)
            l->prepareForRemoval();
        lines.clear();
    }
}

} // namespace
} // namespace zk::test
