#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPITaskMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIMapper.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/Mapper/HNMSPIProjectMapper.h"

#include <algorithm>
#include <cstdlib>

namespace zk {

using DT = HNMSPIDateTimeUtilities;

namespace {

std::optional<std::string> toZklx(const std::optional<std::string>& mspdi)
{
    if (!mspdi || mspdi->empty())
        return std::nullopt;
    return DT::mspdiToZklxDateTime(*mspdi);
}

// The earlier (or later) of two MSPDI date-time texts.
const std::string& earlierOf(const std::string& a, const std::string& b)
{
    return DT::compareMspdiDateTime(b, a) == MSPComparisonResult::Ascending ? b : a;
}

const std::string& laterOf(const std::string& a, const std::string& b)
{
    return DT::compareMspdiDateTime(b, a) == MSPComparisonResult::Descending ? b : a;
}

std::optional<std::string> firstPresent(HNMSPIXQuery& task, std::initializer_list<const char*> paths)
{
    for (const char* path : paths)
        if (std::optional<std::string> value = mspiString(task, path); value && !value->empty())
            return value;
    return std::nullopt;
}

} // namespace

HNMSPITaskMapper::HNMSPITaskMapper(HNMSPIMapper& mapper, bool scheduleFromStart,
                                   MSPIUserDataTOCElements& userDataTOCElements, int64_t* mspTaskMaxId)
    : HNMSPIObjectMapperBase(mapper), userDataTOCElements_(userDataTOCElements),
      mspScheduleFromStart_(scheduleFromStart), mspTaskMaxId_(mspTaskMaxId)
{
}

std::string HNMSPITaskMapper::mapElapsedDuration(int64_t seconds, int64_t units, double* effortSeconds)
{
    const char* text = "es";
    double unitSeconds = 1;
    double effortPerUnit = 1;
    switch (units) {
    case 4:
        text = "em", unitSeconds = 60, effortPerUnit = 60;
        break;
    case 6:
        text = "eh", unitSeconds = 3600, effortPerUnit = 3600;
        break;
    case 8:
        text = "ed", unitSeconds = 86400, effortPerUnit = 28800;
        break;
    case 10:
        text = "ew", unitSeconds = 604800, effortPerUnit = 144000;
        break;
    case 12:
        // A month of 20 working days of 8 hours.
        text = "emo", unitSeconds = 2592000, effortPerUnit = 576000;
        break;
    default:
        break;
    }
    double quotient = double(seconds) / unitSeconds;
    if (effortSeconds)
        *effortSeconds = quotient * effortPerUnit;
    return mspiFormat("%.3f%s", quotient, text);
}

Ref<HNMSPCXMLElement> HNMSPITaskMapper::newTaskFromMSPTask(HNMSPIXQuery& task)
{
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName("task");
    std::optional<std::string> uid = mspiString(task, "UID");
    mspiAssert(uid.has_value(), "Failed to get UID from Task.");
    mspTaskUID_ = std::strtoll(uid->c_str(), nullptr, 10);
    std::string taskId = mapper_.idMapper()->taskIdFromMspdiUID(*uid);
    element->setAttributeWithName("id", taskId);
    if (mspTaskUID_ > 0 && mspTaskUID_ > *mspTaskMaxId_)
        *mspTaskMaxId_ = mspTaskUID_;

    if (std::optional<std::string> name = mspiString(task, "Name"))
        element->addChildElementWithName("title", *name);

    // Dates and duration.
    std::optional<std::string> startMspdi = mspiString(task, "Start");
    std::optional<std::string> finishMspdi = mspiString(task, "Finish");
    std::optional<std::string> startText = toZklx(startMspdi);
    std::optional<std::string> finishText = toZklx(finishMspdi);
    std::optional<std::string> duration = mspiString(task, "Duration");
    int64_t durationSeconds = duration && !duration->empty() ? std::max<int64_t>(DT::mspdiDurationInSecs(*duration), 0) : 0;
    bool elapsed = mspiBool(task, "DurationIsElapsed").value_or(false);
    std::string elapsedText;
    if (elapsed) {
        double effortSeconds = 0;
        mapElapsedDuration(durationSeconds, mspiInt(task, "DurationUnits").value_or(0), &effortSeconds);
        std::optional<SystemDate> start = startMspdi ? DT::mspdiToMppDateTime(*startMspdi) : std::nullopt;
        std::optional<SystemDate> finish = finishMspdi ? DT::mspdiToMppDateTime(*finishMspdi) : std::nullopt;
        if (start && finish)
            elapsedText = DT::mapElapsedDurationFromStart(*start, *finish);
        durationSeconds = int64_t(effortSeconds);
    }

    bool summary = mspiBool(task, "Summary").value_or(false);
    bool milestone = mspiBool(task, "Milestone").value_or(false);
    bool hammock = mspiBool(task, "Hammock").value_or(false);
    bool preHammock = mspiBool(task, "PreHammock").value_or(false);
    bool postHammock = mspiBool(task, "PostHammock").value_or(false);
    const char* type = summary                 ? "group"
                       : durationSeconds == 0 ? "milestone"
                       : milestone            ? "milestone"
                       : hammock              ? "hammock"
                                              : "task";
    element->addChildElementWithName("type", type);

    std::optional<int64_t> constraintRead = mspiInt(task, "ConstraintType");
    int64_t constraintType = constraintRead.value_or(-1);
    element->addChildElementWithName("schedule-type", constraintType == 1 ? "alap" : "asap");

    bool manual = mspiBool(task, "Manual").value_or(false);
    bool baseline = mapper_.isBaselineScenario();
    bool leveledWritten = false;
    if (mspiString(task, "PreLeveledStart") || mspiString(task, "PreLeveledFinish")) {
        std::optional<std::string> source = startMspdi;
        if (!baseline && manual)
            source = firstPresent(task, {"PinnedStart", "ManualTaskStart"});
        if (std::optional<std::string> converted = toZklx(source)) {
            element->addChildElementWithName("leveled-start", *converted);
            leveledWritten = true;
        }
    }
    if (!leveledWritten && startText && constraintRead)
        element->addChildElementWithName("leveled-start", *startText);

    if (std::optional<std::string> priority = mspiString(task, "Priority"))
        element->addChildElementWithName("priority", *priority);

    double effortSeconds = double(durationSeconds);
    std::optional<std::string> work = mspiString(task, "Work");
    std::optional<std::string> workText = work && !work->empty() ? DT::mspdiToZklxDuration(*work) : std::nullopt;
    if (work && !work->empty() && DT::mspdiDurationInSecs(*work) > 0 && workText) {
        element->addChildElementWithName("effort", *workText);
        effortSeconds = double(DT::mspdiDurationInSecs(*work));
    } else {
        element->addChildElementWithName("effort", std::to_string(durationSeconds));
    }

    if (std::optional<double> percent = mspiFloat(task, "PercentComplete"); percent && *percent > 0)
        element->addChildElementWithName("completion-percentage", mspiFormat("%.02f", std::min(*percent, 100.0) / 100));
    if (std::optional<double> percent = mspiFloat(task, "PercentWorkComplete"); percent && *percent > 0)
        element->addChildElementWithName("effort-done",
                                         mspiFormat("%ld", long(std::min(*percent, 100.0) * effortSeconds / 100)));

    // Locked dates.
    std::optional<std::string> constraintDate;
    if (manual) {
        std::optional<std::string> startSource =
            baseline && startMspdi && !startMspdi->empty() ? startMspdi : mspiString(task, "ManualTaskStart");
        std::optional<std::string> finishSource =
            baseline && finishMspdi && !finishMspdi->empty() ? finishMspdi : mspiString(task, "ManualTaskFinish");
        if (startSource && startSource->empty())
            startSource.reset();
        if (finishSource && finishSource->empty())
            finishSource.reset();
        std::optional<std::string> lockedStart;
        std::optional<std::string> lockedEnd;
        if (startSource || finishSource) {
            std::optional<std::string> start = startSource ? startSource : startMspdi;
            std::optional<std::string> early = mspiString(task, "EarlyStart");
            if (start && early && !early->empty() &&
                DT::compareMspdiDateTime(*early, *start) == MSPComparisonResult::Descending)
                start = early;
            lockedStart = toZklx(start);
            lockedEnd = finishSource ? toZklx(finishSource) : finishText;
        } else {
            lockedStart = toZklx(firstPresent(task, {"ManualStart", "LateStart", "EarlyStart"}));
            if (!lockedStart)
                lockedStart = startText;
            lockedEnd = toZklx(firstPresent(task, {"ManualFinish", "LateFinish", "EarlyFinish"}));
            if (!lockedEnd)
                lockedEnd = finishText;
        }
        if (lockedStart)
            element->addChildElementWithName("locked-start-date", *lockedStart);
        if (lockedEnd)
            element->addChildElementWithName("locked-end-date", *lockedEnd);
    } else {
        if (constraintType >= 2) {
            constraintDate = mspiString(task, "ConstraintDate");
            if (constraintDate && constraintDate->empty())
                constraintDate.reset();
        }
        std::optional<std::string> lockedStart;
        const std::optional<std::string>& projectStart = mapper_.projectMapper()->mspStartDate();
        if (!summary && mspScheduleFromStart_ && startMspdi && !startMspdi->empty() && projectStart &&
            DT::compareMspdiDateTime(*startMspdi, *projectStart) == MSPComparisonResult::Ascending) {
            lockedStart = constraintType == 2 && constraintDate ? earlierOf(*startMspdi, *constraintDate) : *startMspdi;
        } else if (constraintType == 2 && constraintDate) {
            lockedStart = constraintDate;
        }
        std::optional<std::string> lockedEnd;
        const std::optional<std::string>& projectFinish = mapper_.projectMapper()->mspFinishDate();
        if (!summary && !mspScheduleFromStart_ && finishMspdi && !finishMspdi->empty() && projectFinish &&
            DT::compareMspdiDateTime(*finishMspdi, *projectFinish) == MSPComparisonResult::Descending) {
            lockedEnd = constraintType == 3 && constraintDate ? laterOf(*finishMspdi, *constraintDate) : *finishMspdi;
        } else if (constraintType == 3 && constraintDate) {
            lockedEnd = constraintDate;
        }
        if (std::optional<std::string> text = toZklx(lockedStart))
            element->addChildElementWithName("locked-start-date", *text);
        if (std::optional<std::string> text = toZklx(lockedEnd))
            element->addChildElementWithName("locked-end-date", *text);
    }

    // What the task recalculates; an unknown task type drops the task.
    std::optional<int64_t> taskType = mspiInt(task, "Type");
    std::optional<bool> effortDriven = mspiBool(task, "EffortDriven");
    if (taskType && effortDriven) {
        const char* recalculate = nullptr;
        switch (*taskType) {
        case 0:
            recalculate = *effortDriven ? "duration" : "effort";
            break;
        case 1:
            recalculate = *effortDriven ? "units" : "effort";
            break;
        case 2:
            recalculate = "duration";
            break;
        default:
            return nullptr;
        }
        element->addChildElementWithName("recalculate", recalculate);
    }

    if (elapsed) {
        Ref<HNMSPCXMLElement> fixed =
            element->addChildElementWithName("fixed-duration", std::to_string(durationSeconds));
        fixed->setAttributeWithName("elapsed", elapsedText);
    }

    if (mapper_.mspSaveVersion() >= kMSPDIVersion_2007)
        if (std::optional<double> fixedCost = mspiFloat(task, "FixedCost"))
            element->addChildElementWithName("static-cost", mspiFormat("%f", *fixedCost));

    if (std::optional<std::string> notes = mspiString(task, "Notes"))
        if (Ref<HNMSPCXMLElement> note = HNMSPINoteMapper().newNoteFromMSPNotes(*notes))
            element->addChild(note);

    MSPICustomFieldValues values = mspiCustomFieldValues(task);
    if (!values.empty()) {
        HNMSPIUserDataMapper userDataMapper(userDataTOCElements_);
        if (Ref<HNMSPCXMLElement> userData = userDataMapper.newUserDataFromDictionary(values))
            element->addChild(userData);
        userDataChanged_ = userDataMapper.setUserDataTOCElementsForTag(std::string("task-user-data-keys"), values);
    }

    if (mspTaskUID_ > 0) {
        Error error;
        for (const Value& value : task.objectsForXQuery("PredecessorLink", &error)) {
            Ref<HNMSPISinglePredecessorLinkReader> link = xqObjectAs<HNMSPISinglePredecessorLinkReader>(value);
            mspiAssert(link != nullptr, "Expected MSPISinglePredecessorLinkReader as a PredecessorLink object.");
            std::optional<int64_t> predecessor = mspiInt(*link, "PredecessorUID");
            if (!predecessor || *predecessor < 0)
                continue;
            std::string predecessorText = mspiFormat("%ld", long(*predecessor));
            Error lookup;
            Value found = mapper_.mspProjectQuery().singleObjectForXQuery("Tasks/Task[UID=" + predecessorText + "]", &lookup);
            if (found.isNull() || lookup.isSet())
                continue;
            Ref<HNMSPCXMLElement> prerequisite = element->addChildElementWithName("prerequisite-task");
            prerequisite->setAttributeWithName("idref", mapper_.idMapper()->taskIdFromMspdiUID(predecessorText));
            if (std::optional<int64_t> kind = mspiInt(*link, "Type")) {
                static const char* const kinds[] = {"FF", "FS", "SF", "SS"};
                if (*kind >= 0 && *kind <= 3)
                    prerequisite->setAttributeWithName("kind", std::string_view(kinds[*kind]));
            }
            std::optional<int64_t> lagFormat = mspiInt(*link, "LagFormat");
            bool percentage = lagFormat && (*lagFormat == 19 || *lagFormat == 20);
            bool elapsedLag = lagFormat && *lagFormat % 2 == 0;
            std::optional<int64_t> lag = mspiInt(*link, "LinkLag");
            if (!lag || *lag == 0)
                continue;
            Ref<HNMSPCXMLElement> leadTime = prerequisite->addChildElementWithName(
                "lead-time", percentage ? mspiFormat("%f", double(*lag) / 100) : mspiFormat("%ld", long(*lag * 6)));
            leadTime->setAttributeWithName("is-percentage", std::string_view(percentage ? "true" : "false"));
            if (elapsedLag)
                leadTime->setAttributeWithName("elapsed", mapElapsedDuration(*lag * 6, *lagFormat, nullptr));
        }
    }

    if (constraintDate && constraintType >= 4 && constraintType <= 7) {
        static const char* const names[] = {"start-no-earlier-than", "start-no-later-than", "end-no-earlier-than",
                                            "end-no-later-than"};
        if (std::optional<std::string> date = DT::mspdiToZklxDateTime(*constraintDate))
            element->addChildElementWithName(names[constraintType - 4], *date);
    }

    if (preHammock)
        mapper_.hammockMapper()->addPreHammockTaskWithName(taskId);
    if (postHammock)
        mapper_.hammockMapper()->addPostHammockTaskWithName(taskId);
    if (hammock)
        mapper_.hammockMapper()->addHammockTask(element);
    return element;
}

} // namespace zk
