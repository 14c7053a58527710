#include "Model/tests/PlanFixture.h"
#include "Platform/Graphics/Image.h"
#include "Model/Scheduling/ZKIssue.h"
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKCAGroupShadingLayer.h"
#include "UI/ZKHandleLayer.h"
#include "UI/tests/GanttTestHost.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

struct ExpandedRow : ZKGanttOutlineRow {
    bool expanded = true;
    bool isExpanded() const override { return expanded; }
};

class GanttCellTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        edit([&] {
            task = addTask(ZKTask::StandardTask);
            task->setDuration(3 * 8 * 3600);
            task->setTitle("Pack the boxes for the move");
        });
        host.values["title"] = "Pack the boxes for the move";
    }
    void TearDown() override
    {
        for (const Ref<ZKCAGanttCell>& c : cells)
            c->prepareForRemoval();
        cells.clear();
        PlanTest::TearDown();
    }
    // Puts the task's start and end at x0 and x1.
    void place(const Ref<ZKTask>& t, double x0, double x1)
    {
        host.placeDate(*t->startDate(), x0);
        host.placeDate(*t->endDate(), x1);
    }
    // A row in the chart's layer at y 36, 22 high.
    ZKCAGanttCell& row(const Ref<ZKTask>& t, bool inLayer = true)
    {
        host.hasLayer = inLayer;
        auto cell = make<ZKCAGanttCell>(&host);
        cell->setTask(t);
        if (inLayer)
            host.root->addSublayer(Ref<Layer>(cell->layer()));
        cell->setRowVerticalExtent({36, 22}, 11, {36, 22});
        cell->metricsDidChange();
        cells.push_back(cell);
        return *cell;
    }
    GanttTestHost host;
    Ref<ZKTask> task;
    std::vector<Ref<ZKCAGanttCell>> cells;
};

TEST_F(GanttCellTest, BarExtentsSitOnHalfPointsAndNeverVanish)
{
    Ref<ZKTask> milestone;
    edit([&] { milestone = addTask(ZKTask::Milestone); });
    struct Case {
        const char* what;
        bool isMilestone;
        double x0, x1;
        VFExtent expected;
    } cases[] = {
        {"a task", false, 100.3, 150.6, {100.5, 52}},
        {"start and end on one whole x", false, 40, 40, {40.5, 1}},
        {"start and end on one x between points", false, 40.5, 40.5, {40.5, 2}},
        {"a milestone: a square of side 16 - 2 about its x", true, 100.7, 100.7, {94.5, 14}},
    };
    ZKCAGanttCell& cell = row(task, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ref<ZKTask>& t = c.isMilestone ? milestone : task;
        place(t, c.x0, c.x1);
        EXPECT_EQ(cell.barExtentForTask(*t), c.expected);
    }
}

TEST_F(GanttCellTest, MetricsPassWidensNarrowBarsAboutTheirMiddle)
{
    place(task, 100, 101.5);  // (100.5, 3)
    ZKCAGanttCell& cell = row(task);
    EXPECT_EQ(cell.barExtent(), (VFExtent{98.5, 7}));
    EXPECT_TRUE(cell.hitMinimumWidth());
    // The selection reaches 9 points beyond the bar, on whole points.
    EXPECT_EQ(cell.selectionExtent(), (VFExtent{89, 26}));
    ASSERT_NE(cell.existingBarLayer(), nullptr);
    EXPECT_EQ(cell.existingBarLayer()->position(), (Point{98, 11}));  // middle of the 22-point row
    EXPECT_EQ(cell.existingBarLayer()->bounds().size, (Size{7, 16}));
}

TEST_F(GanttCellTest, LabelsStandBesideTheBarClearOfMarkers)
{
    host.textKeys[ZKGanttTextLocation::Left] = "title";
    host.textKeys[ZKGanttTextLocation::Right] = "title";
    place(task, 100.2, 200);
    ZKCAGanttCell& cell = row(task);
    ASSERT_TRUE(cell.hasLeftString());
    double w = cell.leftTextExtent().length;
    EXPECT_GT(w, 100);  // the measured title
    EXPECT_EQ(cell.leftTextExtent().end(), 100.5 - 10);
    EXPECT_EQ(cell.rightTextExtent().location, cell.barExtent().end() + 10);
    EXPECT_EQ(cell.leftTextHeight(), cell.rightTextHeight());
    // The labels are laid out and shown: the left one anchored at its end.
    ASSERT_NE(cell.leftTextLayer()->superlayer(), nullptr);
    EXPECT_EQ(cell.leftTextLayer()->position().x, 90.5);
    ASSERT_NE(cell.leftTextLayer()->contents(), nullptr);

    // A no-earlier-than marker inside the label pushes it to end 3 before it.
    Ref<ZKDateTime> before = task->startDate()->dateByAddingDays(-3);
    edit([&] { task->setNoEarlierThanConstraintDate(before); });
    place(task, 100.2, 200);
    host.placeDate(*before, 60.4);
    cell.metricsDidChange();
    EXPECT_EQ(cell.startConstraintX(), 60);
    EXPECT_EQ(cell.leftTextExtent().end(), 57);
    EXPECT_LE(cell.drawingExtent().location, cell.leftTextExtent().location);

    // A milestone keeps 15 more points free for its diamond.
    Ref<ZKTask> milestone;
    edit([&] { milestone = addTask(ZKTask::Milestone); });
    place(milestone, 100.7, 100.7);
    ZKCAGanttCell& mark = row(milestone);
    EXPECT_EQ(mark.leftTextExtent().end(), mark.barExtent().location - 25);
}

TEST_F(GanttCellTest, DynamicLabelsFollowABarScrolledOutOfView)
{
    ZKCAGanttCell::settings().dynamicTextPositioning = true;
    host.textKeys[ZKGanttTextLocation::Left] = "title";
    host.visible = {500, 0, 1000, 400};
    place(task, 100, 200);
    ZKCAGanttCell& cell = row(task);
    // The bar lies wholly left of the view: the label waits at its left edge.
    EXPECT_TRUE(cell.hasLeftChevron());
    EXPECT_FALSE(cell.hasRightChevron());
    EXPECT_EQ(cell.leftTextExtent().location, 510);
    EXPECT_TRUE(cell.hasReversedLeftTextAlignment());
    // In view again with room on the left, the label goes back beside the bar.
    host.visible = {-500, 0, 1500, 400};
    cell.viewDidChangeVisibleRect();
    EXPECT_FALSE(cell.hasLeftChevron());
    EXPECT_EQ(cell.leftTextExtent().end(), 90.5);
    EXPECT_FALSE(cell.hasReversedLeftTextAlignment());
    ZKCAGanttCell::settings().dynamicTextPositioning = false;
}

TEST_F(GanttCellTest, LabelTextsTakeTheirFirstLineAndTheNumbering)
{
    host.textKeys[ZKGanttTextLocation::Left] = "notes";
    host.values["notes"] = "first line\nsecond line";
    place(task, 100, 200);
    ZKCAGanttCell& cell = row(task);
    ASSERT_TRUE(cell.leftText());
    EXPECT_EQ(cell.leftText()->utf8(), "first line\xE2\x80\xA6");
    EXPECT_EQ(cell.editingString(ZKGanttTextLocation::Left), "first line\nsecond line");

    host.numbering = 1;
    cell.viewDidChangeBarLabels();
    cell.viewDidChangeDesiredBarHeight();
    cell.metricsDidChange();
    EXPECT_EQ(cell.leftText()->utf8(), task->wbsNumber() + " first line\xE2\x80\xA6");
    EXPECT_EQ(cell.leftText()->pointSizeAt(0), 11 * 0.75);
    EXPECT_EQ(cell.leftText()->pointSizeAt(cell.leftText()->length() - 1), 11);
    EXPECT_TRUE(cell.registeredTextKeys().count("wbsNumber"));

    // An empty value: no label, no size, its layer leaves the row.
    host.values["notes"] = "";
    host.numbering = 0;
    cell.viewDidChangeBarLabels();
    cell.metricsDidChange();
    EXPECT_FALSE(cell.hasLeftString());
    EXPECT_EQ(cell.leftTextExtent().length, 0);
    EXPECT_EQ(cell.leftTextLayer()->superlayer(), nullptr);
}

TEST_F(GanttCellTest, SideLabelsHaveAHaloInTheRowsColour)
{
    host.textKeys[ZKGanttTextLocation::Right] = "title";
    host.textKeys[ZKGanttTextLocation::Over] = "title";
    host.background = {1, 0, 0, 1};
    place(task, 100, 600);
    ZKCAGanttCell& cell = row(task);
    auto reddish = [](const Image& image) {
        int n = 0;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x) {
                uint32_t p = image.pixel(x, y);
                n += ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 60 && (p >> 24) > 200;
            }
        return n;
    };
    ASSERT_NE(cell.rightTextLayer()->contents(), nullptr);
    ASSERT_NE(cell.overTextLayer()->contents(), nullptr);
    EXPECT_GT(reddish(*cell.rightTextLayer()->contents()), 20);
    EXPECT_EQ(reddish(*cell.overTextLayer()->contents()), 0);

    // A selected row's halo is the selection over the chart's background.
    host.background = {1, 1, 1, 1};
    cell.setIsSelected(true);
    RGBAColor behind = cell.newTextBackgroundColor();
    EXPECT_NEAR(behind.red, 0.35 + 0.2 * 0.65, 1e-9);
    EXPECT_NEAR(behind.blue, 0.35 + 0.9 * 0.65, 1e-9);
    EXPECT_EQ(behind.alpha, 1);

    // Bitmaps round the layer's size up to whole pixels.
    Layer* label = cell.rightTextLayer();
    label->setBounds({0, 0, 10.2, 18});
    label->setContentsScale(2);
    cell.recacheTextLayer(label, cell.rightText());
    EXPECT_EQ(label->contents()->pixelWidth(), 21);
    EXPECT_EQ(label->contents()->pixelHeight(), 36);
    // A layer without width keeps what it shows.
    Image* shown = label->contents();
    label->setBounds({0, 0, 0, 18});
    cell.recacheTextLayer(label, cell.rightText());
    EXPECT_EQ(label->contents(), shown);
}

// A marker layer as a drawing library would install it.
struct FakeConstraintLayer : ZKGanttConstraintLayer {
    bool end = false;
    bool constrainedTaskEnd() const override { return end; }
    void setLightTheme(bool) override {}
    void setAnchor() override { setAnchorPoint({0, 0.5}); }
    double contentAnchorX() const override { return 0; }
};

TEST_F(GanttCellTest, InstalledConstraintMarkersSpanTheGapToTheBar)
{
    ZKGanttRowLayerFactory saved = ZKGanttRowLayerFactory::shared();
    int made = 0;
    ZKGanttRowLayerFactory::shared().makeConstraintLayer = [&](bool end, bool) {
        ++made;
        auto marker = make<FakeConstraintLayer>();
        marker->end = end;
        return Ref<ZKGanttConstraintLayer>(marker);
    };
    Ref<ZKDateTime> before = task->startDate()->dateByAddingDays(-3);
    edit([&] { task->setNoEarlierThanConstraintDate(before); });
    place(task, 100, 200);
    host.placeDate(*before, 70);
    ZKCAGanttCell& cell = row(task);
    ZKGanttConstraintLayer* marker = cell.noEarlierThanConstraintLayer();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->superlayer(), cell.layer());
    // 30.5 points to the bar's start plus the bar's 5-point end cap.
    EXPECT_EQ(marker->bounds().width(), 36);
    EXPECT_EQ(marker->position().x, 70);
    EXPECT_LE(cell.drawingExtent().location, 70);
    // The same kind of marker is kept; hidden constraints take it away.
    cell.metricsDidChange();
    EXPECT_EQ(made, 1);
    host.constraints = false;
    cell.metricsDidChange();
    EXPECT_EQ(cell.noEarlierThanConstraintLayer(), nullptr);
    ZKGanttRowLayerFactory::shared() = saved;
}

TEST_F(GanttCellTest, ViewModesChooseTheBarLayers)
{
    place(task, 100, 200);
    ZKCAGanttCell& cell = row(task);
    ZKGanttBarLayer* bar = cell.existingBarLayer();
    ASSERT_NE(bar, nullptr);
    // Changes-split leaves the bar layers as they were.
    host.mode = ZKViewModeChangesSplit;
    cell.metricsDidChange();
    EXPECT_EQ(cell.existingBarLayer(), bar);
    // Plan only, without a comparison task: no bar and no labels.
    host.textKeys[ZKGanttTextLocation::Right] = "title";
    host.mode = ZKViewModePlan;
    cell.metricsDidChange();
    EXPECT_EQ(cell.existingBarLayer(), nullptr);
    EXPECT_EQ(cell.existingComparisonLayer(), nullptr);
    EXPECT_EQ(cell.rightTextLayer()->superlayer(), nullptr);
}

TEST_F(GanttCellTest, ComputedBarRectWithoutLayers)
{
    host.barHeight = 20;
    place(task, 100, 200);
    ZKCAGanttCell& cell = row(task, false);
    cell.setRowVerticalExtent({30, 24}, 12, {30, 24});
    // Bar height 20 less twice a fifth of it, centred in 24 points.
    EXPECT_EQ(cell.barRect(), (Rect{100.5, 35.5, 101, 12}));
    EXPECT_EQ(cell.planRect(), (Rect{}));  // no comparison task
    EXPECT_EQ(cell.startDateRect(), (Rect{100.5, 36.5, 10, 10}));
    EXPECT_EQ(cell.endDependencyRect(), (Rect{201.5, 34.5, 10, 14}));
    EXPECT_TRUE(cell.delayedLayout());
}

TEST_F(GanttCellTest, ARowMovedTwiceToOnePlaceAsksOnce)
{
    place(task, 100, 200);
    ZKCAGanttCell& cell = row(task);
    int before = host.updates;
    cell.setRowVerticalExtent({80, 22}, 11, {80, 22});
    EXPECT_EQ(host.updates, before + 1);
    EXPECT_EQ(cell.layer()->position(), (Point{0, 80}));
    cell.setRowVerticalExtent({80, 22}, 11, {80, 22});
    EXPECT_EQ(host.updates, before + 1);
}

TEST_F(GanttCellTest, SelectionMakesOneLayerOrUsesTheRowBand)
{
    place(task, 100, 200);
    ZKCAGanttCell& cell = row(task);
    cell.setIsSelected(true);
    Layer* first = cell.selectionLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->superlayer(), host.root.get());
    EXPECT_EQ(first->cornerRadius(), 6);
    EXPECT_EQ(first->bounds().height(), 23);
    cell.setIsSelected(true);
    EXPECT_EQ(cell.selectionLayer(), first);
    cell.setIsSelected(false);
    EXPECT_EQ(cell.selectionLayer(), nullptr);

    ZKCAGanttCell::settings().selectionDrawingStyle = 1;
    cell.setIsSelected(true);
    EXPECT_EQ(cell.selectionLayer(), nullptr);
    ASSERT_NE(cell.alternatingRowsLayer(), nullptr);
    EXPECT_EQ(cell.alternatingRowsLayer()->zPosition(), 4);
    ZKCAGanttCell::settings().selectionDrawingStyle = 0;
    cell.setIsSelected(false);
}

TEST_F(GanttCellTest, EditingTakesOnlyTheEditedLabelAway)
{
    host.textKeys[ZKGanttTextLocation::Right] = "title";
    place(task, 100, 200);
    ZKCAGanttCell& cell = row(task);
    ASSERT_NE(cell.rightTextLayer()->superlayer(), nullptr);
    host.editing = 7;  // no label edited: the bit alone
    cell.setIsEditing(true);
    EXPECT_TRUE(cell.isEditing());
    EXPECT_NE(cell.rightTextLayer()->superlayer(), nullptr);
    cell.setIsEditing(false);
    host.editing = ZKEditingRightLabel;
    cell.setIsEditing(true);
    EXPECT_EQ(cell.rightTextLayer()->superlayer(), nullptr);
    cell.metricsDidChange();  // placement does not bring it back
    EXPECT_EQ(cell.rightTextLayer()->superlayer(), nullptr);
    cell.setIsEditing(false);
    EXPECT_NE(cell.rightTextLayer()->superlayer(), nullptr);
}

struct TestWarning : ZKIssue {
    using ZKIssue::ZKIssue;
    int32_t type() const override { return WarningIssue; }
};

TEST_F(GanttCellTest, NoteAndIssueIconsFlankTheLeftLabel)
{
    // Restored even when an assertion below ends the test early.
    struct Setting {
        Setting() { ZKCAGanttCell::settings().leftTextIndicatorIcons = true; }
        ~Setting() { ZKCAGanttCell::settings().leftTextIndicatorIcons = false; }
    } iconsOn;
    host.textKeys[ZKGanttTextLocation::Left] = "title";
    host.backing = 2;
    place(task, 300.2, 400);
    ZKCAGanttCell& cell = row(task);
    const double labelWidth = cell.leftTextExtent().length;
    EXPECT_EQ(cell.leftTextExtent().end(), 290.5);  // no icons: 10 before the bar
    EXPECT_EQ(cell.noteIndicatorLayer(), nullptr);
    EXPECT_EQ(cell.issueIndicatorLayer(), nullptr);

    edit([&] { task->setNotes(Value(std::string("Ask for the large boxes"))); });
    task->addIssue(make<TestWarning>(*task));
    place(task, 300.2, 400);
    cell.metricsDidChange();
    // An 11-point icon and 10 points on each side of the note: the label
    // moves 21 points left and keeps its width; the issue icon ends 10
    // before the label.
    EXPECT_EQ(cell.leftTextExtent().end(), 269.5);
    EXPECT_EQ(cell.leftTextExtent().length, labelWidth);
    ASSERT_NE(cell.noteIndicatorLayer(), nullptr);
    ASSERT_NE(cell.issueIndicatorLayer(), nullptr);
    // On whole pixels of the 2x backing, centred on the row (y 36 to 58).
    auto inChart = [&](Layer* icon) { return cell.layer()->convertRectToLayer(icon->frame(), host.root.get()); };
    EXPECT_EQ(inChart(cell.noteIndicatorLayer()), (Rect{279.5, 41.5, 11, 11}));
    double issueEnd = 269.5 - labelWidth - 10;
    Rect issue = inChart(cell.issueIndicatorLayer());
    EXPECT_EQ(issue.maxX(), std::ceil(issueEnd * 2) / 2);
    EXPECT_EQ(issue.minY(), 41.5);
    EXPECT_LE(issue.width() - 11, 0.5);
    for (Layer* icon : {cell.noteIndicatorLayer(), cell.issueIndicatorLayer()}) {
        EXPECT_EQ(icon->superlayer(), cell.layer());
        ASSERT_NE(icon->contents(), nullptr);
        EXPECT_EQ(icon->contents()->pixelWidth(), 22);
    }

    // Without the note its icon goes and the label takes the room back.
    edit([&] { task->setNotes(Value()); });
    place(task, 300.2, 400);
    cell.metricsDidChange();
    EXPECT_EQ(cell.noteIndicatorLayer(), nullptr);
    EXPECT_EQ(cell.leftTextExtent().end(), 290.5);
    EXPECT_NE(cell.issueIndicatorLayer(), nullptr);
    EXPECT_EQ(cell.accessibilityElement(), nullptr);  // rows carry no proxy of their own
}

TEST_F(GanttCellTest, OrderByBarPosition)
{
    Ref<ZKTask> other;
    edit([&] { other = addTask(ZKTask::StandardTask); });
    ZKCAGanttCell& a = row(task);
    ZKCAGanttCell& b = row(other);
    auto placeBoth = [&](double otherStart, double otherEnd) {
        host.placed.clear();
        place(task, 10, 500);
        place(other, otherStart, otherEnd);
        a.metricsDidChange();
        b.metricsDidChange();
    };
    placeBoth(10, 20);
    EXPECT_LT(a.compareByBarPosition(b), 0);  // equal starts: the longer first
    EXPECT_GT(b.compareByBarPosition(a), 0);
    placeBoth(10, 500);
    EXPECT_EQ(a.barExtent(), b.barExtent());
    EXPECT_LT(a.compareByBarPosition(b), 0);  // equal bars: outline order
}

TEST_F(GanttCellTest, CellsAndTheirLinesDoNotKeepEachOtherAlive)
{
    place(task, 100, 200);
    Weak<ZKCAGanttCell> gone;
    {
        auto cell = make<ZKCAGanttCell>(&host);
        cell->setTask(task);
        gone = cell;
    }
    EXPECT_TRUE(gone.expired());
    // Nothing left observing the task.
    EXPECT_FALSE(task->hasObservers());
}

// Split tasks and groups, from the example plan.
class GanttCellPlanTest : public ::testing::Test {
protected:
    ExamplePlan plan;
    GanttTestHost host;
};

TEST_F(GanttCellPlanTest, SplitTasksAreDrawnChunkByChunk)
{
    host.hasLayer = true;
    host.textKeys[ZKGanttTextLocation::Right] = "title";
    host.values["title"] = "Paint and refurbish";
    Ref<ZKTask> painting = plan.taskNamed("Paint and refurbish");
    ASSERT_TRUE(painting && painting->isSplitTask());
    auto cell = make<ZKCAGanttCell>(&host);
    cell->setTask(painting);
    host.root->addSublayer(Ref<Layer>(cell->layer()));
    cell->setRowVerticalExtent({0, 22}, 11, {0, 22});
    cell->metricsDidChange();
    ASSERT_NE(cell->subcells(), nullptr);
    const auto& chunks = *cell->subcells();
    ASSERT_EQ(chunks.size(), painting->children()->size());
    EXPECT_TRUE(chunks.front()->isFirstSubcell());
    EXPECT_TRUE(chunks.back()->isLastSubcell());
    EXPECT_FALSE(chunks.front()->isLastSubcell());
    // The chunks draw into the row's layer; the task's own bar is hidden.
    EXPECT_EQ(chunks.front()->layer(), cell->layer());
    EXPECT_EQ(chunks.front()->existingBarLayer()->superlayer(), cell->layer());
    EXPECT_TRUE(cell->existingBarLayer()->isHidden());
    EXPECT_TRUE(chunks.front()->existingBarLayer()->splitEnd());
    EXPECT_FALSE(chunks.front()->existingBarLayer()->splitStart());
    // The task's label stands right of its last chunk.
    EXPECT_TRUE(cell->hasRightString());
    EXPECT_EQ(cell->rightTextExtent().location, cell->barExtent().end() + 10);
    EXPECT_EQ(cell->rightTextLayer()->superlayer(), cell->layer());
    // Every chunk complete: the completion is the last chunk's bar end.
    // In plan mode (no comparison task here) the chunks go.
    host.mode = ZKViewModePlan;
    cell->metricsDidChange();
    EXPECT_EQ(cell->subcells(), nullptr);
    EXPECT_EQ(cell->existingBarLayer(), nullptr);
    cell->prepareForRemoval();
}

TEST_F(GanttCellPlanTest, ExpandedGroupsShadeTheirChildrenRows)
{
    host.hasLayer = true;
    Ref<ZKTask> group = plan.taskNamed("Planning");
    ASSERT_TRUE(group && group->isGroup());
    auto outline = make<ExpandedRow>();
    auto cell = make<ZKCAGanttCell>(&host);
    cell->setTask(group);
    host.root->addSublayer(Ref<Layer>(cell->layer()));
    cell->setOutlineRow(outline.get());
    cell->setRowVerticalExtent({36, 22}, 11, {36, 88});
    cell->metricsDidChange();
    EXPECT_EQ(cell->existingBarLayer()->taskType(), ZKTask::Group);
    ASSERT_NE(cell->groupShadingLayer(), nullptr);
    // From the row's middle (47) down to one point above the last child row's end.
    EXPECT_EQ(cell->groupShadingLayer()->position().y, 47);
    EXPECT_EQ(cell->groupShadingLayer()->bounds().height(), 76);
    EXPECT_EQ(cell->groupShadingLayer()->superlayer(), host.root.get());
    ASSERT_NE(cell->handleLayer(), nullptr);
    EXPECT_TRUE(cell->handleLayer()->expanded());

    // Collapsed: an ordinary bar and no shading.
    outline->expanded = false;
    cell->expansionDidChange();
    EXPECT_EQ(cell->existingBarLayer()->taskType(), ZKTask::StandardTask);
    EXPECT_EQ(cell->groupShadingLayer(), nullptr);
    // Expanded, but its own row as tall as its children's: none either.
    outline->expanded = true;
    cell->setRowVerticalExtent({36, 88}, 44, {36, 88});
    cell->expansionDidChange();
    EXPECT_EQ(cell->groupShadingLayer(), nullptr);
    cell->prepareForRemoval();
}

} // namespace
} // namespace zk::test
