#include "Platform/Foundation/VFFileWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

class FileWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-filewrapper-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    static Ref<VFFileWrapper> package(std::string_view version)
    {
        Ref<VFFileWrapper> root = VFFileWrapper::directory();
        root->addRegularFile(bytes(version), "__TOC.xml");
        Ref<VFFileWrapper> attachments = VFFileWrapper::directory("pageAttachments");
        attachments->addRegularFile(bytes("png"), "logo.png");
        root->addFileWrapper(attachments);
        return root;
    }

    fs::path folder_;
};

TEST_F(FileWrapperTest, FolderIsWrittenReadAndReplacedWhole)
{
    fs::path path = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(package("one")->writeToPath(path, &error)) << error.description();
    Ref<VFFileWrapper> second = package("two");
    second->removeFileWrapper("pageAttachments");
    ASSERT_TRUE(second->writeToPath(path, &error)) << error.description();

    Ref<VFFileWrapper> read = VFFileWrapper::readFromPath(path, &error);
    ASSERT_TRUE(read) << error.description();
    ASSERT_TRUE(read->isDirectory());
    EXPECT_EQ(read->fileWrapperNamed("__TOC.xml")->regularFileContents(), bytes("two"));
    // The old version's members do not linger, and no temporary is left.
    EXPECT_EQ(read->fileWrapperNamed("pageAttachments"), nullptr);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(FileWrapperTest, RegularFileReplacesTheOldOneAndFolderCannotReplaceAFile)
{
    fs::path path = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(VFFileWrapper::regularFile(bytes("old"))->writeToPath(path, &error));
    ASSERT_TRUE(VFFileWrapper::regularFile(bytes("new"))->writeToPath(path, &error));
    EXPECT_EQ(VFFileWrapper::readFromPath(path, &error)->regularFileContents(), bytes("new"));
    EXPECT_FALSE(package("x")->writeToPath(path, &error));
    EXPECT_EQ(VFFileWrapper::readFromPath(path, &error)->regularFileContents(), bytes("new"));
}

TEST_F(FileWrapperTest, FailedWriteReportsFailureAndKeepsTheOldVersion)
{
    fs::path path = folder_ / "Plan.zklx";
    Error error;
    ASSERT_TRUE(package("old")->writeToPath(path, &error));
    // A file-size limit makes the new version's large member fail half-way,
    // as a full disk would.
    Ref<VFFileWrapper> next = package("new");
    next->addRegularFile(Data(1 << 20, 'x'), "Actual.xml");
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool written = next->writeToPath(path, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error.localizedDescription.find("Actual.xml"), std::string::npos) << error.description();
    Ref<VFFileWrapper> read = VFFileWrapper::readFromPath(path, &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fileWrapperNamed("__TOC.xml")->regularFileContents(), bytes("old"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(FileWrapperTest, NamesAreSinglePathComponentsAndTakenNamesAreMadeUnique)
{
    Ref<VFFileWrapper> root = VFFileWrapper::directory();
    for (const char* bad : {"", ".", "..", "a/b", "../x"})
        EXPECT_EQ(root->addRegularFile(bytes("x"), bad), "") << bad;
    EXPECT_EQ(root->addRegularFile(bytes("1"), "Actual.xml"), "Actual.xml");
    EXPECT_EQ(root->addRegularFile(bytes("2"), "Actual.xml"), "Actual 2.xml");
    EXPECT_EQ(root->addRegularFile(bytes("3"), "Actual.xml"), "Actual 3.xml");
    EXPECT_EQ(root->fileWrappers().size(), 3u);
}

TEST_F(FileWrapperTest, ReadingRefusesLinksAndBoundsTheTotalSize)
{
    fs::create_directories(folder_ / "pkg");
    std::ofstream(folder_ / "pkg" / "a.xml") << std::string(1000, 'a');
    Error error;
    EXPECT_TRUE(VFFileWrapper::readFromPath(folder_ / "pkg", &error));
    EXPECT_FALSE(VFFileWrapper::readFromPath(folder_ / "pkg", &error, 999));
    fs::create_symlink("/etc/passwd", folder_ / "pkg" / "link.xml");
    EXPECT_FALSE(VFFileWrapper::readFromPath(folder_ / "pkg", &error));
    EXPECT_NE(error.localizedDescription.find("link.xml"), std::string::npos) << error.description();
}

} // namespace
} // namespace zk
