#include "ImageCheck.h"
#include "Model/Formatting/ZKDateFormatter.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyle.h"
#include "UI/ZKCAPertCanvas.h"
#include "UI/ZKCAPertCell.h"
#include "UI/ZKNetworkDiagram.h"
#include "UI/ZKPertNodeText.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zk::test {
namespace {

class NetworkTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        canvas = make<ZKCAPertCanvas>();
        canvas->setScenario(actual);
        canvas->setTaskTableStyle(ZKPertTableStyle::defaultTaskStyle());
        canvas->setMilestoneTableStyle(ZKPertTableStyle::defaultMilestoneStyle());
        canvas->setGroupTableStyle(ZKPertTableStyle::defaultGroupStyle());
    }
    void TearDown() override
    {
        canvas = nullptr;
        PlanTest::TearDown();
    }
    Ref<ZKTask> task(const std::string& title, uint64_t type = ZKTask::StandardTask, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> t;
        edit([&] {
            t = addTask(type, parent);
            t->setTitle(title);
        });
        return t;
    }
    void show()
    {
        canvas->setFilterPredicate(nullptr);
        RunLoop::main().runUntilIdle();
    }
    ZKCAPertCell* cell(const Ref<ZKTask>& t) { return canvas->cellForTask(*t); }
    // Puts a node's centre at (x, y) and lays it out.
    void place(const Ref<ZKTask>& t, double x, double y)
    {
        Layer* table = cell(t)->tableLayer();
        table->setHidden(false);
        table->setPosition({x, y});
        table->layoutIfNeeded();
        if (ZKCAPertCell* end = cell(t)->existingEndCell()) {
            end->tableLayer()->setHidden(false);
            end->tableLayer()->setPosition({x + 160, y});
            end->tableLayer()->layoutIfNeeded();
        }
    }
    Ref<ZKCAPertCanvas> canvas;
};

TEST_F(NetworkTest, NodeHeightsFollowTheTemplate)
{
    Ref<ZKTask> t = task("Pack the archive");
    show();
    ZKCAPertCell* node = cell(t);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->labelLayers().size(), 4u);
    EXPECT_EQ(node->valueLayers().size(), 4u);
    EXPECT_EQ(node->valueString(0), "Pack the archive");
    double name = node->nameLayerHeight();
    EXPECT_GT(name, 5);
    double expected = name + 5 + 3 + 66;
    EXPECT_EQ(node->tableLayerHeight(), std::fmod(expected, 2) != 0 ? expected + 1 : expected);
    EXPECT_EQ(node->tableLayer()->bounds().size, (Size{200, node->tableLayerHeight()}));

    node->setTableStyle(ZKPertTableStyle::withTemplate(std::string("Title")));
    EXPECT_EQ(node->tableLayerHeight(), node->nameLayerHeight() + 5 + 2);
    node->updateTableLayer();
    node->tableLayer()->layoutIfNeeded();
    EXPECT_EQ(node->boxBackgroundLayer()->superlayer(), nullptr) << "one row: no table background";

    // A long title wraps and makes the node taller.
    node->setTableStyle(ZKPertTableStyle::defaultTaskStyle());
    node->contentsScaleDidChange(2);
    EXPECT_EQ(node->valueLayers()[1]->contentsScale(), 2) << "text made again at the new scale";
    EXPECT_EQ(node->valueString(0), "Pack the archive");
    double before = node->tableLayerHeight();
    edit([&] { t->setTitle("Pack the archive boxes of the accounts department and label them by year"); });
    EXPECT_GT(node->tableLayerHeight(), before);
    EXPECT_EQ(node->tableLayer()->bounds().height(), node->tableLayerHeight());
}

TEST_F(NetworkTest, DatesAndEffortsShowAsTheColumnsShowThem)
{
    Ref<ZKTask> t = task("Pack the archive");
    edit([&] { t->setEffort(4 * 3600); });
    show();
    ZKCAPertCell* node = cell(t);
    ASSERT_NE(node, nullptr);
    ZKScenario& scenario = *t->scenario();
    // Rows: title, start, end, effort.
    EXPECT_EQ(node->valueString(1), sharedDateFormatterForScenario(scenario).stringForDate(t->startDate()->nsDate()));
    EXPECT_EQ(node->valueString(2), sharedDateFormatterForScenario(scenario).stringForDate(t->endDate()->nsDate()));
    std::string effort = scenario.project()->sharedEffortFormatter().stringForObjectValue(Value(4.0 * 3600));
    EXPECT_EQ(node->valueString(3), effort);
    EXPECT_EQ(effort.find("14400"), std::string::npos);
}

TEST_F(NetworkTest, LabelColumnsAndTableCells)
{
    Ref<ZKTask> t = task("Order crates");
    show();
    ZKCAPertCell* node = cell(t);
    node->tableLayer()->layoutIfNeeded();
    double column = std::ceil(node->maxLabelWidth() + 8);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(node->labelLayers()[i]->position().x, 8);
        EXPECT_EQ(node->valueLayers()[i]->position().x, 8 + column);
        EXPECT_EQ(node->valueLayers()[i]->bounds().width(), 200 - 16 - column);
    }
    // Rows are 22 apart below the title.
    EXPECT_EQ(node->valueLayers()[2]->position().y - node->valueLayers()[1]->position().y, 22);

    // Two cells in a row halve the width; a cell without a colon has no label.
    node->setTableStyle(ZKPertTableStyle::withTemplate(std::string("Title\nStart:|End")));
    node->updateTableLayer();
    node->tableLayer()->layoutIfNeeded();
    ASSERT_EQ(node->valueLayers().size(), 3u);
    EXPECT_EQ(node->labelLayers()[2]->superlayer(), nullptr);
    EXPECT_EQ(node->valueLayers()[2]->position().x, 100 + 8);
    EXPECT_EQ(node->valueLayers()[2]->bounds().width(), 100 - 16);
    // A heading wider than half the node less 8 is capped.
    EXPECT_LE(node->maxLabelWidth(), 100 - 8);
}

TEST_F(NetworkTest, KindsShapesAndGroupEndNodes)
{
    Ref<ZKTask> group = task("Move", ZKTask::Group);
    Ref<ZKTask> child = task("Load van", ZKTask::StandardTask, group);
    Ref<ZKTask> milestone = task("Keys returned", ZKTask::Milestone);
    show();
    ASSERT_NE(cell(group), nullptr);
    EXPECT_EQ(cell(group)->cellType(), ZKPertCellGroupStart);
    ZKCAPertCell* end = cell(group)->existingEndCell();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->cellType(), ZKPertCellGroupEnd);
    EXPECT_EQ(end->tableLayer()->bounds().width(), 40);
    EXPECT_EQ(end->tableLayer()->bounds().height(), cell(group)->tableLayer()->bounds().height());
    EXPECT_EQ(cell(milestone)->cellType(), ZKPertCellMilestone);
    EXPECT_EQ(cell(child)->cellType(), ZKPertCellTask);

    place(group, 300, 100);
    place(milestone, 600, 100);
    place(child, 300, 300);
    // Milestones point 10 beyond each side; group outlines run 10 past.
    EXPECT_EQ(cell(milestone)->boxLayer()->bounds().width(), 220);
    EXPECT_EQ(cell(group)->boxLayer()->bounds().width(), 220);
    EXPECT_EQ(cell(child)->boxLayer()->bounds().width(), 200);
    EXPECT_EQ(cell(child)->bounds().origin.x, 200);
    // The group's corner triangle, mirrored on its end node.
    ASSERT_NE(cell(group)->groupHoverIndicator(), nullptr);
    EXPECT_EQ(cell(child)->groupHoverIndicator(), nullptr);
    cell(group)->setIsHovering(true);
    EXPECT_EQ(end->groupHoverIndicator()->opacity(), 1);
    EXPECT_EQ(end->groupHoverIndicator()->transform().a, -1);

    // Changing a task into a group gives it a start and an end node.
    edit([&] { child->setTaskType(ZKTask::Group); });
    RunLoop::main().runUntilIdle();
    ASSERT_NE(cell(child), nullptr);
    EXPECT_EQ(cell(child)->cellType(), ZKPertCellGroupStart);
    EXPECT_NE(cell(child)->existingEndCell(), nullptr);
}

TEST_F(NetworkTest, SelectionColoursFollowTheFocus)
{
    Ref<ZKTask> t = task("Label boxes");
    show();
    ZKCAPertCell* node = cell(t);
    node->tableLayer()->layoutIfNeeded();
    RGBAColor fill = node->taskFillColor();
    RGBAColor light{0.6 + 0.4 * fill.red, 0.6 + 0.4 * fill.green, 0.6 + 0.4 * fill.blue, 1};
    EXPECT_EQ(node->nameBackground()->fillColor(), light);
    canvas->selectCell(node);
    EXPECT_EQ(node->nameBackground()->fillColor(), fill);
    EXPECT_EQ(node->boxBackgroundLayer()->fillColor(), (RGBAColor{1, 1, 1, 1})) << "without focus: a white table";
    canvas->setHasFocus(true);
    node->updateTableColors();
    EXPECT_EQ(node->boxBackgroundLayer()->fillColor(), light);
    EXPECT_EQ(nodeTextColor(*node->valueLayers()[0]), (RGBAColor{1, 1, 1, 1}));
}

TEST_F(NetworkTest, VisibilityCollapsedGroupsAndCoalescedUpdates)
{
    Ref<ZKTask> group = task("Move", ZKTask::Group);
    Ref<ZKTask> a = task("Load", ZKTask::StandardTask, group);
    Ref<ZKTask> b = task("Unload", ZKTask::StandardTask, group);
    show();
    EXPECT_EQ(canvas->allCells().size(), 3u) << "every task but the root";
    EXPECT_EQ(canvas->cellForTask(*actual->rootTask()), nullptr);

    canvas->collapseGroup(*group);
    EXPECT_NE(cell(a), nullptr) << "deferred to the next turn";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(cell(a), nullptr);
    EXPECT_EQ(cell(b), nullptr);
    EXPECT_NE(cell(group), nullptr) << "the collapsed group keeps its node";
    canvas->expandGroup(*group);
    RunLoop::main().runUntilIdle();
    EXPECT_NE(cell(a), nullptr);

    // The filter hides a group; its child still gets a node.
    canvas->setFilterPredicate([&](const ZKTask& t) { return &t != group.get(); });
    EXPECT_EQ(cell(group), nullptr);
    EXPECT_NE(cell(a), nullptr);

    int connections = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(ZKCAPertCanvas::connectionsDidChangeNotification, canvas.get(),
                                                                 [&](const Notification&) { ++connections; });
    canvas->cellsDidChange();
    canvas->cellsDidChange();
    canvas->connectionsDidChange();
    canvas->connectionsDidChange();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(connections, 1);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(NetworkTest, HitsRubberBandAndArrowKeys)
{
    Ref<ZKTask> group = task("Move", ZKTask::Group);
    Ref<ZKTask> a = task("Load", ZKTask::StandardTask, group);
    Ref<ZKTask> b = task("Drive", ZKTask::StandardTask);
    Ref<ZKTask> c = task("Unload", ZKTask::StandardTask);
    show();
    place(group, 200, 100);  // its end node at 360
    place(a, 200, 300);
    place(b, 500, 300);
    place(c, 500, 500);
    EXPECT_EQ(canvas->cellAtPoint({200, 300}), cell(a));
    EXPECT_EQ(canvas->cellAtPoint({360, 100}), cell(group)) << "a click on the end node answers the start node";
    EXPECT_EQ(canvas->cellAtPoint({380, 420}), nullptr);

    // Right to left and bottom to top covers the same nodes.
    canvas->beginSelectionRectAtPoint({620, 560});
    canvas->continueSelectionRectAtPoint({150, 250});
    EXPECT_EQ(canvas->selectedCells().size(), 3u);
    canvas->endSelectionRectAtPoint({450, 250});
    EXPECT_EQ(canvas->selectedCells().size(), 2u) << "nodes leaving the band are deselected";
    EXPECT_EQ(canvas->selectedCell(), nullptr);
    EXPECT_EQ(canvas->selectionRect()->superlayer(), nullptr);

    canvas->deselectAll();
    canvas->setBounds(Rect(0, 0, 800, 700));
    EXPECT_EQ(canvas->cellInDirection(ZKCAPertCanvas::Right), cell(a)) << "from the far left, nearest the middle";
    canvas->setSelectedCell(cell(a));
    EXPECT_EQ(canvas->cellInDirection(ZKCAPertCanvas::Right), cell(b));
    EXPECT_EQ(canvas->cellInDirection(ZKCAPertCanvas::Up), cell(group));
    EXPECT_EQ(canvas->cellInDirection(ZKCAPertCanvas::Left), nullptr);
    canvas->changeSelectionInDirection(ZKCAPertCanvas::Left);
    EXPECT_EQ(canvas->selectedCell(), cell(a));
}

TEST_F(NetworkTest, NewTasksAndDraggedDependencies)
{
    Ref<ZKTask> group = task("Move", ZKTask::Group);
    Ref<ZKTask> a = task("Load", ZKTask::StandardTask, group);
    Ref<ZKTask> b = task("Drive", ZKTask::StandardTask, group);
    show();
    Ref<ZKTask> added;
    edit([&] { added = canvas->addNewTaskOfType(ZKTask::StandardTask); });
    EXPECT_EQ(added->parent(), actual->rootTask());
    EXPECT_TRUE(added->prerequisiteTasksInFilter(nullptr).empty());

    canvas->setSelectedCell(cell(group));
    edit([&] { added = canvas->addNewTaskOfType(ZKTask::Milestone); });
    EXPECT_EQ(added->parentTask(), group);

    canvas->deselectAll();
    canvas->selectCell(cell(a));
    canvas->selectCell(cell(b));
    edit([&] { added = canvas->addNewTaskOfType(ZKTask::StandardTask); });
    ASSERT_EQ(added->parentTask(), group);
    const auto& children = *group->children();
    auto at = [&](const Ref<ZKTask>& t) {
        return std::find_if(children.begin(), children.end(), [&](const Ref<ZKProjectItem>& c) { return c.get() == t.get(); }) -
               children.begin();
    };
    EXPECT_EQ(at(added), at(b) + 1) << "after the later of the two";
    EXPECT_NE(added->prerequisiteForTask(*a), nullptr);
    EXPECT_NE(added->prerequisiteForTask(*b), nullptr);

    RunLoop::main().runUntilIdle();
    place(a, 200, 300);
    place(b, 500, 300);
    place(group, 200, 100);
    canvas->deselectAll();
    // Onto the origin or its own group: the line follows the pointer, nothing is made.
    for (Point p : {Point{200, 300}, Point{200, 100}}) {
        canvas->beginConnectionFromCell(cell(a));
        canvas->continueConnectionAtPoint(p);
        EXPECT_EQ(canvas->connectionDestination(), nullptr);
        edit([&] { canvas->endConnectionAtPoint(p); });
    }
    EXPECT_EQ(b->prerequisiteForTask(*a), nullptr);
    canvas->beginConnectionFromCell(cell(a));
    canvas->continueConnectionAtPoint({500, 300});
    EXPECT_EQ(canvas->connectionDestination(), cell(b));
    EXPECT_TRUE(cell(b)->isSelected());
    EXPECT_EQ(canvas->connectionLayer()->bounds().height(), 4);
    edit([&] { canvas->endConnectionAtPoint({500, 300}); });
    EXPECT_NE(b->prerequisiteForTask(*a), nullptr);
    EXPECT_EQ(canvas->connectionLayer()->superlayer(), nullptr);
}

TEST_F(NetworkTest, LinesFollowGroupsAndHiddenTasks)
{
    Ref<ZKTask> group = task("Move", ZKTask::Group);
    Ref<ZKTask> a = task("Load", ZKTask::StandardTask, group);
    Ref<ZKTask> b = task("Drive", ZKTask::StandardTask, group);
    Ref<ZKTask> c = task("Unload", ZKTask::StandardTask);
    Ref<ZKTask> d = task("Return keys", ZKTask::StandardTask);
    Ref<ZKTask> empty = task("Spare", ZKTask::Group);
    edit([&] {
        ZKDependency::dependencyWithPrerequisite(a, b);
        ZKDependency::dependencyWithPrerequisite(b, c);
        ZKDependency::dependencyWithPrerequisite(c, d);
    });
    show();
    auto layOut = [&] {
        canvas->graphAsDOT();
        double x = 100;
        for (ZKCAPertCell* node : canvas->allCells())
            place(node->task(), x, 200), x += 300;
        canvas->updateLines();
    };
    layOut();
    ZKCAPertCell* start = cell(group);
    ZKCAPertCell* end = start->existingEndCell();
    EXPECT_NE(cell(a)->connectionFromCell(start), nullptr) << "the first child hangs from the group";
    EXPECT_NE(cell(b)->connectionFromCell(cell(a)), nullptr);
    EXPECT_EQ(cell(b)->connectionFromCell(start), nullptr);
    EXPECT_NE(end->connectionFromCell(cell(b)), nullptr) << "the last child feeds the end node";
    EXPECT_EQ(end->connectionFromCell(cell(a)), nullptr);
    ZKCAPertCell* spare = cell(empty);
    GradientLayer* direct = spare->existingEndCell()->connectionFromCell(spare);
    ASSERT_NE(direct, nullptr) << "an empty group joins its own nodes";
    EXPECT_EQ(direct->sublayerNamed("implicit"), nullptr);
    EXPECT_EQ(cell(d)->connectionFromCell(cell(c))->sublayerNamed("implicit"), nullptr);
    EXPECT_EQ(cell(c)->headConnectionStem()->opacity(), 1);

    // Hiding c: d's line comes from b through it, tagged with three dots.
    canvas->setFilterPredicate([&](const ZKTask& t) { return &t != c.get(); });
    layOut();
    GradientLayer* through = cell(d)->connectionFromCell(cell(b));
    ASSERT_NE(through, nullptr);
    EXPECT_NE(through->sublayerNamed("implicit"), nullptr);

    // Collapsing the group: a dotted line from its start to its end node.
    canvas->setFilterPredicate(nullptr);
    canvas->collapseGroup(*group);
    RunLoop::main().runUntilIdle();
    layOut();
    GradientLayer* collapsed = cell(group)->existingEndCell()->connectionFromCell(cell(group));
    ASSERT_NE(collapsed, nullptr);
    EXPECT_NE(collapsed->sublayerNamed("implicit"), nullptr);

    // Selecting a node thickens its lines and the stems on those sides.
    canvas->setSelectedCell(cell(d));
    GradientLayer* line = cell(d)->connectionFromCell(cell(c));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->bounds().height(), 4);
    EXPECT_EQ(cell(c)->tailConnectionStem()->bounds().height(), 4);
    EXPECT_EQ(cell(c)->headConnectionStem()->bounds().height(), 2);
    canvas->deselectAll();
    EXPECT_EQ(line->bounds().height(), 2);

    // Removing a node takes its lines in both directions.
    Ref<Layer> held(line);
    canvas->removeCell(cell(c));
    EXPECT_EQ(held->superlayer(), nullptr);
    EXPECT_EQ(cell(d)->connectionSources().size(), 0u);
}

TEST_F(NetworkTest, ToolTipsAndNoCyclesKeepingNodesAlive)
{
    Ref<ZKTask> a = task("Load"), b = task("Drive");
    edit([&] { ZKDependency::dependencyWithPrerequisite(a, b); });
    show();
    canvas->graphAsDOT();
    place(a, 200, 100);
    place(b, 500, 100);
    canvas->updateLines();
    ZKCAPertCell* node = cell(a);
    Rect shown;
    Layer* row = node->valueLayers()[1].get();
    Point inRow = node->tableLayer()->convertPointToLayer({row->frame().midX(), row->frame().midY()}, canvas.get());
    EXPECT_EQ(node->mouseTipTitleForPoint(inRow, &shown), "Start: " + node->valueString(1));
    EXPECT_TRUE(shown.contains(inRow));
    EXPECT_EQ(node->mouseTipTitleForPoint({200, 100 - node->tableLayer()->bounds().height() / 2 + 8}), "") << "the title has no tip";

    // Nodes, their lines and the canvas hold each other only one way.
    Weak<ZKCAPertCell> weakA(cell(a)), weakB(cell(b));
    Weak<ZKCAPertCanvas> weakCanvas(canvas.get());
    canvas = nullptr;
    EXPECT_TRUE(weakCanvas.expired());
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakB.expired());
}

TEST(NetworkLines, PlacementAndColours)
{
    auto line = make<GradientLayer>();
    ZKCAPertCell::configureConnection(*line, {100, 50}, {140, 80}, false);
    // From 13 right of the source to 13 left of the destination.
    EXPECT_EQ(line->position(), (Point{113, 50}));
    EXPECT_DOUBLE_EQ(line->bounds().width(), std::hypot(14, 30) + 1);
    EXPECT_EQ(line->bounds().height(), 2);
    EXPECT_DOUBLE_EQ(line->transform().b, std::sin(std::atan2(30, 14)));

    Ref<Image> dots = ZKCAPertCell::newDottedContentImage(2, {1, 0, 0, 1});
    EXPECT_EQ(dots->pixelWidth(), 34);
    EXPECT_EQ(dots->pixelHeight(), 12);
    EXPECT_EQ(dots->pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dots->pixel(7, 6), 0xFFFF0000u) << "the first dot's centre";
}

TEST_F(NetworkTest, RedAndBlueMeetThroughMagenta)
{
    Ref<ZKTask> a = task("Red"), b = task("Blue");
    edit([&] {
        a->style()->setValue(Color::withRed(1, 0, 0)->toValue(), ZKGanttStyle::fillColor());
        b->style()->setValue(Color::withRed(0, 0, 1)->toValue(), ZKGanttStyle::fillColor());
        ZKDependency::dependencyWithPrerequisite(a, b);
    });
    show();
    canvas->graphAsDOT();
    place(a, 100, 100);
    place(b, 400, 100);
    canvas->updateLines();
    GradientLayer* line = cell(b)->connectionFromCell(cell(a));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->stops.size(), 3u);
    auto hsb = line->stops[1].color.hsb();
    EXPECT_NEAR(hsb[0], 5.0 / 6, 1e-9);
    EXPECT_EQ(line->stops[0].color, (RGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(cell(b)->headConnectionStem()->backgroundColor(), (RGBAColor{0, 0, 1, 1}));
}

TEST(NetworkDiagram, ExamplePlanLaidOutByDotAtScaleOneAndTwo)
{
    ExamplePlan plan;
    Error error;
    Ref<ZKCAPertCanvas> canvas = layOutNetworkDiagram(plan.scenario(), true, &error);
    ASSERT_NE(canvas, nullptr) << error.localizedDescription;
    for (ZKCAPertCell* node : canvas->allCells())
        EXPECT_FALSE(node->tableLayer()->isHidden()) << node->task()->title() << " was not placed";
    for (double scale : {1.0, 2.0}) {
        Ref<Image> image = renderNetworkDiagram(*canvas, scale);
        EXPECT_TRUE(matchesReferenceImage(*image, scale == 1 ? "network@1x" : "network@2x"));
    }
}

} // namespace
} // namespace zk::test
