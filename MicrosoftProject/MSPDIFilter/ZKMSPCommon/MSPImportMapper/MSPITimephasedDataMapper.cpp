#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPITimephasedDataMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPEScheduleCalendar.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIProjectMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"

#include <algorithm>

namespace zk {

namespace {

using Utilities = HNMSPIDateTimeUtilities;

double seconds(const std::optional<SystemDate>& date)
{
    return date ? date->timeIntervalSinceReferenceDate : 0;
}

} // namespace

bool MSPITimephasedDataMapper::isAcceptedType(int64_t type) const
{
    int baseline = mapper_.baselineNumber();
    if (baseline < 0)
        return type >= 1 && type <= 3;
    return type == (baseline == 0 ? 4 : 16 + 6 * int64_t(baseline - 1));
}

std::vector<Ref<HNMSPCXMLElement>>
MSPITimephasedDataMapper::newSplitTasksFromMspdiTask(HNMSPCXMLElement& task,
                                                     const std::vector<Ref<HNMSPCXMLElement>>& assignments)
{
    std::vector<Ref<HNMSPCXMLElement>> splits;
    scheduleCalendar_ = mapper_.scheduleCalendar() ? mapper_.scheduleCalendar() : &HNMSPEScheduleCalendar::standardCalendar();
    mspTaskName_ = mspQueryText(task, "Name").value_or("");
    if (!mspQueryInt(task, "UID"))
        return splits;
    std::vector<MSPITimephasedDataInfo> chunks;
    for (const Ref<HNMSPCXMLElement>& assignment : assignments)
        buildTimechunks(chunks, *assignment);
    if (chunks.size() >= 2)
        for (MSPITimephasedDataInfo& chunk : chunks) {
            SystemDate start;
            if (chunk.startDate && scheduleCalendar_->startDate(&start, *chunk.startDate, true))
                chunk.startDate = start;
        }
    makeChildSplits(splits, chunks);
    return splits;
}

bool MSPITimephasedDataMapper::buildTimechunks(std::vector<MSPITimephasedDataInfo>& chunks, HNMSPCXMLElement& assignment)
{
    std::optional<int64_t> resourceUID = mspQueryInt(assignment, "ResourceUID");
    if (!resourceUID)
        return false;
    double totalWork = 0;
    double totalDuration = 0;
    if (std::optional<std::string> work = mspQueryText(assignment, "Work"))
        totalWork = Utilities::mspdiToMppDuration(*work);
    std::vector<MSPITimephasedDataInfo> runs;
    for (const Ref<HNMSPCXMLElement>& entry : assignment.elementsForName("TimephasedData")) {
        std::optional<int64_t> type = mspQueryInt(*entry, "Type");
        if (type && !isAcceptedType(*type))
            continue;
        MSPITimephasedDataInfo run;
        run.type = type.value_or(0);
        std::optional<std::string> start = mspQueryText(*entry, "Start");
        std::optional<std::string> finish = mspQueryText(*entry, "Finish");
        std::optional<std::string> value = mspQueryText(*entry, "Value");
        run.startDate = start ? Utilities::mspdiToMppDateTime(*start) : std::nullopt;
        run.endDate = finish ? Utilities::mspdiToMppDateTime(*finish) : std::nullopt;
        run.duration = value ? Utilities::mspdiToMppDuration(*value) : 0;
        run.resourceUIDs = {*resourceUID};
        run.spanID = spanIndex_++;
        totalDuration += run.duration;
        runs.push_back(run);
    }
    // The pieces carry this assignment's work rather than the bare length of
    // its runs.
    double scale = totalWork > 0 && totalDuration > 0 && totalWork != totalDuration ? totalWork / totalDuration : 0;
    for (MSPITimephasedDataInfo& run : runs)
        run.workScale = scale;
    std::stable_sort(runs.begin(), runs.end(), [](const MSPITimephasedDataInfo& a, const MSPITimephasedDataInfo& b) {
        if (seconds(a.startDate) != seconds(b.startDate))
            return seconds(a.startDate) < seconds(b.startDate);
        return seconds(a.endDate) > seconds(b.endDate);
    });
    if (runs.size() < 2)
        return true;
    std::optional<size_t> current;
    for (const MSPITimephasedDataInfo& run : runs) {
        if (run.duration == 0)
            continue;
        if (!current) {
            if (run.duration > 0) {
                chunks.push_back(run);
                current = chunks.size() - 1;
            }
            continue;
        }
        MSPITimephasedDataInfo& merged = chunks[*current];
        if (seconds(merged.endDate) < seconds(run.startDate) || merged.resourceUIDs != run.resourceUIDs) {
            if (run.duration > 0) {
                chunks.push_back(run);
                current = chunks.size() - 1;
            }
            continue;
        }
        if (seconds(merged.startDate) > seconds(run.startDate))
            mspiFailure("Unexpected order of time span start dates.");
        bool touching = seconds(merged.endDate) == seconds(run.startDate);
        // A run inside the current one does not shorten it.
        if (seconds(run.endDate) > seconds(merged.endDate))
            merged.endDate = run.endDate;
        if (touching)
            merged.duration += run.duration;
        else if (merged.startDate && merged.endDate)
            merged.duration = scheduleCalendar_->workingTimeFromDate(*merged.startDate, *merged.endDate);
    }
    return true;
}

void MSPITimephasedDataMapper::makeChildSplits(std::vector<Ref<HNMSPCXMLElement>>& splits,
                                               const std::vector<MSPITimephasedDataInfo>& chunks)
{
    if (chunks.size() < 2)
        return;
    for (const MSPITimephasedDataInfo& chunk : chunks) {
        Ref<HNMSPCXMLElement> piece = HNMSPCXMLNode::elementWithName("task");
        piece->setAttributeWithName("id", projectMapper_.getTempSplitTaskID());
        piece->addChildElementWithName("title", mspTaskName_);
        double effort = chunk.workScale != 0 ? chunk.duration * chunk.workScale : chunk.duration;
        piece->addChildElementWithName("effort", Utilities::mppToZklxDuration(effort));
        if (chunk.startDate) {
            std::string start = Utilities::mppToZklxDateTime(*chunk.startDate);
            piece->addChildElementWithName("start-constraint-date", start);
            piece->addChildElementWithName("start-date", start);
        }
        if (chunk.endDate)
            piece->addChildElementWithName("end-date", Utilities::mppToZklxDateTime(*chunk.endDate));
        piece->addChildElementWithName("duration", Utilities::mppToZklxDuration(chunk.duration));
        for (int64_t uid : chunk.resourceUIDs)
            if (uid > 0)
                piece->addChildElementWithName("assignment")
                    ->setAttributeWithName("idref", mapper_.idMapper().resourceIdFromMspdiUID(std::to_string(uid)));
        if (chunk.endDate && (!taskEndDate_ || seconds(chunk.endDate) > *taskEndDate_))
            taskEndDate_ = seconds(chunk.endDate);
    }
}

} // namespace zk
