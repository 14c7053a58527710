// Opening MS Project XML files through the XML filter service: every file
// of the shared test data opens, and the dates our engine schedules are
// compared with the start and finish MS Project stored for each task.

#include "App/ZKDocument.h"
#include "App/ZKMSPDIImporter.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace zk {
namespace {

namespace fs = std::filesystem;

// "2018-10-18T08:00:00", as MS Project writes its dates.
std::string mspdiText(const Ref<ZKDateTime>& date)
{
    if (!date)
        return "-";
    const Calendar::CivilDate civil = Calendar::civilFromDays(date->dayNumber());
    const int seconds = int(date->timeOfDay());
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02d:%02d:%02d", (long long)civil.year,
                  (long long)civil.month, (long long)civil.day, seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buffer;
}

// Why MS Project's dates of a task may differ from ours.
std::string reasonOfDifference(HNMSPCXMLElement& task)
{
    if (mspQueryBool(task, "Manual").value_or(false))
        return "manual task: MS Project keeps the dates the user typed";
    if (mspQueryText(task, "ActualStart"))
        return "progress recorded: MS Project moves the rest of the work";
    if (mspQueryInt(task, "ConstraintType").value_or(0) >= 2)
        return "date constraint: MS Project moves constrained tasks by its own rules";
    if (mspQueryBool(task, "Summary").value_or(false))
        return "group: its dates follow its children";
    return "a difference of the engines (durations, calendars or links)";
}

Ref<ZKDocument> openMspdiPlan(const fs::path& path, Error* error)
{
    Ref<ZKDocument> document = ZKDocument::openDocument(path, error);
    if (document)
        RunLoop::main().runUntilIdle();
    return document;
}

TEST(MSPDIImportTests, ImportedPlansScheduleLikeMSProject)
{
    fs::path data = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp";
    if (!fs::exists(data))
        GTEST_SKIP() << "no shared test data at " << data;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    size_t allAgreeing = 0;
    size_t allCompared = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Error error;
        Ref<ZKDocument> document = openMspdiPlan(file, &error);
        ASSERT_TRUE(document) << error.localizedDescription << "\n" << error.userInfo[kZKImportLogKey];
        Ref<ZKScenario> actual = document->project()->actualScenario();
        ASSERT_TRUE(actual);
        Ref<HNMSPCXMLDocument> mspdi = newXmlDocFromUrlStripNamespace(file.string(), nullptr);
        std::map<int64_t, Ref<HNMSPCXMLElement>> byUID;
        for (const Value& value : mspdi->rootElement()->objectsForXQuery("Tasks/Task", nullptr))
            if (Ref<HNMSPCXMLNode> node = xqObjectAs<HNMSPCXMLNode>(value))
                byUID[mspQueryInt(*node, "UID").value_or(-1)] =
                    Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(node.get()));
        size_t agreeing = 0;
        size_t compared = 0;
        std::map<std::string, size_t> reasons;
        std::string listing;
        for (const Ref<ZKTask>& task : actual->rootTask()->allTasksButSelf()) {
            if (task->isSplitChunk())
                continue;
            auto found = byUID.find(task->objectId());
            ASSERT_NE(found, byUID.end()) << "task " << task->objectId() << " is not in the file";
            std::string start = mspQueryText(*found->second, "Start").value_or("-");
            std::string finish = mspQueryText(*found->second, "Finish").value_or("-");
            ++compared;
            if (mspdiText(task->startDate()) == start && mspdiText(task->endDate()) == finish) {
                ++agreeing;
                continue;
            }
            std::string reason = reasonOfDifference(*found->second);
            ++reasons[reason];
            listing += "    t" + std::to_string(task->objectId()) + " \"" + task->title() + "\": ours " +
                       mspdiText(task->startDate()) + " - " + mspdiText(task->endDate()) + ", MS Project " + start +
                       " - " + finish + " (" + reason + ")\n";
        }
        // The levelled starts the import carries keep MS Project's schedule.
        EXPECT_EQ(agreeing, compared) << listing;
        allAgreeing += agreeing;
        allCompared += compared;
        std::printf("%-45s %3zu of %3zu tasks agree (%.0f %%)\n", file.filename().c_str(), agreeing, compared,
                    compared ? 100.0 * double(agreeing) / double(compared) : 100.0);
        for (const auto& [reason, count] : reasons)
            std::printf("    %zu: %s\n", count, reason.c_str());
        if (std::getenv("ZK_LIST_DATE_DIFFERENCES"))
            std::printf("%s", listing.c_str());
    }
    std::printf("all plans: %zu of %zu tasks agree (%.0f %%)\n", allAgreeing, allCompared,
                100.0 * double(allAgreeing) / double(allCompared));
}

// A file that is not MS Project XML, or is cut short, is refused with the
// reason from the import log; the program's exit says so too.
TEST(MSPDIImportTests, UnreadableFilesGiveAClearError)
{
    fs::path folder = fs::temp_directory_path() / ("mspdi-app-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Case {
        const char* name;
        const char* text;
        const char* logged;
    };
    for (const Case& test : {Case{"truncated.xml", "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks>",
                                  "Failed to build XML DOM"},
                             Case{"other.xml", "<Project><Name>x</Name></Project>", "not a valid MSPDI document"}}) {
        SCOPED_TRACE(test.name);
        std::ofstream(folder / test.name) << test.text;
        Error error;
        EXPECT_FALSE(openMspdiPlan(folder / test.name, &error));
        EXPECT_NE(error.localizedDescription.find(std::string("\"") + test.name + "\" could not be imported"),
                  std::string::npos)
            << error.localizedDescription;
        EXPECT_NE(error.userInfo[kZKImportLogKey].find(test.logged), std::string::npos) << error.userInfo[kZKImportLogKey];
    }
    fs::remove_all(folder);
}

// A service that is stopped while it converts gives an error, not a hang.
TEST(MSPDIImportTests, KilledServiceGivesAnError)
{
    fs::path data = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp" / "task-durations" / "task-durations-project2019-mspdi.xml";
    if (!fs::exists(data))
        GTEST_SKIP() << "no shared test data at " << data;
    // Stop every XML filter service this process starts, shortly after it starts.
    std::atomic<bool> done{false};
    std::thread killer([&done] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const auto& entry : fs::directory_iterator("/proc")) {
                std::ifstream status(entry.path() / "status");
                std::string line;
                bool service = false;
                bool ours = false;
                while (std::getline(status, line)) {
                    if (line.rfind("Name:", 0) == 0)
                        service = line.find("XmlFilterServ") != std::string::npos;
                    if (line.rfind("PPid:", 0) == 0)
                        ours = std::stol(line.substr(5)) == ::getpid();
                }
                if (service && ours)
                    ::kill(std::stoi(entry.path().filename().string()), SIGKILL);
            }
        }
    });
    Error error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(openMspdiPlan(data, &error));
    done = true;
    killer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_NE(error.localizedDescription.find("ended before it answered"), std::string::npos)
        << error.localizedDescription;
}

} // namespace
} // namespace zk

namespace zk {
namespace {

// MPP files go to the MPP filter service: a file of a format we read opens,
// one of MS Project 98 is refused with the reason.
TEST(MSPDIImportTests, MppFilesOpenThroughTheirService)
{
    fs::path data = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp" / "task-links";
    if (!fs::exists(data))
        GTEST_SKIP() << "no shared test data at " << data;
    Error error;
    Ref<ZKDocument> document = openMspdiPlan(data / "task-links-project2019-mpp14.mpp", &error);
    ASSERT_TRUE(document) << error.localizedDescription << "\n" << error.userInfo[kZKImportLogKey];
    EXPECT_EQ(document->project()->actualScenario()->rootTask()->allTasksButSelf().size(), 16u);
    EXPECT_FALSE(openMspdiPlan(data / "task-links-project98-mpp8.mpp", &error));
    EXPECT_NE(error.userInfo[kZKImportLogKey].find("UNSUPPORTED APPLICATION DETECTED"), std::string::npos)
        << error.userInfo[kZKImportLogKey];
}

} // namespace
} // namespace zk
