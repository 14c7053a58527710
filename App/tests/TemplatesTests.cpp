#include "App/ZKDocument.h"
#include "App/ZKDocumentController.h"
#include "App/ZKDocumentTemplatesController.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKTemplateNames.h"
#include "App/tests/AppTestSupport.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zk {
namespace {

namespace fs = std::filesystem;

// The factory template the program carries is a plan package that opens as
// an empty plan with its actual scenario.
TEST(FactoryTemplateTest, EmptyPlanOpens)
{
    fs::path path = ZKDocumentTemplatesController::sharedController().factoryTemplateWithName("Empty Plan");
    EXPECT_EQ(path.filename(), "Empty Plan.zklx");
    EXPECT_EQ(path.parent_path().filename(), "Templates");
    ASSERT_TRUE(fs::is_directory(path)) << path;

    Error error;
    Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
    ASSERT_TRUE(document) << error.localizedDescription;
    RunLoop::main().runUntilIdle();
    Ref<ZKScenario> actual = document->project()->actualScenario();
    ASSERT_TRUE(actual);
    for (const Ref<ZKTask>& task : actual->allTasks())
        EXPECT_EQ(task.get(), actual->rootTask().get()) << "only the hidden root task";
    document = nullptr;
    RunLoop::main().runUntilIdle();
}

class TemplatesTest : public test::ScratchHomeTest {
protected:
    void SetUp() override
    {
        test::ScratchHomeTest::SetUp();
        templates().resetTemplateArray();
        templates().setCurrentTemplate(std::nullopt);
        registerTemplateNames("en");
        fs::create_directories(ZKDocumentTemplatesController::writableTemplatesFolder());
    }
    void TearDown() override
    {
        UserDefaults::standardUserDefaults().removeObjectForKey(NewDocumentTemplateKey);
        templates().resetTemplateArray();
        templates().setTemplateArrayObserver(nullptr);
        test::ScratchHomeTest::TearDown();
    }
    static ZKDocumentTemplatesController& templates() { return ZKDocumentTemplatesController::sharedController(); }

    // Saves a plan whose scenario starts on a fixed past date as a user
    // template.
    fs::path saveTemplate(const std::string& name, const std::string& title)
    {
        Ref<ZKDocument> document = make<ZKDocument>();
        document->undoManager()->beginUndoGrouping();
        document->project()->setTitle(title);
        document->project()->actualScenario()->setStartDate(make<ZKDateTime>(SystemDate(0)));
        document->undoManager()->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        Error error;
        std::optional<fs::path> path = templates().saveDocumentAsTemplate(*document, name, &error);
        EXPECT_TRUE(path) << error.localizedDescription;
        return path.value_or(fs::path());
    }
};

TEST_F(TemplatesTest, ListIsSortedByFileNameAndNamesBuiltInTemplates)
{
    fs::path user = ZKDocumentTemplatesController::writableTemplatesFolder();
    for (const char* name : {"b.zklx", "B.zklx", "a.zarvik", "notes.txt", ".hidden.zklx"})
        std::ofstream(user / name) << "x";
    std::vector<std::string> names;
    for (const fs::path& path : templates().templateArray())
        names.push_back(path.filename().string());
    EXPECT_EQ(names,
              (std::vector<std::string>{".hidden.zklx", "B.zklx", "Empty Plan.zklx", "a.zarvik", "b.zklx"}));
    EXPECT_EQ(templates().numberOfItemsInMenu(), 5u);
    EXPECT_EQ(templates().menuTitleForTemplateAtIndex(2), "Empty Plan \u2014 Built in");
    EXPECT_EQ(templates().menuTitleForTemplateAtIndex(3), "a");

    // The factory template shows its name in the user's language; a user's
    // template of the same file name keeps its own.
    std::ofstream(user / "Empty Plan.zklx") << "x";
    templates().resetTemplateArray();
    registerTemplateNames("de_DE");
    EXPECT_EQ(templates().menuTitleForTemplateAtIndex(2), "Empty Plan");
    EXPECT_EQ(templates().menuTitleForTemplateAtIndex(3), "Leerer Plan \u2014 Built in");
    registerTemplateNames("xx");
    EXPECT_EQ(templates().menuTitleForTemplateAtIndex(3), "Empty Plan \u2014 Built in");
    fs::remove(user / "Empty Plan.zklx");
    templates().resetTemplateArray();
    ASSERT_EQ(templates().templateArray().size(), 5u);

    // A template saved later joins at its sorted place.
    std::vector<size_t> inserted;
    templates().setTemplateArrayObserver([&](size_t index) { inserted.push_back(index); });
    saveTemplate("Anna", "Anna's plan");
    EXPECT_EQ(inserted, std::vector<size_t>{1});
    EXPECT_EQ(templates().templateArray()[1].filename(), "Anna.zklx");
}

TEST_F(TemplatesTest, TypedNamesGetTheNativeExtension)
{
    fs::path folder = ZKDocumentTemplatesController::writableTemplatesFolder();
    EXPECT_EQ(ZKDocumentTemplatesController::templateURLForFilename("Plan"), folder / "Plan.zklx");
    EXPECT_EQ(ZKDocumentTemplatesController::templateURLForFilename("Plan.zklx"), folder / "Plan.zklx");
    EXPECT_EQ(ZKDocumentTemplatesController::templateURLForFilename("Plan.txt"), folder / "Plan.txt.zklx");

    Ref<ZKDocument> document = make<ZKDocument>();
    for (const char* bad : {"../escape", "", ".."}) {
        Error error;
        EXPECT_FALSE(templates().saveDocumentAsTemplate(*document, bad, &error)) << bad;
        EXPECT_TRUE(error.isSet());
    }
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.zklx"));
}

TEST_F(TemplatesTest, DefaultTemplateAndNewPlans)
{
    const fs::path factory = templates().factoryTemplateWithName("Empty Plan");
    EXPECT_EQ(templates().defaultTemplate(), factory);
    UserDefaults::standardUserDefaults().setObject(Value(std::string("/nowhere/Gone.zklx")), NewDocumentTemplateKey);
    EXPECT_EQ(templates().defaultTemplate(), factory);

    fs::path office = saveTemplate("Office", "Office move");
    templates().resetTemplateArray();
    UserDefaults::standardUserDefaults().setObject(Value(office.string()), NewDocumentTemplateKey);
    EXPECT_EQ(templates().defaultTemplate(), office);
    templates().setCurrentTemplate(factory);
    EXPECT_EQ(templates().defaultTemplate(), factory);
    templates().setCurrentTemplate(std::nullopt);

    // A new plan from the template: untitled, without the template's title,
    // its scenario a new one that starts today rather than on the
    // template's fixed date.
    Error error;
    Ref<ZKDocument> plan = ZKDocumentController::sharedDocumentController().openUntitledDocument(&error);
    ASSERT_TRUE(plan) << error.localizedDescription;
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(plan->fileURL());
    EXPECT_EQ(plan->project()->title(), "");
    EXPECT_EQ(plan->projectTitle(), "Untitled");
    Ref<ZKScenario> actual = plan->project()->actualScenario();
    ASSERT_TRUE(actual);
    int64_t today = make<ZKDateTime>(SystemDate::now())->dayNumber();
    EXPECT_GE(actual->startDate()->dayNumber(), today - 1);
    EXPECT_LE(actual->startDate()->dayNumber(), today + 7);

    Ref<ZKDocument> again = ZKDocumentController::sharedDocumentController().openUntitledDocument(&error);
    ASSERT_TRUE(again);
    EXPECT_NE(again->project()->actualScenario()->scenarioUUID(), actual->scenarioUUID());
    ZKDocumentController::sharedDocumentController().forgetDocument(*plan);
    ZKDocumentController::sharedDocumentController().forgetDocument(*again);
}

} // namespace
} // namespace zk
