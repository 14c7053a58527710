// The MPP import on the MPP files of the shared data: every file of format
// 9, 12 and 14 imports into a package that our reader opens; format 8 and
// password-protected files are refused with their errors. The imported plans
// are scheduled by our engine and each task's start and finish compared with
// the dates MS Project stored for it.

#include "ImportTestSupport.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapperSupport.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"

#include <cstdio>
#include <map>

namespace zk {
namespace {

namespace fs = std::filesystem;

// "2012-03-05T08:00" of a scheduled date (the tests run in UTC, where the
// engine's wall clock is MS Project's).
std::string minuteText(const Ref<ZKDateTime>& date)
{
    if (!date)
        return "-";
    Calendar::CivilDate civil = Calendar::civilFromDays(date->dayNumber());
    int minutes = int(date->timeOfDay() / 60);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02d:%02d", (long long)civil.year,
                  (long long)civil.month, (long long)civil.day, minutes / 60, minutes % 60);
    return buffer;
}

struct StoredTask {
    std::string name;
    std::string start;
    std::string finish;
    bool summary = false;
    bool manual = false;
    bool elapsed = false;
    int64_t constraintType = 0;
};

// MS Project's stored start and finish of every task with a UID above 0, by
// plan identifier, as read by the MPP reader.
std::map<std::string, StoredTask> storedTasks(const fs::path& file)
{
    std::map<std::string, StoredTask> tasks;
    Ref<SSLRoot> root = make<SSLRoot>(file.c_str());
    Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(file.string()).getMppReader(*root, true, nullptr);
    HNMSPIMPPAbsProjectReader* project = reader ? reader->projectReader() : nullptr;
    if (!project)
        return tasks;
    Error error;
    for (const Value& value : project->objectsForXQuery("Tasks/Task", &error)) {
        Ref<Object> object = value.objectValue();
        auto* task = dynamic_cast<HNMSPIXQuery*>(object.get());
        if (!task || mspiBool(*task, "IsNull").value_or(false) || mspiInt(*task, "UID").value_or(0) <= 0)
            continue;
        StoredTask stored;
        stored.name = mspiString(*task, "Name").value_or("");
        stored.start = mspiString(*task, "Start").value_or("-").substr(0, 16);
        stored.finish = mspiString(*task, "Finish").value_or("-").substr(0, 16);
        stored.summary = mspiBool(*task, "Summary").value_or(false);
        stored.manual = mspiBool(*task, "Manual").value_or(false);
        stored.elapsed = mspiBool(*task, "DurationIsElapsed").value_or(false);
        stored.constraintType = mspiInt(*task, "ConstraintType").value_or(0);
        tasks["t" + std::to_string(mspiInt(*task, "UID").value_or(0))] = stored;
    }
    return tasks;
}

// The tasks whose scheduled dates differ from MS Project's, by plan (the
// file name after its "mppN" prefix) and task, with the reason.
const std::map<std::pair<std::string, std::string>, const char*>& knownDisagreements()
{
    static const std::map<std::pair<std::string, std::string>, const char*> known = {
        {{"duration", "t8"}, "elapsed duration of 1 elapsed day: the engine spreads it over working days"},
        {{"duration", "t9"}, "elapsed duration of 1 elapsed week: the engine spreads it over working days"},
        {{"duration", "t10"}, "elapsed duration of 1 elapsed month: the engine spreads it over working days"},
        {{"relations", "t5"}, "start-to-finish link: the engine ends at the close of Friday, MS Project at the "
                              "start of Monday (the same working instant)"},
        {{"resource", "t3"}, "contoured assignment: the split pieces carry the work, not its daily contour"},
        {{"resource", "t4"}, "actual start on a Saturday: the engine starts at the next working time"},
    };
    return known;
}

// "duration" of "mpp12duration.mpp" and of "mpp9duration-from14.mpp" (the
// same plan saved by a newer version); the whole stem for other files.
std::string planKey(const fs::path& file)
{
    std::string stem = file.stem().string();
    const std::string newerSave = "-from14";
    if (stem.size() > newerSave.size() && stem.compare(stem.size() - newerSave.size(), newerSave.size(), newerSave) == 0)
        stem.resize(stem.size() - newerSave.size());
    for (const char* prefix : {"mpp12", "mpp9"})
        if (stem.rfind(prefix, 0) == 0)
            return stem.substr(std::string(prefix).size());
    return stem;
}

enum class Expected { Imports, RefusedFormat, RefusedPassword };

Expected expectationFor(const fs::path& file)
{
    std::string name = file.filename().string();
    if (name.find("mpp8") != std::string::npos)
        return Expected::RefusedFormat;
    if (name.find("password") != std::string::npos)
        return Expected::RefusedPassword;
    return Expected::Imports;
}

// One test per folder of the shared data, so that test runs can share them out.
class MppImportOfRealFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(MppImportOfRealFiles, ImportsOpensAndAgreesWithStoredDates)
{
    std::vector<fs::path> files;
    for (const fs::path& file : test::sharedMppFiles())
        if (file.parent_path().filename() == GetParam())
            files.push_back(file);
    if (files.empty())
        GTEST_SKIP() << "the shared MPP test data is not there";
    Calendar::setCachedCalendarTimeZone("UTC");
    // The readers' progress lines would bury the agreement table.
    LogLevel level = minimumLogLevel();
    setMinimumLogLevel(LogLevel::Warning);
    test::ScratchFolder output;
    int imported = 0;
    size_t comparedTotal = 0;
    size_t agreedTotal = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Expected expected = expectationFor(file);
        MppImportRequest request{file, test::templatePackage(), output.path(), true, {}};
        Error error;
        std::optional<fs::path> package = importMppFile(request, &error);
        switch (expected) {
        case Expected::RefusedFormat:
            EXPECT_FALSE(package);
            EXPECT_EQ(error.code, kZKMSPUnsupportedApplicationError) << error.description();
            continue;
        case Expected::RefusedPassword:
            EXPECT_FALSE(package);
            EXPECT_EQ(error.code, kZKMSPPasswordProtectedError) << error.description();
            continue;
        case Expected::Imports:
            break;
        }
        ASSERT_TRUE(package) << error.description();
        ++imported;

        Error openError;
        Ref<ZKDocument> document = ZKDocument::openDocument(*package, &openError);
        ASSERT_TRUE(document) << openError.description();
        RunLoop::main().runUntilIdle();
        Ref<ZKScenario> actual = document->project()->actualScenario();
        ASSERT_TRUE(actual);

        std::map<std::string, StoredTask> stored = storedTasks(file);
        size_t compared = 0;
        size_t agreed = 0;
        std::string disagreements;
        for (const Ref<ZKTask>& task : actual->allTasks()) {
            auto found = stored.find(task->idRefString());
            if (found == stored.end())
                continue;
            ++compared;
            std::string start = minuteText(task->startDate());
            std::string end = minuteText(task->endDate());
            if (start == found->second.start && end == found->second.finish) {
                ++agreed;
                continue;
            }
            auto known = knownDisagreements().find({planKey(file), task->idRefString()});
            std::string reason = known != knownDisagreements().end() ? known->second : "NOT EXPLAINED";
            disagreements += "    " + task->idRefString() + " '" + found->second.name + "': " + start + " - " + end +
                             " against " + found->second.start + " - " + found->second.finish + ": " + reason + "\n";
            EXPECT_NE(known, knownDisagreements().end())
                << task->idRefString() << " " << start << " - " << end << " against " << found->second.start
                << " - " << found->second.finish;
        }
        comparedTotal += compared;
        agreedTotal += agreed;
        std::printf("%-55s %4zu/%4zu tasks agree\n%s", file.filename().string().c_str(), agreed, compared,
                    disagreements.c_str());
        fs::remove_all(*package);
    }
    std::printf("%s: %zu/%zu tasks agree\n", GetParam(), agreedTotal, comparedTotal);
    setMinimumLogLevel(level);
    EXPECT_GT(imported, 0);
}

INSTANTIATE_TEST_SUITE_P(SharedData, MppImportOfRealFiles,
                         ::testing::Values("assignment-assignments", "calendar-calendars", "project-properties",
                                           "resource-text", "task-dates", "task-durations", "task-links", "task-text",
                                           "calendar-recurring-exceptions", "misc", "resource-numbers",
                                           "task-baselines", "task-flags"));

} // namespace
} // namespace zk
