// The calendar, resource and assignment readers on the MPP files of the
// shared reference data, checked against the MSPDI XML that the same
// application saved of the same plan.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zk {
namespace {

namespace fs = std::filesystem;

const fs::path kMppFolder = fs::path(ZK_SHARED_TESTDATA_DIR) / "mpp";

// UID → the texts of the given child elements, for every `element` block.
std::map<int32_t, std::map<std::string, std::string>> objects(const std::string& xml, const std::string& element,
                                                              const std::vector<std::string>& fields)
{
    std::map<int32_t, std::map<std::string, std::string>> result;
    const std::regex block("<" + element + ">([\\s\\S]*?)</" + element + ">");
    for (std::sregex_iterator it(xml.begin(), xml.end(), block), end; it != end; ++it) {
        std::string body = (*it)[1];
        std::smatch m;
        if (!std::regex_search(body, m, std::regex("^\\s*<UID>(-?\\d+)</UID>")))
            continue;
        auto& values = result[std::stoi(m[1])];
        for (const std::string& field : fields)
            if (std::regex_search(body, m, std::regex("<" + field + ">([^<]*)</" + field + ">")))
                values[field] = m[1];
    }
    return result;
}

struct Pair {
    fs::path mpp;
    std::string xml;
};

std::vector<Pair> pairs()
{
    std::vector<Pair> found;
    const std::regex name("(.*)-project(\\d+)-mpp(\\d+)\\.mpp");
    for (const auto& entry : fs::recursive_directory_iterator(kMppFolder)) {
        std::smatch m;
        std::string leaf = entry.path().filename().string();
        if (!std::regex_match(leaf, m, name) || leaf[0] == 'X')
            continue;
        fs::path xmlPath = entry.path().parent_path() / (std::string(m[1]) + "-project" + std::string(m[2]) + "-mspdi.xml");
        if (!fs::exists(xmlPath))
            continue;
        std::ifstream in(xmlPath);
        std::stringstream text;
        text << in.rdbuf();
        found.push_back({entry.path(), text.str()});
    }
    return found;
}

TEST(RealMPPObjectReaders, CalendarsResourcesAndAssignmentsMatchTheXMLSaves)
{
    if (!fs::is_directory(kMppFolder))
        GTEST_SKIP() << "No MPP reference files at " << kMppFolder << "; skipped.";
    int calendarsChecked = 0, resourcesChecked = 0, assignmentsChecked = 0;
    std::map<int16_t, std::string> typePairs;
    for (const Pair& pair : pairs()) {
        SCOPED_TRACE(pair.mpp.filename().string());
        Ref<SSLRoot> root = make<SSLRoot>(pair.mpp.c_str());
        ASSERT_EQ(root->lastError(), 0);
        Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(pair.mpp.string()).getMppReader(*root, true, nullptr);
        if (!reader || !reader->projectReader())
            continue;
        HNMSPIMPPProjectReader* project = reader->projectReader();

        if (HNMSPIMPPCalendarReader* calendars = project->calendarReader()) {
            auto expected = objects(pair.xml, "Calendar", {"Name", "IsBaseCalendar"});
            for (int32_t uid : calendars->uniqueIDs().value_or(std::vector<int32_t>{})) {
                auto found = expected.find(uid);
                std::string name;
                if (found == expected.end() || !calendars->calendarName(&name, uid))
                    continue;
                EXPECT_EQ(name, found->second["Name"]) << uid;
                bool isBase = false;
                ASSERT_TRUE(calendars->calendarIsBaseCalendar(&isBase, uid));
                EXPECT_EQ(isBase, found->second["IsBaseCalendar"] == "1") << uid;
                for (int32_t day = 1; day <= 7; ++day) {
                    bool working = false;
                    std::vector<MPPWorkingTime> times;
                    EXPECT_TRUE(calendars->calendarWeekDayWorkingTimes(&times, uid, day));
                    EXPECT_TRUE(calendars->calendarWeekDayDayWorking(&working, uid, day));
                    for (const MPPWorkingTime& t : times)
                        EXPECT_LE(t.fromTime, t.toTime) << uid;
                }
                int32_t exceptions = 0;
                EXPECT_EQ(calendars->calendarExceptionsCount(&exceptions, uid), calendars->hasCalendarDataForUID(uid));
                for (int32_t i = 0; i < exceptions; ++i) {
                    std::optional<SystemDate> from, to;
                    EXPECT_TRUE(calendars->calendarExceptionTimePeriodFromDate(&from, uid, i));
                    EXPECT_TRUE(calendars->calendarExceptionTimePeriodToDate(&to, uid, i));
                    if (from && to) {
                        EXPECT_LE(*from, *to);
                    }
                }
                ++calendarsChecked;
            }
        }

        if (HNMSPIMPPResourceReader* resources = project->resourceReader()) {
            auto expected = objects(pair.xml, "Resource", {"Name", "Type"});
            for (int32_t uid : resources->uniqueIDs().value_or(std::vector<int32_t>{})) {
                auto found = expected.find(uid);
                std::string name;
                if (found == expected.end() || !found->second.count("Name") || !resources->resourceName(&name, uid))
                    continue;
                EXPECT_EQ(name, found->second["Name"]) << uid;
                // The stored type has its own numbering: one stored value
                // always stands for the same XML type.
                int16_t type = -1;
                if (found->second.count("Type") && resources->resourceType(&type, uid)) {
                    auto [known, fresh] = typePairs.emplace(type, found->second["Type"]);
                    EXPECT_EQ(known->second, found->second["Type"]) << uid << " stored " << type;
                }
                ++resourcesChecked;
            }
        }

        if (HNMSPIMPPAssignmentReader* assignments = project->assignmentReader()) {
            auto expected = objects(pair.xml, "Assignment", {"TaskUID", "ResourceUID", "Units"});
            for (int32_t uid : assignments->uniqueIDs().value_or(std::vector<int32_t>{})) {
                auto found = expected.find(uid);
                int32_t task = 0, resource = 0;
                if (found == expected.end() || !assignments->assignmentTaskUID(&task, uid))
                    continue;
                EXPECT_EQ(std::to_string(task), found->second["TaskUID"]) << uid;
                if (assignments->assignmentResourceUID(&resource, uid)) {
                    EXPECT_EQ(std::to_string(resource), found->second["ResourceUID"]) << uid;
                }
                double units = 0;
                if (found->second.count("Units") && assignments->assignmentUnits(&units, uid)) {
                    // Saved files hold units in hundredths of a percent, so
                    // the reader's hundredths read as percent here.
                    EXPECT_NEAR(units / 100, std::stod(found->second["Units"]), 1e-6) << uid;
                }
                ++assignmentsChecked;
            }
            for (const auto& [uid, pieces] : assignments->assignmentTimephasedDataMap())
                for (const MPPTimephasedWork& piece : pieces) {
                    EXPECT_GT(piece.duration, 0) << uid;
                    EXPECT_LE(piece.startDate, piece.endDate) << uid;
                }
        }
    }
    EXPECT_GT(calendarsChecked, 0);
    EXPECT_GT(resourcesChecked, 0);
    EXPECT_GT(assignmentsChecked, 0);
}

} // namespace
} // namespace zk
