// FileType from script: the constructor and named types share one native
// description per identifier and context, conformance asks the receiver, and
// the host's document types are read through the replaceable provider.
#include "Ravlet/API/tests/BuiltInFixture.h"

#include "Ravlet/API/FileType.h"

namespace zk::Ravlet::test {

namespace {

class FileTypeTest : public ScriptAPITest {
protected:
    void TearDown() override
    {
        FileTypeConstructor::setDocumentFileTypes([] { return DocumentFileTypes::main(); });
        DocumentFileTypes::setMain(nullptr);
        ScriptAPITest::TearDown();
    }
    static Ref<zk::Object> nativeOf(Runtime& r, const std::string& source)
    {
        return r.evaluateScript(source)->toObject().objectValue();
    }
};

} // namespace

TEST_F(FileTypeTest, MembersOfTheNamedTypes)
{
    expectTexts({
        {"FileType.jpeg.identifier", "public.jpeg"},
        {"FileType.gif.identifier", "com.compuserve.gif"},
        {"FileType.plainText.identifier", "public.plain-text"},
        {"FileType.xmlPropertyList.identifier", "com.apple.xml-property-list"},
        {"FileType.binaryPropertyList.identifier", "com.apple.binary-property-list"},
        {"FileType.rtfd.identifier", "com.apple.rtfd"},
        {"FileType.pdf.identifier", "com.adobe.pdf"},
        {"FileType.jpeg.pathExtensions", "jpeg,jpg"},
        {"FileType.png.displayName", "PNG image"},
        {"new FileType('org.example.unknown').pathExtensions.length", "0"},
        {"new FileType('org.example.unknown').displayName", "org.example.unknown"},
        {"String(FileType.json)", "[object FileType: public.json]"},
        {"new FileType('public.jpeg') === FileType.jpeg", "true"},
    });
}

TEST_F(FileTypeTest, ConformanceIsAskedOfTheReceiver)
{
    expectTexts({
        {"FileType.jpeg.conformsTo(FileType.image)", "true"},
        {"FileType.image.conformsTo(FileType.jpeg)", "false"},
        {"FileType.xmlPropertyList.conformsTo(FileType.propertyList)", "true"},
        {"FileType.json.conformsTo(FileType.plainText)", "false"},
        {"FileType.json.conformsTo(new FileType('public.text'))", "true"},
        {"new FileType('org.example.a').conformsTo(new FileType('org.example.a'))", "true"},
        {"new FileType('Public.JPEG').conformsTo(FileType.image)", "false"},
    });
    expectMessages({
        {"new FileType()", "FileType constructor argument \"identifier\" at index 0 requires a non-null value"},
        {"new FileType(3)",
         "FileType constructor argument \"identifier\" at index 0 requires a String, but was passed value of type Number"},
        {"FileType.jpeg.conformsTo(null)",
         "Function FileType.conformsTo argument \"fileType\" at index 0 requires a non-null value"},
        {"FileType.jpeg.conformsTo('public.image')",
         "Function FileType.conformsTo argument \"fileType\" at index 0 requires a value of type FileType, but was "
         "given a value of type String"},
    });
}

TEST_F(FileTypeTest, OneDescriptionPerIdentifierAndContext)
{
    Ref<zk::Object> constructed = nativeOf(*runtime, "new FileType('public.jpeg')");
    Ref<zk::Object> named = nativeOf(*runtime, "FileType.jpeg");
    EXPECT_EQ(constructed.get(), named.get());

    Ref<Runtime> other = Runtime::create(configuration());
    Ref<zk::Object> elsewhere = nativeOf(*other, "FileType.jpeg");
    EXPECT_NE(elsewhere.get(), named.get());
    other->invalidate();
}

TEST_F(FileTypeTest, DocumentTypesComeFromTheProviderAtEachRead)
{
    expectTexts({{"FileType.readableTypes.length", "0"}, {"FileType.writableTypes.length", "0"}});

    auto plans = std::make_shared<DocumentFileTypes>();
    plans->readableTypes = {UTI("com.varoworks.zarvik.planfile"), UTI("public.xml"), UTI("public.xml")};
    plans->writableTypes = {UTI("com.varoworks.zarvik.planfile")};
    DocumentFileTypes::setMain(plans);
    expectTexts({
        {"FileType.readableTypes.map(t => t.identifier).join(' ')",
         "com.varoworks.zarvik.planfile public.xml public.xml"},
        {"FileType.readableTypes[1] === FileType.readableTypes[2]", "true"},
        {"FileType.writableTypes.map(t => t.identifier).join(' ')", "com.varoworks.zarvik.planfile"},
    });

    auto text = std::make_shared<DocumentFileTypes>();
    text->readableTypes = {UTI("public.plain-text")};
    FileTypeConstructor::setDocumentFileTypes([text] { return text; });
    expectTexts({
        {"FileType.readableTypes[0] === FileType.plainText", "true"},
        {"FileType.writableTypes.length", "0"},
    });
}

TEST_F(FileTypeTest, DeclaredTypesJoinTheTableOnlyWithKnownParents)
{
    // A type the process has not seen: its parents must be known and its
    // identifier new, so that no chain of parents can loop.
    EXPECT_FALSE(UTI::declare({"com.example.test.orphan", "Orphan", {"orph"}, {"com.example.test.nowhere"}}));
    EXPECT_TRUE(UTI::declare({"com.example.test.sheet", "Test sheet", {"tsheet", "tsh"}, {"public.xml"}}));
    EXPECT_FALSE(UTI::declare({"com.example.test.sheet", "Again", {}, {"public.item"}}));
    EXPECT_FALSE(UTI::declare({"public.xml", "XML again", {}, {}}));
    expectTexts({
        {"new FileType('com.example.test.sheet').displayName", "Test sheet"},
        {"new FileType('com.example.test.sheet').pathExtensions.join(' ')", "tsheet tsh"},
        {"new FileType('com.example.test.sheet').conformsTo(new FileType('public.text'))", "true"},
        {"new FileType('com.example.test.orphan').pathExtensions.length", "0"},
    });
    EXPECT_EQ(UTI::forPathExtension("TSH").identifier(), "com.example.test.sheet");
    EXPECT_EQ(UTI::forPathExtension("orph").identifier(), "public.data");
}

} // namespace zk::Ravlet::test
