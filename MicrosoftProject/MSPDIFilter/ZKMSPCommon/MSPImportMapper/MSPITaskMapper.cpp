#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPITaskMapper.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIExtendedAttributes.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIXMLSupport.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIProjectMapper.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPImportMapper/MSPIQueries.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

namespace {

using Utilities = HNMSPIDateTimeUtilities;

std::optional<std::string> converted(const std::optional<std::string>& mspdi)
{
    return mspdi ? Utilities::mspdiToZklxDateTime(*mspdi) : std::nullopt;
}

bool isLater(const std::string& first, const std::string& second)
{
    return Utilities::compareMspdiDateTime(first, second) == MSPComparisonResult::Descending;
}

} // namespace

Ref<HNMSPCXMLElement> MSPITaskMapper::newTaskFromMSPTask(HNMSPCXMLElement& task)
{
    Ref<HNMSPCXMLElement> element = HNMSPCXMLNode::elementWithName("task");
    if (!mspQueryText(task, "UID"))
        mspiFailure("Failed to get UID from Task.");
    mspTaskUID_ = mspQueryInt(task, "UID").value_or(0);
    element->setAttributeWithName("id", mapper_.idMapper().taskIdFromMspdiUID(std::to_string(mspTaskUID_)));
    if (mspTaskUID_ > 0 && mspTaskUID_ > mapper_.mspTaskMaxId())
        mapper_.mspTaskMaxId() = mspTaskUID_;

    std::optional<std::string> name = mspQueryText(task, "Name");
    if (name)
        element->addChildElementWithName("title", *name);

    std::optional<std::string> startText = mspQueryText(task, "Start");
    std::optional<std::string> finishText = mspQueryText(task, "Finish");
    std::optional<std::string> start = converted(startText);
    std::optional<std::string> finish = converted(finishText);
    std::optional<std::string> duration = mspQueryText(task, "Duration");
    int64_t durationSeconds = duration ? std::max<int64_t>(Utilities::mspdiDurationInSecs(*duration), 0) : 0;
    std::optional<std::string> work = mspQueryText(task, "Work");
    logInfo(mspFormat("  Mapping Task(UID=%s): %s...", std::to_string(mspTaskUID_).c_str(), name.value_or("").c_str()));
    logInfo(mspFormat("    effort=%s duration=%s start=%s finish=%s ", work.value_or("(null)").c_str(),
                      duration.value_or("(null)").c_str(), startText.value_or("(null)").c_str(),
                      finishText.value_or("(null)").c_str()));

    bool summary = mspQueryBool(task, "Summary").value_or(false);
    element->addChildElementWithName("type", summary ? "group" : durationSeconds != 0 ? "task" : "milestone");

    std::optional<int64_t> constraintRead = mspQueryInt(task, "ConstraintType");
    int64_t constraintType = constraintRead.value_or(-1);
    element->addChildElementWithName("schedule-type", constraintType == 1 ? "alap" : "asap");

    bool manual = mspQueryBool(task, "Manual").value_or(false);
    bool leveled = false;
    if (task.singleObjectForXQuery("PreLeveledStart", nullptr).isObject() ||
        task.singleObjectForXQuery("PreLeveledFinish", nullptr).isObject()) {
        std::optional<std::string> source = startText;
        if (!mapper_.isBaselineScenario() && manual) {
            source = mspQueryText(task, "PinnedStart");
            if (!source)
                source = mspQueryText(task, "ManualTaskStart");
        }
        if (std::optional<std::string> leveledStart = converted(source)) {
            element->addChildElementWithName("leveled-start", *leveledStart);
            leveled = true;
        }
    }
    if (!leveled && start && constraintRead)
        element->addChildElementWithName("leveled-start", *start);

    if (std::optional<std::string> priority = mspQueryText(task, "Priority"))
        element->addChildElementWithName("priority", *priority);

    int64_t effortSeconds = durationSeconds;
    std::optional<std::string> effort;
    if (work && Utilities::mspdiDurationInSecs(*work) > 0)
        effort = Utilities::mspdiToZklxDuration(*work);
    if (effort)
        effortSeconds = Utilities::mspdiDurationInSecs(*work);
    // A group's effort is its children's: the plan reads none for a group,
    // and one written there would hide the group's children from the reader.
    if (!summary)
        element->addChildElementWithName(
            "effort", effort ? *effort : mspFormat("%lld", static_cast<long long>(durationSeconds)));

    if (std::optional<double> percent = mspQueryFloat(task, "PercentComplete"); percent && *percent > 0)
        element->addChildElementWithName("completion-percentage", mspFormat("%.02f", std::min(*percent, 100.0) / 100));
    if (std::optional<double> percent = mspQueryFloat(task, "PercentWorkComplete"); percent && *percent > 0)
        element->addChildElementWithName(
            "effort-done", mspFormat("%ld", long(std::min(*percent, 100.0) * double(effortSeconds) / 100)));

    std::optional<std::string> constraintDate;
    addLockedDates(task, *element, manual, summary, constraintType, startText, finishText, constraintDate);

    // What the task recalculates. With the effort-driven flag the file holds,
    // as the MPP import reads the same two fields: a task of fixed units or
    // fixed duration that is not effort driven recalculates its effort.
    if (std::optional<int64_t> type = mspQueryInt(task, "Type")) {
        const std::optional<bool> effortDriven = mspQueryBool(task, "EffortDriven");
        if (*type == 0)
            element->addChildElementWithName("recalculate", effortDriven == false ? "effort" : "duration");
        else if (*type == 1)
            element->addChildElementWithName("recalculate", effortDriven == true ? "units" : "effort");
        else if (*type == 2)
            element->addChildElementWithName("recalculate", "duration");
        else
            mspiFailure(mspFormat("Unexpected MSPDI Task Type: %d", int(*type)));
    }

    // MS Project XML holds costs in hundredths of the currency unit, as
    // CostPerUse: its own saves show a cost of 1 as 100.
    if (mapper_.mspSaveVersion() >= kMSPDIVersion_2007)
        if (std::optional<double> fixedCost = mspQueryFloat(task, "FixedCost"))
            element->addChildElementWithName("static-cost", mspFormat("%f", *fixedCost / 100));

    if (std::optional<std::string> notes = mspQueryText(task, "Notes"))
        element->addChild(MSPINoteMapper::newNoteFromMSPNotes(*notes));

    MSPIUserDataDictionary values = mapper_.extendedAttributes().newDictionaryWithMSPExtendedAttributes(task);
    if (!values.empty()) {
        MSPIUserDataMapper userDataMapper(mapper_.userDataTOCElements());
        if (Ref<HNMSPCXMLElement> userData = userDataMapper.newUserDataFromDictionary(values))
            element->addChild(userData);
        userDataChanged_ = userDataMapper.setUserDataTOCElementsForTag("task-user-data-keys", values);
    }

    if (mspTaskUID_ > 0)
        addDependencies(task, *element);

    if (constraintDate && constraintType >= 4 && constraintType <= 7) {
        static const char* const names[] = {"start-no-earlier-than", "start-no-later-than", "end-no-earlier-than",
                                            "end-no-later-than"};
        if (std::optional<std::string> date = Utilities::mspdiToZklxDateTime(*constraintDate))
            element->addChildElementWithName(names[constraintType - 4], *date);
    }
    return element;
}

void MSPITaskMapper::addLockedDates(HNMSPCXMLElement& task, HNMSPCXMLElement& zklxTask, bool manual, bool summary,
                                    int64_t constraintType, const std::optional<std::string>& start,
                                    const std::optional<std::string>& finish, std::optional<std::string>& constraintDate)
{
    std::optional<std::string> lockedStart;
    std::optional<std::string> lockedEnd;
    if (manual) {
        bool baseline = mapper_.isBaselineScenario();
        std::optional<std::string> startSource = baseline && start ? start : mspQueryText(task, "ManualTaskStart");
        std::optional<std::string> finishSource = baseline && finish ? finish : mspQueryText(task, "ManualTaskFinish");
        if (startSource || finishSource) {
            lockedStart = startSource ? startSource : start;
            lockedEnd = finishSource ? finishSource : finish;
        } else {
            for (const char* path : {"ManualStart", "LateStart", "EarlyStart"})
                if ((lockedStart = mspQueryText(task, path)))
                    break;
            if (!lockedStart)
                lockedStart = start;
            for (const char* path : {"ManualFinish", "LateFinish", "EarlyFinish"})
                if ((lockedEnd = mspQueryText(task, path)))
                    break;
            if (!lockedEnd)
                lockedEnd = finish;
        }
    } else {
        if (constraintType >= 2)
            constraintDate = mspQueryText(task, "ConstraintDate");
        const std::string& projectStart = projectMapper_.mspStartDate();
        const std::string& projectFinish = projectMapper_.mspFinishDate();
        if (!summary && mspScheduleFromStart_ && start && !projectStart.empty() && isLater(projectStart, *start)) {
            lockedStart = start;
            if (constraintType == 2 && constraintDate && isLater(*start, *constraintDate))
                lockedStart = constraintDate;
        } else if (constraintType == 2 && constraintDate) {
            lockedStart = constraintDate;
        }
        if (!summary && !mspScheduleFromStart_ && finish && !projectFinish.empty() && isLater(*finish, projectFinish)) {
            lockedEnd = finish;
            if (constraintType == 3 && constraintDate && isLater(*constraintDate, *finish))
                lockedEnd = constraintDate;
        } else if (constraintType == 3 && constraintDate) {
            lockedEnd = constraintDate;
        }
    }
    if (std::optional<std::string> date = converted(lockedStart))
        zklxTask.addChildElementWithName("locked-start-date", *date);
    if (std::optional<std::string> date = converted(lockedEnd))
        zklxTask.addChildElementWithName("locked-end-date", *date);
}

void MSPITaskMapper::addDependencies(HNMSPCXMLElement& task, HNMSPCXMLElement& zklxTask)
{
    static const char* const kinds[] = {"FF", "FS", "SF", "SS"};
    for (const Ref<HNMSPCXMLElement>& link : task.elementsForName("PredecessorLink")) {
        std::optional<int64_t> predecessor = mspQueryInt(*link, "PredecessorUID");
        if (!predecessor || *predecessor < 0 || !mapper_.hasTaskWithUID(*predecessor))
            continue;
        Ref<HNMSPCXMLElement> prerequisite = zklxTask.addChildElementWithName("prerequisite-task");
        prerequisite->setAttributeWithName("idref", mapper_.idMapper().taskIdFromMspdiUID(std::to_string(*predecessor)));
        if (std::optional<int64_t> type = mspQueryInt(*link, "Type"); type && *type >= 0 && *type <= 3)
            prerequisite->setAttributeWithName("kind", kinds[*type]);
        std::optional<int64_t> lagFormat = mspQueryInt(*link, "LagFormat");
        bool percentage = lagFormat && (*lagFormat == 19 || *lagFormat == 20);
        std::optional<int64_t> lag = mspQueryInt(*link, "LinkLag");
        int64_t leadSeconds = 0;
        if (!lag || *lag == 0 || __builtin_mul_overflow(*lag, int64_t(6), &leadSeconds))
            continue;
        Ref<HNMSPCXMLElement> leadTime = prerequisite->addChildElementWithName(
            "lead-time", percentage ? mspFormat("%f", double(*lag) / 100) : mspFormat("%lld", static_cast<long long>(leadSeconds)));
        leadTime->setAttributeWithName("is-percentage", percentage ? "true" : "false");
    }
}

} // namespace zk
