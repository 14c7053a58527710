#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPITimephasedDataMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIProjectMapper.h"

#include <algorithm>

namespace zk {

using DT = HNMSPIDateTimeUtilities;

namespace {

// The timephased data type accepted in the scenario: remaining, actual and
// actual overtime work in the actual plan, the baseline's work type in a
// baseline.
bool isAcceptedType(int64_t type, int32_t baselineNumber)
{
    if (baselineNumber < 0)
        return type >= 1 && type <= 3;
    static const int64_t baselineTypes[] = {4, 16, 22, 28, 34, 40, 46, 52, 58, 64, 70};
    return baselineNumber <= 10 && type == baselineTypes[baselineNumber];
}

std::optional<SystemDate> dateOf(std::string_view mspdi)
{
    if (mspdi.empty())
        return std::nullopt;
    try {
        return DT::mspdiToMppDateTime(mspdi);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

} // namespace

MSPITimephasedDataInfo::MSPITimephasedDataInfo(std::string taskName, int64_t type, std::string_view startDate,
                                               std::string_view endDate, std::optional<std::string_view> duration)
    : taskName_(std::move(taskName)), type_(type), startDate_(dateOf(startDate)), endDate_(dateOf(endDate)),
      duration_(duration ? DT::mspdiToMppDuration(*duration) : 0)
{
}

bool MSPITimephasedDataInfo::isEqualTimeSpan(const MSPITimephasedDataInfo& other) const
{
    return startDate_ == other.startDate_ && endDate_ == other.endDate_;
}

std::vector<MSPITimephasedDataInfo> HNMSPITimephasedDataMapper::mergedRuns(std::vector<MSPITimephasedDataInfo> runs,
                                                                           const HNMSPEScheduleCalendar& calendar)
{
    // Runs without both dates cannot be placed; they take no part.
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [](const MSPITimephasedDataInfo& run) { return !run.startDate() || !run.endDate(); }),
               runs.end());
    std::stable_sort(runs.begin(), runs.end(), [](const MSPITimephasedDataInfo& a, const MSPITimephasedDataInfo& b) {
        if (*a.startDate() != *b.startDate())
            return *a.startDate() < *b.startDate();
        return *a.endDate() > *b.endDate();
    });
    std::vector<MSPITimephasedDataInfo> merged;
    bool haveCurrent = false;
    for (const MSPITimephasedDataInfo& run : runs) {
        if (run.duration() == 0)
            continue;
        if (!haveCurrent) {
            if (run.duration() > 0) {
                merged.push_back(run);
                haveCurrent = true;
            }
            continue;
        }
        MSPITimephasedDataInfo& current = merged.back();
        if (*current.endDate() < *run.startDate()) {
            if (run.duration() > 0)
                merged.push_back(run);
            continue;
        }
        mspiAssert(*current.startDate() <= *run.startDate(), "Unexpected order of time span start dates.");
        bool touching = *current.endDate() == *run.startDate();
        // A run inside the current one does not shorten it.
        if (*run.endDate() > *current.endDate())
            current.setEndDate(run.endDate());
        if (touching)
            current.setDuration(current.duration() + run.duration());
        else
            current.setDuration(calendar.workingTimeFromDate(*current.startDate(), *current.endDate()));
    }
    return merged;
}

std::vector<Ref<HNMSPCXMLElement>> HNMSPITimephasedDataMapper::newSplitTasksFromMspdiTask(HNMSPIXQuery& task)
{
    std::vector<Ref<HNMSPCXMLElement>> pieces;
    std::string name = mspiString(task, "Name").value_or("");
    std::vector<MSPITimephasedDataInfo> runs;
    double assignmentWork = 0;
    double runWork = 0;
    if (std::optional<int64_t> uid = mspiInt(task, "UID")) {
        Error error;
        ValueArray assignments = mapper_.mspProjectQuery().objectsForXQuery(
            mspiFormat("Assignments/Assignment[TaskUID=%ld]", long(*uid)), &error);
        for (const Value& value : assignments) {
            Ref<Object> object = value.isObject() ? value.objectValue() : nullptr;
            HNMSPIXQuery* assignment = dynamic_cast<HNMSPIXQuery*>(object.get());
            if (!assignment)
                continue;
            if (std::optional<std::string> work = mspiString(*assignment, "Work"); work && !work->empty())
                assignmentWork += DT::mspdiToMppDuration(*work);
            Error dataError;
            ValueArray entries = assignment->objectsForXQuery("TimephasedData", &dataError);
            if (dataError.isSet())
                continue;
            for (const Value& entryValue : entries) {
                Ref<Object> entryObject = entryValue.isObject() ? entryValue.objectValue() : nullptr;
                HNMSPIXQuery* entry = dynamic_cast<HNMSPIXQuery*>(entryObject.get());
                if (!entry)
                    continue;
                std::optional<int64_t> type = mspiInt(*entry, "Type");
                if (type && !isAcceptedType(*type, mapper_.baselineNumber()))
                    continue;
                std::optional<std::string> start = mspiString(*entry, "Start");
                std::optional<std::string> finish = mspiString(*entry, "Finish");
                std::optional<std::string> amount = mspiString(*entry, "Value");
                MSPITimephasedDataInfo run(name, type.value_or(0), start.value_or(""), finish.value_or(""),
                                           amount ? std::optional<std::string_view>(*amount) : std::nullopt);
                runWork += run.duration();
                runs.push_back(std::move(run));
            }
        }
    }
    double scale = assignmentWork > 0 && runWork > 0 && assignmentWork != runWork ? assignmentWork / runWork : 0;
    if (scale != 0)
        for (MSPITimephasedDataInfo& run : runs)
            run.setWorkScale(scale);

    const HNMSPEScheduleCalendar& calendar =
        mapper_.scheduleCalendar() ? *mapper_.scheduleCalendar() : HNMSPEScheduleCalendar::standardCalendar();
    if (runs.size() < 2)
        return pieces;
    std::vector<MSPITimephasedDataInfo> merged = mergedRuns(std::move(runs), calendar);
    if (merged.size() < 2)
        return pieces;
    for (MSPITimephasedDataInfo& run : merged) {
        SystemDate start;
        if (calendar.startDate(&start, *run.startDate(), true))
            run.setStartDate(start);
    }
    for (const MSPITimephasedDataInfo& run : merged) {
        Ref<HNMSPCXMLElement> piece = HNMSPCXMLNode::elementWithName("task");
        piece->setAttributeWithName("id", mapper_.projectMapper()->getTempSplitTaskID());
        piece->addChildElementWithName("title", run.taskName());
        double effort = run.workScale() != 0 ? run.duration() * run.workScale() : run.duration();
        piece->addChildElementWithName("effort", DT::mppToZklxDuration(effort));
        std::string start = DT::mppToZklxDateTime(*run.startDate());
        piece->addChildElementWithName("start-constraint-date", start);
        piece->addChildElementWithName("start-date", start);
        piece->addChildElementWithName("end-date", DT::mppToZklxDateTime(*run.endDate()));
        piece->addChildElementWithName("duration", DT::mppToZklxDuration(run.duration()));
        if (!taskEndDate_ || *run.endDate() > *taskEndDate_)
            taskEndDate_ = run.endDate();
        pieces.push_back(piece);
    }
    return pieces;
}

} // namespace zk
