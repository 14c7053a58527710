// Runs the plug-ins kept in tests/data/PlugIns through the program as a user
// would: the plug-ins are put in a user plug-in folder, listed, and their
// actions run against the example plan; the saved plan is opened again and
// checked.

#include "App/ZKDocument.h"
#include "App/tests/AppTestSupport.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Unzip/VUZipArchive.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zk;

const fs::path plugInFixtures = fs::path(ZK_TEST_DATA_DIR) / "PlugIns";
const fs::path examplePlan = fs::path(ZK_TEST_DATA_DIR) / "../../../examples/OfficeMove.zklx";

using CommandOutcome = test::ProgramOutcome;

bool containsText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PlugInCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-plugins-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        plugInFolder_ = scratch_ / "data" / "zarvik" / "Plug-Ins";
        fs::create_directories(plugInFolder_);
        for (const fs::directory_entry& entry : fs::directory_iterator(plugInFixtures))
            fs::copy(entry.path(), plugInFolder_ / entry.path().filename(), fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // The program with the scratch folder as the user's data folder and the
    // given language.
    CommandOutcome run(const std::vector<std::string>& arguments, const std::string& language = "en_US.UTF-8")
    {
        std::vector<std::string> command{ZK_ZARVIK_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test::runCapturingOutput(command, scratch_,
                                        {{"XDG_DATA_HOME", (scratch_ / "data").string()},
                                         {"LANG", language},
                                         {"LANGUAGE", std::nullopt},
                                         {"LC_ALL", std::nullopt},
                                         {"LC_MESSAGES", std::nullopt}});
    }

    CommandOutcome runAction(const std::string& action, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> arguments{examplePlan.string(), "--run-action", action, "--save", saved().string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run(arguments);
    }
    fs::path saved() const { return scratch_ / "after.zklx"; }

    static Ref<ZKDocument> open(const fs::path& path)
    {
        Calendar::setCachedCalendarTimeZone("UTC");
        Error error;
        Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
        EXPECT_TRUE(document) << error.localizedDescription;
        RunLoop::main().runUntilIdle();
        return document;
    }
    static Ref<ZKTask> task(ZKDocument& document, const std::string& title)
    {
        for (const Ref<ZKTask>& task : document.project()->actualScenario()->allTasks())
            if (task->title() == title)
                return task;
        return nullptr;
    }

    fs::path scratch_;
    fs::path plugInFolder_;
};

TEST_F(PlugInCommandTest, ListsThePlugInsFoundWithTheirLoadingIssuesInTheUsersLanguage)
{
    const CommandOutcome english = run({"--list-plugins"});
    ASSERT_EQ(english.status, 0) << english.err;
    EXPECT_TRUE(containsText(english.out, "com.example.plantools 2 \"com.example.plantools\"")) << english.out;
    EXPECT_TRUE(containsText(english.out, "  action shiftGroup \"Shift Planning by Two Days\""));
    EXPECT_TRUE(containsText(english.out, "  library dates"));
    EXPECT_TRUE(containsText(english.out, "  handler stamp \"stamp\""));
    EXPECT_TRUE(containsText(english.out, "com.example.localized 0.0.1 \"Greetings\""));
    EXPECT_TRUE(containsText(english.out, "  action hello \"Say Hello\""));
    // The single file loads; its syntax error shows only when it runs.
    EXPECT_TRUE(containsText(english.out, "com.example.syntaxerror 1 \"SyntaxError\""));
    EXPECT_TRUE(containsText(english.out, "PlanTools.zkplugin: Deprecated string table key \"toolbarLabel\" used"));
    EXPECT_TRUE(containsText(english.out, "BrokenManifest.zkplugin: Missing value at path \"actions[0].identifier\"."));
    EXPECT_FALSE(containsText(english.out, "com.example.broken "));

    const CommandOutcome german = run({"--list-plugins"}, "de_DE.UTF-8");
    EXPECT_TRUE(containsText(german.out, "com.example.localized 0.0.1 \"Grüße\"")) << german.out;
    EXPECT_TRUE(containsText(german.out, "  action hello \"Hallo sagen\""));
}

TEST_F(PlugInCommandTest, AnActionUsingAnotherPlugInsLibraryShiftsAGroupAndTheEngineReschedules)
{
    Ref<ZKDocument> before = open(examplePlan);
    const CommandOutcome outcome = runAction("com.example.plantools/shiftGroup");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(containsText(outcome.out, "Shifted 6 tasks")) << outcome.out;

    Ref<ZKDocument> after = open(saved());
    std::vector<Ref<ZKTask>> group = task(*after, "Planning")->childTasks();
    ASSERT_EQ(group.size(), 6u);
    for (const Ref<ZKTask>& shifted : group) {
        Ref<ZKTask> original = task(*before, shifted->title());
        ASSERT_TRUE(original) << shifted->title();
        const double twoDays = 2 * 24 * 3600;
        const double wanted = original->startDate()->nsDate().timeIntervalSinceReferenceDate + twoDays;
        ASSERT_TRUE(shifted->startAfter()) << shifted->title();
        EXPECT_EQ(shifted->startAfter()->nsDate().timeIntervalSinceReferenceDate, wanted) << shifted->title();
        // The engine placed the task no earlier than asked.
        EXPECT_GE(shifted->startDate()->nsDate().timeIntervalSinceReferenceDate, wanted) << shifted->title();
        EXPECT_GE(shifted->endDate()->nsDate().timeIntervalSinceReferenceDate,
                  shifted->startDate()->nsDate().timeIntervalSinceReferenceDate);
    }
    // The group follows its tasks.
    EXPECT_GT(task(*after, "Planning")->endDate()->nsDate().timeIntervalSinceReferenceDate,
              task(*before, "Planning")->endDate()->nsDate().timeIntervalSinceReferenceDate);
}

TEST_F(PlugInCommandTest, AnActionReadsResourcesAndSetsCustomValues)
{
    const CommandOutcome outcome = runAction("com.example.plantools/tagResources");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    Ref<ZKDocument> after = open(saved());
    size_t tagged = 0;
    for (const Ref<ZKTask>& each : after->project()->actualScenario()->allTasks()) {
        std::string names;
        for (const Ref<ZKResource>& resource : each->assignedResources())
            names += (names.empty() ? "" : ", ") + resource->name();
        EXPECT_EQ(each->userDataForKey("team"), names) << each->title();
        tagged += names.empty() ? 0 : 1;
    }
    EXPECT_GT(tagged, 0u);
}

TEST_F(PlugInCommandTest, AFailingOrEndlessActionIsReportedAndLeavesThePlanUnsaved)
{
    struct Case {
        std::string action;
        std::vector<std::string> options;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"com.example.plantools/failHalfway", {}, "Failed on purpose"},
             {"com.example.plantools/spin", {"--time-limit", "1"}, "The script ran longer than 1 seconds and was stopped."},
             {"com.example.syntaxerror/SyntaxError", {}, "SyntaxError"},
             {"com.example.plantools/noSuchAction", {}, "has no action with the identifier noSuchAction"},
         }) {
        const CommandOutcome outcome = runAction(c.action, c.options);
        EXPECT_EQ(outcome.status, 1) << c.action;
        EXPECT_TRUE(containsText(outcome.err, c.message)) << c.action << ": " << outcome.err;
        EXPECT_FALSE(fs::exists(saved())) << c.action;
    }
    // A script error names where it was thrown.
    const CommandOutcome failed = runAction("com.example.plantools/failHalfway");
    EXPECT_TRUE(containsText(failed.err, "[Error]     at ")) << failed.err;
    EXPECT_TRUE(containsText(failed.err, "failHalfway.js:4")) << failed.err;
}

TEST_F(PlugInCommandTest, HandlersAttachedToThePlanHearOfChangesAndAThrowingOneIsIsolated)
{
    const CommandOutcome outcome = runAction("com.example.taskwatcher/watchAndRename");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(containsText(outcome.err, "Handler failed on purpose")) << outcome.err;

    Ref<ZKDocument> after = open(saved());
    Ref<ZKTask> renamed = task(*after, "Kick-off");
    ASSERT_TRUE(renamed);
    // The handler attached after the throwing one still ran, with the state
    // its willAttach gave; the throwing one's change was undone.
    EXPECT_EQ(renamed->userDataForKey("seen"), "change 1");
    EXPECT_EQ(renamed->userDataForKey("broken"), "");
}

TEST_F(PlugInCommandTest, InstallingAsksFirstAndWritesOnlyWithConsent)
{
    fs::path offered = scratch_ / "offered" / "Extra.zkplugin";
    fs::create_directories(offered.parent_path());
    fs::copy(plugInFixtures / "DateTools.zkplugin", offered, fs::copy_options::recursive);
    {
        std::ofstream manifest(offered / "manifest.json");
        manifest << R"({"identifier": "com.example.datetools", "version": "1.3", "libraries": [{"identifier": "dates"}]})";
    }
    // No answer on the input: nothing is written.
    const CommandOutcome refused = run({"--install-plugin", offered.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(containsText(refused.out, "Upgrade the \"com.example.datetools\" plug-in?")) << refused.out;
    EXPECT_TRUE(containsText(refused.out, "You currently have version 1.2 installed. This will upgrade the plug-in to "
                                      "version 1.3.\n\nPlease ensure that you only install plug-ins from parties "
                                      "you trust with access to your data."));
    EXPECT_FALSE(fs::exists(plugInFolder_ / "Extra.zkplugin"));

    const CommandOutcome agreed = run({"--install-plugin", offered.string(), "--yes"});
    ASSERT_EQ(agreed.status, 0) << agreed.err;
    EXPECT_TRUE(fs::exists(plugInFolder_ / "Extra.zkplugin" / "Resources" / "dates.js"));
}

} // namespace

namespace zk {
namespace {

TEST_F(PlugInCommandTest, AnActionMakesAndClosesADocument)
{
    const CommandOutcome outcome = runAction("com.example.documents/Documents");
    ASSERT_EQ(outcome.status, 0) << outcome.err << outcome.out;
    EXPECT_TRUE(containsText(outcome.out, "made a Document: true")) << outcome.out;
    EXPECT_TRUE(containsText(outcome.out, "type com.varoworks.zarvik2.planfile, exports ")) << outcome.out;
    EXPECT_TRUE(containsText(outcome.out, "contents: a folder true holding ")) << outcome.out;
    EXPECT_TRUE(containsText(outcome.out, "after closing: Document has been closed")) << outcome.out;
}

TEST_F(PlugInCommandTest, APlugInDroppedInAsAZipArchiveIsListedAndRuns)
{
    Error error;
    Ref<VFFileWrapper> folder = VFFileWrapper::readFromPath(plugInFolder_ / "Localized.zkplugin", &error);
    ASSERT_TRUE(folder) << error.localizedDescription;
    Ref<VUZipArchive> zip = make<VUZipArchive>();
    ASSERT_TRUE(zip->appendFolder(*folder, "Localized.zkplugin/", SystemDate::now(), &error));
    std::optional<Data> bytes = zip->close(&error);
    ASSERT_TRUE(bytes) << error.localizedDescription;
    fs::remove_all(plugInFolder_ / "Localized.zkplugin");
    std::ofstream(plugInFolder_ / "Localized.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));

    const CommandOutcome listed = run({"--list-plugins"}, "de_DE.UTF-8");
    EXPECT_TRUE(containsText(listed.out, "com.example.localized 0.0.1 \"Grüße\"")) << listed.out;
    const CommandOutcome ran = runAction("com.example.localized/hello");
    EXPECT_EQ(ran.status, 0) << ran.err << ran.out;
}

} // namespace
} // namespace zk
