#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/ViewState/ZKPersistentWindowState.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

// The "window" element as the package's table of contents holds it.
std::string writtenWindow(ZKPersistentWindowState& state)
{
    // Written without indentation, so expected texts read as one line.
    VFXMLWhitespaceBehavior compact;
    compact.setDefaultBehavior(VFXMLPreserveWhitespace);
    Ref<VFXMLDocument> document = make<VFXMLDocument>("toc", "", compact);
    document->pushElement("window");
    EXPECT_TRUE(state.writeContentsXML(*document, nullptr, nullptr));
    document->popElement();
    std::string text = document->xmlString();
    return text.substr(text.find('\n') + 1);
}

struct ReadResult {
    Ref<ZKPersistentWindowState> state;
    bool ok = false;
};

ReadResult readWindow(const std::string& xml)
{
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(xml, &error);
    EXPECT_TRUE(document) << error.localizedDescription;
    ReadResult result{make<ZKPersistentWindowState>()};
    if (!document)
        return result;
    VFXMLCursor cursor = document->cursor();
    EXPECT_TRUE(cursor.openNextChildElementNamed("window")) << xml;
    result.ok = result.state->readContentsXML(cursor, nullptr, &error);
    cursor.closeElement();
    return result;
}

std::string windowXML(const std::string& attributes, const std::string& children)
{
    return "<toc><window " + attributes + ">" + children + "</window></toc>";
}

Ref<ZKPersistentWindowState> fullWindowState()
{
    auto state = make<ZKPersistentWindowState>();
    state->setFrame({10.5, -20, 800, 600.25});
    state->setEditingScenarioId("8F1A-EDIT");
    state->setComparisonScenarioId("8F1A-BASE");
    state->setActiveViewType(ZKPersistentWindowState::pertViewType);
    state->setCurrentFilterId("filter-7");
    state->setIsOverviewVisible(true);
    state->setIsChangeTrackingVisible(true);
    state->setShouldDrawFolded(true);
    state->setStatusDisplayFormat(ZKPersistentWindowState::extendedAlternateStatusDisplay);

    auto gantt = make<ZKPersistentGanttViewState>();
    gantt->setSplitViewDividerPosition(312.5f);
    gantt->setOutlineViewVisibleRect({0, 40, 312.5, 700});
    gantt->setActiveColumnIdentifiers(std::vector<std::string>{"Title", "Effort", "Start"});
    gantt->setColumnWidthsByIdentifier(ZKPersistentViewState::ColumnWidths{{"Title", 180}, {"Effort", 60.5f}, {"Cost", 72}});
    gantt->setExpandedItemsIDRefsSet(ZKPersistentViewState::IDRefSet{"t1", "t12"});
    gantt->setExpandedItemNoteIDRefsSet(ZKPersistentViewState::IDRefSet{"t3"});
    gantt->setSelectedItemsAtFilterTimeIDRefsSet(ZKPersistentViewState::IDRefSet{"t4", "t5"});
    gantt->setViewMode(ZKViewModeChangesSplit);
    gantt->setScheduleOfftimeMode(ZKScheduleOfftimeWeekends);
    gantt->setVisibleRect({100, 0, 1200, 700});
    gantt->setTaskBarLabels(ZKTaskBarLabels{
        {"taskTypeTask", {{ZKGanttLeftTextKey, ZKTitle}, {ZKGanttRightTextKey, ZKAssigned}}},
        {"taskTypeMilestone", {{ZKGanttOverTextKey, ""}}},
        {"taskTypeHammock", {{ZKGanttRightTextKey, ZKEndDate}}},
    });
    gantt->setScaleWidths(ValueDictionary{{"days", 24.0f}, {"weeks", 6.5f}});
    gantt->setSelectedScale("weeks");
    gantt->setShowCriticalPath(true);
    gantt->setShowConstraints(true);
    gantt->setShowGroupShading(true);
    gantt->setShowDependencyLines(true);
    gantt->setShowSlack(true);
    gantt->setShowEndOfTime(true);
    state->setGanttViewState(gantt);

    auto resources = make<ZKPersistentResourceViewState>();
    resources->setActiveColumnIdentifiers(std::vector<std::string>{"Name"});
    resources->setExpandedItemsIDRefsSet(ZKPersistentViewState::IDRefSet{"r2"});
    resources->setTimelineViewVisibleRect({0, 0, 900, 400});
    resources->setScheduleOfftimeMode(ZKScheduleOfftimeAll);
    resources->setShowCriticalPath(true);
    resources->setShowConstraints(true);
    resources->setShowResourceAllocation(true);
    resources->setShowEndOfTime(true);
    resources->setTaskBarLabels(ZKTaskBarLabels{{"taskTypeGroup", {{ZKGanttLeftTextKey, ZKTitle}}}});
    resources->setScaleWidths(ValueDictionary{{"months", 2.0f}});
    state->setResourceViewState(resources);

    auto calendar = make<ZKPersistentCalendarViewState>();
    calendar->setOutlineViewVisibleRect({0, 0, 200, 300});
    calendar->setExpandedItemNoteIDRefsSet(ZKPersistentViewState::IDRefSet{"r2", "r9"});
    state->setCalendarViewState(calendar);

    auto network = make<ZKPersistentPertViewState>();
    network->setTaskTableTemplate("Title | Start & End");
    network->setMilestoneTableTemplate("Title");
    network->setGroupTableTemplate("Title | Effort <b>");
    network->setShowCriticalPath(true);
    state->setPertViewState(network);
    return state;
}

TEST(WindowStateXML, NewStateWritesDefaultsAndFourEmptyViewElements)
{
    auto state = make<ZKPersistentWindowState>();
    EXPECT_EQ(writtenWindow(*state),
              "<toc><window x=\"0\" y=\"0\" w=\"0\" h=\"0\"><editing-scenario/><view>task</view>"
              "<status-display>basic</status-display><task-view/><resource-view/><calendar/><network-view/>"
              "</window></toc>\n");
}

TEST(WindowStateXML, FullStateRoundTripsToTheSameBytes)
{
    Ref<ZKPersistentWindowState> original = fullWindowState();
    std::string first = writtenWindow(*original);
    ReadResult read = readWindow(first);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(writtenWindow(*read.state), first);

    const ZKPersistentWindowState& state = *read.state;
    EXPECT_EQ(state.frame(), original->frame());
    EXPECT_EQ(state.editingScenarioId(), "8F1A-EDIT");
    EXPECT_EQ(state.comparisonScenarioId(), "8F1A-BASE");
    EXPECT_EQ(state.activeViewType(), ZKPersistentWindowState::pertViewType);
    EXPECT_EQ(state.currentFilterId(), "filter-7");
    EXPECT_TRUE(state.isOverviewVisible() && state.isChangeTrackingVisible() && state.shouldDrawFolded());
    EXPECT_EQ(state.statusDisplayFormat(), ZKPersistentWindowState::extendedAlternateStatusDisplay);

    ASSERT_TRUE(state.ganttViewState());
    const ZKPersistentGanttViewState& gantt = *state.ganttViewState();
    EXPECT_EQ(gantt.activeColumnIdentifiers(), original->ganttViewState()->activeColumnIdentifiers());
    EXPECT_EQ(gantt.columnWidthsByIdentifier(), original->ganttViewState()->columnWidthsByIdentifier());
    EXPECT_EQ(gantt.taskBarLabels(), original->ganttViewState()->taskBarLabels());
    EXPECT_EQ(gantt.selectedScale(), "weeks");
    EXPECT_EQ(gantt.viewMode(), ZKViewModeChangesSplit);
    EXPECT_EQ(gantt.scheduleOfftimeMode(), ZKScheduleOfftimeWeekends);
    EXPECT_TRUE(gantt.showSlack() && gantt.showEndOfTime() && gantt.showConstraints());

    ASSERT_TRUE(state.resourceViewState());
    EXPECT_EQ(state.resourceViewState()->scheduleOfftimeMode(), ZKScheduleOfftimeAll);
    EXPECT_TRUE(state.resourceViewState()->showResourceAllocation());
    ASSERT_TRUE(state.calendarViewState());
    EXPECT_EQ(state.calendarViewState()->expandedItemNoteIDRefsSet(), original->calendarViewState()->expandedItemNoteIDRefsSet());
    ASSERT_TRUE(state.pertViewState());
    EXPECT_EQ(state.pertViewState()->groupTableTemplate(), "Title | Effort <b>");
    EXPECT_TRUE(state.pertViewState()->showCriticalPath());

    // The network state stands two levels deep.
    EXPECT_NE(first.find("<network-view><network-view><task-table-style>"), std::string::npos) << first;
}

TEST(WindowStateXML, FrameNeedsAllFourAttributes)
{
    for (const char* attributes : {"y=\"2\" w=\"3\" h=\"4\"", "x=\"1\" w=\"3\" h=\"4\"", "x=\"1\" y=\"2\" h=\"4\"",
                                   "x=\"1\" y=\"2\" w=\"3\""}) {
        ReadResult read = readWindow(windowXML(attributes, ""));
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.state->frame(), ZKRect{}) << attributes;
    }
    EXPECT_EQ(readWindow(windowXML("x=\"1\" y=\"2\" w=\"3\" h=\"4\"", "")).state->frame(), (ZKRect{1, 2, 3, 4}));
}

TEST(WindowStateXML, WordsAndFlagsOutsideTheirTablesFallBack)
{
    struct Case {
        const char* children;
        int32_t viewType;
        int32_t statusFormat;
        bool overview;
    };
    const Case cases[] = {
        {"<view>timeline</view>", 0, 0, false},
        {"<view>calendar</view><status-display>extended</status-display>", 2, 1, false},
        {"<view>styles</view><overview>no</overview><status-display>fancy</status-display>", 4, 0, false},
        {"<view>resource</view><overview>1</overview>", 1, 0, true},
        {"<view/><overview>true</overview><status-display/>", 0, 0, true},
    };
    for (const Case& c : cases) {
        auto state = make<ZKPersistentWindowState>();
        // Values that a present word replaces.
        state->setActiveViewType(3);
        ReadResult read = readWindow(windowXML("", c.children));
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.state->activeViewType(), c.viewType) << c.children;
        EXPECT_EQ(read.state->statusDisplayFormat(), c.statusFormat) << c.children;
        EXPECT_EQ(read.state->isOverviewVisible(), c.overview) << c.children;
    }
}

TEST(WindowStateXML, ElementOutOfPlaceHidesTheChildrenAfterIt)
{
    ReadResult read = readWindow(windowXML(
        "", "<editing-scenario>E</editing-scenario><current-filter>F</current-filter><view>resource</view>"
            "<overview/><status-display>extended</status-display><task-view/><resource-view/>"));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.state->editingScenarioId(), "E");
    EXPECT_EQ(read.state->currentFilterId(), "F");
    EXPECT_EQ(read.state->activeViewType(), 0);
    EXPECT_FALSE(read.state->isOverviewVisible());
    EXPECT_EQ(read.state->statusDisplayFormat(), 0);
    EXPECT_FALSE(read.state->ganttViewState());
    EXPECT_FALSE(read.state->resourceViewState());
}

TEST(WindowStateXML, EmptyTaskViewReadsAsNewGanttStateWithZeroDivider)
{
    ReadResult read = readWindow(windowXML("", "<task-view/>"));
    ASSERT_TRUE(read.ok);
    ASSERT_TRUE(read.state->ganttViewState());
    EXPECT_EQ(read.state->ganttViewState()->splitViewDividerPosition(), 0.0f);
    EXPECT_EQ(read.state->ganttViewState()->viewMode(), ZKViewModePlan);
    EXPECT_FALSE(read.state->resourceViewState());
}

TEST(WindowStateXML, MalformedValuesReadWithoutHarm)
{
    const char* documents[] = {
        "<toc><window x=\"abc\" y=\"1e999\" w=\"-\" h=\"nan\"><editing-scenario><b>nested</b></editing-scenario>"
        "</window></toc>",
        "<toc><window><task-view><outline x=\"1\"><column/><column name=\"A\" width=\"wide\"><hidden>x</hidden>"
        "</column><expanded-items/></outline><gantt-view><view-mode>sideways</view-mode><task-bar-label "
        "task-type=\"\" position=\"left\"/><task-bar-label task-type=\"task\" position=\"top\"><key>Title</key>"
        "</task-bar-label><scale/><scale scale-name=\"d\" full-day-width=\"\"/></gantt-view></task-view>"
        "<resource-view><timeline x=\"1\" y=\"1\" w=\"1\" h=\"1\"><offtime-display>dusk</offtime-display>"
        "</timeline></resource-view><calendar>text only</calendar><network-view><network-view><critical-path>"
        "maybe</critical-path></network-view></network-view></window></toc>",
    };
    for (const char* xml : documents) {
        ReadResult read = readWindow(xml);
        EXPECT_TRUE(read.ok) << xml;
        writtenWindow(*read.state);
    }
    ReadResult read = readWindow(documents[1]);
    const ZKPersistentGanttViewState& gantt = *read.state->ganttViewState();
    EXPECT_EQ(gantt.viewMode(), ZKViewModeActual);
    EXPECT_EQ(gantt.taskBarLabels(), ZKTaskBarLabels{});
    EXPECT_EQ(gantt.columnWidthsByIdentifier(), (ZKPersistentViewState::ColumnWidths{{"A", 0.0f}}));
    EXPECT_EQ(gantt.activeColumnIdentifiers(), std::vector<std::string>{});
    EXPECT_EQ(read.state->resourceViewState()->scheduleOfftimeMode(), ZKScheduleOfftimeHolidays);
    EXPECT_FALSE(read.state->pertViewState()->showCriticalPath());
}

TEST(WindowStateXML, ExpansionReportsRouteByItemKind)
{
    auto resource = make<ZKResource>();
    resource->setObjectId(4);
    auto task = make<ZKTask>();
    task->setObjectId(9);

    auto state = make<ZKPersistentWindowState>();
    ZKProjectIODelegateProtocol& delegate = *state;
    delegate.setItem(*resource, true);
    ASSERT_TRUE(state->resourceViewState());
    ASSERT_TRUE(state->calendarViewState());
    EXPECT_FALSE(state->ganttViewState());
    EXPECT_TRUE(state->resourceViewState()->itemIsExpanded(*resource));
    EXPECT_TRUE(state->calendarViewState()->itemIsExpanded(*resource));
    EXPECT_EQ(state->resourceViewState()->expandedItemsIDRefsSet(), ZKPersistentViewState::IDRefSet{"r4"});

    delegate.setItemNoteIsExpanded(*task, true);
    ASSERT_TRUE(state->ganttViewState());
    EXPECT_TRUE(state->ganttViewState()->itemNoteIsExpanded(*task));
    EXPECT_FALSE(state->ganttViewState()->itemIsExpanded(*task));
    EXPECT_EQ(state->ganttViewState()->expandedItemNoteIDRefsSet(), ZKPersistentViewState::IDRefSet{"t9"});
    EXPECT_FALSE(state->resourceViewState()->itemNoteIsExpanded(*resource));

    // A window state collects; it does not answer.
    EXPECT_FALSE(delegate.itemIsExpanded(*resource));
    EXPECT_FALSE(delegate.itemNoteIsExpanded(*task));

    delegate.setItem(*resource, false);
    EXPECT_FALSE(state->resourceViewState()->itemIsExpanded(*resource));
    EXPECT_FALSE(state->calendarViewState()->itemIsExpanded(*resource));
}

TEST(WindowStateXML, ResourceReportWithoutResourceStateReplacesCalendarState)
{
    auto resource = make<ZKResource>();
    resource->setObjectId(2);
    auto state = make<ZKPersistentWindowState>();
    auto calendar = make<ZKPersistentCalendarViewState>();
    state->setCalendarViewState(calendar);
    state->setItemNoteIsExpanded(*resource, true);
    EXPECT_NE(state->calendarViewState().get(), calendar.get());
    EXPECT_TRUE(state->calendarViewState()->itemNoteIsExpanded(*resource));
}

} // namespace
