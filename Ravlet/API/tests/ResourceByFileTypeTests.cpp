// Resources read and written by their format, and the folder writer's
// paths: every name stays inside the folder it is written to.
#include "Ravlet/API/ResourceByFileType.h"

#include "Ravlet/tests/PlugInFixture.h"

#include "Platform/Foundation/PropertyList.h"

#include <fstream>
#include <sstream>

namespace zk::Ravlet::test {

namespace {

namespace fs = std::filesystem;

class ResourceByFileTypeTest : public testing::PlugInFolderTest {
protected:
    std::string fileText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }
};

std::string text(const Data& data) { return std::string(data.begin(), data.end()); }

} // namespace

TEST_F(ResourceByFileTypeTest, TheExtensionJsonAloneMeansJSON)
{
    const std::string json = R"({"name": "Tools", "count": 2})";
    const Data xml = propertyListData(zk::Value(ValueDictionary{{"name", "Plist"}}), PropertyListFormat::XML);
    const Data binary = propertyListData(zk::Value(ValueDictionary{{"name", "Binary"}}), PropertyListFormat::Binary);
    write("p/manifest.json", json);
    write("p/manifest.JSON", text(xml));
    write("p/manifest", text(binary));
    write("p/fragment.json", "\"just a string\"");
    write("p/number.json", "42");
    PlugInResources package(folder_ / "p");

    Error error;
    std::optional<zk::Value> read = ResourceLoaderByFileType::load(package, "manifest.json", &error);
    ASSERT_TRUE(read) << error.description();
    EXPECT_EQ((*read)["name"].stringValue(), "Tools");
    EXPECT_EQ((*read)["count"].integerValue(), 2);
    read = ResourceLoaderByFileType::load(package, "manifest.JSON", &error);
    ASSERT_TRUE(read) << error.description();
    EXPECT_EQ((*read)["name"].stringValue(), "Plist");
    read = ResourceLoaderByFileType::load(package, "manifest", &error);
    ASSERT_TRUE(read) << error.description();
    EXPECT_EQ((*read)["name"].stringValue(), "Binary");

    for (const char* name : {"fragment.json", "number.json"}) {
        Error fragmentError;
        EXPECT_FALSE(ResourceLoaderByFileType::load(package, name, &fragmentError)) << name;
        EXPECT_TRUE(fragmentError.isSet()) << name;
    }
    Error missing;
    EXPECT_FALSE(ResourceLoaderByFileType::load(package, "absent.json", &missing));
    EXPECT_EQ(missing.domain, PlugInResourceErrorDomain);
}

TEST_F(ResourceByFileTypeTest, StringsAreUTF8OrNothing)
{
    write("p/good.txt", "caf\xc3\xa9");
    write("p/bad.txt", "caf\xe9");
    PlugInResources package(folder_ / "p");
    Error error;
    EXPECT_EQ(ResourceLoaderByFileType::loadString(package, "good.txt", &error), "caf\xc3\xa9");
    EXPECT_EQ(ResourceLoaderByFileType::loadString(package, "bad.txt", &error), std::nullopt);
    EXPECT_FALSE(error.isSet());
}

TEST_F(ResourceByFileTypeTest, ReadingNeverLeavesThePackage)
{
    write("secret.json", R"({"secret": true})");
    write("p/inside.json", "{}");
    fs::create_symlink(folder_ / "secret.json", folder_ / "p" / "link.json");
    PlugInResources package(folder_ / "p");
    for (std::string name : {std::string("../secret.json"), (folder_ / "secret.json").string(), std::string("link.json")}) {
        Error error;
        EXPECT_FALSE(ResourceLoaderByFileType::load(package, name, &error)) << name;
        EXPECT_FALSE(ResourceLoaderByFileType::loadString(package, name, &error)) << name;
        EXPECT_EQ(error.domain, PlugInResourceErrorDomain) << name;
    }
}

TEST_F(ResourceByFileTypeTest, WriterChoiceByFileType)
{
    Error error;
    std::optional<FolderResourceWriter> folder =
        ResourceWriterByFileType::writer(UTI("com.varoworks.frameworks.ravlet.plugin"), &error);
    ASSERT_TRUE(folder) << error.description();
    EXPECT_TRUE(folder->fileWrapper()->isDirectory());
    EXPECT_TRUE(folder->fileWrapper()->fileWrappers().empty());

    for (const char* type : {"public.plain-text", "public.zip-archive"}) {
        Error refused;
        EXPECT_FALSE(ResourceWriterByFileType::writer(UTI(type), &refused)) << type;
        EXPECT_EQ(refused.domain, ResourceWriterTypeErrorDomain) << type;
        EXPECT_EQ(refused.code, noWriterForFileType) << type;
    }
    EXPECT_EQ(ResourceLoaderByFileType::noLoaderForFileType("public.png").localizedDescription,
              "The file type \"public.png\" cannot be loaded as an Varo Automation plug-in.");
    EXPECT_TRUE(UTI::forPathExtension("zkjs").conformsTo(ResourceLoaderByFileType::simplePlugInFileType()));
    EXPECT_TRUE(UTI::forPathExtension("ZKJSZ").conformsTo(ResourceLoaderByFileType::compressedSimplePlugInFileType()));
}

TEST_F(ResourceByFileTypeTest, FolderWriterPlacesFilesAtTheirPaths)
{
    FolderResourceWriter writer(VFFileWrapper::directory());
    Error error;
    ASSERT_TRUE(writer.writeData(bytes("c"), "a/b/c.json", &error)) << error.description();
    VFFileWrapper* a = writer.fileWrapper()->fileWrapperNamed("a");
    ASSERT_TRUE(a && a->isDirectory());
    VFFileWrapper* b = a->fileWrapperNamed("b");
    ASSERT_TRUE(b && b->isDirectory());
    VFFileWrapper* c = b->fileWrapperNamed("c.json");
    ASSERT_TRUE(c && c->isRegularFile());
    EXPECT_EQ(text(c->regularFileContents()), "c");

    Error twice;
    EXPECT_FALSE(writer.writeData(bytes("again"), "a/b/c.json", &twice));
    EXPECT_EQ(twice.code, relativePathExists);
    EXPECT_EQ(text(c->regularFileContents()), "c");

    ASSERT_TRUE(writer.writeData(bytes("x"), "x", &error));
    Error throughFile;
    EXPECT_FALSE(writer.writeData(bytes("y"), "x/y.json", &throughFile));
    EXPECT_EQ(throughFile.code, parentRelativePathIsNotAFolder);

    ASSERT_TRUE(writer.writeFileWrapper(VFFileWrapper::regularFile(bytes("png"), "Icon.png"), "de", &error));
    ASSERT_TRUE(writer.writeFileWrapper(VFFileWrapper::regularFile(bytes("png"), "Icon.png"), std::nullopt, &error));
    VFFileWrapper* resources = writer.fileWrapper()->fileWrapperNamed("Resources");
    ASSERT_TRUE(resources);
    EXPECT_TRUE(resources->fileWrapperNamed("Icon.png"));
    ASSERT_TRUE(resources->fileWrapperNamed("de.lproj"));
    EXPECT_TRUE(resources->fileWrapperNamed("de.lproj")->fileWrapperNamed("Icon.png"));
}

TEST_F(ResourceByFileTypeTest, WrittenObjectsAreEncodedByExtension)
{
    FolderResourceWriter writer(VFFileWrapper::directory());
    zk::Value manifest(ValueDictionary{{"identifier", "com.example"}, {"items", ValueArray{1, 2}}});
    Error error;
    ASSERT_TRUE(writer.write(manifest, "manifest.json", &error)) << error.description();
    ASSERT_TRUE(writer.write(manifest, "Info.plist", &error)) << error.description();
    EXPECT_EQ(text(writer.fileWrapper()->fileWrapperNamed("manifest.json")->regularFileContents()),
              "{\n  \"identifier\": \"com.example\",\n  \"items\": [\n    1,\n    2\n  ]\n}");
    const Data& plist = writer.fileWrapper()->fileWrapperNamed("Info.plist")->regularFileContents();
    EXPECT_EQ(text(plist).rfind("<?xml", 0), 0u);
    EXPECT_EQ(propertyListFromData(plist, &error), manifest);

    Error unwritable;
    EXPECT_FALSE(writer.write(zk::Value(ValueArray{zk::Value(SystemDate::fromUnixTime(0))}), "dates.json", &unwritable));
    EXPECT_TRUE(unwritable.isSet());
    EXPECT_FALSE(writer.fileWrapper()->fileWrapperNamed("dates.json"));
}

TEST_F(ResourceByFileTypeTest, NamesNeverLeaveTheDestinationFolder)
{
    FolderResourceWriter writer(VFFileWrapper::directory());
    for (const char* path : {"../escape.json", "a/../../escape.json", "/tmp/escape.json", "a//b.json", "./a.json",
                             "a/.", "", "a/", "..", "a/b/.."}) {
        Error error;
        EXPECT_FALSE(writer.writeData(bytes("x"), path, &error)) << path;
        EXPECT_EQ(error.code, relativePathLeavesFolder) << path;
    }
    EXPECT_TRUE(writer.fileWrapper()->fileWrappers().empty());

    // Saved over a folder whose "Resources" is a link to elsewhere, the tree
    // replaces the link instead of writing through it.
    fs::create_directories(folder_ / "elsewhere");
    fs::create_directories(folder_ / "out");
    fs::create_directory_symlink(folder_ / "elsewhere", folder_ / "out" / "Resources");
    Error error;
    ASSERT_TRUE(writer.writeData(bytes("kept"), "Resources/strings.json", &error));
    ASSERT_TRUE(writer.fileWrapper()->writeToPath(folder_ / "out", &error)) << error.description();
    EXPECT_TRUE(fs::is_empty(folder_ / "elsewhere"));
    EXPECT_FALSE(fs::is_symlink(folder_ / "out" / "Resources"));
    EXPECT_EQ(fileText(folder_ / "out" / "Resources" / "strings.json"), "kept");
}

} // namespace zk::Ravlet::test
