#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKZarvik2Exporter.h"
#include "App/ZKZarvik2Importer.h"
#include "App/tests/AppTestSupport.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Unzip/VUUnzipArchive.h"
#include "Platform/Unzip/VUZipArchive.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

using test::bytes;

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-package-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        document_ = make<ZKDocument>();
        plan_ = std::make_unique<ExamplePlan>(*document_->project());
    }
    void TearDown() override
    {
        plan_.reset();
        document_ = nullptr;
        RunLoop::main().runUntilIdle();
        fs::remove_all(folder_);
    }

    static std::string dump(ZKDocument& document)
    {
        RunLoop::main().runUntilIdle();
        return test::dumpPlan(*document.project());
    }

    Ref<ZKDocument> reopen(const fs::path& path)
    {
        Error error;
        Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
        EXPECT_TRUE(document) << error.description();
        return document;
    }

    fs::path folder_;
    Ref<ZKDocument> document_;
    std::unique_ptr<ExamplePlan> plan_;
};

TEST_F(PackageTest, FolderPackageReadsBackEqualAndWritesAgainToTheSameBytes)
{
    fs::path first = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(document_->writeToPath(first, ZKZarvik2DocumentType, &error)) << error.description();
    EXPECT_FALSE(document_->isDocumentEdited());
    Ref<ZKDocument> read = reopen(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(dump(*read), dump(*document_));
    EXPECT_EQ(read->fileFormatVersion(), 2);

    fs::path second = folder_ / "Again.zklx";
    ASSERT_TRUE(read->writeToPath(second, ZKZarvik2DocumentType, &error)) << error.description();
    Ref<VFFileWrapper> a = VFFileWrapper::readFromPath(first, &error);
    Ref<VFFileWrapper> b = VFFileWrapper::readFromPath(second, &error);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->fileWrappers().size(), b->fileWrappers().size());
    for (const auto& [name, member] : a->fileWrappers()) {
        ASSERT_TRUE(b->fileWrapperNamed(name)) << name;
        EXPECT_EQ(b->fileWrapperNamed(name)->regularFileContents(), member->regularFileContents()) << name;
    }
}

TEST_F(PackageTest, ZipFormReadsBackEqualAndOutsideReadersAcceptIt)
{
    ZKZarvik2Exporter exporter;
    Error error;
    std::optional<Data> zip = exporter.zipDataForDocument(*document_, &error);
    ASSERT_TRUE(zip) << error.description();

    Ref<ZKDocument> read = make<ZKDocument>(ZKDocument::Unfilled{});
    ZKZarvik2Importer importer;
    ASSERT_TRUE(importer.loadIntoDocument(*read, *zip, &error)) << error.description();
    EXPECT_EQ(dump(*read), dump(*document_));

    // The same bytes saved as one file open through the document.
    fs::path file = folder_ / "Zipped.zklx";
    ASSERT_TRUE(VFFileWrapper::regularFile(*zip)->writeToPath(file, &error));
    Ref<ZKDocument> opened = reopen(file);
    ASSERT_TRUE(opened);
    EXPECT_EQ(dump(*opened), dump(*document_));

    if (!test::hasPython())
        GTEST_SKIP() << "python3 is not installed: the zip form is not checked with its zipfile module";
    const char* check = "import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1])\n"
                        "assert z.testzip() is None\n"
                        "names = set(z.namelist())\n"
                        "assert '__TOC.xml' in names and '__changelog.xml' in names, names\n";
    EXPECT_EQ(test::runProgram({"python3", "-c", check, file.string()}), 0);
}

TEST_F(PackageTest, PackagesThatHoldNoPlanAreRefusedNamingTheFile)
{
    const fs::path path = folder_ / "Broken.zklx";
    const auto write = [&](std::optional<std::string> toc) {
        Ref<VFFileWrapper> package = VFFileWrapper::directory();
        package->addRegularFile(bytes("<scenario/>"), "other.xml");
        if (toc)
            package->addRegularFile(bytes(*toc), "__TOC.xml");
        Error error;
        ASSERT_TRUE(package->writeToPath(path, &error));
    };
    const std::optional<std::string> refused[] = {
        std::nullopt,
        "<project/>",
        "<zarvik xmlns=\"http://example.com/other\"><project/></zarvik>",
        "<zarvik", // not well-formed
        "<zarvik><project><title>No scenarios</title></project></zarvik>",
    };
    for (const auto& toc : refused) {
        write(toc);
        Error error;
        EXPECT_FALSE(ZKDocument::openDocument(path, &error)) << toc.value_or("(none)");
        EXPECT_NE(error.localizedDescription.find("Broken.zklx does not appear to contain valid Zarvik data"),
                  std::string::npos)
            << error.description();
    }
}

TEST_F(PackageTest, PlanWithoutAChangeLogOpensInEitherForm)
{
    fs::path path = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(document_->writeToPath(path, ZKZarvik2DocumentType, &error));
    fs::remove(path / "__changelog.xml");
    EXPECT_TRUE(reopen(path));

    ZKZarvik2Exporter exporter;
    std::optional<Data> zip = exporter.zipDataForDocument(*document_, &error);
    ASSERT_TRUE(zip);
    Ref<VUUnzipArchive> archive = VUUnzipArchive::archiveWithData(*zip, &error);
    ASSERT_TRUE(archive);
    VUZipArchive without;
    for (const VUUnzipArchive::Entry& entry : archive->entries())
        if (entry.name != "__changelog.xml")
            without.appendData(*archive->dataForEntry(entry, &error), entry.name, SystemDate(0), &error);
    std::optional<Data> stripped = without.close(&error);
    ASSERT_TRUE(stripped);
    Ref<ZKDocument> read = make<ZKDocument>(ZKDocument::Unfilled{});
    ZKZarvik2Importer importer;
    ASSERT_TRUE(importer.loadIntoDocument(*read, *stripped, &error)) << error.description();
    EXPECT_EQ(dump(*read), dump(*document_));
}

// A save killed at any moment leaves the old or the new plan on disk, never
// a broken one.
TEST_F(PackageTest, KilledSaveLeavesTheOldOrTheNewPlan)
{
    const fs::path path = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(document_->writeToPath(path, ZKZarvik2DocumentType, &error)) << error.description();
    const std::string firstTitle = document_->project()->title();
    std::mt19937 random(20261217);
    int killedWhileWriting = 0;
    for (int round = 0; round < 12; ++round) {
        const std::string title = "Version " + std::to_string(round);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves new versions until it is killed.
            for (int n = 0;; ++n) {
                document_->project()->setTitle(title + "." + std::to_string(n));
                Error childError;
                if (!document_->writeToPath(path, ZKZarvik2DocumentType, &childError))
                    ::_exit(3);
            }
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(500, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status))
            ++killedWhileWriting;

        Ref<ZKDocument> read = reopen(path);
        ASSERT_TRUE(read) << "round " << round;
        const std::string readTitle = read->project()->title();
        EXPECT_TRUE(readTitle == firstTitle || readTitle.rfind("Version ", 0) == 0) << readTitle;
        EXPECT_FALSE(dump(*read).empty());
    }
    EXPECT_GT(killedWhileWriting, 0);
    // No temporaries are left beside the plan by the saves that finished;
    // a killed save may leave one, which never takes the plan's name.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
        EXPECT_TRUE(entry.path() == path || entry.path().filename().string().rfind(".Plan.zklx.saving-", 0) == 0)
            << entry.path();
}

} // namespace
} // namespace zk
