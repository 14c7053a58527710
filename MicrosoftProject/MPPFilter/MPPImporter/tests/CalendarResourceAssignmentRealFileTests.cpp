// The calendar, resource and assignment readers on the MPP files of the
// shared reference data, checked against the MSPDI XML that the same
// application saved of the same plan.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPP12PropertyList.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExtendedAttribute.h"

#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

// UID → the texts of the given child elements, for every `element` block.
// A block's leading UID.
const std::regex& uidPattern()
{
    static const std::regex pattern("^\\s*<UID>(-?\\d+)</UID>");
    return pattern;
}

std::map<int32_t, std::map<std::string, std::string>> objects(const std::string& xml, const std::string& element,
                                                              const std::vector<std::string>& fields)
{
    std::map<int32_t, std::map<std::string, std::string>> result;
    for (const std::string& body : test::xmlBlocks(xml, element)) {
        std::smatch m;
        if (!std::regex_search(body, m, uidPattern()))
            continue;
        auto& values = result[std::stoi(m[1])];
        for (const std::string& field : fields)
            if (auto text = test::xmlField(body, field))
                values[field] = *text;
    }
    return result;
}

// UID -> the body of every Resource block.
std::map<int32_t, std::string> resourceBodies(const std::string& xml)
{
    std::map<int32_t, std::string> bodies;
    for (const std::string& body : test::xmlBlocks(xml, "Resource")) {
        std::smatch m;
        if (std::regex_search(body, m, uidPattern()))
            bodies[std::stoi(m[1])] = body;
    }
    return bodies;
}

struct Pair {
    fs::path mpp;
    std::string xml;
};

std::vector<Pair> pairs()
{
    std::vector<Pair> found;
    const std::regex name("(.*)-project(\\d+)-mpp(\\d+)\\.mpp");
    for (const fs::path& path : test::realMppFiles()) {
        std::smatch m;
        std::string leaf = path.filename().string();
        if (!std::regex_match(leaf, m, name) || leaf[0] == 'X')
            continue;
        fs::path xmlPath = path.parent_path() / (std::string(m[1]) + "-project" + std::string(m[2]) + "-mspdi.xml");
        if (!fs::exists(xmlPath))
            continue;
        std::ifstream in(xmlPath);
        std::stringstream text;
        text << in.rdbuf();
        found.push_back({path, text.str()});
    }
    return found;
}

// The resource texts and numbers of an XML resource, by the field name the
// readers give them ("RESOURCE_TEXT1"). MSPDI names a field by its number,
// which the format-12 list holds as each record's property.
std::map<std::string, std::string> resourceCustomFields(const std::string& body)
{
    constexpr int32_t kResourceFieldBase = 205520896;
    const HNMSPIMPPPropertyList& numbering = HNMSPIMPP12PropertyList::shared();
    std::map<int32_t, std::pair<std::string, bool>> names;  // field number -> name, numeric
    const MPPCustomFieldRecord* records = nullptr;
    for (int32_t i = 0, n = numbering.resourceTextCustomFields(&records); i < n; ++i)
        names[records[i].property] = {records[i].name, false};
    for (int32_t i = 0, n = numbering.resourceNumberCustomFields(&records); i < n; ++i)
        names[records[i].property] = {records[i].name, true};
    std::map<std::string, std::string> fields;
    const std::regex attribute("<FieldID>(\\d+)</FieldID>\\s*<Value>([^<]*)</Value>");
    for (std::sregex_iterator a(body.begin(), body.end(), attribute), end; a != end; ++a) {
        auto found = names.find(std::stoi((*a)[1].str()) - kResourceFieldBase);
        if (found == names.end())
            continue;
        std::string value = (*a)[2].str();
        if (found->second.second) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%f", std::stod(value));
            value = buffer;
        }
        fields[found->second.first] = value;
    }
    return fields;
}

TEST(RealMPPObjectReaders, CalendarsResourcesAndAssignmentsMatchTheXMLSaves)
{
    if (test::realMppFolders().empty())
        GTEST_SKIP() << test::realMppFilesMissing();
    int calendarsChecked = 0, resourcesChecked = 0, assignmentsChecked = 0, customFieldsChecked = 0;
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
            std::map<int32_t, std::string> bodies = resourceBodies(pair.xml);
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
                std::vector<Ref<HNMSPISingleExtendedAttribute>> fields;
                EXPECT_TRUE(resources->resourceCustomFields(&fields, uid));
                std::map<std::string, std::string> read;
                for (const auto& field : fields)
                    if (field->name().starts_with("RESOURCE_TEXT") || field->name().starts_with("RESOURCE_NUMBER"))
                        read[field->name()] = field->stringValue();
                const std::map<std::string, std::string> want = resourceCustomFields(bodies[uid]);
                // Unset fields may read as empty texts or zeros; every set one must be there.
                for (const auto& [name, value] : want) {
                    EXPECT_EQ(read[name], value) << uid << " " << name;
                    ++customFieldsChecked;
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
    EXPECT_GT(customFieldsChecked, 30);
}

} // namespace
} // namespace zk
