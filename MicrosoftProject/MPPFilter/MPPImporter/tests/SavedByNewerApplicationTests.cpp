// Plans saved in the older formats 9 and 12 by the application of version 14
// with the newer record layouts ("mpp9task-from14.mpp" beside
// "mpp9task.mpp"): each must read as the same plan saved by the application
// of its own format, field by field through the mappers' path queries.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPConstraintReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"
#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace zk {
namespace {

namespace fs = std::filesystem;

// The early start is left out: the newer saves, like every format-14 save,
// hold none where the older saves repeat the start.

// Field texts of every object of a plan: "task 3 Start" → "2006-08-23T08:00:00".
using PlanFields = std::map<std::string, std::string>;

// The flags are asked as flags: their text is none.
void collect(PlanFields& into, HNMSPIMPPProjectReader& project, const char* path, const std::string& kind,
             std::initializer_list<const char*> fields, std::initializer_list<const char*> flags = {})
{
    Error error;
    for (const Value& value : project.objectsForXQuery(path, &error)) {
        Ref<Object> object = value.objectValue();
        auto* query = dynamic_cast<HNMSPIXQuery*>(object.get());
        ASSERT_TRUE(query);
        std::string key;
        if (auto* assignment = dynamic_cast<HNMSPISingleAssignmentReader*>(object.get()))
            key = kind + " " + std::to_string(assignment->taskUID()) + "/" + std::to_string(assignment->resourceUID());
        else
            key = kind + " " + query->stringValueForXQuery("UID", &error).value_or("?");
        for (const char* field : fields)
            into[key + " " + field] = query->stringValueForXQuery(field, &error).value_or("(none)");
        for (const char* flag : flags)
            into[key + " " + flag] = query->boolValueForXQuery(flag, &error) ? "yes" : "no";
    }
}

PlanFields readPlan(const fs::path& file, int32_t* appVersion)
{
    PlanFields fields;
    Ref<SSLRoot> root = make<SSLRoot>(file.c_str());
    Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(file.string()).getMppReader(*root, true, nullptr);
    HNMSPIMPPProjectReader* project = reader ? reader->projectReader() : nullptr;
    EXPECT_TRUE(project) << file;
    if (!project)
        return fields;
    *appVersion = reader->appVersion();
    collect(fields, *project, "Tasks/Task", "task",
            {"Name", "Start", "Finish", "Duration", "Work", "OutlineLevel", "PercentComplete", "ConstraintType",
             "ConstraintDate", "CalendarUID", "DurationFormat", "Type", "ActualStart", "ActualFinish",
             "RemainingDuration", "LevelingDelay", "DurationUnits", "Pinned", "PinnedStart", "PinnedFinish", "PinnedDuration",
             "ScheduledStart", "ScheduledFinish", "EarlyFinish", "LateStart", "LateFinish",
             "PreLeveledStart", "PreLeveledFinish", "Priority", "ManualStart", "ManualFinish", "ManualDuration"},
            {"EffortDriven", "Milestone", "Summary", "Manual", "Estimated", "DurationIsElapsed", "IsNull", "Hammock"});
    Error error;
    for (const char* field : {"StartDate", "FinishDate", "ScheduleFromStart", "CalendarUID", "MinutesPerDay",
                              "MinutesPerWeek", "DaysPerMonth"})
        fields[std::string("project ") + field] = project->stringValueForXQuery(field, &error).value_or("(none)");
    // Which baselines hold values: these plans have none.
    for (int32_t n = 0; n <= 10; ++n) {
        std::string kinds;
        if (project->taskReader() && project->taskReader()->readersForBaseline(n))
            kinds += " tasks";
        if (project->resourceReader() && project->resourceReader()->readersForBaseline(n))
            kinds += " resources";
        if (project->assignmentReader() && project->assignmentReader()->readersForBaseline(n))
            kinds += " assignments";
        fields["baseline " + std::to_string(n)] = kinds.empty() ? "(none)" : kinds;
    }
    collect(fields, *project, "Resources/Resource", "resource", {"Name", "MaxUnits", "Type"});
    collect(fields, *project, "Assignments/Assignment", "assignment", {"Units", "Work"});
    if (HNMSPIMPPConstraintReader* links = project->constraintReader())
        for (const auto& [successor, predecessors] : links->taskPredcessorMap())
            for (const auto& link : predecessors)
                fields["link " + std::to_string(link->preTaskUID()) + "->" + std::to_string(successor)] =
                    "type " + std::to_string(link->relType()) + " lag " + std::to_string(link->lag()) + " format " +
                    std::to_string(link->lagFormat());
    return fields;
}

TEST(SavedByNewerApplication, OlderFormatSavesReadAsTheSavesOfTheirOwnVersion)
{
    int twins = 0;
    for (const fs::path& file : test::realMppFiles()) {
        std::string stem = file.stem().string();
        const std::string suffix = "-from14";
        if (stem.size() <= suffix.size() || stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        fs::path twin = file.parent_path() / (stem.substr(0, stem.size() - suffix.size()) + ".mpp");
        if (!fs::exists(twin))
            continue;
        SCOPED_TRACE(file.filename().string());
        int32_t appVersion = 0, twinAppVersion = 0;
        PlanFields found = readPlan(file, &appVersion);
        PlanFields expected = readPlan(twin, &twinAppVersion);
        EXPECT_EQ(appVersion, 14);
        ASSERT_FALSE(expected.empty());
        // The project summary task is named after each save's own file.
        found.erase("task 0 Name");
        expected.erase("task 0 Name");
        for (const auto& [key, text] : expected) {
            auto it = found.find(key);
            EXPECT_TRUE(it != found.end()) << key << " missing";
            if (it != found.end()) {
                EXPECT_EQ(it->second, text) << key;
            }
        }
        for (const auto& [key, text] : found)
            if (!expected.count(key))
                ADD_FAILURE() << key << " = " << text << " not in the twin";
        ++twins;
    }
    if (twins == 0)
        GTEST_SKIP() << test::realMppFilesMissing();
    EXPECT_GE(twins, 10);
}

} // namespace
} // namespace zk
