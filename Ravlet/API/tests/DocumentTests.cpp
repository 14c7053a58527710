// FileWrapper and Document from script, over a host of documents kept by
// the test.
#include "Ravlet/API/Document.h"
#include "Ravlet/API/tests/BuiltInFixture.h"

namespace zk::Ravlet::test {

class TestDocument : public ScriptDocument {
public:
    bool isOpen() const override { return open; }
    std::optional<std::string> displayName() const override { return name; }
    std::optional<std::string> fileType() const override { return type; }
    std::vector<std::string> writableTypesForExport() const override { return {"plan", "xml"}; }
    void save() override { ++saves; }
    Ref<VFFileWrapper> fileWrapperOfType(const std::string& wanted, Error* error) override
    {
        if (wanted != "plan") {
            fail(error, "Test", 7, "Cannot write " + wanted);
            return nullptr;
        }
        Ref<VFFileWrapper> folder = VFFileWrapper::directory("Plan.zkplan");
        folder->addRegularFile(Data{'a', 'b', 'c'}, "contents.xml");
        folder->addRegularFile(Data{}, "empty");
        folder->addFileWrapper(VFFileWrapper::directory("images"));
        return folder;
    }
    Ref<VFFileWrapper> scriptingFileWrapperOfType(const std::string& wanted, Error* error) override
    {
        if (!scriptingForm)
            return ScriptDocument::scriptingFileWrapperOfType(wanted, error);
        return VFFileWrapper::regularFile(Data{'s'}, "for-scripts");
    }
    UndoManager* undoManager() const override { return undo.get(); }
    void showWindows() override { ++shows; }
    void close() override { open = false; }
    bool knowsItsScriptingEnvironment() const override { return knowsEnvironment; }
    Runtime* scriptingRuntimeIfConfigured() const override { return ownRuntime; }
    bool canAskToClose() const override { return askable; }
    void canCloseDocument(std::function<void(bool)> completion) override { pendingQuestion = std::move(completion); }

    bool open = true;
    std::optional<std::string> name = "Office Move";
    std::optional<std::string> type = "plan";
    std::unique_ptr<UndoManager> undo;
    int saves = 0, shows = 0;
    bool knowsEnvironment = true, askable = true;
    // Whether the document hands scripts another form than its files.
    bool scriptingForm = false;
    Runtime* ownRuntime = nullptr;
    std::function<void(bool)> pendingQuestion;
};

class TestController : public ScriptDocumentController {
public:
    Ref<ScriptDocument> makeDocumentForScripting(bool display, Error* error) override
    {
        displayed.push_back(display);
        if (!next)
            fail(error, "Test", 3, "No more documents");
        return std::exchange(next, nullptr);
    }
    Ref<TestDocument> next;
    std::vector<bool> displayed;
};

class DocumentTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        runtime->setKeepProxies(true);
        setScriptDocumentController(controller);
        document = make<TestDocument>();
        controller->next = document;
        ASSERT_EQ(text("var d; Document.makeNew(function (made) { d = made; }); d.name"), "Office Move");
    }
    void TearDown() override
    {
        setScriptDocumentController(nullptr);
        ScriptAPITest::TearDown();
    }

    std::shared_ptr<TestController> controller = std::make_shared<TestController>();
    Ref<TestDocument> document;
};

TEST_F(ScriptAPITest, FileWrappersOfRegularFiles)
{
    expectTexts({
        {"var w = FileWrapper.withContents('a.txt', Data.fromString('hello')); "
         "[w.type === FileWrapper.Type.File, w.contents.toString(), w.preferredFilename, w.children.length, w.destination]",
         "true,hello,a.txt,0,"},
        {"FileWrapper.withContents('a.txt', Data.fromString('hello'))", "[object FileWrapper: file, 5 bytes]"},
        {"var w = FileWrapper.withContents('a', Data.fromString('x')); w.preferredFilename = 'b'; w.preferredFilename",
         "b"},
        {"var w = FileWrapper.withContents('a', Data.fromString('x')); "
         "w.filenameForChild(FileWrapper.withContents('b', Data.fromString('y')))",
         "null"},
        {"FileWrapper.Type.all.length", "3"},
    });
    expectMessages({
        {"FileWrapper.withContents('a.txt', null)", "No contents."},
        {"FileWrapper.withContents(null, null)", "No name specified."},
        {"FileWrapper.withContents('a', 3)",
         "Function FileWrapper.withContents argument \"contents\" at index 1 requires a value of type Data, but was "
         "given a value of type Number"},
        {"var w = FileWrapper.withContents('a', Data.fromString('x')); try { w.preferredFilename = null } "
         "catch (e) { if (w.preferredFilename !== 'a') throw new Error('renamed'); throw e }",
         "Property FileWrapper.preferredFilename requires a non-null value"},
        {"FileWrapper.withContents('a', Data.fromString('x')).filenameForChild(3)",
         "Function FileWrapper.filenameForChild argument \"child\" at index 0 requires a value of type FileWrapper, but "
         "was given a value of type Number"},
        {"new FileWrapper()", "Constructor is not a constructor (evaluating 'new FileWrapper()')"},
    });
}

TEST(ScriptFileWrapper, ChildDataForNativeCallers)
{
    Ref<VFFileWrapper> folder = VFFileWrapper::directory("f");
    folder->addRegularFile(Data{'x'}, "one");
    folder->addRegularFile(Data{}, "empty");
    folder->addFileWrapper(VFFileWrapper::directory("sub"));
    ScriptFileWrapper wrapper(folder);
    Error error;
    EXPECT_EQ(wrapper.data("one", &error), Data{'x'});
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"two", "No child file wrapper found with the name \"two\"."},
                          Case{"sub", "The child file wrapper \"sub\" is not a regular file."},
                          Case{"empty", "The child file wrapper \"empty\" has no data."}}) {
        EXPECT_FALSE(wrapper.data(c.name, &error));
        EXPECT_EQ(error.localizedDescription, c.reason);
    }
    EXPECT_FALSE(ScriptFileWrapper(VFFileWrapper::regularFile(Data{'x'})).data("one", &error));
    EXPECT_EQ(error.localizedDescription, "File wrapper is not a directory.");
}

TEST_F(DocumentTest, MembersReadTheDocument)
{
    EXPECT_EQ(controller->displayed, std::vector<bool>{false});
    expectTexts({
        {"[d.name, d.fileType, d.writableTypes.length, typeof d.writableTypes[0], d.canUndo, d.canRedo]",
         "Office Move,plan,2,string,false,false"},
        {"d.fileWrapper()", "[object FileWrapper: directory, 3 children]"},
        {"var w = d.fileWrapper('plan'); var c = w.children; "
         "[c.length, c[0] === w.children[0], w.filenameForChild(c[0]), c[0].contents.toString()]",
         "3,true,contents.xml,abc"},
        {"d.save(); d.show(function () { shown = true }); shown", "true"},
        {"d instanceof Document", "true"},
    });
    EXPECT_EQ(document->saves, 1);
    EXPECT_EQ(document->shows, 1);
    expectMessages({
        {"d.fileWrapper('pdf')", "Cannot write pdf"},
        {"d.fileWrapper(3)",
         "Function Document.fileWrapper argument \"requestedType\" at index 0 requires a String, but was passed value of "
         "type Number"},
        {"d.undo()", "There are no undoable actions."},
        {"d.redo()", "There are no redoable actions."},
        {"d.show(3)",
         "Function Document.show argument \"resultFunction\" at index 0 requires a value of type Function, but was "
         "given a value of type Number"},
        {"Document.makeNew()",
         "Function Document.makeNew argument \"resultFunction\" at index 0 requires a non-null value"},
    });
    document->type = std::nullopt;
    EXPECT_EQ(message("d.fileWrapper()"), "No file type specified");
}

TEST_F(DocumentTest, ADocumentMayHandScriptsItsOwnForm)
{
    document->scriptingForm = true;
    EXPECT_EQ(text("d.fileWrapper('plan')"), "[object FileWrapper: file, 1 bytes]");
}

TEST_F(DocumentTest, UndoAndRedoGoThroughTheDocument)
{
    document->undo = std::make_unique<UndoManager>();
    document->undo->setGroupsByEvent(false);
    int value = 0;
    document->undo->beginUndoGrouping();
    document->undo->registerUndo([&] { value = -1; });
    document->undo->endUndoGrouping();
    EXPECT_EQ(text("var before = d.canUndo; d.undo(); [before, d.canUndo]"), "true,false");
    EXPECT_EQ(value, -1);
}

TEST_F(DocumentTest, MakingADocumentThatFailsHandsTheFunctionAnError)
{
    EXPECT_EQ(text("var got; Document.makeNewAndShow(function (e) { got = e }); [got instanceof Error, got.message]"),
              "true,No more documents");
    EXPECT_EQ(controller->displayed, (std::vector<bool>{false, true}));
    controller->next = make<TestDocument>();
    // The function's own error does not reach the caller.
    EXPECT_EQ(message("Document.makeNew(function () { throw new Error('mine') })"), "no error");
}

TEST_F(DocumentTest, AClosedDocumentRefusesEveryMember)
{
    document->open = false;
    EXPECT_EQ(message("d.save()"), "Document has been closed");
    EXPECT_NE(message("d.name").find("Property Document.name accessed on invalidated object: "), std::string::npos);
    EXPECT_NE(message("d.name").find("Document has been closed"), std::string::npos);
    EXPECT_EQ(document->saves, 0);
}

TEST_F(DocumentTest, ClosingAnotherDocumentClosesItAtOnce)
{
    EXPECT_EQ(text("var cancelled = false; d.close(function () { cancelled = true }); cancelled"), "false");
    EXPECT_FALSE(document->open);
    EXPECT_FALSE(document->pendingQuestion);

    Ref<TestDocument> unknown = make<TestDocument>();
    unknown->knowsEnvironment = false;
    controller->next = unknown;
    EXPECT_EQ(text("var u; Document.makeNew(function (x) { u = x }); 1"), "1");
    EXPECT_EQ(message("u.close()"), "Cannot determine environment owner for Document");
    EXPECT_TRUE(unknown->open);
}

TEST_F(DocumentTest, ClosingItsOwnDocumentWaitsForTheScriptToEnd)
{
    document->ownRuntime = runtime.get();
    // Nothing native may be called once the close waits; plain script may.
    EXPECT_EQ(text("var cancelled = []; d.close(function (x) { cancelled.push(x === d ? 2 : 0) }); "
                   "typeof cancelled"),
              "object");
    ASSERT_TRUE(document->pendingQuestion); // asked once the call ended
    EXPECT_TRUE(document->open);
    auto answer = std::exchange(document->pendingQuestion, nullptr);
    answer(false);
    EXPECT_TRUE(document->open);
    EXPECT_EQ(text("cancelled"), "2");

    EXPECT_EQ(text("d.close(); 1"), "1");
    std::exchange(document->pendingQuestion, nullptr)(true);
    EXPECT_FALSE(document->open);

    Ref<TestDocument> plain = make<TestDocument>();
    plain->ownRuntime = runtime.get();
    plain->askable = false;
    controller->next = plain;
    EXPECT_EQ(text("var p; Document.makeNew(function (x) { p = x }); 1"), "1");
    EXPECT_EQ(message("p.close()"), "Cannot close a Document that is invoking a script");
}

} // namespace zk::Ravlet::test
