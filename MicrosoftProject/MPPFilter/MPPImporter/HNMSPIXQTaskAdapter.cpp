#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQTaskAdapter.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISingleTaskReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQAdapterSupport.h"

#include <utility>

namespace zk {

namespace {

using Reader = HNMSPISingleTaskReader;
using DateGetter = bool (Reader::*)(SystemDate*, Error*) const;
using DurationGetter = bool (Reader::*)(int64_t*, Error*) const;
using ShortGetter = bool (Reader::*)(int16_t*, Error*) const;
using TextGetter = bool (Reader::*)(std::string*, Error*) const;
using DoubleGetter = bool (Reader::*)(double*, Error*) const;
using FlagGetter = bool (Reader::*)(bool*, Error*) const;

template <class Getter>
struct Row {
    const char* name;
    Getter getter;
};

const Row<TextGetter> kTextRows[] = {
    {"Name", &Reader::taskName},
    {"Notes", &Reader::taskNotes},
    {"ManualDuration", &Reader::taskPinnedDuration},
    {"PinnedDuration", &Reader::taskPinnedDuration},
    {"ManualFinish", &Reader::taskPinnedFinish},
    {"PinnedFinish", &Reader::taskPinnedFinish},
    {"ManualStart", &Reader::taskPinnedStart},
    {"PinnedStart", &Reader::taskPinnedStart},
};

const Row<DateGetter> kDateRows[] = {
    {"ManualTaskStart", &Reader::taskManualStart},
    {"ManualTaskFinish", &Reader::taskManualFinish},
    {"ConstraintDate", &Reader::taskConstraintDate},
    {"EarlyFinish", &Reader::taskEarlyFinish},
    {"EarlyStart", &Reader::taskEarlyStart},
    {"Finish", &Reader::taskFinish},
    {"LateFinish", &Reader::taskLateFinish},
    {"LateStart", &Reader::taskLateStart},
    {"PreLeveledFinish", &Reader::taskPreLeveledFinish},
    {"PreLeveledStart", &Reader::taskPreLeveledStart},
    {"ActualFinish", &Reader::taskActualFinish},
    {"ActualStart", &Reader::taskActualStart},
    {"ScheduledFinish", &Reader::taskScheduledFinish},
    {"ScheduledStart", &Reader::taskScheduledStart},
    {"Start", &Reader::taskStart},
};

const Row<DurationGetter> kDurationRows[] = {
    {"Duration", &Reader::taskDuration},
    {"Work", &Reader::taskWork},
    {"ActualWork", &Reader::taskActualWork},
    {"RemainingWork", &Reader::taskRemainingWork},
};

// Strings and integers of 16-bit values.
const Row<ShortGetter> kShortTextRows[] = {
    {"PercentComplete", &Reader::taskPercentComplete},
    {"PercentWorkComplete", &Reader::taskPercentWorkComplete},
    {"Priority", &Reader::taskPriority},
};

const Row<ShortGetter> kShortRows[] = {
    {"ConstraintType", &Reader::taskConstraintType},
    {"OutlineLevel", &Reader::taskOutlineLevel},
    {"PercentComplete", &Reader::taskPercentComplete},
    {"PercentWorkComplete", &Reader::taskPercentWorkComplete},
    {"Priority", &Reader::taskPriority},
    {"Type", &Reader::taskType},
    {"FixedCostAccrual", &Reader::taskFixedCostAccrual},
    {"DurationUnits", &Reader::taskDurationUnits},
};

const Row<DoubleGetter> kDoubleRows[] = {
    {"FixedCost", &Reader::taskFixedCost},
    {"Cost", &Reader::taskCost},
    {"TotalCost", &Reader::taskTotalCost},
    {"ActualCost", &Reader::taskActualCost},
    {"RemainingCost", &Reader::taskRemainingCost},
};

const Row<FlagGetter> kFlagRows[] = {
    {"IsNull", &Reader::taskIsNull},
    {"Manual", &Reader::taskManual},
    {"Summary", &Reader::taskSummary},
    {"Estimated", &Reader::taskEstimated},
    {"EffortDriven", &Reader::taskEffortDriven},
    {"Milestone", &Reader::taskMilestone},
    {"Hammock", &Reader::taskHammock},
    {"PreHammock", &Reader::taskPreHammock},
    {"PostHammock", &Reader::taskPostHammock},
    {"DurationIsElapsed", &Reader::taskDurationIsElapsed},
};

template <class Getter, size_t N>
const Row<Getter>* findRow(const Row<Getter> (&rows)[N], std::string_view name)
{
    for (const Row<Getter>& row : rows)
        if (name == row.name)
            return &row;
    return nullptr;
}

} // namespace

HNMSPIXQTaskAdapter::HNMSPIXQTaskAdapter(HNMSPIXQResponder* reader)
    : HNMSPIXQAdapter(xqCheckedReader<HNMSPISingleTaskReader>(reader, "MSPIXQTaskAdapter"))
{
}

HNMSPISingleTaskReader* HNMSPIXQTaskAdapter::typedReader() const
{
    return static_cast<HNMSPISingleTaskReader*>(reader());
}

ValueArray HNMSPIXQTaskAdapter::objectsForXQuery(std::string_view xquery, Error* error)
{
    std::vector<MSPXQComponent> components;
    parseXQuery(xquery, components);
    if (!components.empty()) {
        const std::string& name = components[0].name;
        if (name == "PredecessorLink" || name == "ExtendedAttribute") {
            xqAssertNoPredicate(components[0]);
            xqAssertSingleComponent(components, xquery);
            if (name == "PredecessorLink")
                return xqObjectValues(typedReader()->predecessorLinkReaders());
            std::vector<Ref<HNMSPISingleExtendedAttribute>> fields;
            typedReader()->taskCustomFields(&fields, error);
            return xqObjectValues(fields);
        }
    }
    HNMSPIXQAdapter::objectsForXQuery(xquery, error);
    return {};
}

Value HNMSPIXQTaskAdapter::singleObjectForXQuery(std::string_view xquery, Error* error)
{
    if (xquery == "PreLeveledStart" || xquery == "PreLeveledFinish") {
        std::optional<std::string> text = stringValueForXQuery(xquery, error);
        return text ? Value(std::move(*text)) : Value();
    }
    return HNMSPIXQAdapter::singleObjectForXQuery(xquery, error);
}

std::optional<std::string> HNMSPIXQTaskAdapter::stringValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleTaskReader* task = typedReader();
    // Names are compared in the order of the MSPDI vocabulary tables; the
    // first equal name wins.
    if (const auto* row = findRow(kTextRows, xquery)) {
        std::string text;
        if (!(task->*row->getter)(&text, error))
            return std::nullopt;
        return text;
    }
    if (xquery == "ID" || xquery == "UID") {
        int32_t number = 0;
        bool found = xquery == "ID" ? task->taskID(&number, error) : task->taskUID(&number, error);
        return found ? std::optional(xqDecimal(number)) : std::nullopt;
    }
    if (const auto* row = findRow(kDateRows, xquery)) {
        SystemDate date;
        if (!(task->*row->getter)(&date, error))
            return std::nullopt;
        return xqDateText(date);
    }
    if (const auto* row = findRow(kDurationRows, xquery)) {
        int64_t microseconds = 0;
        if (!(task->*row->getter)(&microseconds, error))
            return std::nullopt;
        return xqDurationText(microseconds);
    }
    if (const auto* row = findRow(kShortTextRows, xquery)) {
        int16_t number = 0;
        if (!(task->*row->getter)(&number, error))
            return std::nullopt;
        return xqDecimal(number);
    }
    return HNMSPIXQAdapter::stringValueForXQuery(xquery, error);
}

int64_t HNMSPIXQTaskAdapter::intValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleTaskReader* task = typedReader();
    if (const auto* row = findRow(kShortRows, xquery)) {
        int16_t number = 0;
        return (task->*row->getter)(&number, error) ? number : 0;
    }
    if (xquery == "UID") {
        int32_t number = 0;
        return task->taskUID(&number, error) ? number : 0;
    }
    return HNMSPIXQAdapter::intValueForXQuery(xquery, error);
}

double HNMSPIXQTaskAdapter::floatValueForXQuery(std::string_view xquery, Error* error)
{
    HNMSPISingleTaskReader* task = typedReader();
    if (const auto* row = findRow(kDoubleRows, xquery)) {
        double number = 0;
        return (task->*row->getter)(&number, error) ? number : 0.0;
    }
    if (xquery == "PercentComplete" || xquery == "PercentWorkComplete") {
        int16_t number = 0;
        bool found = xquery == "PercentComplete" ? task->taskPercentComplete(&number, error)
                                                 : task->taskPercentWorkComplete(&number, error);
        return found ? double(number) : 0.0;
    }
    return HNMSPIXQAdapter::floatValueForXQuery(xquery, error);
}

bool HNMSPIXQTaskAdapter::boolValueForXQuery(std::string_view xquery, Error* error)
{
    if (const auto* row = findRow(kFlagRows, xquery)) {
        bool flag = false;
        return (typedReader()->*row->getter)(&flag, error) && flag;
    }
    if (xquery == "Pinned") {
        // A pinned text of any of the three kinds marks the task; the
        // look-ups keep their errors to themselves.
        for (const char* name : {"PinnedStart", "PinnedFinish", "PinnedDuration"}) {
            Error ownError;
            std::optional<std::string> text = stringValueForXQuery(name, &ownError);
            if (text && !text->empty())
                return true;
        }
        return false;
    }
    return HNMSPIXQAdapter::boolValueForXQuery(xquery, error);
}

} // namespace zk
