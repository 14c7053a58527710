// MppFilterTool's command line and the import driver around the mapping:
// argument checks, output names and settings, list files, the refusals of
// the driver and what a failed import leaves behind.

#include "ImportTestSupport.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPImporter.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"
#include "MicrosoftProject/MPPFilter/MppFilterCommandLine.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cstdlib>

namespace zk {
namespace {

namespace fs = std::filesystem;

// A plan of format 9 saved by MS Project 2000 (not downgraded) and one saved
// by MS Project 2010 in the older format 9 (downgraded).
fs::path sharedFile(const char* folder, const char* name)
{
    return fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp" / folder / name;
}

class MppFilterCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(sharedFile("task-links", "task-links-project2000-mpp9.mpp")))
            GTEST_SKIP() << "the shared MPP test data is not there";
        // The settings come from a configuration folder of the test's own.
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        previousConfig_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        fs::create_directories(folder_.path() / "config" / "zarvik");
        ::setenv("XDG_CONFIG_HOME", (folder_.path() / "config").c_str(), 1);
        fs::copy_file(sharedFile("task-links", "task-links-project2000-mpp9.mpp"), folder_.path() / "Plan.mpp");
    }
    void TearDown() override
    {
        if (previousConfig_)
            ::setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    int run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "/usr/bin/MppFilterTool");
        return mppFilterMain(arguments);
    }
    std::string tmpl() const { return test::templatePackage().string(); }
    fs::path at(const char* name) const { return folder_.path() / name; }
    void setImportSetting(const char* key)
    {
        std::ofstream out(folder_.path() / "config" / "zarvik" / "com.varoworks.Zarvik2.MSPImportMPP.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" << key
            << "</key><true/></dict></plist>\n";
    }

    test::ScratchFolder folder_;
    std::optional<std::string> previousConfig_;
};

TEST_F(MppFilterCommandLineTest, UsageAndArgumentFailures)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* logged;
    };
    std::string plan = at("Plan.mpp").string();
    for (const Case& c : std::vector<Case>{
             {{"--template-path", "T.zklx"}, "Too few arguments.\nImporter Usage:\n  MppFilterTool --template-path"},
             {{"-export", "--template-path", "T.mpp", "in.zklx"}, "Too few arguments. Exporter Usage:"},
             {{"-export", "--template-path", "T.mpp", "in.zklx", "out.mpp"}, "MPP template file not found:"},
             {{"-export", "--template-path", "T.txt", "in.zklx", "out.mpp"}, "Template is not a valid MPP file: 'T.txt'"},
             {{"-export", "--template-path", ZK_MPP_TEMPLATE, "in.txt", "out.mpp"},
              "Input file is not a valid ZKLX doc folder: 'in.txt'"},
             {{"-export", "--template-path", ZK_MPP_TEMPLATE, at("none.zklx").string(), "out.mpp"}, "Input file not found:"},
             {{"--template-path", "T.txt", plan}, "Template is not a valid ZKLX doc folder: 'T.txt'"},
             {{"--template-path", at("none.zklx").string(), plan}, "ZKLX template doc folder not found:"},
             {{"--template-path", tmpl(), "--input-list"}, "Wrong arguments. Importer Usage:"},
             {{"--template-path", tmpl(), "plan.doc"}, "Input file is not MPP: 'plan.doc'"},
             {{"--template-path", tmpl(), at("Missing.mpp").string()}, "Input file not found:"},
             {{"--template-path", tmpl(), plan, at("nowhere").string()}, "Output directoty not found:"},
             {{"--template-path", tmpl(), "--input-list", at("none.txt").string()},
              "Input list not found or it is a directory:"}}) {
        ScopedLogCapture log;
        EXPECT_EQ(run(c.arguments), -1) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
    EXPECT_FALSE(fs::exists(at("Plan.zklx")));
}

TEST_F(MppFilterCommandLineTest, SingleFileBesideItsInputNeverOverwriting)
{
    ScopedLogCapture log;
    EXPECT_EQ(run({"--template-path", tmpl(), at("Plan.mpp").string()}), 0);
    EXPECT_EQ(run({"--template-path", tmpl(), at("Plan.mpp").string()}), 0);
    EXPECT_TRUE(fs::exists(at("Plan.zklx") / "Actual.xml"));
    EXPECT_TRUE(fs::exists(at("Plan-1.zklx") / "__TOC.xml"));
    EXPECT_TRUE(log.contains("### Importer SUCCEEDED"));

    fs::copy_file(at("Plan.mpp"), at("Plan.MPT"));
    setImportSetting("IncludeInputExtension");
    EXPECT_EQ(run({"--template-path", tmpl(), at("Plan.MPT").string(), folder_.path().string()}), 0);
    EXPECT_TRUE(fs::exists(at("Plan.mpt.zklx")));

    setImportSetting("OverwriteFilterTarget");
    fs::remove_all(at("Plan.zklx") / "Actual.xml");
    EXPECT_EQ(run({"--template-path", tmpl(), at("Plan.mpp").string()}), 0);
    EXPECT_TRUE(fs::exists(at("Plan.zklx") / "Actual.xml"));
    EXPECT_FALSE(fs::exists(at("Plan-2.zklx")));
}

TEST_F(MppFilterCommandLineTest, ListFilesSkipCommentsAndEmptyLines)
{
    fs::copy_file(at("Plan.mpp"), at("Other.mpp"));
    std::ofstream(at("list.txt")) << at("Plan.mpp").string() << "\n::" << at("Skipped.mpp").string() << "\r\n\n"
                                  << at("Other.mpp").string() << "\n";
    fs::create_directory(at("out"));
    EXPECT_EQ(run({"--template-path", tmpl(), "--input-list", at("list.txt").string(), at("out").string()}), 0);
    EXPECT_TRUE(fs::exists(at("out") / "Plan.zklx"));
    EXPECT_TRUE(fs::exists(at("out") / "Other.zklx"));
    EXPECT_EQ(std::distance(fs::directory_iterator(at("out")), fs::directory_iterator()), 2);

    std::ofstream(at("comments.txt")) << "::a.mpp\n::b.mpp\n";
    EXPECT_EQ(run({"--template-path", tmpl(), "--input-list", at("comments.txt").string()}), -1);
}

TEST_F(MppFilterCommandLineTest, FailedImportsLeaveNoPackage)
{
    // A downgraded file is refused unless the flag, also in the output
    // position, accepts it.
    fs::copy_file(sharedFile("task-links", "task-links-project2010-mpp9.mpp"), at("Newer.mpp"));
    EXPECT_EQ(run({"--template-path", tmpl(), at("Newer.mpp").string()}), kZKMSPFormatDowngradeError);
    EXPECT_FALSE(fs::exists(at("Newer.zklx")));
    EXPECT_EQ(run({"--template-path", tmpl(), at("Newer.mpp").string(), "-accept-downgraded"}), 0);
    EXPECT_TRUE(fs::exists(at("Newer.zklx") / "Actual.xml"));

    std::ofstream(at("Text.mpp")) << "not a compound file";
    ScopedLogCapture log;
    EXPECT_EQ(run({"--template-path", tmpl(), at("Text.mpp").string()}), kZKMSPUnopenableFileError);
    EXPECT_TRUE(log.contains("error code(4): MSPIMPPImporter: Couldn't open an invalid MPP file."));
    EXPECT_FALSE(fs::exists(at("Text.zklx")));

    fs::copy_file(sharedFile("task-links", "task-links-project98-mpp8.mpp"), at("Old.mpp"));
    EXPECT_EQ(run({"--template-path", tmpl(), at("Old.mpp").string()}), kZKMSPUnsupportedApplicationError);
    EXPECT_FALSE(fs::exists(at("Old.zklx")));
}

TEST_F(MppFilterCommandLineTest, DriverRefusals)
{
    auto import = [&](const ValueDictionary& info, const fs::path& destination, Error* error) {
        HNMSPIMPPImporter importer(info, {});
        return importer.importFromMppURL(at("Plan.mpp"), destination, false, error);
    };
    ValueDictionary info{{kInfoZKLXTemplateUrl, Value(tmpl())}};
    Error error;
    {
        ScopedLogCapture log;
        EXPECT_FALSE(import(info, at("Plan.plan"), &error));
        EXPECT_EQ(error.code, kZKMSPExceptionError);
        EXPECT_TRUE(log.contains("EXCEPTION: ZKMPPImporterException\nMSPIMPPImporter importFromMppURL:toZklxBundleURL: "
                                 "Destination must be a Zarvik 2 document bundle (.zklx directory)."));
    }
    {
        ScopedLogCapture log;
        EXPECT_FALSE(import({}, at("A.ZKLX"), &error));
        EXPECT_EQ(error.code, kZKMSPExceptionError);
        EXPECT_EQ(error.localizedDescription, "assertion was raised");
        EXPECT_FALSE(log.contains("EXCEPTION"));
    }
    // A template without its table of contents.
    fs::create_directory(at("Broken.zklx"));
    EXPECT_FALSE(import({{kInfoZKLXTemplateUrl, Value(at("Broken.zklx").string())}}, at("B.zklx"), &error));
    EXPECT_EQ(error.code, kZKMSPExceptionError);

    // The entry point names the package after the input and removes a failed one.
    MppImportRequest request{at("Plan.mpp"), test::templatePackage(), folder_.path(), false, {}};
    std::optional<fs::path> package = importMppFile(request, &error);
    ASSERT_TRUE(package) << error.description();
    EXPECT_EQ(*package, at("Plan.zklx"));
    request.templateBundle = at("Broken.zklx");
    EXPECT_FALSE(importMppFile(request, &error));
    EXPECT_FALSE(fs::exists(at("Plan-1.zklx")));
}

} // namespace
} // namespace zk
