#include "App/ZKDocument.h"
#include "App/ZKDocumentController.h"
#include "App/ZKDocumentIdentifiers.h"
#include "App/ZKDocumentScripting.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKHTMLExporter.h"
#include "App/ZKImporter.h"
#include "App/ZKStatusBoardExporter.h"
#include "App/tests/AppTestSupport.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Style/VSStyleContext.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/xattr.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

class BriefAction : public ZKPublishSubscribeAction {
public:
    explicit BriefAction(std::string brief) : brief_(std::move(brief)) {}
    std::string briefDescription() const override { return brief_; }
    void cycle() override { ++cycles; }
    int cycles = 0;

private:
    std::string brief_;
};

// An action that publishes at once, noting what the plan's file held then,
// and fails with its reason when given one.
class PublishingAction : public BriefAction {
public:
    PublishingAction(std::string brief, fs::path watched) : BriefAction(std::move(brief)), watched_(std::move(watched)) {}
    void performPublish() override
    {
        ++publishes;
        fileAtPublish = test::fileContents(watched_ / "__TOC.xml");
        auto [keepAlive, delegate] = this->delegate();
        if (delegate)
            delegate->actionCompletedWithError(*this, failure);
    }
    int publishes = 0;
    std::string fileAtPublish;
    std::optional<Error> failure;

private:
    fs::path watched_;
};

// Answers the save's questions as set, and notes them.
class SaveAnswers : public ZKDocumentSaveDelegate {
public:
    void askToSaveWithoutPublishing(const std::string& message, const std::string& informativeText,
                                    std::function<void(bool)> answer) override
    {
        asked.push_back(message + " | " + informativeText);
        answer(saveAnyway);
    }
    void askToReplaceFolder(const std::string& message, const std::string&, std::function<void(bool)> answer) override
    {
        asked.push_back(message);
        answer(replace);
    }
    void askToSaveAsWithoutPublishingActions(const std::string& message, const std::string&,
                                             std::function<void(bool)> answer) override
    {
        asked.push_back(message);
        answer(saveAsAnyway);
    }
    bool saveAnyway = true;
    bool replace = false;
    bool saveAsAnyway = false;
    std::vector<std::string> asked;
};

// The outcome of a save that ends through its completion.
struct SaveOutcome {
    bool ended = false;
    bool saved = false;
    Error error;
    ZKDocument::SaveCompletion completion()
    {
        return [this](bool ok, const Error& e) {
            ended = true;
            saved = ok;
            error = e;
        };
    }
};

bool fileSystemKeepsIdentifiers(const fs::path& folder)
{
    fs::path probe = folder / "probe";
    std::ofstream(probe) << "x";
    return ::setxattr(probe.c_str(), "user.zarvik.probe", "1", 1, 0) == 0;
}

class DocumentTest : public test::ScratchHomeTest {
protected:
    void SetUp() override
    {
        test::ScratchHomeTest::SetUp();
        document_ = make<ZKDocument>();
        plan_ = std::make_unique<ExamplePlan>(*document_->project());
    }
    void TearDown() override
    {
        plan_.reset();
        document_ = nullptr;
        test::ScratchHomeTest::TearDown();
    }
    void addActions(ZKDocument& document, std::vector<std::string> briefs)
    {
        std::vector<Ref<ZKPublishSubscribeAction>> actions;
        for (std::string& brief : briefs)
            actions.push_back(make<BriefAction>(std::move(brief)));
        document.project()->setPublishingActions(actions);
        document.project()->setPublishOnSave(true);
    }

    Ref<ZKDocument> document_;
    std::unique_ptr<ExamplePlan> plan_;
};

// Exporting a native copy of a plan opened from another program's file
// leaves that file alone (the copy's file identifier once sent a second
// write to the document's own file, replacing an MS Project file by a zip).
TEST_F(DocumentTest, ExportingANativeCopyLeavesTheDocumentsFileAlone)
{
    if (!fileSystemKeepsIdentifiers(folder_))
        GTEST_SKIP() << "the temporary folder keeps no extended attributes";
    const fs::path opened = folder_ / "Plan.xml";
    std::ofstream(opened) << "<Project/>";
    document_->setFileURL(opened);
    Error error;
    const fs::path copy = folder_ / "Copy.zklx";
    ASSERT_TRUE(document_->saveToURL(copy, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Export, &error))
        << error.localizedDescription;
    EXPECT_EQ(test::fileContents(opened), "<Project/>");
    EXPECT_EQ(document_->fileURL(), opened);
    EXPECT_TRUE(fs::exists(copy / "__TOC.xml"));
}

// Save As makes a new plan; Export writes a copy and leaves the document's
// file as it is; a failed save keeps the old file and says why.
TEST_F(DocumentTest, SaveKinds)
{
    fs::path first = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(document_->saveToURL(first, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Save, &error))
        << error.localizedDescription;
    const std::string uuid = document_->project()->actualScenario()->scenarioUUID();
    addActions(*document_, {"A"});
    document_->project()->setTitle("Office move");

    fs::path report = folder_ / "report.html";
    ASSERT_TRUE(document_->saveToURL(report, ZKHTML, ZKDocument::SaveOperation::Export, &error))
        << error.localizedDescription;
    EXPECT_EQ(document_->fileURL(), first);
    EXPECT_EQ(document_->fileType(), ZKZarvik2DocumentType);

    fs::path second = folder_ / "Copy.zklx";
    ASSERT_TRUE(document_->saveToURL(second, ZKZarvik2DocumentType, ZKDocument::SaveOperation::SaveAs, &error));
    EXPECT_EQ(document_->fileURL(), second);
    EXPECT_TRUE(document_->project()->publishingActions().empty());
    EXPECT_FALSE(document_->project()->publishOnSave());
    EXPECT_EQ(document_->project()->title(), "");
    EXPECT_EQ(document_->projectTitle(), "Copy");
    EXPECT_NE(document_->project()->actualScenario()->scenarioUUID(), uuid);

    // A save into a folder that cannot be written fails and keeps the old
    // file.
    const std::string before = test::fileContents(second / "__TOC.xml");
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    bool saved = document_->saveToURL(second, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Save, &error);
    fs::permissions(folder_, fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.isSet());
        EXPECT_EQ(test::fileContents(second / "__TOC.xml"), before);
    }

    EXPECT_EQ(ZKDocument::writableTypesForSaveOperation(ZKDocument::SaveOperation::SaveAs),
              std::vector<std::string>{ZKZarvik2DocumentType});
    std::vector<std::string> exportable = ZKDocument::writableTypesForSaveOperation(ZKDocument::SaveOperation::Export);
    EXPECT_NE(std::find(exportable.begin(), exportable.end(), ZKStatusBoardType), exportable.end());
}

// The plan remembers its file's identifier from its first save; a copy of
// the file has another, and the plan then asks before it publishes.
TEST_F(DocumentTest, PublishingIdentity)
{
    if (!fileSystemKeepsIdentifiers(folder_))
        GTEST_SKIP() << "the scratch folder's file system keeps no extended attributes";
    addActions(*document_, {"Web page", "Calendar"});
    EXPECT_EQ(publishingActionsDescription(*document_->project()), "\t\u2022 Web page\n\t\u2022 Calendar");

    fs::path path = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(document_->saveToURL(path, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Save, &error));
    std::optional<int64_t> identifier = fileSystemDocumentIdentifierForURL(path);
    ASSERT_TRUE(identifier);
    // The rewrite put the identifier into the file, and a save in place
    // keeps it.
    ASSERT_TRUE(document_->saveToURL(path, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Save, &error));
    EXPECT_EQ(fileSystemDocumentIdentifierForURL(path), identifier);
    Ref<ZKDocument> reopened = ZKDocument::openDocument(path, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription;
    EXPECT_EQ(checkPublishingIdentity(*reopened), ZKPublishingIdentityCheck::None);

    // A copy without the file's attributes.
    fs::path copy = folder_ / "Copy.zklx";
    fs::copy(path, copy, fs::copy_options::recursive);
    ::removexattr(copy.c_str(), "user.zarvik.document-identifier");
    Ref<ZKDocument> copied = ZKDocument::openDocument(copy, &error);
    ASSERT_TRUE(copied);
    EXPECT_EQ(checkPublishingIdentity(*copied), ZKPublishingIdentityCheck::NoFileIdentifier);
    markFileTracked(copy);
    EXPECT_EQ(checkPublishingIdentity(*copied), ZKPublishingIdentityCheck::IdentifierChanged);

    // "This is a new document": everything off, the new identifier kept.
    disablePublishingForNewDocument(*copied);
    EXPECT_TRUE(copied->isDocumentEdited());
    EXPECT_FALSE(copied->project()->publishOnSave());
    EXPECT_EQ(copied->project()->subscribeRefreshMinutes(), 0);
    for (const Ref<ZKPublishSubscribeAction>& action : copied->project()->publishingActions())
        EXPECT_FALSE(action->active());
    EXPECT_EQ(checkPublishingIdentity(*copied), ZKPublishingIdentityCheck::None);

    EXPECT_FALSE(needsVersionWarning(*copied));
    copied->setFileFormatVersion(3);
    EXPECT_TRUE(needsVersionWarning(*copied));
}

// The script commands check their arguments before anything is written.
TEST_F(DocumentTest, ScriptSaveAndExportCommands)
{
    ZKScriptCommandResult refused =
        handleSaveScriptCommand(*document_, {{"FileType", Value(std::string(ZKZarvik2DocumentType))}});
    EXPECT_EQ(refused.errorNumber, 6);
    EXPECT_EQ(refused.errorString,
              std::string("Please use the export command for all file types except ") + ZKZarvik2DocumentType);

    struct Case {
        ValueDictionary arguments;
        const char* error;
    } cases[] = {
        {{{"FileType", Value(int64_t(3))}, {"File", Value(std::string("x"))}}, "'as' parameter must be a string."},
        {{{"FileType", Value(std::string("html"))}}, "Must supply a 'to' file parameter."},
        {{{"FileType", Value(std::string("doc"))}, {"File", Value(std::string("x"))}}, "'doc' is not a writable file type."},
    };
    for (const Case& c : cases) {
        bool called = false;
        ZKScriptCommandResult result = handleExportCommand(*document_, c.arguments, [&](auto&) { called = true; });
        EXPECT_EQ(result.errorString, c.error);
        RunLoop::main().runUntilIdle();
        EXPECT_FALSE(called);
    }

    fs::path report = folder_ / "Report.html";
    std::optional<ZKScriptCommandResult> done;
    ZKScriptCommandResult started = handleExportCommand(
        *document_,
        {{"FileType", Value(std::string("HTML"))},
         {"File", Value(report.string())},
         {"template", Value(std::string("No Such Template"))},
         {"scriptingExportSettings", Value(ValueDictionary{{"chartType", Value(int64_t(0x5A4B6330 + 3))}})}},
        [&](const ZKScriptCommandResult& result) { done = result; });
    EXPECT_TRUE(started.succeeded());
    EXPECT_FALSE(done);
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->succeeded()) << done->errorString;
    EXPECT_TRUE(fs::exists(report));
    EXPECT_EQ(document_->exportSettings().at("chartType").integerValue(), 3);
    EXPECT_FALSE(document_->exportSettings().count("templatePath"));
}

// An importer's plan starts from the factory template and ends untitled.
TEST_F(DocumentTest, ImportsStartFromTheFactoryTemplate)
{
    struct TextImporter : ZKImporter {
        bool loadIntoDocument(ZKDocument& document, const VFFileWrapper& wrapper, Error*) override
        {
            sawTemplate = document.project()->actualScenario() != nullptr && document.project()->title().empty();
            document.project()->setTitle(wrapper.filename());
            return true;
        }
        bool sawTemplate = false;
    };
    Ref<TextImporter> importer = make<TextImporter>();
    ZKImporter::importerForFileType(ZKZarvik2DocumentType);
    ZKImporter::registerImporterClass([importer] { return Ref<ZKImporter>(importer); }, "test.text");
    fs::path file = folder_ / "tasks.txt";
    std::ofstream(file) << "- A\n";
    Error error;
    Ref<ZKDocument> imported =
        ZKDocumentController::sharedDocumentController().makeDocumentWithContentsOfURL(file, "test.text", &error);
    ASSERT_TRUE(imported) << error.localizedDescription;
    EXPECT_TRUE(importer->sawTemplate);
    EXPECT_FALSE(imported->fileURL());
    EXPECT_TRUE(imported->project()->selectedCurrency());
    ZKDocumentController::sharedDocumentController().forgetDocument(*imported);

    // A plan-named file no reader takes.
    EXPECT_FALSE(ZKDocumentController::sharedDocumentController().makeDocumentWithContentsOfURL(
        folder_ / "x.zklx", "some.unknown.type", &error));
    EXPECT_EQ(error.localizedDescription, "File x.zklx does not appear to contain valid Zarvik data.");
}

TEST_F(DocumentTest, DuplicateIsUntitledWithNewScenarioIdentities)
{
    Error error;
    Ref<ZKDocument> copy = document_->duplicate(&error);
    ASSERT_TRUE(copy) << error.localizedDescription;
    EXPECT_FALSE(copy->fileURL());
    EXPECT_NE(copy->project()->actualScenario()->scenarioUUID(),
              document_->project()->actualScenario()->scenarioUUID());
    EXPECT_EQ(copy->project()->actualScenario()->allTasks().size(),
              document_->project()->actualScenario()->allTasks().size());
}

// A plan's styles carry the Gantt colours, in their fixed order, each
// answering its default where no style sets it.
TEST_F(DocumentTest, StylesCarryTheGanttColours)
{
    std::vector<std::string> keys;
    for (const Ref<VSStyleAttribute>& attribute : document_->styleAttributes())
        if (attribute->key().rfind("gantt-", 0) == 0)
            keys.push_back(attribute->key());
    EXPECT_TRUE(document_->project()->styleContext()->attributeWithKey("gantt-fill-color"));
    EXPECT_EQ(keys, (std::vector<std::string>{"gantt-stroke-color", "gantt-fill-color", "gantt-completion-color",
                                              "gantt-alternate-color", "gantt-time-off-color", "gantt-today-color",
                                              "gantt-separator-color", "gantt-task-dependency-line-color",
                                              "gantt-resource-dependency-line-color", "gantt-critical-bar-color"}));
    EXPECT_EQ(&ZKGanttStyle::fillColor(), &ZKGanttStyle::fillColor());
    for (VSColorStyleAttribute* clear :
         {&ZKGanttStyle::strokeColor(), &ZKGanttStyle::completionColor(), &ZKGanttStyle::alternateColor()})
        EXPECT_EQ(clear->defaultColor()->alpha(), 0) << clear->key();
    EXPECT_EQ(ZKGanttStyle::criticalBarColor().defaultColor()->alpha(), 1);
}

// Save publishes first and saves afterwards. A publish that fails is put to
// the person, who may cancel the save; without anyone to ask the plan is
// saved. Autosaves and inactive actions do not publish.
TEST_F(DocumentTest, SavePublishesFirst)
{
    const fs::path file = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(document_->saveToURL(file, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Save, &error))
        << error.localizedDescription;
    Ref<PublishingAction> web = make<PublishingAction>("Web page", file);
    Ref<PublishingAction> calendar = make<PublishingAction>("Calendar", file);
    document_->project()->setPublishingActions({web, calendar});
    document_->project()->setPublishOnSave(true);
    SaveAnswers answers;

    struct Case {
        const char* what;
        std::vector<std::optional<Error>> failures;
        ZKDocumentSaveDelegate* delegate;
        bool saveAnyway;
        bool saved;
        std::string asked;
    };
    const Error down("Test", 1, "The server is down.");
    const Error full("Test", 2, "The disk is full.");
    const Case cases[] = {
        {"published", {std::nullopt, std::nullopt}, &answers, true, true, ""},
        {"one failure, saved anyway", {down, std::nullopt}, &answers, true, true,
         "An error occurred while publishing. | The server is down."},
        {"two failures, cancelled", {down, full}, &answers, false, false,
         "Multiple errors occurred while publishing. | The server is down.\nThe disk is full."},
        {"a failure with nobody to ask", {down, std::nullopt}, nullptr, false, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string title = "Plan " + std::to_string(++n);
        document_->project()->setTitle(title);
        web->failure = c.failures[0];
        calendar->failure = c.failures[1];
        answers.saveAnyway = c.saveAnyway;
        answers.asked.clear();
        document_->setSaveDelegate(c.delegate);
        SaveOutcome outcome;
        document_->saveDocument(outcome.completion());
        RunLoop::main().runUntilIdle();
        ASSERT_TRUE(outcome.ended) << c.what;
        EXPECT_EQ(outcome.saved, c.saved) << c.what;
        EXPECT_FALSE(outcome.error.isSet()) << c.what << ": " << outcome.error.localizedDescription;
        EXPECT_EQ(web->publishes, n) << c.what;
        EXPECT_EQ(web->fileAtPublish.find(title), std::string::npos) << c.what << ": published before saved";
        EXPECT_EQ(test::fileContents(file / "__TOC.xml").find(title) != std::string::npos, c.saved) << c.what;
        EXPECT_EQ(answers.asked, c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked})
            << c.what;
    }
    document_->setSaveDelegate(nullptr);

    // After an autosave the next Save does not publish, unless the user
    // default says so; an inactive action never publishes.
    web->failure = calendar->failure = std::nullopt;
    ASSERT_TRUE(document_->saveToURL(file, ZKZarvik2DocumentType, ZKDocument::SaveOperation::AutosaveInPlace, &error));
    SaveOutcome autosaved;
    document_->saveDocument(autosaved.completion());
    EXPECT_TRUE(autosaved.saved);
    EXPECT_EQ(web->publishes, n);
    ASSERT_TRUE(document_->saveToURL(file, ZKZarvik2DocumentType, ZKDocument::SaveOperation::AutosaveInPlace, &error));
    UserDefaults::standardUserDefaults().setObject(Value(true), "PublishOnAutosave");
    document_->saveDocument(autosaved.completion());
    RunLoop::main().runUntilIdle();
    UserDefaults::standardUserDefaults().removeObjectForKey("PublishOnAutosave");
    EXPECT_EQ(web->publishes, n + 1);
    web->setActive(false);
    calendar->setActive(false);
    document_->saveDocument(autosaved.completion());
    EXPECT_TRUE(autosaved.saved);
    EXPECT_EQ(web->publishes, n + 1);
}

// A plan still being read is never written: an autosave waits for its next
// turn, a save the person asked for is refused with the reason.
TEST_F(DocumentTest, NoSaveWhileStillLoading)
{
    const fs::path file = folder_ / "Plan.zklx";
    document_->project()->setLoadingScenario(true);
    Error error;
    EXPECT_TRUE(document_->saveToURL(file, ZKZarvik2DocumentType, ZKDocument::SaveOperation::AutosaveInPlace, &error));
    EXPECT_FALSE(error.isSet());
    for (auto operation : {ZKDocument::SaveOperation::Save, ZKDocument::SaveOperation::SaveAs,
                           ZKDocument::SaveOperation::Export}) {
        EXPECT_FALSE(document_->saveToURL(file, ZKZarvik2DocumentType, operation, &error));
        EXPECT_NE(error.localizedDescription.find("still being read"), std::string::npos) << error.localizedDescription;
    }
    EXPECT_FALSE(fs::exists(file));
    document_->project()->setLoadingScenario(false);
    EXPECT_TRUE(document_->saveToURL(file, ZKZarvik2DocumentType, ZKDocument::SaveOperation::Save, &error))
        << error.localizedDescription;
    EXPECT_TRUE(fs::exists(file / "__TOC.xml"));
}

// A full web report replaces a folder only when that folder holds a report,
// or when the person agrees; the folder replaced goes to the trash. Without
// anyone to ask the export is refused and the folder stays.
TEST_F(DocumentTest, WebReportReplacesOnlyAReportOrWithConsent)
{
    auto folderWith = [this](const std::string& name, std::vector<std::string> members) {
        fs::path folder = folder_ / name;
        fs::create_directories(folder);
        for (const std::string& member : members)
            std::ofstream(folder / member) << member;
        return folder;
    };
    auto exportTo = [this](const fs::path& path) {
        SaveOutcome outcome;
        document_->saveToURL(path, ZKWebPage, ZKDocument::SaveOperation::Export, outcome.completion());
        EXPECT_TRUE(outcome.ended);
        return outcome;
    };
    const fs::path notes = folderWith("Notes", {"keep.txt"});
    const std::string question = std::string("The directory \"Notes\" already exists and does not appear to be an ") +
                                 ZKWebPage + ".";

    SaveOutcome refused = exportTo(notes);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.error.localizedDescription, question);
    EXPECT_TRUE(fs::exists(notes / "keep.txt"));

    SaveAnswers answers;
    document_->setSaveDelegate(&answers);
    SaveOutcome cancelled = exportTo(notes);
    EXPECT_FALSE(cancelled.saved);
    EXPECT_FALSE(cancelled.error.isSet());
    EXPECT_EQ(answers.asked, std::vector<std::string>{question});
    EXPECT_TRUE(fs::exists(notes / "keep.txt"));

    // Through a link the folder linked to is the one named and replaced.
    fs::create_directory_symlink(notes, folder_ / "Link");
    answers.replace = true;
    answers.asked.clear();
    exportTo(folder_ / "Link");
    EXPECT_EQ(answers.asked, std::vector<std::string>{question});
    EXPECT_FALSE(fs::exists(notes / "keep.txt"));
    EXPECT_TRUE(fs::exists(folder_ / "data" / "Trash" / "files" / "Notes" / "keep.txt"));

    // A report, a file or nothing at the path: no question.
    answers.asked.clear();
    exportTo(folderWith("Report", {"index.html", "todos", "include", "calendars"}));
    std::ofstream(folder_ / "file.html") << "x";
    exportTo(folder_ / "file.html");
    exportTo(folder_ / "new");
    EXPECT_TRUE(answers.asked.empty());
    document_->setSaveDelegate(nullptr);
}

// Save As of a titled plan with publishing actions asks first, since the new
// file does not take them over; an untitled plan or one without actions
// does not ask.
TEST_F(DocumentTest, SaveAsWarnsThatPublishingActionsStayBehind)
{
    SaveAnswers answers;
    document_->setSaveDelegate(&answers);
    addActions(*document_, {"A"});
    const fs::path first = folder_ / "Plan.zklx";
    SaveOutcome untitled;
    document_->saveToURL(first, ZKZarvik2DocumentType, ZKDocument::SaveOperation::SaveAs, untitled.completion());
    EXPECT_TRUE(untitled.saved) << untitled.error.localizedDescription;
    EXPECT_TRUE(answers.asked.empty());

    addActions(*document_, {"A"});
    const fs::path second = folder_ / "Copy.zklx";
    SaveOutcome cancelled;
    document_->saveToURL(second, ZKZarvik2DocumentType, ZKDocument::SaveOperation::SaveAs, cancelled.completion());
    EXPECT_FALSE(cancelled.saved);
    EXPECT_FALSE(cancelled.error.isSet());
    EXPECT_EQ(answers.asked, std::vector<std::string>{"Publishing actions will not be saved."});
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(document_->project()->publishingActions().size(), 1u);

    answers.saveAsAnyway = true;
    SaveOutcome saved;
    document_->saveToURL(second, ZKZarvik2DocumentType, ZKDocument::SaveOperation::SaveAs, saved.completion());
    EXPECT_TRUE(saved.saved) << saved.error.localizedDescription;
    EXPECT_EQ(document_->fileURL(), second);
    EXPECT_TRUE(document_->project()->publishingActions().empty());
    document_->setSaveDelegate(nullptr);
}

} // namespace
} // namespace zk
