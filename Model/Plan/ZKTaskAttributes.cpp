// The task's type texts, its attribute table with its lookups, and the
// values that compare a task with its counterpart in a baseline.

#include "Model/Plan/ZKTask.h"

#include "Model/Formatting/ZKCostFormatter.h"
#include "Model/Formatting/ZKDependencyFormatter.h"
#include "Model/Formatting/ZKPercentageFormatter.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKProjectItemAttributeSet.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace zk {

const char* const ZKTitle = "Title";
const char* const ZKFullTitle = "Full Title";
const char* const ZKID = "ID";
const char* const ZKWBSNumber = "WBS Number";
const char* const ZKTaskTypeString = "Task Type";
const char* const ZKStartDate = "Start";
const char* const ZKEndDate = "End";
const char* const ZKStartConstraint = "Constraint Start";
const char* const ZKEndAfterConstraint = "End After";
const char* const ZKEndConstraint = "Constraint End";
const char* const ZKStartBeforeConstraint = "Start Before";
const char* const ZKTime = "Time";
const char* const ZKEffort = "Effort";
const char* const ZKMinEffortEstimate = "Min Effort Estimate";
const char* const ZKExpectedEffortEstimate = "Expected Effort Estimate";
const char* const ZKMaxEffortEstimate = "Max Effort Estimate";
const char* const ZKEffortDone = "Effort Done";
const char* const ZKEffortRemaining = "Remaining Effort";
const char* const ZKPriority = "Priority";
const char* const ZKCompleted = "%Done";
const char* const ZKCost = "Cost";
const char* const ZKAssignmentCost = "Resources Cost";
const char* const ZKTaskTotalCost = "Total Task Cost";
const char* const ZKAssigned = "Assigned";
const char* const ZKStartPlan = "Planned Start";
const char* const ZKEndPlan = "Planned End";
const char* const ZKPrerequisiteNumbers = "Prerequisites";
const char* const ZKDependentNumbers = "Dependents";
const char* const ZKViolations = "Violations";
const char* const ZKStatus = "Status";
const char* const ZKStartVariance = "Start Variance";
const char* const ZKEndVariance = "End Variance";
const char* const ZKFreeSlack = "Free Slack";
const char* const ZKTotalSlack = "Total Slack";
const char* const ZKAttachments = "Attachments";
const char* const ZKTaskLevel = "Task Level";
const char* const ZKResourceLeveledDate = "Resource Leveled Date";
const char* const ZKNoEarlierThanConstraint = "noEarlierThanConstraintDate";
const char* const ZKNoLaterThanConstraint = "noLaterThanConstraintDate";

namespace {

// A key without a translation answers the fallback.
std::string localizedOr(std::string_view key, std::string_view fallback)
{
    std::string text = localizedString(key, "ZarvikModel");
    return text == key ? std::string(fallback) : text;
}

std::atomic<bool> splitsShownAsGroups{false};

struct TypeTexts {
    const char* string;
    const char* display;
    const char* displayFallback;
    const char* plural;
};

constexpr TypeTexts typeTexts[] = {
    {"taskTypeTask", "Task", "task", "Tasks"},
    {"taskTypeMilestone", "Milestone", "milestone", "Milestones"},
    {"taskTypeGroup", "Group", "group", "Groups"},
    {"taskTypeHammock", "Hammock", "hammock", "Hammocks"},
};

const TypeTexts* textsFor(uint64_t taskType)
{
    if (taskType < std::size(typeTexts))
        return &typeTexts[taskType];
    ZK_NOT_REACHED("unknown task type " + std::to_string(taskType));
    return nullptr;
}

std::string_view stripPrefix(std::string_view key, std::string_view prefix)
{
    return key.starts_with(prefix) ? key.substr(prefix.size()) : key;
}

// Amounts of money as a column shows them: through a cost formatter (the
// project currency's display formatter, or a plain decimal one while the
// project has chosen no currency). An estimate with no end in sight
// (infinite, or not a number) shows nothing rather than a symbol.
class AmountFormatter final : public Formatter {
public:
    explicit AmountFormatter(Ref<ZKCurrency> currency) : currency_(std::move(currency)) {}

    std::string stringForObjectValue(const Value& value) const override
    {
        if (!value.isNumber() || !std::isfinite(value.doubleValue()))
            return {};
        return costFormatter().stringForObjectValue(value.doubleValue());
    }

    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override
    {
        double amount = 0;
        if (!costFormatter().getObjectValue(&amount, forString, errorDescription))
            return false;
        if (obj)
            *obj = Value(amount);
        return true;
    }

protected:
    ~AmountFormatter() override = default;

private:
    const ZKCostFormatter& costFormatter() const
    {
        if (currency_)
            return currency_->displayFormatter();
        static const Ref<ZKCostFormatter> decimal = make<ZKCostFormatter>();
        return *decimal;
    }

    Ref<ZKCurrency> currency_;
};

Ref<Formatter> amountFormatterForScenario(ZKScenario* scenario)
{
    ZKProject* project = scenario ? scenario->project() : nullptr;
    return make<AmountFormatter>(project ? project->selectedCurrency() : nullptr);
}

// Completion days of the simulation (midnight of the day) as calendar dates
// of the shared calendar, "yyyy-MM-dd". Reads the same form back.
class CompletionDayFormatter final : public Formatter {
public:
    std::string stringForObjectValue(const Value& value) const override
    {
        if (value.isDate())
            return format().stringFromDate(value.dateValue());
        if (Ref<ZKDateTime> date = dateTimeFromValue(value))
            return format().stringFromDate(date->nsDate());
        return {};
    }

    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override
    {
        std::optional<SystemDate> date = format().dateFromString(forString);
        if (!date) {
            if (errorDescription)
                *errorDescription = localizedString("Invalid date", "ZarvikModel");
            return false;
        }
        if (obj)
            *obj = Value(*date);
        return true;
    }

protected:
    ~CompletionDayFormatter() override = default;

private:
    static const DateFormatter& format()
    {
        static const DateFormatter formatter("yyyy-MM-dd");
        return formatter;
    }
};

} // namespace

std::string ZKTask::stringForTaskType(uint64_t taskType)
{
    const TypeTexts* texts = textsFor(taskType);
    return texts ? texts->string : std::string();
}

uint64_t ZKTask::taskTypeForString(std::string_view string)
{
    // The order of the tests is the order in which the texts are tried.
    constexpr uint64_t order[] = {StandardTask, Group, Milestone, Hammock};
    for (uint64_t type : order) {
        const TypeTexts& texts = typeTexts[type];
        if (string == localizedString(texts.display, "ZarvikModel") || string == texts.string)
            return type;
    }
    return ~uint64_t(0);
}

uint64_t ZKTask::taskTypeForScriptingType(std::string_view string)
{
    if (string == "milestone task")
        return Milestone;
    if (string == "group task")
        return Group;
    // Scripts written against the older misspelt name keep working.
    if (string == "hammock task" || string == "hamoock task")
        return Hammock;
    return StandardTask;
}

std::string ZKTask::displayStringForTaskType(uint64_t taskType)
{
    const TypeTexts* texts = textsFor(taskType);
    return texts ? localizedOr(texts->display, texts->displayFallback) : std::string();
}

std::string ZKTask::pluralDisplayStringForTaskType(uint64_t taskType)
{
    const TypeTexts* texts = textsFor(taskType);
    return texts ? localizedString(texts->plural, "ZarvikModel") : std::string();
}

std::string ZKTask::displayStringForResourceAssignmentType(int32_t type)
{
    switch (type) {
    case FixedEffort:
        return localizedOr("Fixed Effort", "fixed effort");
    case FixedDuration:
        return localizedOr("Fixed Duration", "fixed duration");
    case BothFixed:
        return localizedOr("Both Fixed", "variable units");
    }
    ZK_NOT_REACHED("unknown resource assignment type " + std::to_string(type));
    return {};
}

bool ZKTask::showSplitsAsGroups()
{
    return splitsShownAsGroups.load();
}

void ZKTask::setShowSplitsAsGroups(bool show)
{
    splitsShownAsGroups.store(show);
}

std::string ZKTask::taskTypeString() const
{
    return stringForTaskType(isSplitTask_ ? StandardTask : taskType_);
}

std::string ZKTask::localizedTaskTypeString() const
{
    if (!parent())
        return localizedString("Plan", "ZarvikModel");
    if (isGroup())
        return displayStringForTaskType(Group);
    if (isMilestone())
        return displayStringForTaskType(Milestone);
    if (isHammock())
        return displayStringForTaskType(Hammock);
    return displayStringForTaskType(StandardTask);
}

std::string ZKTask::localizedPluralTaskTypeString() const
{
    if (!parent())
        return localizedString("Plans", "ZarvikModel");
    return pluralDisplayStringForTaskType(taskType_);
}

// --- Attribute table

ZKProjectItemAttributeSet& ZKTask::attributes()
{
    static const Ref<ZKProjectItemAttributeSet> set = [] {
        auto s = make<ZKProjectItemAttributeSet>();
        s->addAttributesForIdentifierToKeyDictionary({
            {ZKTitle, "title"},
            {ZKFullTitle, "fullTitle"},
            {ZKUniqueID, "objectId"},
            {ZKID, "positionalIDString"},
            {ZKWBSNumber, "wbsNumber"},
            {ZKTaskTypeString, "taskTypeString"},
            {ZKStartDate, "startDate"},
            {ZKEndDate, "endDate"},
            {ZKStartConstraint, "startAfter"},
            {ZKEndAfterConstraint, "endAfter"},
            {ZKEndConstraint, "endBefore"},
            {ZKStartBeforeConstraint, "startBefore"},
            {ZKTime, "durationNumber"},
            {ZKEffort, "effortNumber"},
            {ZKMinEffortEstimate, "minEffortEstimate"},
            {ZKExpectedEffortEstimate, "expectedEffortEstimate"},
            {ZKMaxEffortEstimate, "maxEffortEstimate"},
            {ZKEffortDone, "effortDoneNumber"},
            {ZKEffortRemaining, "effortRemainingNumber"},
            {ZKPriority, "priority"},
            {ZKCompleted, "completed"},
            {ZKCost, "staticCost"},
            {ZKAssignmentCost, "assignmentsCost"},
            {ZKTaskTotalCost, "totalCost"},
            {"chainCost", "chainCost"},
            {ZKAssigned, "assignedResourcesString"},
            {ZKStartPlan, "comparison_startDate"},
            {ZKEndPlan, "comparison_endDate"},
            {ZKPrerequisiteNumbers, "prerequisites"},
            {ZKDependentNumbers, "dependents"},
            {ZKViolations, "issues"},
            {ZKStatus, "statusDictionary"},
            {ZKNotes, "hasNote"},
            {ZKNoteContents, "notes"},
            {ZKStartVariance, "variance_startDate"},
            {ZKEndVariance, "variance_endDate"},
            {ZKFreeSlack, "freeSlack"},
            {ZKTotalSlack, "totalSlack"},
            {ZKAttachments, "attachments"},
            {ZKTaskLevel, "levelNumber"},
            {ZKResourceLeveledDate, "resourceLeveledDate"},
            {ZKNoEarlierThanConstraint, "noEarlierThanConstraintDate"},
            {ZKNoLaterThanConstraint, "noLaterThanConstraintDate"},
        });
        // "Effort" is registered twice: the identifier then finds the plain
        // "effort" attribute, while the list keeps "effortNumber" first, so
        // the localized column title still finds "effortNumber".
        s->addAttribute(ZKProjectItemAttribute::attributeWithIdentifier(ZKEffort, "effort"));
        addMonteCarloAttributes(*s);
        addEarnedValueAttributes(*s);
        // Links show as "3, 4SS, 7FF+1d": the prerequisite ends for
        // prerequisites, the dependent ends for dependents.
        s->setFormatterForIdentifiers({ZKPrerequisiteNumbers}, [](ZKScenario* scenario) -> Ref<Formatter> {
            return make<ZKDependenciesFormatter>(scenario);
        });
        s->setFormatterForIdentifiers({ZKDependentNumbers}, [](ZKScenario* scenario) -> Ref<Formatter> {
            Ref<ZKDependenciesFormatter> formatter = make<ZKDependenciesFormatter>(scenario);
            formatter->dependencyFormatter()->setShowingDependents(true);
            return formatter;
        });
        // The formatters of dates, durations, efforts and costs depend on
        // the scenario's and project's formatters; they are attached when
        // those exist. Until then the attributes use the identity formatter.
        return s;
    }();
    return *set;
}

void ZKTask::addMonteCarloAttributes(ZKProjectItemAttributeSet& set)
{
    set.addAttributesForKeys({"mc_minimumCost", "mc_averageCost", "mc_maximumCost", "mc_earliestCompletion",
                              "mc_fiftyPercentCompletion", "mc_latestCompletion"});
    set.setFormatterForIdentifiers({"mc_minimumCost", "mc_averageCost", "mc_maximumCost"},
                                   amountFormatterForScenario);
    // One shared formatter: it keeps no state and reads no scenario.
    static const Ref<Formatter> days = make<CompletionDayFormatter>();
    set.setFormatterForIdentifiers({"mc_earliestCompletion", "mc_fiftyPercentCompletion", "mc_latestCompletion"},
                                   [](ZKScenario*) { return days; });
}

void ZKTask::addEarnedValueAttributes(ZKProjectItemAttributeSet& set)
{
    set.addAttributesForKeys({"ev_budgetedCostOfWorkScheduled", "ev_budgetedCostOfWorkPerformed",
                              "ev_actualCostOfWorkPerformed", "ev_costVariance", "ev_scheduleVariance",
                              "ev_estimateAtCompletion", "ev_budgetedAtCompletion", "ev_varianceAtCompletion",
                              "ev_costPerformanceIndex", "ev_schedulePerformanceIndex", "ev_costVariancePercent",
                              "ev_scheduleVariancePercent", "ev_toCompletePerformanceIndex"});
    set.setFormatterForIdentifiers({"ev_budgetedCostOfWorkScheduled", "ev_budgetedCostOfWorkPerformed",
                                    "ev_actualCostOfWorkPerformed", "ev_costVariance", "ev_scheduleVariance",
                                    "ev_estimateAtCompletion", "ev_budgetedAtCompletion", "ev_varianceAtCompletion"},
                                   amountFormatterForScenario);
    // A new formatter on every call: callers may change the one they get.
    set.setFormatterForIdentifiers({ZKTaskEarnedValue_CVP, ZKTaskEarnedValue_SVP},
                                   [](ZKScenario*) -> Ref<Formatter> { return make<ZKPercentageFormatter>(); });
}

std::string ZKTask::keyForIdentifier(std::string_view identifier)
{
    Ref<ZKProjectItemAttribute> attribute = attributes().attributeWithIdentifier(identifier);
    return attribute ? attribute->keyPath() : std::string(identifier);
}

std::string ZKTask::identifierForKey(std::string_view key)
{
    Ref<ZKProjectItemAttribute> attribute = attributes().attributeWithKeyPath(key);
    return attribute ? attribute->identifier() : std::string(key);
}

std::optional<std::string> ZKTask::keyForLocalizedColumnTitle(std::string_view title)
{
    Ref<ZKProjectItemAttribute> attribute = attributes().attributeWithLocalizedLabel(title);
    if (!attribute)
        return std::nullopt;
    return attribute->keyPath();
}

ZKTask::ValueKind ZKTask::valueKindForIdentifier(std::string_view identifier)
{
    using Entry = std::pair<const char*, ValueKind>;
    static const Entry table[] = {
        {ZKTitle, ValueKind::Text},
        {ZKFullTitle, ValueKind::Text},
        {ZKAssigned, ValueKind::Text},
        {ZKStartDate, ValueKind::Date},
        {ZKEndDate, ValueKind::Date},
        {ZKStartPlan, ValueKind::Date},
        {ZKStartConstraint, ValueKind::Date},
        {ZKEndPlan, ValueKind::Date},
        {ZKEndConstraint, ValueKind::Date},
        {ZKResourceLeveledDate, ValueKind::Date},
        {ZKTime, ValueKind::TimeSpan},
        {ZKEffort, ValueKind::Number},
        {ZKEffortRemaining, ValueKind::Number},
        {ZKEffortDone, ValueKind::Number},
        {ZKMinEffortEstimate, ValueKind::Number},
        {ZKExpectedEffortEstimate, ValueKind::Number},
        {ZKMaxEffortEstimate, ValueKind::Number},
        {ZKCompleted, ValueKind::Number},
        {ZKPriority, ValueKind::Number},
        {ZKTaskLevel, ValueKind::Number},
        {ZKCost, ValueKind::Number},
        {ZKAssignmentCost, ValueKind::Number},
        {ZKTaskTotalCost, ValueKind::Number},
        {ZKStartVariance, ValueKind::Number},
        {ZKEndVariance, ValueKind::Number},
        {ZKFreeSlack, ValueKind::Number},
        {ZKTotalSlack, ValueKind::Number},
        {ZKPrerequisiteNumbers, ValueKind::Array},
        {ZKDependentNumbers, ValueKind::Array},
        {ZKViolations, ValueKind::Array},
        {ZKAttachments, ValueKind::Array},
        {ZKStatus, ValueKind::Dictionary},
        {ZKUniqueID, ValueKind::Number},
        {ZKNotes, ValueKind::Number},
        {ZKNoteContents, ValueKind::AttributedText},
    };
    for (const auto& [name, kind] : table) {
        if (identifier == name)
            return kind;
    }
    if (identifier.starts_with("ev_"))
        return ValueKind::Number;
    return ValueKind::Text;
}

ZKValueClass ZKTask::valueClassForIdentifier(std::string_view identifier) const
{
    if (valueKindForIdentifier(identifier) == ValueKind::Number && identifier != ZKNotes)
        return ZKValueClass::Number;
    return ZKProjectItem::valueClassForIdentifier(identifier);
}

// --- Values against a baseline

Value ZKTask::valueForComparisonKey(std::string_view key, const ZKTask& onTask, const ZKScenario& forBaseline)
{
    Ref<ZKTask> base = forBaseline.taskWithIdentifier(onTask.objectId());
    if (!base)
        return Value();
    return base->valueForKey(stripPrefix(key, "comparison_"));
}

Value ZKTask::valueForVarianceKey(std::string_view key, const ZKTask& onTask, const ZKScenario& forBaseline)
{
    const std::string_view stripped = stripPrefix(key, "variance_");
    const Value current = onTask.valueForKey(stripped);
    Ref<ZKTask> baseTask = forBaseline.taskWithIdentifier(onTask.objectId());
    const Value base = baseTask ? baseTask->valueForKey(stripped) : Value();
    if (current.isNumber() || base.isNumber()) {
        const float a = current.isNumber() ? current.floatValue() : 0.0f;
        const float b = base.isNumber() ? base.floatValue() : 0.0f;
        return Value(a - b);
    }
    Ref<ZKDateTime> currentDate = dateTimeFromValue(current);
    Ref<ZKDateTime> baseDate = dateTimeFromValue(base);
    if (!currentDate || !baseDate)
        return Value();
    Ref<ZKScenario> scenario = onTask.scenario();
    Ref<ZKSchedule> schedule = scenario ? scenario->schedule() : nullptr;
    if (!schedule)
        return Value();
    return Value(schedule->simpleWorkDivision()->durationBetweenStartDate(*baseDate, *currentDate));
}

Value ZKTask::valueForEarnedValueKey(std::string_view key, const ZKTask& onTask, const ZKScenario& forBaseline)
{
    return earnedValueForKey(key, onTask, &forBaseline);
}

} // namespace zk
