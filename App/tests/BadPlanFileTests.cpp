// Runs every damaged or hostile plan of the collection in tests/data/bad-plans
// through the program, as a user would: open, print, save to a new place,
// open the saved plan again. A refusal must say why; a plan that opens with
// fewer tasks than it holds must say so; a save must write back all that was
// opened. (Built with the sanitizers, the program also stops on any memory
// fault.) make_bad_plans.py in that folder writes the collection.

#include "App/ZKDocument.h"
#include "App/tests/AppTestSupport.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path collection = fs::path(ZK_TEST_DATA_DIR) / "bad-plans";

using Outcome = zk::test::ProgramOutcome;
using zk::test::fileContents;

// The program with the arguments, its output kept in the scratch folder.
Outcome runZarvik(std::vector<std::string> arguments, const fs::path& scratch)
{
    arguments.insert(arguments.begin(), ZK_ZARVIK_PROGRAM);
    return zk::test::runCapturingOutput(arguments, scratch);
}

// The rows of the printed task list.
size_t printedTasks(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line) && line.rfind("#  ", 0) != 0) {
    }
    size_t rows = 0;
    while (std::getline(lines, line) && !line.empty())
        ++rows;
    return rows;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

enum class Expect { Refused, Opens };

struct BadPlan {
    const char* name;
    Expect expect;
    // What the program's messages must say about it (empty: nothing).
    const char* says;
    // The tasks the file holds; 0 for those of the example plan it was made
    // from.
    size_t tasks = 0;
};

const BadPlan badPlans[] = {
    {"time-span-out-of-day.zklx", Expect::Opens, "<time-span> of monday"},
    {"start-year-9999.zklx", Expect::Opens, "<start-date> (line 3): the date 9999-01-04"},
    {"start-year-99999.zklx", Expect::Opens, "outside the years 1000 to 3000"},
    {"start-year-0000.zklx", Expect::Opens, "outside the years 1000 to 3000"},
    {"effort-not-work.zklx", Expect::Opens, "task 2, <effort>"},
    {"lead-beyond-range.zklx", Expect::Opens, "the link has no lead"},
    {"units-not-positive.zklx", Expect::Opens, "which are not positive"},
    {"element-out-of-place.zklx", Expect::Opens, "<surprise> is not part of a scenario; it is skipped"},
    {"changelog-garbage.zklx", Expect::Opens, "change log (__changelog.xml) could not be read"},
    {"changelog-entity.zklx", Expect::Opens, "change log (__changelog.xml) could not be read: line 2"},
    {"toc-doctype.zklx", Expect::Refused, "__TOC.xml line 2: the document declares a document type"},
    {"toc-cut-short.zklx", Expect::Refused, "__TOC.xml line"},
    {"scenario-doctype.zklx", Expect::Refused, "declares a document type"},
    {"zip-without-changelog.zklx", Expect::Opens, ""},
    {"zip-changelog-garbage.zklx", Expect::Opens, "change log (__changelog.xml) could not be read"},
    {"zip-bomb.zklx", Expect::Refused, "is too large"},
    {"legacy-start-whenever.zarvik", Expect::Opens, "start date \"whenever\" is no date", 3},
    {"legacy-start-year-9999.zarvik", Expect::Opens, "lies outside the years 1000 to 3000", 3},
    {"legacy-effort-not-work.zarvik", Expect::Opens, "task 'Text effort': effort", 3},
    {"legacy-tasks-not-a-list.zarvik", Expect::Refused, "its \"tasks\" entry is not a list"},
    {"legacy-empty.zarvik", Expect::Refused, "its property list is empty"},
    {"legacy-deep.zarvik", Expect::Opens, "levels deep", 300},
    {"legacy-gzip-bomb.zarvik", Expect::Refused, "too large"},
    {"legacy-linked-contents.zarvik", Expect::Refused, "symbolic link"},
};

class BadPlanFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-bad-plans-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override { fs::remove_all(scratch_); }

    fs::path scratch_;
};

TEST_F(BadPlanFileTest, EveryFileOfTheCollectionIsListed)
{
    std::set<std::string> listed;
    for (const BadPlan& plan : badPlans)
        listed.insert(plan.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(collection)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".zklx" || entry.path().extension() == ".zarvik") {
            EXPECT_TRUE(listed.count(name)) << name << " has no expectation";
        }
    }
}

TEST_F(BadPlanFileTest, EachPlanIsRefusedWithItsReasonOrOpensAndSavesWhole)
{
    const Outcome example = runZarvik({(fs::path(ZK_TEST_DATA_DIR) / "../../../examples/OfficeMove.zklx").string()},
                                      scratch_);
    ASSERT_EQ(example.status, 0) << example.err;
    const size_t exampleTasks = printedTasks(example.out);
    ASSERT_GT(exampleTasks, 30u);

    for (const BadPlan& plan : badPlans) {
        SCOPED_TRACE(plan.name);
        const fs::path path = collection / plan.name;
        const fs::path saved = scratch_ / ("saved" + path.extension().string());
        fs::remove_all(saved);
        const Outcome first = runZarvik({path.string(), "--save", saved.string()}, scratch_);
        EXPECT_FALSE(contains(first.err, "Sanitizer") || contains(first.err, "runtime error")) << first.err;
        if (plan.expect == Expect::Refused) {
            EXPECT_EQ(first.status, 1) << first.err;
            EXPECT_TRUE(contains(first.err, "zarvik: ")) << first.err;
            EXPECT_TRUE(contains(first.err, plan.says)) << first.err;
            EXPECT_FALSE(fs::exists(saved));
            continue;
        }
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_TRUE(contains(first.err, plan.says)) << first.err;
        const size_t held = plan.tasks ? plan.tasks : exampleTasks;
        const size_t opened = printedTasks(first.out);
        // Fewer tasks than the file holds only with a message that says why.
        EXPECT_TRUE(opened == held || (opened < held && *plan.says)) << opened << " of " << held << "\n"
                                                                       << first.err;

        const Outcome again = runZarvik({saved.string()}, scratch_);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(printedTasks(again.out), opened) << again.err;
        if (fs::is_directory(path) && path.extension() == ".zklx") {
            // Every member comes back; a change log that could not be read
            // comes back as it was.
            for (const fs::directory_entry& member : fs::directory_iterator(path)) {
                const fs::path copy = saved / member.path().filename();
                EXPECT_TRUE(fs::exists(copy)) << member.path().filename();
                if (member.path().filename() == "__changelog.xml" && contains(first.err, "change log")) {
                    EXPECT_EQ(fileContents(copy), fileContents(member.path()));
                }
            }
        }
    }
}

// A plan nested deeper than the outline holds: what was cut is told in one
// line, in either form, however many tasks it cut.
TEST_F(BadPlanFileTest, OutlineCutByDepthIsToldInOneLine)
{
    using namespace zk;
    constexpr int depth = 400;
    std::string scenario = std::string("<scenario xmlns=\"") + ZKPlanXMLNamespace +
                           "\" id=\"s\"><top-task idref=\"t-1\"/><task id=\"t-1\"><type>group</type>"
                           "<child-task idref=\"t1\"/></task>";
    for (int i = 1; i <= depth; ++i) {
        scenario += "<task id=\"t" + std::to_string(i) + "\"><title>Level " + std::to_string(i) + "</title>";
        if (i < depth)
            scenario += "<type>group</type><child-task idref=\"t" + std::to_string(i + 1) + "\"/>";
        else
            scenario += "<effort>3600</effort>";
        scenario += "</task>";
    }
    scenario += "</scenario>";
    const std::string toc = std::string("<zarvik xmlns=\"") + ZKPlanXMLNamespace +
                            "\"><project><scenario id=\"s\" name=\"Actual\" filename=\"s.xml\"/></project></zarvik>";
    Ref<VFFileWrapper> package = VFFileWrapper::directory();
    package->addRegularFile(Data(toc.begin(), toc.end()), "__TOC.xml");
    package->addRegularFile(Data(scenario.begin(), scenario.end()), "s.xml");
    const fs::path deepPackage = scratch_ / "Deep.zklx";
    Error error;
    ASSERT_TRUE(package->writeToPath(deepPackage, &error)) << error.description();

    for (const fs::path& path : {deepPackage, collection / "legacy-deep.zarvik"}) {
        SCOPED_TRACE(path.filename());
        ScopedLogCapture log;
        Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
        ASSERT_TRUE(document) << error.description();
        RunLoop::main().runUntilIdle();
        size_t told = 0;
        for (const ScopedLogCapture::Line& line : log.lines())
            told += contains(line.message, "levels deep") || contains(line.message, "not connected") ? 1 : 0;
        EXPECT_GE(told, 1u);
        EXPECT_LE(told, 2u);
        document = nullptr;
        RunLoop::main().runUntilIdle();
    }
}

} // namespace
