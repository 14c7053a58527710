// Path queries of the import mappers asked of the MPP files of the shared
// reference data, checked against the MSPDI XML that the same application
// saved of the same plan.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleAssignmentReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleCalendarReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleExceptionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"

#include "MppImporterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {
namespace {

namespace fs = std::filesystem;

using Fields = std::map<std::string, std::string>;

std::string unescape(std::string s)
{
    const std::pair<const char*, const char*> entities[]
        = { { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" }, { "&amp;", "&" } };
    for (auto [from, to] : entities)
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::strlen(from), to);
    return s;
}

std::optional<std::string> field(const std::string& body, const std::string& name)
{
    if (auto text = test::xmlField(body, name))
        return unescape(*text);
    return std::nullopt;
}

// The seconds of a "PT<h>H<m>M<s>S" text.
int64_t secondsOfText(const std::string& text)
{
    std::smatch m;
    static const std::regex pattern("PT(\\d+)H(\\d+)M(\\d+)S");
    if (!std::regex_match(text, m, pattern))
        return -1;
    return std::stoll(m[1]) * 3600 + std::stoll(m[2]) * 60 + std::stoll(m[3]);
}

// The bodies of every `element` block, in order.
std::vector<std::string> blocks(const std::string& xml, const std::string& element)
{
    return test::xmlBlocks(xml, element);
}

struct Plan {
    fs::path mpp;
    std::string xml;
    int format = 0;
};

std::vector<Plan> plans()
{
    std::vector<Plan> found;
    const std::regex name("(.*)-project(\\d+)-mpp(\\d+)\\.mpp");
    for (const fs::path& path : test::realMppFiles()) {
        std::smatch m;
        std::string leaf = path.filename().string();
        if (!std::regex_match(leaf, m, name) || leaf[0] == 'X')
            continue;
        fs::path xmlPath
            = path.parent_path() / (std::string(m[1]) + "-project" + std::string(m[2]) + "-mspdi.xml");
        std::string xml;
        if (fs::exists(xmlPath)) {
            std::ifstream in(xmlPath);
            std::stringstream text;
            text << in.rdbuf();
            xml = text.str();
        }
        found.push_back({ path, xml, std::stoi(m[3]) });
    }
    return found;
}

// The open file: the compound file and its reader tree.
struct OpenPlan {
    Ref<SSLRoot> root;
    Ref<HNMSPIMPPReader> reader;
    HNMSPIMPPProjectReader* project = nullptr;

    explicit OpenPlan(const fs::path& path)
    {
        root = make<SSLRoot>(path.c_str());
        reader = HNMSPIMPPVersionReader(path.string()).getMppReader(*root, true, nullptr);
        project = reader ? reader->projectReader() : nullptr;
    }
};

std::ostream& operator<<(std::ostream& out, const std::optional<std::string>& text)
{
    return out << (text ? *text : std::string("(none)"));
}

// Disagreements of one field, counted over all files, with a few examples.
struct Disagreements {
    std::map<std::string, std::vector<std::string>> examples;

    template <class A, class B>
    void check(const std::string& fieldName, const std::string& where, const A& found, const B& expected)
    {
        if (found == expected)
            return;
        std::ostringstream text;
        text << where << ": " << found << " != " << expected;
        examples[fieldName].push_back(text.str());
    }
};

// The elements of `a` that `b` lacks, counted with repetition.
std::multiset<std::string> difference(const std::multiset<std::string>& a, const std::multiset<std::string>& b)
{
    std::multiset<std::string> result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

template <class T> Ref<T> single(HNMSPIXQuery& from, const std::string& query)
{
    Error error;
    return xqObjectAs<T>(from.singleObjectForXQuery(query, &error));
}

TEST(PathQueriesOnRealFiles, AnswerWhatTheMSPDISavesHold)
{
    std::vector<Plan> all = plans();
    if (all.empty())
        GTEST_SKIP() << test::realMppFilesMissing();
    int tasks = 0, links = 0, resources = 0, assignments = 0, calendars = 0, projects = 0, exceptions = 0;
    Disagreements seen;
    for (const Plan& plan : all) {
        SCOPED_TRACE(plan.mpp.filename().string());
        OpenPlan open(plan.mpp);
        if (!open.project)
            continue;
        HNMSPIMPPProjectReader& project = *open.project;
        Error error;
        int64_t saveVersion = project.intValueForXQuery("SaveVersion", &error);
        if (plan.format == 14) {
            EXPECT_TRUE(saveVersion >= 14 && saveVersion <= 16) << saveVersion;
        } else {
            EXPECT_EQ(saveVersion, plan.format);
        }
        EXPECT_EQ(project.stringValueForXQuery("Name", &error), std::nullopt);
        if (plan.xml.empty())
            continue;
        std::string header = plan.xml.substr(0, plan.xml.find("<Calendars>"));

        // Project values.
        if (auto start = field(header, "StartDate")) {
            EXPECT_EQ(project.stringValueForXQuery("StartDate", &error), *start);
        }
        if (auto code = field(header, "CurrencyCode")) {
            EXPECT_EQ(project.stringValueForXQuery("CurrencyCode", &error), *code);
        }
        for (const char* name : { "MinutesPerDay", "MinutesPerWeek", "DaysPerMonth", "CurrencyDigits" })
            if (auto value = field(header, name)) {
                EXPECT_EQ(project.intValueForXQuery(name, &error), std::stoll(*value)) << name;
            }
        if (auto fromStart = field(header, "ScheduleFromStart")) {
            EXPECT_EQ(project.boolValueForXQuery("ScheduleFromStart", &error), *fromStart == "1");
        }
        if (auto title = field(header, "Title"); title && *title == plan.mpp.stem().string()) {
            EXPECT_EQ(project.stringValueForXQuery("Title", &error), *title);
        }
        ++projects;

        // Tasks by UID: name, outline level and predecessor links.
        for (const std::string& body : blocks(plan.xml.substr(plan.xml.find("<Tasks>")), "Task")) {
            auto uid = field(body, "UID");
            auto name = field(body, "Name");
            // The summary task is named after each save's own file.
            if (!uid || !name || *uid == "0")
                continue;
            auto task = single<HNMSPISingleTaskReader>(project, "Tasks/Task[UID=" + *uid + "]");
            ASSERT_TRUE(task) << *uid;
            EXPECT_EQ(task->stringValueForXQuery("Name", &error), *name) << *uid;
            const std::string where = plan.mpp.filename().string() + " task " + *uid;
            if (auto id = field(body, "ID")) {
                seen.check("Task ID", where, task->stringValueForXQuery("ID", &error), *id);
            }
            if (auto level = field(body, "OutlineLevel")) {
                EXPECT_EQ(task->intValueForXQuery("OutlineLevel", &error), std::stoll(*level)) << *uid;
            }
            // MSPDI writes the manual dates as Start and Finish of a manually
            // scheduled task; the mappers read those through ManualTaskStart.
            const bool manual = field(body, "Manual") == "1";
            for (const char* date : {"Start", "Finish"}) {
                if (auto value = field(body, date)) {
                    seen.check(std::string("Task ") + date, where, task->stringValueForXQuery(date, &error), *value);
                    if (manual) {
                        seen.check(std::string("Task Manual") + date, where,
                                   task->stringValueForXQuery(std::string("ManualTask") + date, &error), *value);
                    }
                }
            }
            for (const char* flag : {"EffortDriven", "Milestone"})
                if (auto value = field(body, flag)) {
                    seen.check(std::string("Task ") + flag, where, task->boolValueForXQuery(flag, &error),
                               *value == "1");
                }
            if (auto work = field(body, "Work")) {
                auto text = task->stringValueForXQuery("Work", &error);
                seen.check("Task Work", where, text ? secondsOfText(*text) : -1, secondsOfText(*work));
            }
            // Two kinds of save differ from the XML by what they store: a
            // format that cannot mark a task manually scheduled keeps "start
            // no earlier than" (4) on it where the XML writes 0, and some
            // format-14 saves store no constraint at all (type 0 without a
            // date) where the XML holds "start no earlier than" at the start.
            const auto type = field(body, "ConstraintType");
            const auto date = field(body, "ConstraintDate");
            const int64_t foundType = task->intValueForXQuery("ConstraintType", &error);
            const auto foundDate = task->stringValueForXQuery("ConstraintDate", &error);
            const bool keptForManual = manual && type == "0" && foundType == 4;
            const bool notStored = foundType == 0 && !foundDate && type == "4" && date == field(body, "Start");
            if (type && !keptForManual && !notStored) {
                seen.check("Task ConstraintType", where, foundType, std::stoll(*type));
            }
            if (date && !notStored) {
                seen.check("Task ConstraintDate", where, foundDate, *date);
            }
            if (auto duration = field(body, "Duration")) {
                auto text = task->stringValueForXQuery("Duration", &error);
                ASSERT_TRUE(text) << *uid;
                EXPECT_EQ(secondsOfText(*text), secondsOfText(*duration)) << *uid << " " << *text << " " << *duration;
            }
            std::multiset<std::pair<int64_t, int64_t>> expected, found;
            std::multiset<std::pair<int64_t, int64_t>> expectedLags, foundLags;
            for (const std::string& link : blocks(body, "PredecessorLink")) {
                int64_t predecessor = std::stoll(field(link, "PredecessorUID").value_or("0"));
                expected.insert({ predecessor, std::stoll(field(link, "Type").value_or("0")) });
                expectedLags.insert({ predecessor, std::stoll(field(link, "LinkLag").value_or("0")) });
            }
            for (const Value& value : task->objectsForXQuery("PredecessorLink", &error)) {
                auto link = xqObjectAs<HNMSPISinglePredecessorLinkReader>(value);
                ASSERT_TRUE(link);
                int64_t predecessor = link->intValueForXQuery("PredecessorUID", &error);
                found.insert({ predecessor, link->intValueForXQuery("Type", &error) });
                foundLags.insert({ predecessor, link->intValueForXQuery("LinkLag", &error) });
            }
            EXPECT_EQ(found, expected) << *uid;
            seen.check("Link LinkLag", where, foundLags == expectedLags, true);
            links += int(expected.size());
            ++tasks;
        }

        // Resources by UID: name.
        if (size_t at = plan.xml.find("<Resources>"); at != std::string::npos) {
            for (const std::string& body : blocks(plan.xml.substr(at), "Resource")) {
                auto uid = field(body, "UID");
                auto name = field(body, "Name");
                if (!uid || !name)
                    continue;
                Value found = project.singleObjectForXQuery("Resources/Resource[UID=" + *uid + "]", &error);
                ASSERT_TRUE(found.isObject()) << *uid;
                Ref<HNMSPIXQResponder> resource = xqObjectAs<HNMSPIXQResponder>(found);
                EXPECT_EQ(resource->stringValueForXQuery("Name", &error), *name) << *uid;
                if (auto type = field(body, "Type"); type == "0" || type == "1") {
                    EXPECT_EQ(resource->intValueForXQuery("Type", &error), std::stoll(*type)) << *uid;
                }
                if (auto maxUnits = field(body, "MaxUnits")) {
                    EXPECT_NEAR(resource->floatValueForXQuery("MaxUnits", &error), std::stod(*maxUnits), 1e-6) << *uid;
                }
                // The file keeps hundredths of the currency unit.
                if (auto costPerUse = field(body, "CostPerUse")) {
                    seen.check("Resource CostPerUse", plan.mpp.filename().string() + " resource " + *uid,
                               resource->floatValueForXQuery("CostPerUse", &error) / 100, std::stod(*costPerUse));
                }
                ++resources;
            }
        }

        // Assignments: task and resource UIDs, the task filter and units.
        if (size_t at = plan.xml.find("<Assignments>"); at != std::string::npos) {
            for (const std::string& body : blocks(plan.xml.substr(at), "Assignment")) {
                auto uid = field(body, "UID");
                auto taskUID = field(body, "TaskUID");
                auto resourceUID = field(body, "ResourceUID");
                if (!uid || !taskUID || !resourceUID || std::stoll(*resourceUID) < 0)
                    continue;
                auto assignment
                    = single<HNMSPISingleAssignmentReader>(project, "Assignments/Assignment[UID=" + *uid + "]");
                ASSERT_TRUE(assignment) << *uid;
                EXPECT_EQ(assignment->intValueForXQuery("TaskUID", &error), std::stoll(*taskUID)) << *uid;
                EXPECT_EQ(assignment->intValueForXQuery("ResourceUID", &error), std::stoll(*resourceUID)) << *uid;
                if (auto units = field(body, "Units")) {
                    EXPECT_NEAR(assignment->floatValueForXQuery("Units", &error), std::stod(*units), 1e-6) << *uid;
                }
                if (auto work = field(body, "Work")) {
                    auto text = assignment->stringValueForXQuery("Work", &error);
                    seen.check("Assignment Work", plan.mpp.filename().string() + " assignment " + *uid,
                               text ? secondsOfText(*text) : -1, secondsOfText(*work));
                }
                bool listed = false;
                for (const Value& value :
                    project.objectsForXQuery("Assignments/Assignment[TaskUID=" + *taskUID + "]", &error)) {
                    auto each = xqObjectAs<HNMSPISingleAssignmentReader>(value);
                    ASSERT_TRUE(each);
                    EXPECT_EQ(each->taskUID(), std::stoi(*taskUID));
                    listed = listed || each->uid() == std::stoi(*uid);
                }
                EXPECT_TRUE(listed) << *uid;
                ++assignments;
            }
        }

        // Calendars by UID: name and base flag; seven week days on each
        // calendar with data.
        for (const std::string& body : blocks(plan.xml.substr(0, plan.xml.find("<Tasks>")), "Calendar")) {
            auto uid = field(body, "UID");
            auto name = field(body, "Name");
            if (!uid || !name)
                continue;
            auto calendar = single<HNMSPISingleCalendarReader>(project, "Calendars/Calendar[UID=" + *uid + "]");
            if (!calendar)
                continue;
            // MSPDI names a resource calendar after its resource; MPP files
            // keep no name for it.
            if (field(body, "IsBaseCalendar") == "1") {
                EXPECT_EQ(calendar->stringValueForXQuery("Name", &error), *name) << *uid;
            }
            if (auto base = field(body, "IsBaseCalendar")) {
                EXPECT_EQ(calendar->boolValueForXQuery("IsBaseCalendar", &error), *base == "1") << *uid;
            }
            if (calendar->hasCalendarData()) {
                EXPECT_EQ(calendar->objectsForXQuery("WeekDays/WeekDay[DayType>=1 and DayType<=7]", &error).size(), 7u);
            }
            const std::string where = plan.mpp.filename().string() + " calendar " + *uid;
            for (const std::string& day : blocks(body, "WeekDay")) {
                auto dayType = field(day, "DayType");
                // Day type 0 is the XML's own listing of the exceptions,
                // compared below.
                if (!dayType || *dayType == "0")
                    continue;
                std::string expectedTimes;
                for (const std::string& time : blocks(day, "WorkingTime"))
                    expectedTimes += field(time, "FromTime").value_or("") + "-" + field(time, "ToTime").value_or("") + " ";
                Ref<HNMSPIXQResponder> weekDay;
                for (const Value& value : calendar->objectsForXQuery("WeekDays/WeekDay[DayType>=1 and DayType<=7]", &error)) {
                    auto each = xqObjectAs<HNMSPIXQResponder>(value);
                    if (each && each->intValueForXQuery("DayType", &error) == std::stoll(*dayType))
                        weekDay = each;
                }
                if (!weekDay) {
                    seen.check("Calendar WeekDay", where + " day " + *dayType, "(none)", *dayType);
                    continue;
                }
                seen.check("Calendar DayWorking", where + " day " + *dayType, weekDay->boolValueForXQuery("DayWorking", &error),
                           field(day, "DayWorking") == "1");
                std::string foundTimes;
                for (const Value& value : weekDay->objectsForXQuery("WorkingTimes/WorkingTime", &error)) {
                    auto time = xqObjectAs<HNMSPIXQResponder>(value);
                    // Time spans come back as H:MM:SS, MSPDI writes HH:MM:SS.
                    auto padded = [](std::optional<std::string> t) {
                        std::string text = t.value_or("");
                        return text.size() == 7 ? "0" + text : text;
                    };
                    foundTimes += padded(time->stringValueForXQuery("FromTime", &error)) + "-" +
                                  padded(time->stringValueForXQuery("ToTime", &error)) + " ";
                }
                seen.check("Calendar WorkingTimes", where + " day " + *dayType, foundTimes, expectedTimes);
            }
            // Exceptions, in any order: date range, recurrence type and
            // count, and whether the days are working. The file keeps the
            // last day of the range, the XML its last minute: the days are
            // compared.
            auto day = [](const std::string& date) { return date.substr(0, 10); };
            std::multiset<std::string> expectedExceptions, foundExceptions;
            for (const std::string& exception : blocks(body, "Exception"))
                expectedExceptions.insert(field(exception, "FromDate").value_or("-") + " " +
                                          day(field(exception, "ToDate").value_or("-")) + " type " +
                                          field(exception, "Type").value_or("-") + " x" +
                                          field(exception, "Occurrences").value_or("-") + " working " +
                                          field(exception, "DayWorking").value_or("-"));
            for (const Value& value : calendar->objectsForXQuery("Exceptions/Exception", &error)) {
                auto exception = xqObjectAs<HNMSPISingleExceptionReader>(value);
                ASSERT_TRUE(exception);
                SystemDate from, to;
                foundExceptions.insert((exception->exceptionTimePeriodFromDate(&from, nullptr) ? xqDateText(from) : "-") +
                                       " " + (exception->exceptionTimePeriodToDate(&to, nullptr) ? day(xqDateText(to)) : "-") +
                                       " type " + std::to_string(exception->freq()) + " x" +
                                       std::to_string(exception->occurrenceCount()) + " working " +
                                       (exception->isDayWorking() ? "1" : "0"));
            }
            seen.check("Calendar Exceptions", where, foundExceptions.size(), expectedExceptions.size());
            for (const std::string& missing : difference(expectedExceptions, foundExceptions))
                seen.check("Calendar Exception", where, std::string("(none)"), missing);
            for (const std::string& extra : difference(foundExceptions, expectedExceptions))
                seen.check("Calendar Exception", where, extra, std::string("(none)"));
            exceptions += int(expectedExceptions.size());
            ++calendars;
        }
    }
    EXPECT_GT(projects, 20);
    EXPECT_GT(tasks, 100);
    EXPECT_GT(links, 10);
    EXPECT_GT(resources, 10);
    EXPECT_GT(assignments, 10);
    EXPECT_GT(calendars, 10);
    // The plans of recurring exceptions hold 27 in each calendar.
    if (std::any_of(all.begin(), all.end(), [](const Plan& plan) {
            return plan.mpp.filename().string().find("recurring-exceptions") != std::string::npos;
        })) {
        EXPECT_GT(exceptions, 100);
    }
    for (const auto& [name, examples] : seen.examples)
        for (const std::string& example : examples)
            ADD_FAILURE() << name << " " << example;
}

// Microseconds since midnight of an "HH:MM:SS" text, -1 when malformed.
int64_t microsecondsOfDay(const std::string& text)
{
    std::smatch m;
    static const std::regex pattern("(\\d+):(\\d+):(\\d+)");
    if (!std::regex_match(text, m, pattern))
        return -1;
    return (std::stoll(m[1]) * 3600 + std::stoll(m[2]) * 60 + std::stoll(m[3])) * 1000000;
}

// Calendars without week data of their own take every day from the project's
// default week; their seven days must be those of the XML save.
TEST(PathQueriesOnRealFiles, DefaultWeekMatchesTheMSPDISaves)
{
    std::vector<Plan> all = plans();
    if (all.empty())
        GTEST_SKIP() << test::realMppFilesMissing();
    int checked = 0;
    for (const Plan& plan : all) {
        SCOPED_TRACE(plan.mpp.filename().string());
        OpenPlan open(plan.mpp);
        if (!open.project || plan.xml.empty())
            continue;
        HNMSPIMPPCalendarReader* calendars = open.project->calendarReader();
        if (!calendars || !calendars->hasDefaultWorkingHours())
            continue;
        for (const std::string& body : blocks(plan.xml.substr(0, plan.xml.find("<Tasks>")), "Calendar")) {
            auto uid = field(body, "UID");
            if (!uid || field(body, "IsBaseCalendar") != "1" || calendars->hasCalendarDataForUID(std::stoi(*uid)))
                continue;
            for (const std::string& day : blocks(body, "WeekDay")) {
                auto dayType = field(day, "DayType");
                if (!dayType || std::stoi(*dayType) < 1 || std::stoi(*dayType) > 7)
                    continue;
                SCOPED_TRACE("calendar " + *uid + " day " + *dayType);
                std::vector<MPPWorkingTime> expected;
                for (const std::string& time : blocks(day, "WorkingTime"))
                    expected.push_back({microsecondsOfDay(field(time, "FromTime").value_or("")),
                                        microsecondsOfDay(field(time, "ToTime").value_or(""))});
                bool working = false;
                std::vector<MPPWorkingTime> times;
                ASSERT_TRUE(calendars->calendarWeekDayDayWorking(&working, std::stoi(*uid), std::stoi(*dayType)));
                ASSERT_TRUE(calendars->calendarWeekDayWorkingTimes(&times, std::stoi(*uid), std::stoi(*dayType)));
                EXPECT_EQ(working, field(day, "DayWorking") == "1");
                if (working) {
                    EXPECT_EQ(times, expected);
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 50);
}

} // namespace
} // namespace zk
