// Saving a plan over itself in each of its forms, through symbolic links,
// beside the leftovers of killed saves; and the listing of large plans.

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKLegacyPlanFile.h"
#include "App/ZKSchedulePrinter.h"
#include "App/ZKZarvik2Exporter.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

Data dataOfText(std::string_view text)
{
    return Data(text.begin(), text.end());
}

Data fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Data& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

mode_t modeOf(const fs::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class PlanFileSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-plan-save-XXXXXX";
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

    Ref<ZKDocument> open(const fs::path& path)
    {
        Error error;
        Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
        EXPECT_TRUE(document) << error.description();
        return document;
    }

    void save(ZKDocument& document, const fs::path& path, const std::string& type = ZKZarvik2DocumentType)
    {
        Error error;
        EXPECT_TRUE(document.writeToPath(path, type, &error)) << error.description();
    }

    fs::path folder_;
    Ref<ZKDocument> document_;
    std::unique_ptr<ExamplePlan> plan_;
};

TEST_F(PlanFileSaveTest, FolderPackageSavedOverItselfKeepsForeignMembersAndPermissions)
{
    const fs::path path = folder_ / "Plan.zklx";
    save(*document_, path);
    writeFile(path / "notes.txt", dataOfText("the user's notes"));
    fs::create_directory(path / "images");
    writeFile(path / "images" / "floor.png", dataOfText("\x89PNG"));
    // A private plan: the folders 700, the files 600.
    ASSERT_EQ(::chmod(path.c_str(), 0700), 0);
    for (const fs::directory_entry& member : fs::recursive_directory_iterator(path))
        ASSERT_EQ(::chmod(member.path().c_str(), member.is_directory() ? 0700 : 0600), 0);

    Ref<ZKDocument> read = open(path);
    ASSERT_TRUE(read);
    read->project()->setTitle("Edited");
    save(*read, path);

    EXPECT_EQ(fileBytes(path / "notes.txt"), dataOfText("the user's notes"));
    EXPECT_EQ(fileBytes(path / "images" / "floor.png"), dataOfText("\x89PNG"));
    EXPECT_EQ(modeOf(path), 0700u);
    EXPECT_EQ(modeOf(path / "__TOC.xml"), 0600u);
    EXPECT_EQ(modeOf(path / "notes.txt"), 0600u);
    for (const fs::directory_entry& member : fs::recursive_directory_iterator(path))
        EXPECT_EQ(modeOf(member.path()) & 0077, 0u) << member.path();
    // A member new to the package gets no access the folder withheld.
    Error error;
    Ref<VFFileWrapper> package = VFFileWrapper::readFromPath(path, &error);
    ASSERT_TRUE(package) << error.description();
    package->addRegularFile(dataOfText("new"), "new.txt");
    ASSERT_TRUE(package->writeToPath(path, &error)) << error.description();
    EXPECT_EQ(modeOf(path / "new.txt") & 0077, 0u);
    Ref<ZKDocument> again = open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->project()->title(), "Edited");
}

TEST_F(PlanFileSaveTest, SingleFileFormsAreSavedOverThemselvesInTheirOwnForm)
{
    ZKZarvik2Exporter exporter;
    Error error;
    std::optional<Data> zip = exporter.zipDataForDocument(*document_, &error);
    ASSERT_TRUE(zip) << error.description();
    const fs::path zipped = folder_ / "Zipped.zklx";
    writeFile(zipped, *zip);
    ASSERT_EQ(::chmod(zipped.c_str(), 0600), 0);

    const fs::path legacyFolder = folder_ / "Legacy.zarvik";
    save(*document_, legacyFolder, ZKZarvikDocumentType);
    std::optional<Data> compressed =
        ZKLegacyPlanFile::gzipCompressedData(fileBytes(legacyFolder / ZKLegacyContentsFileName), &error);
    ASSERT_TRUE(compressed);
    const fs::path legacy = folder_ / "Legacy-file.zarvik";
    writeFile(legacy, *compressed);

    const struct {
        fs::path path;
        std::string type;
    } cases[] = {{zipped, ZKZarvik2DocumentType}, {legacy, ZKZarvikDocumentType}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename());
        Ref<ZKDocument> read = open(c.path);
        ASSERT_TRUE(read);
        const std::string before = dump(*read);
        save(*read, c.path, c.type);
        EXPECT_TRUE(fs::is_regular_file(c.path));
        Ref<ZKDocument> again = open(c.path);
        ASSERT_TRUE(again);
        EXPECT_EQ(dump(*again), before);
    }
    EXPECT_EQ(modeOf(zipped), 0600u);
    EXPECT_TRUE(ZKLegacyPlanFile::dataMightBeCompressed(fileBytes(legacy)));
}

TEST_F(PlanFileSaveTest, SymbolicLinksAtThePlansPathAreFollowedAndLinksToNothingRefused)
{
    const fs::path path = folder_ / "Plan.zklx";
    const fs::path link = folder_ / "Link.zklx";
    save(*document_, path);
    fs::create_symlink(path.filename(), link);

    Ref<ZKDocument> read = open(link);
    ASSERT_TRUE(read);
    read->project()->setTitle("Through the link");
    save(*read, link);
    EXPECT_TRUE(fs::is_symlink(link));
    Ref<ZKDocument> again = open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->project()->title(), "Through the link");

    const fs::path dangling = folder_ / "Nowhere.zklx";
    fs::create_symlink("Missing.zklx", dangling);
    Error error;
    EXPECT_FALSE(ZKDocument::openDocument(dangling, &error));
    EXPECT_NE(error.localizedDescription.find("is a symbolic link to \"Missing.zklx\""), std::string::npos)
        << error.description();
    error = Error();
    EXPECT_FALSE(document_->writeToPath(dangling, ZKZarvik2DocumentType, &error));
    EXPECT_NE(error.localizedDescription.find("symbolic link"), std::string::npos) << error.description();
    EXPECT_FALSE(fs::exists(folder_ / "Missing.zklx"));
}

TEST_F(PlanFileSaveTest, LeftoversOfKilledSavesAreRemovedUnlessASaveHoldsThem)
{
    const fs::path path = folder_ / "Plan.zklx";
    save(*document_, path);
    const fs::path killed = folder_ / ".Plan.zklx.saving-0123456789abcdef";
    const fs::path busy = folder_ / ".Plan.zklx.saving-fedcba9876543210";
    const fs::path other = folder_ / ".Plan.zklx.saving-notours";
    for (const fs::path& leftover : {killed, busy, other}) {
        fs::create_directory(leftover);
        writeFile(leftover / "__TOC.xml", dataOfText("<zarvik/>"));
    }
    // A save still writing holds the lock on its temporary.
    int held = ::open(busy.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_TRUE(open(path));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(other));

    fs::create_directory(killed);
    save(*document_, path);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(busy));
    ::close(held);
}

std::string printed(const ZKProject& project, ZKScenario& scenario)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    printSchedule(project, scenario, out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

class ScheduleListingTest : public test::PlanTest {};

// The critical path is listed in link order, not outline order (ordering
// it once took n^3 steps).
TEST_F(ScheduleListingTest, LongCriticalPathIsListedInLinkOrder)
{
    constexpr int count = 300;
    std::vector<Ref<ZKTask>> tasks;
    edit([&] {
        // Each step goes first in the outline: listing by outline alone
        // would list the path backwards.
        for (int i = 0; i < count; ++i) {
            Ref<ZKTask> task = actual->newTaskOfType(ZKTask::StandardTask);
            actual->rootTask()->insertObject(task, 0);
            task->setTitle("Step " + std::to_string(i));
            task->setEffort(60);
            if (!tasks.empty())
                ZKDependency::dependencyWithPrerequisite(tasks.back(), task);
            tasks.push_back(task);
        }
    });
    const std::string text = printed(*project, *actual);
    const size_t path = text.find("Critical path:");
    ASSERT_NE(path, std::string::npos);
    const size_t first = text.find("Step 0 ", path);
    const size_t last = text.find("Step " + std::to_string(count - 1) + " ", path);
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(last, std::string::npos);
    EXPECT_LT(first, last);
}

TEST_F(ScheduleListingTest, HugeTitlesDoNotWidenEveryRow)
{
    edit([&] {
        addTask(ZKTask::StandardTask)->setTitle(std::string(1 << 20, 'x'));
        for (int i = 0; i < 50; ++i)
            addTask(ZKTask::StandardTask)->setTitle("Task " + std::to_string(i));
        // A title cut in the middle of a character keeps whole characters.
        addTask(ZKTask::StandardTask)->setTitle(std::string(55, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    });
    const std::string text = printed(*project, *actual);
    EXPECT_LT(text.size(), 20000u);
    EXPECT_NE(text.find(std::string(57, 'x') + "..."), std::string::npos);
    EXPECT_NE(text.find(std::string(55, 'a') + "\xC3\xA9..."), std::string::npos) << text;
}

} // namespace
} // namespace zk
