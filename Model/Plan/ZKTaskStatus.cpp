// Due status, comparators, change announcements and the key-value
// fallbacks through which attribute identifiers read as keys.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTextStorage.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSStyle.h"

#include <algorithm>

#include <charconv>

namespace zk {

const char* const ZKStatusToolTipKey = "Status tool tip";
const char* const ZKAbridgedStatusKey = "Abridged Status";
const std::string ZKTaskDidChangeNotification = "ZKTaskDidChangeNotification";

namespace {

std::string localizedStatusOr(std::string_view key, std::string_view fallback)
{
    std::string text = localizedModelText(key);
    return text == key ? std::string(fallback) : text;
}

// Read on the main thread only, like everything that asks for a status.
std::function<int64_t()>& todayProvider()
{
    static std::function<int64_t()> provider;
    return provider;
}

bool containsUncompletedMilestone(const ZKTask& task)
{
    if (task.isMilestone() && task.effortDone() != 1)
        return true;
    if (const auto& items = task.children()) {
        for (const auto& child : *items) {
            if (const auto* subtask = dynamic_cast<const ZKTask*>(child.get());
                subtask && containsUncompletedMilestone(*subtask))
                return true;
        }
    }
    return false;
}

int sign(double difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

// --- Status

void ZKTask::setTodayProvider(std::function<int64_t()> provider)
{
    todayProvider() = std::move(provider);
}

int64_t ZKTask::todayDayNumber()
{
    if (const auto& provider = todayProvider())
        return provider();
    return ZKDateTime::today()->dayNumber();
}

int64_t ZKTask::daysUntilDue() const
{
    return engine_->endDate ? engine_->endDate->dayNumber() - todayDayNumber() : 0;
}

ZKTask::Status ZKTask::status() const
{
    if (effort_ == 0 && effortDone_ == 1)
        return Completed;
    if (effort_ > 0 && effortDone_ >= effort_ && !containsUncompletedMilestone(*this))
        return Completed;
    if (effort_ == 0 && taskType_ != StandardTask && !containsUncompletedMilestone(*this))
        return Completed;
    Ref<ZKScenario> s = scenario();
    if (!s || s->hasGenericDates() || isLoading() || isPrototype() || !engine_->endDate)
        return NoStatus;
    const int64_t d = daysUntilDue();
    if (d == 0)
        return DueToday;
    if (d >= 1 && d <= 4)
        return AlmostDue;
    if (d < 0)
        return PastDue;
    return NoStatus;
}

std::string ZKTask::displayStringForStatus(int32_t status)
{
    switch (status) {
    case AlmostDue:
        return localizedStatusOr("Almost Due", "due soon");
    case DueToday:
        return localizedStatusOr("Due Today", "due in less than one day");
    case PastDue:
        return localizedStatusOr("Past Due", "overdue");
    default:
        return {};
    }
}

ValueDictionary ZKTask::statusDictionary() const
{
    const Status s = status();
    std::string tip = localizedModelText("Status");
    std::string text;
    const int64_t d = daysUntilDue();
    switch (s) {
    case DueToday:
        text = localizedModelText("Due in < 1 day");
        break;
    case AlmostDue:
        text = formatLocalized(localizedModelText(d > 1 ? "Due in %d days" : "Due in %d day"), {std::to_string(d)});
        break;
    case PastDue:
        if (d == -1)
            text = formatLocalized(localizedModelText("Overdue by %d day"), {"1"});
        else if (d < -1)
            text = formatLocalized(localizedModelText("Overdue by %d days"), {std::to_string(-d)});
        else
            text = localizedModelText("Overdue by < 1 day");
        break;
    case Completed:
        text = localizedModelText("Completed");
        break;
    case NoStatus:
        break;
    }
    if (s == DueToday || s == AlmostDue || s == PastDue)
        tip = formatLocalized(localizedModelText("This task is %@"), {text});
    ValueDictionary dict;
    dict[ZKStatus] = Value(int(status()));
    dict[ZKStatusToolTipKey] = Value(tip);
    dict[ZKAbridgedStatusKey] = Value(text);
    return dict;
}

// --- Comparators

int ZKTask::compareByPosition(const ZKTask& other) const
{
    const int32_t a = numericalOrder();
    const int32_t b = other.numericalOrder();
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A task without a computed date sorts after the dated ones.
int ZKTask::compareByStartDate(const ZKTask& other) const
{
    if (engine_->startDate && other.engine_->startDate) {
        if (int c = engine_->startDate->compare(*other.engine_->startDate))
            return c;
    } else if (engine_->startDate || other.engine_->startDate) {
        return engine_->startDate ? -1 : 1;
    }
    return compareByPosition(other);
}

int ZKTask::compareByEndDate(const ZKTask& other) const
{
    if (engine_->endDate && other.engine_->endDate) {
        if (int c = other.engine_->endDate->compare(*engine_->endDate))
            return c;
    } else if (engine_->endDate || other.engine_->endDate) {
        return engine_->endDate ? -1 : 1;
    }
    return compareByPosition(other);
}

int ZKTask::compareByEffort(const ZKTask& other) const
{
    return sign(effort_ - other.effort_);
}

int ZKTask::compareByPriority(const ZKTask& other) const
{
    Ref<ZKScenario> s = scenario();
    const bool fixedEnd = s && s->hasFixedEndDate();
    if (scheduleType_ == other.scheduleType_) {
        if (priority_ != other.priority_)
            return priority_ > other.priority_ ? -1 : 1;
        const int byPosition = compareByPosition(other);
        return fixedEnd ? -byPosition : byPosition;
    }
    return (scheduleType_ == AsLateAsPossible) == fixedEnd ? -1 : 1;
}

int ZKTask::compareByReversePriority(const ZKTask& other) const
{
    return -compareByPriority(other);
}

void ZKTask::setComputedDates(Ref<ZKDateTime> start, Ref<ZKDateTime> end)
{
    const bool startChanges = !(start ? start->isEqualToDate(engine_->startDate.get()) : !engine_->startDate);
    const bool endChanges = !(end ? end->isEqualToDate(engine_->endDate.get()) : !engine_->endDate);
    if (startChanges)
        willChangeValueForKey("startDate");
    if (endChanges)
        willChangeValueForKey("endDate");
    engine_->startDate = std::move(start);
    engine_->endDate = std::move(end);
    if (endChanges)
        didChangeValueForKey("endDate");
    if (startChanges)
        didChangeValueForKey("startDate");
    checkStyle();
}

// --- Styles

std::vector<Ref<VSStyle>> ZKTask::cascadeStyles() const
{
    ZKProject* p = project();
    if (!p)
        return {};
    Ref<VSStyle> style;
    switch (isSplitTask_ ? StandardTask : taskType_) {
    case Milestone:
        style = p->milestoneTaskStyle();
        break;
    case Group:
        style = p->groupTaskStyle();
        break;
    case StandardTask:
    case Hammock: {
        const Status s = status();
        style = s == Completed ? p->completedTaskStyle()
            : s == PastDue     ? p->overdueTaskStyle()
                               : p->standardTaskStyle();
        break;
    }
    default:
        return {};
    }
    if (!style)
        return {};
    return {style};
}

void ZKTask::checkStyle()
{
    const Ref<VSStyle>& own = storedStyle();
    if (!own || !scenario() || !engine_->endDate)
        return;
    std::vector<Ref<VSStyle>> cascade = cascadeStyles();
    const auto& current = own->cascadeStyles();
    const bool same = std::equal(cascade.begin(), cascade.end(), current.begin(), current.end(),
                                 [](const Ref<VSStyle>& a, const Ref<VSStyle>& b) { return a.get() == b.get(); });
    if (same)
        return;
    // The look follows the plan's state; it is no edit of the user's.
    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    willChangeValueForKey("style");
    own->setCascadeStyles(std::move(cascade));
    didChangeValueForKey("style");
    if (undo)
        undo->enableUndoRegistration();
}

// --- Announcements

bool ZKTask::announcementsSuppressed() const
{
    if (isLoading())
        return true;
    const ZKScenario* s = scenarioPeek();
    return s && s->isLevelingResources();
}

void ZKTask::willChangeValueForKey(std::string_view key)
{
    if (announcementsSuppressed())
        return;
    ZKProjectItem::willChangeValueForKey(key);
    if (key == "childrenSet") {
        if (Ref<ZKProjectItem> root = rootItem())
            root->willChangeValueForKey("leafDescendentSet");
    }
    NotificationCenter::defaultCenter().post(ZKTaskDidChangeNotification, this);
}

void ZKTask::didChangeValueForKey(std::string_view key)
{
    if (announcementsSuppressed())
        return;
    ZKProjectItem::didChangeValueForKey(key);
    if (key == "childrenSet") {
        if (Ref<ZKProjectItem> root = rootItem())
            root->didChangeValueForKey("leafDescendentSet");
    }
}

void ZKTask::willChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                   const ValueArray& usingObjects)
{
    if (announcementsSuppressed())
        return;
    ZKProjectItem::willChangeValueForKey(key, withSetMutation, usingObjects);
    if (key == "childrenSet") {
        if (Ref<ZKProjectItem> root = rootItem())
            root->willChangeValueForKey("leafDescendentSet");
    }
}

void ZKTask::didChangeValueForKey(std::string_view key, KeyValueSetMutation withSetMutation,
                                  const ValueArray& usingObjects)
{
    if (announcementsSuppressed())
        return;
    ZKProjectItem::didChangeValueForKey(key, withSetMutation, usingObjects);
    if (key == "childrenSet") {
        if (Ref<ZKProjectItem> root = rootItem())
            root->didChangeValueForKey("leafDescendentSet");
    }
}

void ZKTask::beginEditing()
{
    const unsigned count = (editingCount() + 1) & 7u;
    taskFlags_ = (taskFlags_ & ~EditingCountMask) | (count << 4);
}

void ZKTask::endEditing()
{
    const unsigned count = (editingCount() + 7) & 7u;
    taskFlags_ = (taskFlags_ & ~EditingCountMask) | (count << 4);
}

// --- Key-value fallbacks

namespace {

template <class T>
Value objectsValue(const std::vector<Ref<T>>& objects)
{
    ValueArray items;
    items.reserve(objects.size());
    for (const Ref<T>& object : objects)
        items.push_back(Value(Ref<Object>(object)));
    return Value(std::move(items));
}

} // namespace

Value ZKTask::realValueForUndefinedKey(std::string_view key) const
{
    if (key == "startConstraintDate")
        key = ZKStartConstraint;
    else if (key == "endConstraintDate")
        key = ZKEndConstraint;

    if (key == ZKTitle)
        return Value(title());
    if (key == ZKFullTitle) {
        std::optional<std::string> full = fullTitle();
        return full ? Value(*full) : Value();
    }
    if (key == ZKUniqueID)
        return Value(parent() ? int64_t(objectId()) : int64_t(0));
    if (key == ZKWBSNumber)
        return Value(wbsNumber());
    if (key == ZKID)
        return Value(positionalIDString());
    if (key == ZKTaskTypeString)
        return Value(taskTypeString());
    if (key == ZKStartDate)
        return boxDateTime(startDate());
    if (key == ZKEndDate)
        return boxDateTime(endDate());
    if (key == ZKEffort || key == ZKEffortDone || key == ZKEffortRemaining || key == ZKTime) {
        if (isMilestone())
            return Value();
        if (key == ZKEffort)
            return Value(effort_);
        if (key == ZKEffortDone)
            return Value(effortDone_);
        if (key == ZKEffortRemaining)
            return Value(effortRemaining());
        return Value(duration());
    }
    if (key == ZKPriority)
        return isStandardTask() ? Value(priority_) : Value();
    if (key == ZKCompleted)
        return Value(completed());
    if (key == ZKCost)
        return Value(staticCost_);
    if (key == ZKAssignmentCost)
        return Value(assignmentsCost());
    if (key == ZKTaskTotalCost || key == "Total Cost")
        return Value(totalCost());
    if (key == ZKAssigned)
        return Value(assignedResourcesString());
    if (key == ZKStartConstraint)
        return noEarlierThanConstrainedTaskEnd_ == 0 ? boxDateTime(noEarlierThanConstraintDate_) : Value();
    if (key == ZKEndAfterConstraint)
        return noEarlierThanConstrainedTaskEnd_ == 1 ? boxDateTime(noEarlierThanConstraintDate_) : Value();
    if (key == ZKStartBeforeConstraint)
        return noLaterThanConstrainedTaskEnd_ == 0 ? boxDateTime(noLaterThanConstraintDate_) : Value();
    if (key == ZKEndConstraint)
        return noLaterThanConstrainedTaskEnd_ == 1 ? boxDateTime(noLaterThanConstraintDate_) : Value();
    if (key == ZKResourceLeveledDate)
        return boxDateTime(resourceLeveledDate_);
    if (key == ZKPrerequisiteNumbers || key == "Dependencies")
        return objectsValue(prerequisites());
    if (key == ZKDependentNumbers)
        return objectsValue(dependents());
    if (key == ZKViolations)
        return objectsValue(issues());
    if (key == ZKStatus)
        return Value(statusDictionary());
    if (key == ZKNoteContents)
        return Value(Ref<Object>(const_cast<ZKTask*>(this)->notes()));
    if (key == ZKAttachments) {
        ValueArray items;
        for (const auto& attachment : attachments())
            items.push_back(Value(Ref<Object>(attachment)));
        return Value(std::move(items));
    }
    if (key == ZKTaskLevel)
        return Value(level());
    if (key == ZKFreeSlack)
        return Value(freeSlack());
    if (key == ZKTotalSlack)
        return Value(totalSlack());
    return ZKProjectItem::valueForUndefinedKey(key);
}

Value ZKTask::valueForUndefinedKey(std::string_view key) const
{
    Value value = realValueForUndefinedKey(key);
    if (value.isObject() && dynamic_cast<ZKBoxedDateTime*>(value.objectValue().get())) {
        if (Ref<ZKDateTime> date = dateTimeFromValue(value))
            return Value(date->nsDate());
    }
    return value;
}

void ZKTask::setNilValueForKey(std::string_view key)
{
    static const char* const numberKeys[] = {"completed", "staticCost", "duration", "effort",
                                             "minEffortEstimate", "expectedEffortEstimate", "maxEffortEstimate",
                                             "effortDone", "effortRemaining", "durationDone"};
    for (const char* name : numberKeys) {
        if (key == name) {
            setValue(Value(0.0f), key);
            return;
        }
    }
    if (key == "isSplittableTask" || key == "isSplitTask") {
        setValue(Value(false), key);
        return;
    }
    if (key == "priority") {
        setValue(Value(0), key);
        return;
    }
    ZKProjectItem::setNilValueForKey(key);
}

// --- Archive texts of dates

namespace {

// Made once; each reads the shared calendar at every call.
const DateFormatter& archivalDateFormatter()
{
    static const DateFormatter formatter("yyyyMMddHHmmss");
    return formatter;
}

const DateFormatter& oldArchivalDateFormatter()
{
    static const DateFormatter formatter("yyyyMMddHHmm");
    return formatter;
}

std::optional<int64_t> integerOf(std::string_view text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::string ZKTask::archiveStringForDate(const ZKDateTime& date) const
{
    Ref<ZKScenario> s = scenario();
    if (!s || !s->hasGenericDates())
        return archivalDateFormatter().stringFromDate(date.nsDate());
    const DateComponents c = Calendar::cachedCalendar().componentsFrom(
        CalendarUnitDay | CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond,
        ZKScenario::genericStartDate()->nsDate(), date.nsDate());
    return "T" + std::to_string(c.day.value_or(0)) + ":" + std::to_string(c.hour.value_or(0)) + ":"
        + std::to_string(c.minute.value_or(0)) + ":" + std::to_string(c.second.value_or(0));
}

Ref<ZKDateTime> ZKTask::dateForArchiveString(std::string_view string)
{
    if (string.empty())
        return nullptr;
    if (string.front() == 'T') {
        std::vector<int64_t> parts;
        std::string_view rest = string.substr(1);
        while (true) {
            const size_t colon = rest.find(':');
            std::optional<int64_t> part = integerOf(rest.substr(0, colon));
            // Beyond these the date leaves the range of day numbers anyway.
            if (!part || *part < -1000000000 || *part > 1000000000)
                return nullptr;
            parts.push_back(*part);
            if (colon == std::string_view::npos)
                break;
            rest = rest.substr(colon + 1);
        }
        if (parts.size() != 3 && parts.size() != 4)
            return nullptr;
        DateComponents c;
        c.day = parts[0];
        c.hour = parts[1];
        c.minute = parts[2];
        if (parts.size() == 4)
            c.second = parts[3];
        const SystemDate date =
            Calendar::cachedCalendar().dateByAddingComponents(c, ZKScenario::genericStartDate()->nsDate());
        return make<ZKDateTime>(date);
    }
    std::optional<SystemDate> date = archivalDateFormatter().dateFromString(string);
    if (!date)
        date = oldArchivalDateFormatter().dateFromString(string);
    if (!date)
        return nullptr;
    return make<ZKDateTime>(*date);
}

} // namespace zk
