#pragma once
// Helpers of the MPP writer tests: dates in UTC (the tests run with TZ=UTC),
// a small project with every kind of record, and the independent readers.

#include "MicrosoftProject/MPPFilter/CompoundFile/tests/CompoundFileTestSupport.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"

#include <ctime>
#include <memory>
#include <string>

namespace zk::test {

inline SystemDate utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    struct tm fields {};
    fields.tm_year = year - 1900, fields.tm_mon = month - 1, fields.tm_mday = day;
    fields.tm_hour = hour, fields.tm_min = minute;
    return SystemDate::fromUnixTime(double(timegm(&fields)));
}

inline std::string templatePath() { return ZK_MPP_TEMPLATE; }

inline std::string mppdumpPath() { return std::string(ZK_SHARED_TESTDATA_DIR) + "/../tools/mpxj-dump/mppdump"; }

inline bool mppdumpAvailable()
{
    return std::filesystem::exists(mppdumpPath()) && runProgram({"java", "-version"}) == 0;
}

// The dump of a file, or an empty string when the reader failed.
inline std::string mppdump(const std::string& file)
{
    std::string out;
    if (runProgram({mppdumpPath(), "--no-meta", file}, &out) != 0)
        return {};
    return out;
}

inline HNMPPCalendarWorkWeek standardWeek()
{
    HNMPPCalendarWorkWeek week;
    for (int day = 1; day <= 7; ++day) {
        HNMPPTimeRanges ranges;
        if (day != 1 && day != 7)
            ranges = {HNMPPCalendarTimeRange::fromSeconds(8 * 3600, 12 * 3600),
                      HNMPPCalendarTimeRange::fromSeconds(13 * 3600, 17 * 3600)};
        week.setWorkRanges(ranges, day);
    }
    return week;
}

// A plan of a top task over two tasks and a milestone, linked finish to
// start with a lag of one day and start to start, one resource on the first
// task at 50 %, and a holiday in the standard calendar.
struct SmallProject {
    std::unique_ptr<HNMPPProject> project = std::make_unique<HNMPPProject>();
    std::shared_ptr<HNMPPTask> top, design, build, done;
    std::shared_ptr<HNMPPResource> anna;

    SmallProject()
    {
        HNMPPProject& p = *project;
        p.title = "Small plan";
        p.startDate = utc(2024, 3, 4, 8);
        p.standardCalendar->defaultWorkWeek = standardWeek();
        p.standardCalendar->isBaseCalendar = true;
        HNMPPCalendarException holiday;
        holiday.startDate = utc(2024, 3, 8);
        holiday.endDate = utc(2024, 3, 8);
        holiday.name = "Holiday";
        p.standardCalendar->exceptions.push_back(holiday);
        top = addTask(1, "Small plan", 0, nullptr, utc(2024, 3, 4, 8), utc(2024, 3, 12, 17), 7 * 8 * 3600);
        design = addTask(2, "Design", 1, top.get(), utc(2024, 3, 4, 8), utc(2024, 3, 6, 17), 3 * 8 * 3600);
        build = addTask(3, "Build", 1, top.get(), utc(2024, 3, 11, 8), utc(2024, 3, 12, 17), 2 * 8 * 3600);
        done = addTask(4, "Done", 1, top.get(), utc(2024, 3, 12, 17), utc(2024, 3, 12, 17), 0);
        done->milestone = true;
        design->work = 3 * 8 * 3600 / 2.0;
        design->notes = "First line\nSecond line";
        addLink(1, build.get(), design.get(), 1, 8 * 3600);
        addLink(2, done.get(), build.get(), 3, 0);

        anna = std::make_shared<HNMPPResource>();
        anna->ID = 1;
        anna->name = "Anna";
        anna->maxUnits = 1;
        p.resources.push_back(std::make_shared<HNMPPResource>()); // the placeholder
        p.resources.push_back(anna);
        auto assignment = std::make_shared<HNMPPAssignment>();
        assignment->task = design.get();
        assignment->resource = anna.get();
        assignment->assignmentUnits = 5000;
        assignment->startDate = design->startDate;
        assignment->finishDate = design->endDate;
        p.assignments.push_back(assignment);
    }

    std::shared_ptr<HNMPPTask> addTask(uint64_t id, const std::string& title, uint64_t level, HNMPPTask* parent,
                                       SystemDate start, SystemDate end, double duration)
    {
        auto task = std::make_shared<HNMPPTask>();
        task->ID = id;
        task->title = title;
        task->outlineLevel = level;
        task->parent = parent;
        task->taskType = 1;
        task->startDate = start;
        task->endDate = end;
        task->duration = duration;
        task->remainingDuration = duration;
        project->tasks.push_back(task);
        return task;
    }

    void addLink(uint64_t id, HNMPPTask* successor, HNMPPTask* predecessor, int32_t type, double lag)
    {
        HNMPPConstraint link;
        link.ID = id;
        link.task1 = successor;
        link.task2 = predecessor;
        link.constraintType = type;
        link.lag = lag;
        project->constraints.push_back(link);
    }
};

} // namespace zk::test
