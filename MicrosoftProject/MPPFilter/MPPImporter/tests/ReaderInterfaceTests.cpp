// The reader tree of a real file walked through the reader interfaces only:
// every object reader is reached, and its answers are those of the concrete
// reader it stands for.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zk {
namespace {

namespace fs = std::filesystem;

const fs::path kPlan = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp" / "assignment-assignments" /
                       "assignment-assignments-project2013-mpp14.mpp";

TEST(ReaderInterfaces, AnswerAsTheConcreteReaders)
{
    if (!fs::exists(kPlan))
        GTEST_SKIP() << "No MPP reference file at " << kPlan << "; skipped.";
    Ref<SSLRoot> root = make<SSLRoot>(kPlan.c_str());
    Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(kPlan.string()).getMppReader(*root, true, nullptr);
    ASSERT_TRUE(reader);
    const HNMSPIMPPAbsReader& file = *reader;
    EXPECT_EQ(file.version(), 15);
    HNMSPIMPPAbsProjectReader* project = file.projectReader();
    ASSERT_TRUE(project);
    EXPECT_EQ(project, static_cast<HNMSPIMPPAbsProjectReader*>(reader->projectReader()));
    EXPECT_EQ(project->MPPPropertyList(), file.MPPPropertyList());
    EXPECT_EQ(project->name(), "   114");

    HNMSPIMPPProjectReader& concrete = *reader->projectReader();
    HNMSPIMPPAbsTaskReader* tasks = project->taskReader();
    HNMSPIMPPAbsResourceReader* resources = project->resourceReader();
    HNMSPIMPPAbsAssignmentReader* assignments = project->assignmentReader();
    HNMSPIMPPAbsCalendarReader* calendars = project->calendarReader();
    ASSERT_TRUE(tasks && resources && assignments && calendars && project->constraintReader());
    EXPECT_EQ(tasks->name(), "TBkndTask");
    EXPECT_EQ(resources->name(), "TBkndRsc");

    const std::vector<int32_t> taskUIDs = tasks->uniqueIDs().value_or(std::vector<int32_t>{});
    ASSERT_EQ(taskUIDs, concrete.taskReader()->uniqueIDs().value_or(std::vector<int32_t>{}));
    ASSERT_FALSE(taskUIDs.empty());
    for (int32_t uid : taskUIDs) {
        std::string viaInterface, direct;
        EXPECT_EQ(tasks->taskName(&viaInterface, uid, nullptr), concrete.taskReader()->taskName(&direct, uid, nullptr));
        EXPECT_EQ(viaInterface, direct) << uid;
    }
    for (int32_t uid : assignments->uniqueIDs().value_or(std::vector<int32_t>{})) {
        int32_t viaInterface = -2, direct = -3;
        ASSERT_TRUE(assignments->assignmentTaskUID(&viaInterface, uid));
        ASSERT_TRUE(concrete.assignmentReader()->assignmentTaskUID(&direct, uid));
        EXPECT_EQ(viaInterface, direct) << uid;
    }
    bool working = false;
    ASSERT_TRUE(calendars->calendarWeekDayDayWorking(&working, 1, 2));
    EXPECT_TRUE(working);

    // The project passes the baseline on to the readers that answer by it.
    project->setBaselineNumber(0);
    EXPECT_EQ(resources->baselineNumber(), 0);
    EXPECT_EQ(assignments->baselineNumber(), 0);
    project->setBaselineNumber(-1);
    EXPECT_EQ(resources->baselineNumber(), -1);
}

} // namespace
} // namespace zk
