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

} // namespace
} // namespace zk
