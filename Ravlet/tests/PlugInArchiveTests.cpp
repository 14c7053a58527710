// Plug-ins stored compressed: packages in zip archives (read in memory, with
// hostile archives refused) and gzip-compressed single files.

#include "Ravlet/PlugIn.h"
#include "Ravlet/tests/PlugInFixture.h"

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

namespace zk::Ravlet {
namespace {

namespace fs = std::filesystem;
using testing::PlugInFolderTest;

struct ZipEntry {
    std::string name;
    std::string data;
    bool symbolicLink = false; // the data is the link's target
};

// Writes entries as they are, with no check of their names, so that the
// tests can make the archives a hostile sender would.
void writeZip(const fs::path& path, const std::vector<ZipEntry>& entries)
{
    int status = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
        zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name;
        if (entry.symbolicLink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

std::string gzipped(const std::string& text)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

class PlugInArchiveTest : public PlugInFolderTest {
protected:
    Ref<PlugIn> load(const fs::path& path, std::string* failure = nullptr)
    {
        Error error;
        Ref<PlugIn> plugIn = PlugIn::load(path, {}, &error);
        if (failure)
            *failure = error.localizedDescription;
        return plugIn;
    }

    const std::string manifest_ = R"({"identifier":"com.example.tool","actions":[{"identifier":"act"}]})";
    const std::string script_ = "new PlugIn.Action(function () {});\n";
};

TEST_F(PlugInArchiveTest, APackageInAZipArchiveLoadsLikeItsFolder)
{
    fs::path archive = folder_ / "Tool.zip";
    writeZip(archive, {{"Tool.zkplugin/", ""},
                       {"Tool.zkplugin/manifest.json", manifest_},
                       {"Tool.zkplugin/Resources/act.js", script_},
                       {"Tool.zkplugin/Resources/en.lproj/act.strings", "\"label\" = \"Act Now\";"},
                       {"Tool.zkplugin/Resources/en.lproj/manifest.strings", "\"com.example.tool\" = \"The Tool\";"}});
    ASSERT_TRUE(PlugIn::isPlugInPath(archive));
    std::string failure;
    Ref<PlugIn> plugIn = load(archive, &failure);
    ASSERT_TRUE(plugIn) << failure;
    EXPECT_EQ(plugIn->identifier(), "com.example.tool");
    EXPECT_EQ(plugIn->displayName(), "The Tool");
    ASSERT_EQ(plugIn->actions().size(), 1u);
    EXPECT_EQ(plugIn->actions()[0].source.text, script_);
    EXPECT_EQ(plugIn->actions()[0].label, "Act Now");
    // Sources are named below a folder beside the archive; nothing is
    // unpacked there.
    EXPECT_EQ(plugIn->actions()[0].source.url, fileURLString(folder_ / "Tool" / "Resources/act.js"));
    EXPECT_FALSE(fs::exists(folder_ / "Tool"));
    ASSERT_TRUE(plugIn->resources());
    EXPECT_EQ(plugIn->resources()->availableLocalizations(), std::vector<std::string>{"en"});
    Error error;
    EXPECT_FALSE(plugIn->resources()->data("../Tool.zip", 1000, &error));
    EXPECT_EQ(error.code, PlugInResourceOutsidePackage);
}

TEST_F(PlugInArchiveTest, HostileArchivesAreRefused)
{
    struct Case {
        std::string what;
        std::vector<ZipEntry> entries;
        std::string failure;
    };
    const std::string zeros(17 * 1024 * 1024, '\0');
    const std::vector<Case> cases{
        {"a name leaving the folder",
         {{"T/manifest.json", manifest_}, {"T/Resources/act.js", script_}, {"T/../../evil.js", "x"}},
         "is not allowed"},
        {"an absolute name", {{"/tmp/T/manifest.json", manifest_}}, "is not allowed"},
        {"no top folder", {{"manifest.json", manifest_}, {"Resources/act.js", script_}}, "exactly one top folder"},
        {"two top folders", {{"T/manifest.json", manifest_}, {"U/Resources/act.js", script_}}, "exactly one top folder"},
        {"a script that expands past the cap",
         {{"T/manifest.json", manifest_}, {"T/Resources/act.js", zeros}},
         "is too large"},
    };
    for (const Case& c : cases) {
        fs::path archive = folder_ / "Hostile.zip";
        writeZip(archive, c.entries);
        std::string failure;
        EXPECT_FALSE(load(archive, &failure)) << c.what;
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.what << ": " << failure;
    }
    write("Junk.zip", "PK\x03\x04 not really a zip archive, only its first bytes");
    EXPECT_FALSE(load(folder_ / "Junk.zip"));
}

TEST_F(PlugInArchiveTest, ASymbolicLinkEntryIsNeverFollowed)
{
    fs::path archive = folder_ / "Link.zip";
    write("secret.txt", "the user's secret");
    writeZip(archive, {{"T/manifest.json", manifest_}, {"T/Resources/act.js", (folder_ / "secret.txt").string(), true}});
    Ref<PlugIn> plugIn = load(archive);
    ASSERT_TRUE(plugIn);
    // The entry reads as the link's own text: the file it names is not read.
    EXPECT_EQ(plugIn->actions()[0].source.text, (folder_ / "secret.txt").string());
}

TEST_F(PlugInArchiveTest, CompressedSingleFiles)
{
    const std::string text = "/*{\"type\": \"action\"}*/\n" + script_;
    for (const char* name : {"Tool.zkjsz", "Tool.zkjs"}) {
        fs::path path = write(name, gzipped(text));
        ASSERT_TRUE(PlugIn::isPlugInPath(path));
        std::string failure;
        Ref<PlugIn> plugIn = load(path, &failure);
        ASSERT_TRUE(plugIn) << name << ": " << failure;
        EXPECT_EQ(plugIn->identifier(), "Tool");
        ASSERT_EQ(plugIn->actions().size(), 1u);
        EXPECT_EQ(plugIn->actions()[0].source.text, "\n" + script_);
    }
    std::string failure;
    std::string bomb = "/*{\"type\": \"action\"}*/\n" + std::string(17 * 1024 * 1024, ' ');
    EXPECT_FALSE(load(write("Bomb.zkjsz", gzipped(bomb)), &failure));
    EXPECT_NE(failure.find("expands to more than"), std::string::npos) << failure;
    // Bytes that do not inflate are taken as they are, and are no UTF-8.
    std::string cut = gzipped(text);
    cut.resize(cut.size() - 12);
    EXPECT_FALSE(load(write("Cut.zkjsz", cut), &failure));
    EXPECT_NE(failure.find("as UTF-8"), std::string::npos) << failure;
}

} // namespace
} // namespace zk::Ravlet
