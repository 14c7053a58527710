#include "Model/Host/FileReference.h"
#include "Model/Host/ZKModelDocument.h"
#include "Model/Plan/ZKAttachment.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zk {
namespace {

namespace fs = std::filesystem;

class AttachmentDocument : public ZKModelDocument {
public:
    std::optional<fs::path> savingToURL() const override { return saving; }
    std::optional<fs::path> fileURL() const override { return file; }

    std::optional<fs::path> saving;
    std::optional<fs::path> file;
};

class FakeAttachee : public VFObject, public ZKAttachee {
public:
    FakeAttachee() { undoManager->setGroupsByEvent(false); }
    UndoManager* attachmentUndoManager() const override { return undoManager.get(); }
    ZKModelDocument* attachmentDocument() const override { return const_cast<AttachmentDocument*>(&document); }

    Ref<UndoManager> undoManager = make<UndoManager>();
    AttachmentDocument document;
};

class FakeIcon : public IconImage {
public:
    explicit FakeIcon(std::string what) : what(std::move(what)) {}
    std::string what;
};

class FakeIconProvider : public IconProvider {
public:
    Ref<IconImage> iconForFile(const fs::path& path) override
    {
        ++calls;
        return make<FakeIcon>("file:" + path.filename().string());
    }
    Ref<IconImage> iconForFileType(std::string_view extension) override
    {
        ++calls;
        return extension.empty() ? nullptr : make<FakeIcon>("type:" + std::string(extension));
    }
    Ref<IconImage> iconWithAliasBadge(const IconImage& icon) override
    {
        return make<FakeIcon>("badged " + static_cast<const FakeIcon&>(icon).what);
    }
    int calls = 0;
};

class FakeOpener : public FileOpener {
public:
    bool openFile(const fs::path& path, Error*) override
    {
        opened.push_back(path);
        return true;
    }
    std::vector<fs::path> opened;
};

std::string iconName(const Ref<IconImage>& icon)
{
    return icon ? static_cast<FakeIcon*>(icon.get())->what : "none";
}

class ZKAttachmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zk-attachment-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
    }
    void TearDown() override
    {
        ZKAttachment::setIconProvider(nullptr);
        ZKAttachment::setFileOpener(nullptr);
        fs::remove_all(root);
    }

    fs::path write(const fs::path& relative, const std::string& contents = "x")
    {
        fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << contents;
        return path;
    }
    // Puts a different file at the path (a new inode).
    void replace(const fs::path& path)
    {
        fs::path other = write("replacement.tmp", "other");
        fs::rename(other, path);
    }

    fs::path root;
};

// --- File references

TEST_F(ZKAttachmentTest, FileReferenceFindsTheFileAgainAndRefusesOthers)
{
    fs::path file = write("a.txt", "hello");
    auto reference = FileReference::forFile(file);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->fileSize(), 5u);
    auto copy = FileReference::withData(reference->data());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, *reference);
    EXPECT_EQ(copy->resolve(), file);

    // Moved: found at a candidate that holds the same file, not at one that
    // holds another.
    fs::path decoy = write("decoy.txt");
    fs::path moved = root / "moved.txt";
    fs::rename(file, moved);
    Error error;
    EXPECT_EQ(reference->resolve({decoy, moved}), moved);
    EXPECT_FALSE(reference->resolve({decoy}, &error));
    EXPECT_EQ(error.code, FileReferenceFileMissingError);

    // Another file at the old path is not the referenced one.
    write("a.txt");
    error = {};
    EXPECT_FALSE(reference->resolve({}, &error));
    EXPECT_EQ(error.code, FileReferenceFileReplacedError);
    EXPECT_NE(error.localizedDescription.find("no longer the file"), std::string::npos);

    EXPECT_FALSE(FileReference::forFile("relative.txt", &error));
    EXPECT_FALSE(FileReference::forFile(root / "missing.txt", &error));
    EXPECT_EQ(error.code, FileReferenceCannotReferenceError);
}

TEST_F(ZKAttachmentTest, FileReferenceRefusesMalformedBytes)
{
    Data good = FileReference::forFile(write("a.txt"))->data();
    auto with = [&](auto change) {
        Data data = good;
        change(data);
        return data;
    };
    const Data cases[] = {
        {},
        with([](Data& d) { d[0] = 'X'; }),                          // not a reference
        with([](Data& d) { d[4] = 2; }),                            // unknown version
        with([](Data& d) { d.pop_back(); }),                        // path length does not match
        with([](Data& d) { d.push_back('x'); }),
        with([](Data& d) { d.resize(29); }),                        // cut inside the header
        with([](Data& d) { d[33] = 'r'; }),                         // relative path
        with([](Data& d) { d[34] = '\0'; }),                        // NUL in the path
        with([](Data& d) { d[29] = d[30] = d[31] = d[32] = 0xff; }),  // huge length
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Error error;
        EXPECT_FALSE(FileReference::withData(cases[i], &error));
        EXPECT_EQ(error.code, FileReferenceMalformedDataError);
    }
}

// --- Attachments

TEST_F(ZKAttachmentTest, ArchiveKeepsTheReferenceAndTheRelativePath)
{
    fs::path file = write("files/report.pdf");
    auto attachment = make<ZKAttachment>(file);
    EXPECT_EQ(attachment->filename(), "report.pdf");
    EXPECT_EQ(attachment->url(), file);
    ASSERT_TRUE(attachment->bookmarkData());

    // Before the document is first written, the file's path stands in.
    ValueDictionary unsaved = attachment->archiveDictionary();
    EXPECT_EQ(unsaved["externalPath"].stringValue(), file.string());

    attachment->updateToBaseURL(root / "plan.zarvik");
    EXPECT_EQ(attachment->externalPath(), "files/report.pdf");
    ValueDictionary archive = attachment->archiveDictionary();
    EXPECT_EQ(archive["externalPath"].stringValue(), "files/report.pdf");
    EXPECT_EQ(archive["bookmarkData"].stringValue(), base64EncodedString(*attachment->bookmarkData()));

    // Characters outside the Base64 alphabet are ignored.
    std::string spread = archive["bookmarkData"].stringValue();
    spread.insert(8, "\n*");
    archive["bookmarkData"] = Value(spread);
    auto copy = make<ZKAttachment>(archive);
    EXPECT_EQ(copy->bookmarkData(), attachment->bookmarkData());
    EXPECT_EQ(copy->externalPath(), "files/report.pdf");
    EXPECT_EQ(copy->url(), file);

    EXPECT_TRUE(make<ZKAttachment>(ValueDictionary{{"externalPath", Value("x")}})->archiveDictionary().empty());
}

TEST_F(ZKAttachmentTest, ArchiveRelativeToTheDocumentBeingSaved)
{
    fs::path file = write("plans/files/a.txt");
    auto attachee = make<FakeAttachee>();
    auto attachment = make<ZKAttachment>(file);
    attachment->setAttachee(attachee.get());
    attachee->document.saving = root / "plans" / "plan.zarvik";
    EXPECT_EQ(attachment->archiveDictionary()["externalPath"].stringValue(), "files/a.txt");
    attachee->document.saving.reset();
    EXPECT_EQ(attachment->archiveDictionary()["externalPath"].stringValue(), file.string());
}

TEST_F(ZKAttachmentTest, UnresolvableFileIsReportedNotReplaced)
{
    fs::path file = write("notes.txt");
    auto original = make<ZKAttachment>(file);
    original->updateToBaseURL(root / "plan.zarvik");
    ValueDictionary archive = original->archiveDictionary();

    auto provider = std::make_shared<FakeIconProvider>();
    ZKAttachment::setIconProvider(provider);
    auto opener = std::make_shared<FakeOpener>();
    ZKAttachment::setFileOpener(opener);

    replace(file);
    auto replaced = make<ZKAttachment>(archive);
    ScopedLogCapture log;
    EXPECT_EQ(replaced->url(), std::nullopt);
    EXPECT_TRUE(log.contains("error resolving attachment notes.txt"));
    EXPECT_TRUE(log.contains("no longer the file"));
    Error error;
    EXPECT_FALSE(replaced->openAttachment(&error));
    EXPECT_EQ(error.code, FileReferenceFileReplacedError);

    fs::remove(file);
    auto missing = make<ZKAttachment>(archive);
    EXPECT_EQ(missing->filename(), "notes.txt");
    EXPECT_EQ(missing->url(), std::nullopt);
    EXPECT_EQ(iconName(missing->icon()), "none");
    EXPECT_FALSE(missing->openAttachment(&error));
    EXPECT_EQ(error.code, FileReferenceFileMissingError);
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(ZKAttachmentTest, StoredRelativePathIsFollowedOnlyInsideTheDocumentFolder)
{
    write("old/files/a.txt");
    write("old/outside.txt");
    auto attachment = make<ZKAttachment>(root / "old/files/a.txt");
    auto outside = make<ZKAttachment>(root / "old/outside.txt");
    attachment->updateToBaseURL(root / "old/plan.zarvik");
    outside->updateToBaseURL(root / "old/docs/plan.zarvik");
    ASSERT_EQ(outside->externalPath(), "../outside.txt");

    // The document moves together with its files.
    fs::rename(root / "old", root / "new");
    auto attachee = make<FakeAttachee>();
    attachee->document.file = root / "new/plan.zarvik";
    auto moved = make<ZKAttachment>(attachment->archiveDictionary());
    moved->setAttachee(attachee.get());
    EXPECT_EQ(moved->url(), root / "new/files/a.txt");

    // A stored path that leaves the document's folder is not followed, even
    // to the right file.
    auto otherAttachee = make<FakeAttachee>();
    otherAttachee->document.file = root / "new/docs/plan.zarvik";
    auto escaping = make<ZKAttachment>(outside->archiveDictionary());
    escaping->setAttachee(otherAttachee.get());
    ScopedLogCapture log;
    EXPECT_EQ(escaping->url(), std::nullopt);
}

TEST_F(ZKAttachmentTest, IconOfPresentAndMissingFiles)
{
    auto provider = std::make_shared<FakeIconProvider>();
    ZKAttachment::setIconProvider(provider);
    fs::path file = write("photo.png");
    auto attachment = make<ZKAttachment>(file);
    EXPECT_EQ(iconName(attachment->icon()), "badged file:photo.png");
    EXPECT_EQ(iconName(attachment->icon()), "badged file:photo.png");
    EXPECT_EQ(provider->calls, 1);

    // The file is known but gone: the icon of its type, from the stored path.
    auto gone = make<ZKAttachment>(file);
    gone->updateToBaseURL(root / "plan.zarvik");
    fs::remove(file);
    EXPECT_EQ(iconName(gone->icon()), "badged type:png");
}

TEST_F(ZKAttachmentTest, FixingTheFileIsUndoable)
{
    fs::path first = write("first.txt");
    fs::path second = write("second.txt");
    auto attachee = make<FakeAttachee>();
    auto attachment = make<ZKAttachment>(first);
    EXPECT_FALSE(attachee->undoManager->canUndo());  // no attachee yet
    attachment->setAttachee(attachee.get());
    attachment->updateToBaseURL(root / "plan.zarvik");
    ValueDictionary archive = attachment->archiveDictionary();

    // The first file is gone; its reference must survive a fix and its undo.
    fs::remove(first);
    auto lost = make<ZKAttachment>(archive);
    lost->setAttachee(attachee.get());
    Data lostReference = *lost->bookmarkData();
    attachee->undoManager->beginUndoGrouping();
    lost->setURL(second);
    attachee->undoManager->endUndoGrouping();
    EXPECT_EQ(attachee->undoManager->undoActionName(), "Fix Attachment");
    EXPECT_EQ(lost->url(), second);
    EXPECT_NE(lost->bookmarkData(), lostReference);
    attachee->undoManager->undo();
    EXPECT_EQ(lost->bookmarkData(), lostReference);
    EXPECT_EQ(lost->externalPath(), "first.txt");
    attachee->undoManager->redo();
    EXPECT_EQ(lost->url(), second);

    // A file that cannot be referenced leaves no reference (and so no archive).
    attachee->undoManager->beginUndoGrouping();
    lost->setURL(root / "nowhere.txt");
    attachee->undoManager->endUndoGrouping();
    EXPECT_FALSE(lost->bookmarkData());
    EXPECT_TRUE(lost->archiveDictionary().empty());
}

TEST_F(ZKAttachmentTest, OpensTheResolvedFile)
{
    fs::path file = write("a.txt");
    auto attachment = make<ZKAttachment>(file);
    Error error;
    EXPECT_FALSE(attachment->openAttachment(&error));  // no opener installed
    auto opener = std::make_shared<FakeOpener>();
    ZKAttachment::setFileOpener(opener);
    EXPECT_TRUE(attachment->openAttachment(&error));
    EXPECT_EQ(opener->opened, std::vector<fs::path>{file});
}

// --- XML form

Ref<ZKAttachment> readAttachment(const std::string& xml)
{
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(xml, &error);
    EXPECT_TRUE(document) << error.description();
    auto attachment = make<ZKAttachment>();
    VFXMLCursor cursor = document->cursor();
    EXPECT_TRUE(attachment->readContentsXML(cursor, nullptr, &error));
    return attachment;
}

std::string writeAttachment(ZKAttachment& attachment, const std::optional<fs::path>& base)
{
    VFXMLDocument document("attachment");
    attachment.writeContentsXML(document, base);
    return document.xmlString();
}

TEST_F(ZKAttachmentTest, XMLWritesPathsRelativeToTheDocument)
{
    fs::path file = write("my file.txt");
    auto attachment = make<ZKAttachment>(file);
    attachment->updateToBaseURL(root / "plan.zarvik");

    std::string beside = writeAttachment(*attachment, root / "plan.zarvik");
    EXPECT_NE(beside.find("uri=\"my%20file.txt\""), std::string::npos) << beside;
    auto read = readAttachment(beside);
    EXPECT_EQ(read->externalPath(), "my file.txt");
    EXPECT_EQ(read->bookmarkData(), attachment->bookmarkData());

    // Without a base the file's own location is written.
    auto fresh = make<ZKAttachment>(file);
    std::string absolute = writeAttachment(*fresh, std::nullopt);
    EXPECT_NE(absolute.find("uri=\"file://" + (root / "my%20file.txt").string() + "\""), std::string::npos)
        << absolute;
    EXPECT_EQ(readAttachment(absolute)->externalPath(), file.string());

    // No reference: an empty element, read back as none.
    auto empty = make<ZKAttachment>();
    std::string bare = writeAttachment(*empty, std::nullopt);
    EXPECT_NE(bare.find("<bookmarkData/>"), std::string::npos) << bare;
    EXPECT_FALSE(readAttachment(bare)->bookmarkData());
}

TEST_F(ZKAttachmentTest, XMLReadingIgnoresWhatIsNotAFileLocation)
{
    ScopedLogCapture log;
    struct Case {
        const char* xml;
        std::optional<std::string> externalPath;
    } cases[] = {
        {"<attachment uri='file://localhost/tmp/a%C3%A9.txt'/>", "/tmp/a\xC3\xA9.txt"},
        {"<attachment uri='sub/a.txt?x#y'/>", "sub/a.txt"},
        {"<attachment uri='http://example.com/a.txt'/>", std::nullopt},
        {"<attachment uri='file://otherhost/a.txt'/>", std::nullopt},
        {"<attachment uri='a%00b.txt'/>", std::nullopt},
        {"<attachment uri='a%2'/>", std::nullopt},
        {"<attachment uri=''/>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(readAttachment(c.xml)->externalPath(), c.externalPath);
    }
    auto damaged = readAttachment("<attachment><bookmarkData>not*base64</bookmarkData></attachment>");
    EXPECT_FALSE(damaged->bookmarkData());
}

} // namespace
} // namespace zk
