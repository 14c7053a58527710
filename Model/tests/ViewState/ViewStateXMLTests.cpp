#include "Model/Plan/ZKTask.h"
#include "Model/ViewState/ZKPersistentCalendarViewState.h"
#include "Model/ViewState/ZKPersistentGanttViewState.h"
#include "Model/ViewState/ZKPersistentPertViewState.h"
#include "Model/ViewState/ZKPersistentResourceViewState.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

// The contents a state writes into its own element, without the element.
// Written without indentation, so expected texts read as one line.
VFXMLWhitespaceBehavior compactText()
{
    VFXMLWhitespaceBehavior behavior;
    behavior.setDefaultBehavior(VFXMLPreserveWhitespace);
    return behavior;
}

std::string writtenContents(XMLArchiving& state)
{
    Ref<VFXMLDocument> document = make<VFXMLDocument>("view", "", compactText());
    EXPECT_TRUE(state.writeContentsXML(*document, nullptr, nullptr));
    std::string text = document->xmlString();
    text = text.substr(text.find('\n') + 1);
    const std::string open = "<view>";
    const std::string close = "</view>\n";
    if (text == "<view/>\n")
        return "";
    EXPECT_TRUE(text.starts_with(open) && text.ends_with(close)) << text;
    return text.substr(open.size(), text.size() - open.size() - close.size());
}

// Reads the contents of "<view>...</view>" into a new state.
template <class State>
Ref<State> readContents(const std::string& contents)
{
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString("<view>" + contents + "</view>", &error);
    EXPECT_TRUE(document) << error.localizedDescription;
    auto state = make<State>();
    if (!document)
        return state;
    VFXMLCursor cursor = document->cursor();
    EXPECT_TRUE(state->readContentsXML(cursor, nullptr, &error));
    return state;
}

TEST(ViewStateXML, OutlineWithEmptySetsHasOnlyColumnsAndHiddenColumnsKeepWidths)
{
    auto state = make<ZKPersistentViewState>();
    state->setSplitViewDividerPosition(250.5f);
    state->setOutlineViewVisibleRect({0, 12, 250.5, 400});
    state->setActiveColumnIdentifiers(std::vector<std::string>{"Title", "Start"});
    state->setColumnWidthsByIdentifier(ZKPersistentViewState::ColumnWidths{{"Title", 200}, {"Cost", 80}});
    state->setExpandedItemsIDRefsSet(ZKPersistentViewState::IDRefSet{});
    EXPECT_EQ(writtenContents(*state),
              "<split-view-divider-position>250.5</split-view-divider-position>"
              "<outline x=\"0\" y=\"12\" w=\"250.5\" h=\"400\">"
              "<column name=\"Title\" width=\"200\"/><column name=\"Start\"/>"
              "<column name=\"Cost\" width=\"80\"><hidden/></column></outline>");

    auto read = readContents<ZKPersistentViewState>(writtenContents(*state));
    EXPECT_EQ(read->activeColumnIdentifiers(), state->activeColumnIdentifiers());
    EXPECT_EQ(read->columnWidthsByIdentifier(), state->columnWidthsByIdentifier());
    EXPECT_EQ(read->splitViewDividerPosition(), 250.5f);
    EXPECT_FALSE(read->expandedItemsIDRefsSet());
}

TEST(ViewStateXML, ColumnIsHiddenOnlyWhenItsFirstChildIsHidden)
{
    auto state = readContents<ZKPersistentViewState>(
        "<outline><column name=\"A\" width=\"10\"><hidden/></column>"
        "<column name=\"B\" width=\"\"><note/><hidden/></column>"
        "<column name=\"C\">  <hidden/></column><column width=\"5\"/><column name=\"D\"/></outline>");
    EXPECT_EQ(state->activeColumnIdentifiers(), (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(state->columnWidthsByIdentifier(), (ZKPersistentViewState::ColumnWidths{{"A", 10.0f}}));
}

TEST(ViewStateXML, IDRefsSplitAtEverySingleBlank)
{
    auto state = readContents<ZKPersistentViewState>(
        "<outline><expanded-items idrefs=\"t1  t2\"/><selected-items-at-filter-time idrefs=\"r3\"/></outline>");
    EXPECT_EQ(state->expandedItemsIDRefsSet(), (ZKPersistentViewState::IDRefSet{"", "t1", "t2"}));
    EXPECT_FALSE(state->expandedItemNoteIDRefsSet());
    EXPECT_EQ(state->selectedItemsAtFilterTimeIDRefsSet(), ZKPersistentViewState::IDRefSet{"r3"});
    // The empty member survives another round.
    auto again = readContents<ZKPersistentViewState>(writtenContents(*state));
    EXPECT_EQ(again->expandedItemsIDRefsSet(), state->expandedItemsIDRefsSet());
}

TEST(ViewStateXML, DividerPositionFallsBackToOutlineWidth)
{
    EXPECT_EQ(readContents<ZKPersistentViewState>("<outline x=\"0\" y=\"0\" w=\"300\" h=\"90\"/>")
                  ->splitViewDividerPosition(),
              300.0f);
    EXPECT_EQ(readContents<ZKPersistentViewState>(
                  "<split-view-divider-position></split-view-divider-position><outline x=\"0\" y=\"0\" w=\"300\" "
                  "h=\"90\"/>")
                  ->splitViewDividerPosition(),
              300.0f);
    EXPECT_EQ(readContents<ZKPersistentViewState>(
                  "<split-view-divider-position>120</split-view-divider-position><outline x=\"0\" y=\"0\" "
                  "w=\"300\" h=\"90\"/>")
                  ->splitViewDividerPosition(),
              120.0f);
}

TEST(ViewStateXML, ExpansionBookkeepingByIdentifier)
{
    auto task = make<ZKTask>();
    task->setObjectId(7);
    auto state = make<ZKPersistentViewState>();
    state->setItem(*task, false);
    state->setItemNoteIsExpanded(*task, false);
    state->setItemIsSelectedAtTimeOfFiltering(*task, false);
    EXPECT_FALSE(state->expandedItemsIDRefsSet());
    EXPECT_FALSE(state->expandedItemNoteIDRefsSet());
    EXPECT_FALSE(state->selectedItemsAtFilterTimeIDRefsSet());

    state->setItemIsSelectedAtTimeOfFiltering(*task, true);
    EXPECT_TRUE(state->itemIsSelectedAtTimeOfFiltering(*task));
    EXPECT_FALSE(state->itemIsExpanded(*task));
    state->setItemIsSelectedAtTimeOfFiltering(*task, false);
    EXPECT_EQ(state->selectedItemsAtFilterTimeIDRefsSet(), ZKPersistentViewState::IDRefSet{});
}

TEST(ViewStateXML, GanttWritesLabelsAndScalesInKeyOrder)
{
    auto state = make<ZKPersistentGanttViewState>();
    state->setTaskBarLabels(ZKTaskBarLabels{
        {"taskTypeTask", {{ZKGanttRightTextKey, "R"}, {ZKGanttLeftTextKey, "L"}, {ZKGanttOverTextKey, "C"}}},
        {"taskTypeGroup", {{ZKGanttLeftTextKey, "G"}}},
        {"taskTypeMilestone", {{ZKGanttLeftTextKey, ""}}},
        {"taskTypeHammock", {{ZKGanttLeftTextKey, "H"}}},
    });
    state->setScaleWidths(ValueDictionary{{"weeks", 5.0f}, {"days", 20.0f}});
    state->setSelectedScale("days");
    std::string contents = writtenContents(*state);
    const std::string gantt = contents.substr(contents.find("<gantt-view"));
    EXPECT_EQ(gantt,
              "<gantt-view x=\"0\" y=\"0\" w=\"0\" h=\"0\"><view-mode>plan</view-mode>"
              "<task-bar-label task-type=\"group\" position=\"left\"><key>G</key></task-bar-label>"
              "<task-bar-label task-type=\"hammock\" position=\"left\"><key>H</key></task-bar-label>"
              "<task-bar-label task-type=\"milestone\" position=\"left\"><key/></task-bar-label>"
              "<task-bar-label task-type=\"task\" position=\"left\"><key>L</key></task-bar-label>"
              "<task-bar-label task-type=\"task\" position=\"center\"><key>C</key></task-bar-label>"
              "<task-bar-label task-type=\"task\" position=\"right\"><key>R</key></task-bar-label>"
              "<scale scale-name=\"days\" full-day-width=\"20\"><selected/></scale>"
              "<scale scale-name=\"weeks\" full-day-width=\"5\"/>"
              "<offtime-display>none</offtime-display></gantt-view>");
    auto read = readContents<ZKPersistentGanttViewState>(contents);
    EXPECT_EQ(read->taskBarLabels(), state->taskBarLabels());
    EXPECT_EQ(read->selectedScale(), "days");
    EXPECT_EQ(writtenContents(*read), contents);
}

TEST(ViewStateXML, GanttModesFromWordsAndOlderOfftimeFlag)
{
    struct Case {
        const char* ganttChildren;
        int32_t viewMode;
        int32_t offtimeMode;
    };
    const Case cases[] = {
        {"<view-mode>both</view-mode>", 2, 0},
        {"<view-mode>overlay</view-mode>", 1, 0},
        {"<view-mode>split</view-mode><off-time/>", 3, 3},
        {"<critical-path/><off-time>true</off-time><offtime-display>weekends</offtime-display>", 0, 2},
        {"<offtime-display>dawn</offtime-display>", 0, 1},
        {"<off-time>no</off-time>", 0, 0},
    };
    for (const Case& c : cases) {
        auto state = readContents<ZKPersistentGanttViewState>(std::string("<gantt-view>") + c.ganttChildren +
                                                             "</gantt-view>");
        EXPECT_EQ(state->viewMode(), c.viewMode) << c.ganttChildren;
        EXPECT_EQ(state->scheduleOfftimeMode(), c.offtimeMode) << c.ganttChildren;
    }
    auto withoutChart = readContents<ZKPersistentGanttViewState>("<outline/>");
    EXPECT_EQ(withoutChart->viewMode(), ZKViewModePlan);
    EXPECT_EQ(withoutChart->scheduleOfftimeMode(), ZKScheduleOfftimeNone);
    EXPECT_FALSE(withoutChart->taskBarLabels());
}

TEST(ViewStateXML, OlderScaleWidthMarksLegacyUnitAndSurvivesRewrite)
{
    auto state = readContents<ZKPersistentGanttViewState>(
        "<gantt-view><scale scale-name=\"days\" width=\"30\"/></gantt-view>");
    ASSERT_TRUE(state->scaleWidths());
    EXPECT_EQ(state->scaleWidths()->at("days").doubleValue(), 30.0);
    EXPECT_TRUE(state->scaleWidths()->at(ZKLegacyDayWidthsScaleName).boolValue());

    std::string rewritten = writtenContents(*state);
    EXPECT_NE(rewritten.find("<scale scale-name=\"legacy-day-widths\" full-day-width=\"1\"/>"), std::string::npos)
        << rewritten;
    auto again = readContents<ZKPersistentGanttViewState>(rewritten);
    EXPECT_TRUE(again->scaleWidths()->at(ZKLegacyDayWidthsScaleName).boolValue());
    EXPECT_EQ(again->scaleWidths()->at("days").doubleValue(), 30.0);
}

TEST(ViewStateXML, ResourceTimelineIsSavedOnlyWithAnArea)
{
    auto state = make<ZKPersistentCalendarViewState>();
    state->setShowCriticalPath(true);
    state->setTaskBarLabels(ZKTaskBarLabels{{"taskTypeTask", {{ZKGanttLeftTextKey, ZKTitle}}}});
    state->setScaleWidths(ValueDictionary{{"days", 9.0f}});
    state->setTimelineViewVisibleRect({0, 0, 500, 0});
    std::string contents = writtenContents(*state);
    EXPECT_EQ(contents.find("timeline"), std::string::npos) << contents;
    auto read = readContents<ZKPersistentCalendarViewState>(contents);
    EXPECT_FALSE(read->taskBarLabels());
    EXPECT_FALSE(read->scaleWidths());
    EXPECT_FALSE(read->showCriticalPath());

    state->setTimelineViewVisibleRect({0, 0, 500, 200});
    contents = writtenContents(*state);
    read = readContents<ZKPersistentCalendarViewState>(contents);
    EXPECT_EQ(read->taskBarLabels(), state->taskBarLabels());
    EXPECT_TRUE(read->showCriticalPath());
    EXPECT_EQ(writtenContents(*read), contents);
}

TEST(ViewStateXML, ResourceTimelineReadsOlderOfftimeFlagInPlaceOfWord)
{
    auto on = readContents<ZKPersistentResourceViewState>(
        "<timeline x=\"0\" y=\"0\" w=\"1\" h=\"1\"><off-time/><constraints/></timeline>");
    EXPECT_EQ(on->scheduleOfftimeMode(), ZKScheduleOfftimeAll);
    EXPECT_TRUE(on->showConstraints());
    auto off = readContents<ZKPersistentResourceViewState>("<timeline><constraints/></timeline>");
    EXPECT_EQ(off->scheduleOfftimeMode(), ZKScheduleOfftimeNone);
    EXPECT_TRUE(off->showConstraints());
}

TEST(ViewStateXML, NetworkTemplatesKeepValuesOfAbsentElements)
{
    auto state = make<ZKPersistentPertViewState>();
    state->setTaskTableTemplate("old task");
    state->setGroupTableTemplate("old group");
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(
        "<x><network-view><task-table-style>new</task-table-style><group-table-style/></network-view></x>", &error);
    ASSERT_TRUE(document);
    VFXMLCursor cursor = document->cursor();
    EXPECT_TRUE(state->readContentsXML(cursor, nullptr, &error));
    EXPECT_EQ(state->taskTableTemplate(), "new");
    EXPECT_FALSE(state->milestoneTableTemplate());
    EXPECT_EQ(state->groupTableTemplate(), "");
}

TEST(ViewStateDisplayProperties, LaterLabelEntriesReplaceEarlierOnes)
{
    auto datesAndTitles = make<ZKPersistentGanttViewState>();
    datesAndTitles->setDisplayProperties({{"ShowMilestoneDates", true}, {"ShowGanttTitles", true}});
    EXPECT_EQ(datesAndTitles->taskBarLabels(), (ZKTaskBarLabels{
                                                   {"taskTypeTask", {{ZKGanttLeftTextKey, ZKTitle}}},
                                                   {"taskTypeMilestone", {{ZKGanttLeftTextKey, ZKTitle}}},
                                                   {"taskTypeGroup", {{ZKGanttLeftTextKey, ZKTitle}}},
                                               }));

    auto titlesAndAssignments = make<ZKPersistentResourceViewState>();
    titlesAndAssignments->setDisplayProperties(
        {{"ShowGanttTitles", true}, {"ShowGanttAssignments", "YES"}, {"ShowMilestoneDates", false}});
    EXPECT_EQ(titlesAndAssignments->taskBarLabels(), (ZKTaskBarLabels{
                                                         {"taskTypeTask", {{ZKGanttRightTextKey, ZKAssigned}}},
                                                         {"taskTypeMilestone", {{ZKGanttLeftTextKey, ZKTitle}}},
                                                         {"taskTypeGroup", {{ZKGanttRightTextKey, ZKAssigned}}},
                                                     }));

    auto datesOff = make<ZKPersistentGanttViewState>();
    datesOff->setDisplayProperties({{"ShowMilestoneDates", 0}});
    EXPECT_EQ(datesOff->taskBarLabels(), (ZKTaskBarLabels{{"taskTypeMilestone", {{ZKGanttRightTextKey, ""}}}}));
}

TEST(ViewStateDisplayProperties, GanttSettingsAndDefaults)
{
    auto state = make<ZKPersistentGanttViewState>();
    state->setDisplayProperties({
        {"activeColumnIdentifiers", ValueArray{"Title", 3, "Effort"}},
        {"columnWidths", ValueDictionary{{"Title", 150}, {"Effort", "wide"}}},
        {"OutlineVisibleRect", "{{0, 25}, {320, 480}}"},
        {"GanttVisibleRect", "{{-5.5, 0}, {1e3, 480}}"},
        {"ScaleWidths", ValueDictionary{{"days", 18}}},
        {"SelectedScale", "days"},
        {"ShowCriticalPath", "YES"},
        {"ShowDependencyLines", false},
    });
    EXPECT_EQ(state->activeColumnIdentifiers(), (std::vector<std::string>{"Title", "Effort"}));
    EXPECT_EQ(state->columnWidthsByIdentifier(), (ZKPersistentViewState::ColumnWidths{{"Title", 150.0f}}));
    EXPECT_EQ(state->outlineViewVisibleRect(), (ZKRect{0, 25, 320, 480}));
    EXPECT_EQ(state->splitViewDividerPosition(), 320.0f);
    EXPECT_EQ(state->visibleRect(), (ZKRect{-5.5, 0, 1000, 480}));
    EXPECT_EQ(state->selectedScale(), "days");
    EXPECT_TRUE(state->showCriticalPath());
    EXPECT_FALSE(state->showGroupShading());
    EXPECT_FALSE(state->showDependencyLines());
    // Constraint marks default to shown once dependency lines were saved.
    EXPECT_TRUE(state->showConstraints());
    EXPECT_EQ(state->taskBarLabels(), ZKTaskBarLabels{});

    auto withoutLines = make<ZKPersistentGanttViewState>();
    withoutLines->setDisplayProperties({{"ShowConstraints", true}, {"SelectedScale", "days"}});
    EXPECT_FALSE(withoutLines->showConstraints());
    EXPECT_FALSE(withoutLines->selectedScale());
    EXPECT_FALSE(withoutLines->activeColumnIdentifiers());
}

TEST(ViewStateDisplayProperties, RectangleTexts)
{
    const std::pair<const char*, ZKRect> cases[] = {
        {"{{1, 2}, {3, 4}}", {1, 2, 3, 4}},
        {"{{-1.5,+2},{3e2,.5}}", {-1.5, 2, 300, 0.5}},
        {"{{7, 8}}", {7, 8, 0, 0}},
        {"garbage - . {1e999, 3}", {3, 0, 0, 0}},
        {"", {}},
    };
    for (const auto& [text, rect] : cases)
        EXPECT_EQ(ZKRectFromString(text), rect) << text;

    auto resources = make<ZKPersistentResourceViewState>();
    resources->setDisplayProperties({{"TimelineVisibleRect", "{{0, 0}, {640, 200}}"}, {"OutlineVisibleRect", 5}});
    EXPECT_EQ(resources->timelineViewVisibleRect(), (ZKRect{0, 0, 640, 200}));
    EXPECT_FALSE(resources->splitViewDividerPosition());
}

} // namespace
