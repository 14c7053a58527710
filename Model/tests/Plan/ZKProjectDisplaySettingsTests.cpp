#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Style/VSColorStyleAttribute.h"
#include "Platform/Style/VSNamedStyle.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleContext.h"
#include "Platform/Style/VSTextSelectionStyle.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>
#include <vector>

namespace zk {
namespace {

using test::PlanTest;

using StyleAccessor = Ref<VSStyle> (ZKProject::*)();
using ColorGetter = Ref<Color> (ZKProject::*)();
using ColorSetter = void (ZKProject::*)(const Ref<Color>&);

class DisplaySettingsTest : public PlanTest {
protected:
    static void SetUpTestSuite()
    {
        // The currency registry learns its currencies once per process in
        // the locale current at its first use; the currency tests expect
        // US English, so make it there in case these tests run first.
        const icu::Locale saved = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        ZKCurrency::currencyForCode("USD");
        icu::Locale::setDefault(saved, status);
    }

    void SetUp() override
    {
        PlanTest::SetUp();
        projectChanges = 0;
        token = NotificationCenter::defaultCenter().addObserver(ZKProjectDidChangeNotification, actual.get(),
                                                                [this](const Notification&) { ++projectChanges; });
    }

    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(token);
        PlanTest::TearDown();
    }

    int projectChanges = 0;
    NotificationCenter::Token token = 0;
};

TEST_F(DisplaySettingsTest, NamedStylesAreMadeOnDemandWithTheirCascadesOwnersAndNames)
{
    // Reading a style that cascades to others first makes those too.
    Ref<VSStyle> overdue = project->overdueTaskStyle();
    ASSERT_EQ(overdue->cascadeStyles().size(), 1u);
    EXPECT_EQ(overdue->cascadeStyles()[0], project->standardTaskStyle());
    ASSERT_EQ(project->standardTaskStyle()->cascadeStyles().size(), 1u);
    EXPECT_EQ(project->standardTaskStyle()->cascadeStyles()[0], project->baseStyle());

    const struct {
        StyleAccessor accessor;
        const char* containerKey;
        StyleAccessor cascadesTo;  // null: cascades to nothing
        const char* displayName;
    } cases[] = {
        {&ZKProject::baseStyle, "baseStyle", nullptr, "Whole Document"},
        {&ZKProject::columnTitleStyle, "columnTitleStyle", &ZKProject::baseStyle, "Column Titles"},
        {&ZKProject::noteStyle, "noteStyle", &ZKProject::baseStyle, "Notes"},
        {&ZKProject::standardTaskStyle, "standardTaskStyle", &ZKProject::baseStyle, "Tasks"},
        {&ZKProject::overdueTaskStyle, "overdueTaskStyle", &ZKProject::standardTaskStyle, "Overdue Tasks"},
        {&ZKProject::completedTaskStyle, "completedTaskStyle", &ZKProject::standardTaskStyle, "Completed Tasks"},
        {&ZKProject::groupTaskStyle, "groupTaskStyle", &ZKProject::baseStyle, "Task Groups"},
        {&ZKProject::milestoneTaskStyle, "milestoneTaskStyle", &ZKProject::baseStyle, "Milestones"},
        {&ZKProject::resourceStyle, "resourceStyle", &ZKProject::baseStyle, "Resources"},
        {&ZKProject::notEditableStyle, "notEditableStyle", &ZKProject::baseStyle, "Not Editable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.containerKey);
        Ref<VSStyle> style = ((*project).*c.accessor)();
        ASSERT_TRUE(style);
        EXPECT_EQ(((*project).*c.accessor)(), style) << "made once";
        EXPECT_EQ(style->context().get(), project->styleContext());
        EXPECT_EQ(style->owner().get(), project.get());
        EXPECT_EQ(style->containerKey(), c.containerKey);
        EXPECT_TRUE(style->isUndoEnabled());
        const std::vector<Ref<VSStyle>> expected =
            c.cascadesTo ? std::vector<Ref<VSStyle>>{((*project).*c.cascadesTo)()} : std::vector<Ref<VSStyle>>{};
        EXPECT_EQ(style->cascadeStyles(), expected);
        EXPECT_EQ(project->displayNameForStyle(style.get()), c.displayName);
    }
    // Making the styles is no step of the user's.
    EXPECT_FALSE(document.undo->canUndo());

    // A base style value reaches the task styles through the cascade.
    edit([&] { project->baseStyle()->setValue(Value(20.0), VSStyleAttribute::fontSize()); });
    EXPECT_EQ(project->completedTaskStyle()->valueForAttribute(VSStyleAttribute::fontSize()).doubleValue(), 20.0);
}

TEST_F(DisplaySettingsTest, OtherStylesAreNamedByWhatTheyBelongTo)
{
    VSStyleContext& context = *project->styleContext();
    Ref<VSNamedStyle> named = context.namedStyleList().addNamedStyle("Urgent", "", 0);
    Ref<ZKTask> task;
    edit([&] {
        task = addTask(0);
        task->setTitle("Pour concrete");
    });
    auto selection = make<VSTextSelectionStyle>(&context, "Selected Text");
    auto loose = make<VSStyle>(&context);

    EXPECT_EQ(project->displayNameForStyle(named.get()), "Urgent");
    EXPECT_EQ(project->displayNameForStyle(task->style().get()), "Pour concrete");
    EXPECT_EQ(project->displayNameForStyle(selection.get()), "Selected Text");
    EXPECT_EQ(project->displayNameForStyle(loose.get()), "Style");
    EXPECT_EQ(project->displayNameForStyle(nullptr), "Style");
}

TEST_F(DisplaySettingsTest, TheProjectOffersFourEditableStylesToItsContext)
{
    VSStyleContext& context = *project->styleContext();
    // Naming styles makes none of the project's: an index beyond the four
    // answers the stored base style, which does not exist yet.
    auto loose = make<VSStyle>(&context);
    project->displayNameForStyle(loose.get());
    EXPECT_FALSE(project->styleContextApplicationDefinedStyleAtIndex(context, 4));

    const std::vector<Ref<VSStyle>> offered = context.applicationDefinedStyles();
    const std::vector<Ref<VSStyle>> expected = {project->baseStyle(), project->columnTitleStyle(),
                                                project->noteStyle(), project->resourceStyle()};
    EXPECT_EQ(project->applicationDefinedStyleCountForStyleContext(context), 4u);
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(project->styleContextApplicationDefinedStyleAtIndex(context, 4), project->baseStyle());
    EXPECT_EQ(context.nameForApplicationDefinedStyle(*offered[3]), "Resources");
    EXPECT_TRUE(project->styleContextShouldAllowUserEdits(context));
    EXPECT_FALSE(project->styleContextShouldMaintainSyncState(context));
}

TEST_F(DisplaySettingsTest, GanttColorsHaveTheirDefaultsAndAClearBackgroundReadsAsWhite)
{
    const struct {
        const char* name;
        ColorGetter getter;
        Ref<Color> expected;
    } cases[] = {
        {"background", &ZKProject::ganttViewBackgroundColor, Color::whiteColor()},
        {"alternate", &ZKProject::ganttViewAlternateColor, Color::clearColor()},
        {"time off", &ZKProject::ganttViewTimeOffColor, Color::withWhite(0, 0.03)},
        {"today", &ZKProject::ganttViewTodayBackgroundColor, Color::withHue(0.583, 1, 1, 0.05)},
        {"task lines", &ZKProject::ganttViewTaskDependencyLineColor, Color::withRed(0.2, 0.2, 0.2, 1)},
        {"resource lines", &ZKProject::ganttViewResourceDependencyLineColor, Color::withRed(0, 0, 0.4, 1)},
        {"separator", &ZKProject::ganttViewSeparatorColor, Color::withWhite(0, 0.075)},
    };
    for (const auto& c : cases) {
        Ref<Color> color = ((*project).*c.getter)();
        ASSERT_TRUE(color) << c.name;
        EXPECT_TRUE(color->isEqual(*c.expected)) << c.name;
    }

    edit([&] { project->setGanttViewBackgroundColor(Color::clearColor()); });
    EXPECT_TRUE(project->baseStyle()->localValueForAttribute(VSStyleAttribute::backgroundColor()).isObject());
    EXPECT_TRUE(project->ganttViewBackgroundColor()->isEqual(*Color::whiteColor()));
    edit([&] { project->setGanttViewBackgroundColor(Color::withRed(1, 1, 0.9)); });
    EXPECT_TRUE(project->ganttViewBackgroundColor()->isEqual(*Color::withRed(1, 1, 0.9)));
}

TEST_F(DisplaySettingsTest, GanttColorEditsUndoAndRedoUnderTheirActionNames)
{
    const struct {
        const char* name;
        ColorGetter getter;
        ColorSetter setter;
        const char* actionName;
        bool tellsScenarios;
    } cases[] = {
        {"background", &ZKProject::ganttViewBackgroundColor, &ZKProject::setGanttViewBackgroundColor,
         "Gantt Background Color", true},
        {"alternate", &ZKProject::ganttViewAlternateColor, &ZKProject::setGanttViewAlternateColor,
         "Gantt Alternate Color", true},
        {"time off", &ZKProject::ganttViewTimeOffColor, &ZKProject::setGanttViewTimeOffColor, "Gantt Time Off Color",
         false},
        {"today", &ZKProject::ganttViewTodayBackgroundColor, &ZKProject::setGanttViewTodayBackgroundColor,
         "Gantt Today Background Color", false},
        {"task lines", &ZKProject::ganttViewTaskDependencyLineColor, &ZKProject::setGanttViewTaskDependencyLineColor,
         "Task Dependency Line Color", false},
        {"resource lines", &ZKProject::ganttViewResourceDependencyLineColor,
         &ZKProject::setGanttViewResourceDependencyLineColor, "Task Dependency Line Color", false},
        {"separator", &ZKProject::ganttViewSeparatorColor, &ZKProject::setGanttViewSeparatorColor,
         "Gantt Separator Color", false},
    };
    const Ref<Color> orange = Color::withRed(1, 0.5, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<Color> before = ((*project).*c.getter)();
        projectChanges = 0;

        edit([&] { ((*project).*c.setter)(orange); });
        EXPECT_TRUE(((*project).*c.getter)()->isEqual(*orange));
        EXPECT_EQ(projectChanges, c.tellsScenarios ? 1 : 0);
        EXPECT_EQ(document.undo->undoActionName(), c.actionName);

        document.undo->undo();
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(((*project).*c.getter)()->isEqual(*before));
        EXPECT_EQ(projectChanges, c.tellsScenarios ? 2 : 0);
        EXPECT_EQ(document.undo->redoActionName(), c.actionName);
        EXPECT_FALSE(document.undo->canUndo()) << "one step, taken back whole";

        document.undo->redo();
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(((*project).*c.getter)()->isEqual(*orange));
        EXPECT_EQ(document.undo->undoActionName(), c.actionName);
        settle();
    }
}

TEST_F(DisplaySettingsTest, OnlyTheBackgroundSetterSkipsAnUnchangedColor)
{
    edit([&] { project->setGanttViewBackgroundColor(Color::withRed(0.9, 0.9, 1)); });
    settle();
    projectChanges = 0;
    edit([&] { project->setGanttViewBackgroundColor(Color::withRed(0.9, 0.9, 1)); });
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_EQ(projectChanges, 0);
    // Nothing stored and nothing given: also unchanged.
    edit([&] { project->baseStyle()->setValue(Value(), VSStyleAttribute::backgroundColor()); });
    settle();
    edit([&] { project->setGanttViewBackgroundColor(nullptr); });
    EXPECT_FALSE(document.undo->canUndo());

    edit([&] { project->setGanttViewSeparatorColor(project->ganttViewSeparatorColor()); });
    EXPECT_TRUE(document.undo->canUndo());
    EXPECT_EQ(document.undo->undoActionName(), "Gantt Separator Color");
}

TEST_F(DisplaySettingsTest, SelectingACurrencyIsAnnouncedAndUndoable)
{
    Ref<ZKCurrency> euro = ZKCurrency::currencyWithSymbol("€", ZKCurrency::SymbolAfterWithBlank, 2, ".", ",");
    Ref<ZKCurrency> franc = ZKCurrency::currencyWithSymbol("CHF", ZKCurrency::SymbolBeforeWithBlank, 2, "'", ".");
    EXPECT_FALSE(project->selectedCurrency());
    EXPECT_EQ(project->selectedCurrencyDisplayName(), "");

    std::vector<std::string> heard;
    std::vector<KeyValueObserverToken> tokens;
    for (const char* key : {"selectedCurrency", "selectedCurrencyDisplayName", "exampleCurrencyString"}) {
        tokens.push_back(project->addObserver(
            [&heard](const KeyValueChangeInfo& c) { heard.push_back((c.isPrior ? "will " : "did ") + c.keyPath); },
            key, KeyValueObservingOptionPrior));
    }

    edit([&] { project->setSelectedCurrency(euro); });
    EXPECT_EQ(project->selectedCurrency(), euro);
    EXPECT_EQ(project->selectedCurrencyDisplayName(), euro->displayName());
    EXPECT_EQ(heard, (std::vector<std::string>{"will selectedCurrency", "will selectedCurrencyDisplayName",
                                               "did selectedCurrencyDisplayName", "did selectedCurrency",
                                               "will exampleCurrencyString", "did exampleCurrencyString"}));
    EXPECT_EQ(document.undo->undoActionName(), "Change Currency");
    for (auto t : tokens)
        project->removeObserver(t);
    settle();

    // An equal currency, even another object, changes nothing.
    edit([&] {
        project->setSelectedCurrency(
            ZKCurrency::currencyWithSymbol("€", ZKCurrency::SymbolAfterWithBlank, 2, ".", ","));
    });
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_EQ(project->selectedCurrency(), euro);

    edit([&] { project->setSelectedCurrency(franc); });
    document.undo->undo();
    EXPECT_EQ(project->selectedCurrency(), euro);
    document.undo->redo();
    EXPECT_EQ(project->selectedCurrency(), franc);
}

TEST_F(DisplaySettingsTest, ACurrencyIsChosenByItsDisplayName)
{
    Ref<ZKCurrency> dollar = ZKCurrency::currencyForCode("USD");
    ASSERT_TRUE(dollar);
    edit([&] { project->setSelectedCurrencyDisplayName(dollar->displayName()); });
    EXPECT_EQ(project->selectedCurrency(), dollar);
    settle();

    // The current name, and a text that gives no currency, change nothing.
    edit([&] { project->setSelectedCurrencyDisplayName(dollar->displayName()); });
    edit([&] { project->setSelectedCurrencyDisplayName("   "); });
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_EQ(project->selectedCurrency(), dollar);

    // A text no registered currency shows is read as a currency of its own.
    edit([&] { project->setSelectedCurrencyDisplayName("1.234,56 Qz"); });
    ASSERT_TRUE(project->selectedCurrency());
    EXPECT_NE(project->selectedCurrency(), dollar);
    EXPECT_EQ(project->selectedCurrency()->symbol(), "Qz");
    document.undo->undo();
    EXPECT_EQ(project->selectedCurrency(), dollar);

    EXPECT_EQ(ZKProject::allCurrenciesSortedByDisplayNameInCurrentLocale(),
              ZKCurrency::allCurrenciesSortedByDisplayNameInCurrentLocale());
    EXPECT_EQ(ZKProject::allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale(),
              ZKCurrency::allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale());
}

TEST_F(DisplaySettingsTest, LevellingAndReschedulingOptionsAreStoredWithoutUndoOrNotices)
{
    const struct {
        const char* key;
        bool (ZKProject::*getter)() const;
        void (ZKProject::*setter)(bool);
    } cases[] = {
        {"levelUpdatesSelectedTasks", &ZKProject::levelUpdatesSelectedTasks, &ZKProject::setLevelUpdatesSelectedTasks},
        {"levelConstrainsCompletionDate", &ZKProject::levelConstrainsCompletionDate,
         &ZKProject::setLevelConstrainsCompletionDate},
        {"rescheduleUpdatesSelectedTasks", &ZKProject::rescheduleUpdatesSelectedTasks,
         &ZKProject::setRescheduleUpdatesSelectedTasks},
    };
    int notices = 0;
    const auto tracked =
        project->addObserver([&](const KeyValueChangeInfo&) { ++notices; }, "hasTrackedChanges");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(((*project).*c.getter)());
        edit([&] { ((*project).*c.setter)(true); });
        EXPECT_TRUE(((*project).*c.getter)());
        // Each option is its own bit.
        for (const auto& other : cases)
            EXPECT_EQ(((*project).*other.getter)(), &other <= &c);
    }
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_EQ(notices, 0);
    edit([&] { project->setLevelConstrainsCompletionDate(false); });
    EXPECT_FALSE(project->levelConstrainsCompletionDate());
    EXPECT_TRUE(project->levelUpdatesSelectedTasks());
    project->removeObserver(tracked);
}

} // namespace
} // namespace zk
