#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKScenarioArchiving.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::dumpPlan;
using test::FakeDocument;
using test::PlanTest;

Data dataOf(const std::string& text)
{
    return Data(text.begin(), text.end());
}

// A scenario form just rich enough for the placeholder: one "task" element
// per top-level task with its identifier and title.
class TaskListArchiving : public ZKScenarioArchiving {
public:
    bool readContentsXML(ZKScenario& scenario, VFXMLCursor& cursor, Error* error) override
    {
        ++reads;
        while (cursor.openNextChildElement()) {
            const Ref<VFXMLElement> element = cursor.currentElement();
            if (element->name() != "task")
                return fail(error, "test", 1, "unexpected element " + element->name());
            auto task = make<ZKTask>();
            task->setObjectId(std::stoll(element->attributeNamed("id").value_or("0")));
            task->setTitle(element->attributeNamed("title").value_or(""));
            scenario.rootTask()->insertObject(task, scenario.rootTask()->countOfChildren());
            cursor.closeElement();
        }
        return true;
    }
    bool writeContentsXML(ZKScenario& scenario, VFXMLDocument& document, const std::set<int64_t>* taskIds,
                          Error*) override
    {
        for (const auto& task : scenario.rootTask()->allTasksButSelf()) {
            if (taskIds && !taskIds->count(task->objectId()))
                continue;
            Ref<VFXMLElement> element = document.pushElement("task");
            element->setAttribute("id", int32_t(task->objectId()));
            element->setAttribute("title", task->title());
            document.popElement();
        }
        return true;
    }
    int reads = 0;
};

class ProjectTest : public PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        archiving = std::make_shared<TaskListArchiving>();
        ZKScenarioArchiving::setShared(archiving);
    }
    void TearDown() override
    {
        PlanTest::TearDown();
        ZKScenarioArchiving::setShared(nullptr);
    }

    Ref<ZKScenarioPlaceholder> addPlaceholder(const std::string& name, const std::string& xml, bool editable = true)
    {
        auto placeholder = make<ZKScenarioPlaceholder>(name, dataOf(xml));
        placeholder->setIsEditable(editable);
        placeholder->setFilename(name + ".xml");
        edit([&] { project->insertInScenarioPlaceholders(placeholder, project->scenarioPlaceholders().size()); });
        return placeholder;
    }

    std::shared_ptr<TaskListArchiving> archiving;
};

const char* const baselineXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<scenario xmlns="http://www.varoworks.com/namespace/Zarvik/v2">
  <task id="4" title="Design"/>
  <task id="7" title="Build"/>
</scenario>
)";

TEST(ZKProjectNewTest, ANewProjectShowsNumberingDatesAndTimes)
{
    FakeDocument document;
    auto project = make<ZKProject>(&document);
    EXPECT_TRUE(project->showHeadingNumbers());
    EXPECT_TRUE(project->displayDates());
    EXPECT_TRUE(project->displayTimes());
    EXPECT_FALSE(project->displaySeconds());
    EXPECT_FALSE(project->useFlatNumbering());
    EXPECT_FALSE(project->autoLevelResources());
    EXPECT_FALSE(project->levelConstrainsCompletionDate());
    EXPECT_EQ(project->nextTaskId(), 1);
    EXPECT_EQ(project->nextResourceId(), 1);
    EXPECT_EQ(project->minEffortMultiplier(), 1);
    EXPECT_EQ(project->expectedEffortMultiplier(), 4);
    EXPECT_EQ(project->maxEffortMultiplier(), 1);
    EXPECT_EQ(project->criticalPathSlackLimit(), 0);
    EXPECT_EQ(project->minimumSplitDuration(), 0);
    EXPECT_EQ(project->undoManager(), document.undo.get());
    EXPECT_FALSE(project->actualScenario());
    ASSERT_TRUE(project->styleContext());
    EXPECT_TRUE(project->baseStyle());
    EXPECT_EQ(project->baseStyle(), project->baseStyle());

    // Without a document the project has no undo and goes on.
    auto orphan = make<ZKProject>(nullptr);
    orphan->setTitle("Alone");
    EXPECT_EQ(orphan->title(), "Alone");
    EXPECT_TRUE(orphan->baseStyle());
}

TEST_F(ProjectTest, DatesAndTimesAreNeverBothHidden)
{
    const struct {
        bool dates, times;  // set in this order
        bool expectedDates, expectedTimes;
    } cases[] = {
        {false, true, false, true},
        {true, false, true, false},
        {false, false, true, false},  // hiding times while dates are hidden shows dates
    };
    for (const auto& c : cases) {
        project->setDisplayDates(true);
        project->setDisplayTimes(true);
        project->setDisplayDates(c.dates);
        project->setDisplayTimes(c.times);
        EXPECT_EQ(project->displayDates(), c.expectedDates);
        EXPECT_EQ(project->displayTimes(), c.expectedTimes);
    }
    project->setDisplayDates(true);
    project->setDisplayTimes(false);
    project->setDisplayDates(false);
    EXPECT_TRUE(project->displayTimes());
}

TEST_F(ProjectTest, BaselinesAreNamedUniquelyAmongThePlaceholders)
{
    const struct {
        std::vector<std::string> existing;
        const char* expected;
    } cases[] = {
        {{"Baseline"}, "Baseline 1"},
        {{"Baseline", "Baseline 2"}, "Baseline 3"},
        {{"Baseline 2"}, "Baseline"},
    };
    for (const auto& c : cases) {
        auto document = std::make_unique<FakeDocument>();
        auto other = make<ZKProject>(document.get());
        document->undo->beginUndoGrouping();
        for (const auto& name : c.existing) {
            auto scenario = make<ZKScenario>();
            scenario->setName(name);
            other->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario), 0);
        }
        auto baseline = make<ZKScenario>();
        baseline->setName("Baseline");
        other->addScenario(baseline);
        document->undo->endUndoGrouping();
        EXPECT_EQ(baseline->name(), c.expected);
        EXPECT_EQ(other->scenarioPlaceholders().back()->scenarioIfLoaded(), baseline);
        EXPECT_EQ(baseline->project(), other.get());
        other->invalidate();
    }

    project->setLoadingScenario(true);
    project->addScenario(make<ZKScenario>());
    project->setLoadingScenario(false);
    EXPECT_EQ(project->scenarioPlaceholders().size(), 1u);
}

TEST_F(ProjectTest, AddingAndRemovingBaselinesUndoes)
{
    auto baseline = make<ZKScenario>();
    baseline->setName("Baseline");
    edit([&] { project->addScenario(baseline); });
    ASSERT_EQ(project->scenarioPlaceholders().size(), 2u);
    EXPECT_EQ(project->scenarioWithId(baseline->scenarioUUID()), baseline);
    EXPECT_FALSE(baseline->isActualScenario());

    edit([&] { project->removeScenario(*baseline); });
    EXPECT_EQ(project->scenarioPlaceholders().size(), 1u);
    EXPECT_EQ(baseline->project(), nullptr);
    EXPECT_FALSE(project->placeholderWithId(baseline->scenarioUUID()));
    document.undo->undo();
    EXPECT_EQ(project->placeholderWithId(baseline->scenarioUUID())->scenarioIfLoaded(), baseline);
    document.undo->undo();
    EXPECT_EQ(project->scenarioPlaceholders().size(), 1u);
}

TEST_F(ProjectTest, CustomDataKeysKeepTheirPlaceAndUndoWithTheItemsValues)
{
    Ref<ZKTask> task;
    edit([&] {
        project->changeUserInfoKeyFrom(std::nullopt, "A", typeid(ZKTask));
        project->changeUserInfoKeyFrom(std::nullopt, "B", typeid(ZKTask));
        task = addTask(ZKTask::StandardTask);
        task->setUserData("red", "A");
    });
    const std::string before = dumpPlan(*project);
    std::vector<ValueDictionary> notices;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ZKCustomDataKeyValueChange, project.get(), [&](const Notification& n) { notices.push_back(n.userInfo); });

    edit([&] { project->changeUserInfoKeyFrom("A", "C", typeid(ZKTask)); });
    EXPECT_EQ(project->taskUserDataKeys(), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(task->userDataForKey("C"), "red");
    EXPECT_EQ(task->userDataForKey("A"), "");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].at(ZKOldKeyName).stringValue(), "A");
    EXPECT_EQ(notices[0].at(ZKNewKeyName).stringValue(), "C");
    EXPECT_EQ(notices[0].at(ZKKeyChangeTypeName).stringValue(), "Task");

    document.undo->undo();
    EXPECT_EQ(dumpPlan(*project), before);
    EXPECT_TRUE(project->taskUserDataKeySet().count("A"));
    EXPECT_FALSE(project->taskUserDataKeySet().count("C"));

    edit([&] { project->changeUserInfoKeyFrom("Z", std::nullopt, typeid(ZKTask)); });
    EXPECT_EQ(project->taskUserDataKeys(), (std::vector<std::string>{"A", "B"}));

    // Only the exact classes name a kind of key.
    class ZKSubTask : public ZKTask {};
    notices.clear();
    edit([&] { project->changeUserInfoKeyFrom(std::nullopt, "D", typeid(ZKSubTask)); });
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(project->taskUserDataKeys().size(), 2u);

    edit([&] { project->changeUserInfoKeyFrom(std::nullopt, "Owner", typeid(ZKResource)); });
    EXPECT_EQ(project->resourceUserDataKeys(), std::vector<std::string>{"Owner"});
    EXPECT_EQ(notices.back().at(ZKKeyChangeTypeName).stringValue(), "Resource");
    EXPECT_FALSE(notices.back().count(ZKOldKeyName));
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ProjectTest, AFormatterChangeReachesTheScenariosOnceAfterTheChange)
{
    int changes = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ZKProjectDidChangeNotification, actual.get(), [&](const Notification&) { ++changes; });
    project->sharedFormatterDidChange(project->sharedEffortFormatter(), true);
    VFTimeSpanFormatter stranger;
    project->sharedFormatterDidChange(stranger, false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(changes, 0);
    project->sharedFormatterDidChange(project->sharedDurationFormatter(), false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(changes, 1);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ProjectTest, InvalidatingPostsAfterTheDocumentIsGone)
{
    bool documentGone = false;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ZKProjectDidInvalidate, project.get(),
        [&](const Notification&) { documentGone = project->document() == nullptr; });
    project->invalidate();
    EXPECT_TRUE(documentGone);
    EXPECT_TRUE(actual->isInvalid());
    EXPECT_TRUE(project->scenarioPlaceholders().empty());
    EXPECT_FALSE(project->styleContext());
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ProjectTest, PlaceholdersLoadOnFirstRequestAndOnlyTheFirstIsActual)
{
    Ref<ZKScenarioPlaceholder> placeholder = addPlaceholder("Baseline", baselineXML);
    EXPECT_FALSE(placeholder->scenarioIfLoaded());
    EXPECT_EQ(placeholder->name(), "Baseline");
    document.undo->removeAllActions();

    Ref<ZKScenario> baseline = placeholder->scenarioInProject(*project);
    ASSERT_TRUE(baseline);
    EXPECT_EQ(placeholder->scenarioInProject(*project), baseline);
    EXPECT_EQ(archiving->reads, 1);
    EXPECT_FALSE(baseline->isActualScenario());
    EXPECT_FALSE(baseline->isLoading());
    EXPECT_FALSE(project->loadingScenario());
    EXPECT_EQ(baseline->name(), "Baseline");
    EXPECT_EQ(baseline->taskWithIdentifier(7)->title(), "Build");
    EXPECT_EQ(project->nextTaskId(), 8);
    // Nothing of the read is undoable, and an editable placeholder lets go
    // of its XML: the loaded scenario is the only copy.
    EXPECT_FALSE(document.undo->canUndo());
    EXPECT_FALSE(placeholder->xmlData());
    placeholder->setXMLData(dataOf("<scenario/>"));
    EXPECT_FALSE(placeholder->xmlData());

    // The first placeholder of a project holds the actual scenario.
    FakeDocument otherDocument;
    auto other = make<ZKProject>(&otherDocument);
    auto first = make<ZKScenarioPlaceholder>("Plan", dataOf(baselineXML));
    otherDocument.undo->beginUndoGrouping();
    other->insertInScenarioPlaceholders(first, 0);
    otherDocument.undo->endUndoGrouping();
    Ref<ZKScenario> plan = other->actualScenario();
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->isActualScenario());
    EXPECT_EQ(plan->undoManager(), otherDocument.undo.get());
    other->invalidate();
}

TEST_F(ProjectTest, SavingHandsBackStoredXMLUnlessTheScenarioMustBeWrittenAfresh)
{
    Ref<ZKScenarioPlaceholder> unopened = addPlaceholder("Unopened", baselineXML);
    Ref<ZKScenarioPlaceholder> kept = addPlaceholder("Kept", baselineXML, false);
    Ref<ZKScenarioPlaceholder> editable = addPlaceholder("Editable", baselineXML, true);
    ASSERT_TRUE(kept->scenarioInProject(*project));
    ASSERT_TRUE(editable->scenarioInProject(*project));

    Error error;
    EXPECT_EQ(unopened->xmlDataWithError(&error, nullptr, std::nullopt, *project), dataOf(baselineXML));
    EXPECT_FALSE(unopened->scenarioIfLoaded());
    EXPECT_EQ(kept->xmlDataWithError(&error, nullptr, std::nullopt, *project), dataOf(baselineXML));

    const std::optional<Data> fresh = editable->xmlDataWithError(&error, nullptr, std::nullopt, *project);
    ASSERT_TRUE(fresh);
    const std::string text(fresh->begin(), fresh->end());
    EXPECT_NE(text.find("xmlns:zkns=\"http://www.varoworks.com/namespace/Zarvik/v2\""), std::string::npos) << text;
    EXPECT_NE(text.find("title=\"Build\""), std::string::npos) << text;

    const std::set<int64_t> onlyBuild{7};
    const std::optional<Data> part = kept->xmlDataWithError(&error, &onlyBuild, std::nullopt, *project);
    ASSERT_TRUE(part);
    const std::string partText(part->begin(), part->end());
    EXPECT_EQ(partText.find("Design"), std::string::npos) << partText;
}

TEST_F(ProjectTest, ScenarioFilesThatAreNotScenariosDoNotLoad)
{
    const struct {
        const char* xml;
        bool loads;
    } cases[] = {
        {"<scenario/>", true},
        {"<scenario xmlns=\"http://www.varoworks.com/namespace/Zarvik/v2\"/>", true},
        {"<scenario xmlns=\"http://example.org/other\"/>", false},
        {"<plan/>", false},
        {"<scenario>", false},
        {"<scenario><resource/></scenario>", false},
    };
    for (const auto& c : cases) {
        Ref<ZKScenarioPlaceholder> placeholder = addPlaceholder("Case", c.xml);
        Error error;
        EXPECT_EQ(bool(placeholder->scenarioInProject(*project, &error)), c.loads) << c.xml;
        EXPECT_FALSE(project->loadingScenario()) << c.xml;
        if (!c.loads) {
            EXPECT_FALSE(error.localizedDescription.empty()) << c.xml;
        }
    }

    // No data and no file: not available, and the project takes baselines
    // again afterwards.
    Ref<ZKScenarioPlaceholder> missing = addPlaceholder("Missing", "");
    missing->setXMLData(std::nullopt);
    EXPECT_FALSE(missing->scenarioInProject(*project));
    const size_t count = project->scenarioPlaceholders().size();
    edit([&] { project->addScenario(make<ZKScenario>()); });
    EXPECT_EQ(project->scenarioPlaceholders().size(), count + 1);
}

} // namespace
} // namespace zk
