#include "Sync/CalDAV/ZKTasksToCalDav.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDDifference.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFTimeSpan.h"
#include "Sync/Accounts/ZKServerAccount.h"

#include <cmath>
#include <cstdlib>

namespace zk {

namespace {

std::string keyOfTask(const ZKTask& task)
{
    return std::to_string(task.objectId());
}

ValueDictionary dictionaryOfStrings(const std::map<std::string, std::string>& map)
{
    ValueDictionary result;
    for (const auto& [key, value] : map)
        result.insert_or_assign(key, Value(value));
    return result;
}

void readStrings(const ValueDictionary& cache, std::string_view key, std::map<std::string, std::string>& into)
{
    auto found = cache.find(key);
    if (found == cache.end() || !found->second.isDictionary())
        return;
    for (const auto& [name, value] : found->second.dictionaryValue())
        if (value.isString())
            into[name] = value.stringValue();
}

Ref<ZKDateTime> modelDate(SystemDate date)
{
    return make<ZKDateTime>(date);
}

} // namespace

ZKTasksToCalDav::ZKTasksToCalDav()
{
    setTaskMatchPredicate(nullptr);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    includeProjectName_ = defaults.boolForKey(ZKCalendarPubIncludeProjectName);
    includeGroupName_ = defaults.boolForKey(ZKCalendarPubIncludeGroupName);
}

ZKTasksToCalDav::ZKTasksToCalDav(const std::optional<ValueDictionary>& cacheContents) : ZKTasksToCalDav()
{
    if (!cacheContents)
        return;
    readStrings(*cacheContents, "names", names_);
    readStrings(*cacheContents, "versions", versions_);
    readStrings(*cacheContents, "sequence", sequences_);
    if (auto dates = cacheContents->find("dates"); dates != cacheContents->end() && dates->second.isDictionary())
        for (const auto& [key, value] : dates->second.dictionaryValue())
            if (value.isNumber())
                startDates_[key] = value.doubleValue();
    if (auto text = cacheContents->find("cacheString"); text != cacheContents->end() && text->second.isString())
        calendarCachingString_ = text->second.stringValue();
    if (auto last = cacheContents->find("lastSync"); last != cacheContents->end() && last->second.isString())
        lastSyncTime_ = VCDCalObject::zuluStringAsDate(last->second.stringValue());
}

ZKTasksToCalDav::~ZKTasksToCalDav()
{
    if (calendar_ && calendar_->delegate() == this)
        calendar_->setDelegate(nullptr);
}

ValueDictionary ZKTasksToCalDav::cacheContents()
{
    if (calendar_)
        calendarCachingString_ = calendar_->cachingString();
    ValueDictionary cache;
    cache.insert_or_assign("names", Value(dictionaryOfStrings(names_)));
    cache.insert_or_assign("versions", Value(dictionaryOfStrings(versions_)));
    cache.insert_or_assign("sequence", Value(dictionaryOfStrings(sequences_)));
    ValueDictionary dates;
    for (const auto& [key, seconds] : startDates_)
        dates.insert_or_assign(key, Value(seconds));
    cache.insert_or_assign("dates", Value(std::move(dates)));
    if (lastSyncTime_)
        cache.insert_or_assign("lastSync", Value(VCDCalObject::datetimeAsZuluString(*lastSyncTime_)));
    if (calendarCachingString_)
        cache.insert_or_assign("cacheString", Value(*calendarCachingString_));
    return cache;
}

void ZKTasksToCalDav::setCalendar(Ref<VCDSynchingCalendar> calendar)
{
    if (calendar_ && calendar_->delegate() == this)
        calendar_->setDelegate(nullptr);
    calendar_ = std::move(calendar);
    if (!calendar_)
        return;
    calendar_->setDelegate(this);
    std::set<std::string> keys;
    for (const auto& [key, name] : names_)
        keys.insert(key);
    calendar_->setObjects(std::move(keys));
    calendar_->setCachingString(calendarCachingString_);
}

void ZKTasksToCalDav::setTaskMatchPredicate(TaskPredicate predicate)
{
    taskMatchPredicate_ = predicate ? std::move(predicate) : [](const ZKTask& task) { return !task.isGroup(); };
}

std::set<std::string> ZKTasksToCalDav::allCalDavNames() const
{
    std::set<std::string> names;
    for (const auto& [key, name] : names_)
        names.insert(name);
    return names;
}

void ZKTasksToCalDav::cancel()
{
    if (calendar_)
        calendar_->cancel();
}

void ZKTasksToCalDav::report(const std::optional<Error>& error)
{
    if (delegate_)
        delegate_->tasksToCalDavCompleted(*this, error);
}

Ref<ZKTask> ZKTasksToCalDav::taskForKey(const std::string& key) const
{
    Ref<ZKScenario> scenario = scenario_.lock();
    if (!scenario)
        return {};
    char* end = nullptr;
    const long long identifier = std::strtoll(key.c_str(), &end, 10);
    if (end == key.c_str() || *end != '\0')
        return {};
    return scenario->taskWithIdentifier(identifier);
}

void ZKTasksToCalDav::rememberStart(const std::string& key, ZKTask& task)
{
    if (auto start = task.startDate())
        startDates_[key] = start->nsDate().timeIntervalSinceReferenceDate;
}

// Changes recorded for the task after the last good save, or not yet saved.
bool ZKTasksToCalDav::hasChangesSinceLastSync(ZKTask& task) const
{
    Ref<ZKScenario> scenario = scenario_.lock();
    ZKDifferenceEngine* engine = scenario ? scenario->taskDifferenceEngine() : nullptr;
    if (!engine)
        return false;
    if (engine->hasCurrentDifferencesForId(task.objectId()))
        return true;
    const auto& history = engine->historicChangeSets();
    for (auto set = history.rbegin(); set != history.rend(); ++set) {
        const auto& date = (*set)->date();
        if (lastSyncTime_ && date && !(*lastSyncTime_ < *date))
            continue;
        for (const auto& difference : (*set)->differences())
            if (difference->objectId() == task.objectId())
                return true;
    }
    return false;
}

// --- Publish and refresh

void ZKTasksToCalDav::publishFromScenario(const Ref<ZKScenario>& scenario)
{
    scenario_ = scenario;
    if (!calendar_ || !scenario || !scenario->rootTask()) {
        report(Error(VCDDavConnectionErrorDomain, 0, "There is no calendar to publish to."));
        return;
    }
    std::set<std::string> known;
    for (const auto& [key, name] : names_)
        known.insert(key);
    calendar_->setObjects(known);
    std::set<std::string> leftover = known;

    ZKProjectItem::Items candidates;
    scenario->rootTask()->addDescendentsMatchingPredicate(
        [this](const ZKProjectItem& item) {
            auto* task = dynamic_cast<const ZKTask*>(&item);
            return task && taskMatchPredicate_(*task);
        },
        candidates);
    for (const auto& item : candidates) {
        auto task = dynamicRefCast<ZKTask>(item);
        if (!task)
            continue;
        const std::string key = keyOfTask(*task);
        const double start = task->startDate() ? task->startDate()->nsDate().timeIntervalSinceReferenceDate : 0;
        if (leftover.erase(key)) {
            auto remembered = startDates_.find(key);
            const double before = remembered == startDates_.end() ? 0 : remembered->second;
            if (std::fabs(before - start) >= 1 || hasChangesSinceLastSync(*task))
                calendar_->updateObject(key);
        } else {
            names_[key] = scenario->scenarioUUID() + "_" + key;
            calendar_->insertObject(key);
        }
    }
    for (const auto& key : leftover)
        calendar_->deleteObject(key);
    if (!calendar_->hasPendingChanges() && calendar_->cachingString()) {
        report(std::nullopt);
        return;
    }
    saveError_.reset();
    calendar_->saveChanges();
}

void ZKTasksToCalDav::subscribeToScenario(const Ref<ZKScenario>& scenario)
{
    scenario_ = scenario;
    if (!calendar_) {
        report(Error(VCDDavConnectionErrorDomain, 0, "There is no calendar to refresh from."));
        return;
    }
    std::set<std::string> known;
    for (const auto& [key, name] : names_)
        known.insert(key);
    calendar_->setObjects(std::move(known));
    calendar_->fetchExternalChanges();
}

// --- Calendar delegate: window, names, data

std::optional<SystemDate> ZKTasksToCalDav::synchingCalendarEarliestDate(VCDSynchingCalendar&)
{
    Ref<ZKScenario> scenario = scenario_.lock();
    if (!scenario || !scenario->startDate())
        return std::nullopt;
    return scenario->startDate()->dateByAddingDays(scenario->hasFixedEndDate() ? -365 : -2)->nsDate();
}

std::optional<SystemDate> ZKTasksToCalDav::synchingCalendarLatestDate(VCDSynchingCalendar&)
{
    Ref<ZKScenario> scenario = scenario_.lock();
    if (!scenario || !scenario->endDate())
        return std::nullopt;
    return scenario->endDate()->dateByAddingDays(scenario->hasFixedEndDate() ? 2 : 365)->nsDate();
}

std::optional<Data> ZKTasksToCalDav::icsDataForObject(VCDSynchingCalendar&, const std::string& object)
{
    Ref<ZKTask> task = taskForKey(object);
    if (!task)
        return std::nullopt;
    std::string sequence = "1";
    if (auto found = sequences_.find(object); found != sequences_.end())
        sequence = std::to_string(std::atoll(found->second.c_str()) + 1);
    sequences_[object] = sequence;
    const std::string uid = names_.contains(object) ? names_[object] : object;
    return writeAsToDo_ ? icsTodoForTask(*task, uid, sequence) : icsEventForTask(*task, uid, sequence);
}

std::optional<std::string> ZKTasksToCalDav::uniqueNameForObject(VCDSynchingCalendar&, const std::string& object)
{
    auto found = names_.find(object);
    return found == names_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void ZKTasksToCalDav::setUniqueNameForObject(VCDSynchingCalendar&, const std::string& name, const std::string& object)
{
    names_[object] = name;
}

std::optional<std::string> ZKTasksToCalDav::versionStringForObject(VCDSynchingCalendar&, const std::string& object)
{
    auto found = versions_.find(object);
    return found == versions_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void ZKTasksToCalDav::didInsert(VCDSynchingCalendar&, const std::string& object, const std::string& version)
{
    if (Ref<ZKTask> task = taskForKey(object))
        rememberStart(object, *task);
    versions_[object] = version;
}

void ZKTasksToCalDav::didUpdate(VCDSynchingCalendar& calendar, const std::string& object, const std::string& version)
{
    didInsert(calendar, object, version);
}

void ZKTasksToCalDav::didDelete(VCDSynchingCalendar&, const std::string& object)
{
    // The SEQUENCE stays, so an item made again for the task counts on.
    names_.erase(object);
    versions_.erase(object);
    startDates_.erase(object);
}

void ZKTasksToCalDav::failedSavingObject(VCDSynchingCalendar&, const std::string&, const Error& error)
{
    // A conflict (409, or 412: the item changed on the calendar since it
    // was read) means the plan must be refreshed first.
    if (error.domain == VCDDavConnectionErrorDomain && (error.code == 409 || error.code == 412))
        saveError_ = Error(ZKPublishSubscribeActionErrorDomain, ZKPublishActionServerVersionChangedError,
                           "The calendar has changed since it was last read. Refresh, then publish again.");
    else
        saveError_ = error;
}

void ZKTasksToCalDav::completedSave(VCDSynchingCalendar&)
{
    if (!saveError_)
        lastSyncTime_ = SystemDate::now();
    std::optional<Error> error = saveError_;
    saveError_.reset();
    report(error);
}

// --- Calendar delegate: fetching

std::optional<std::string> ZKTasksToCalDav::newObjectNamed(VCDSynchingCalendar&, const std::string& name,
                                                           const std::string& version, VCDCalObject& data)
{
    Ref<ZKScenario> scenario = scenario_.lock();
    Ref<ZKTask> named;
    if (scenario && !scenario->scenarioUUID().empty() && name.starts_with(scenario->scenarioUUID())
        && name.size() > scenario->scenarioUUID().size() + 1)
        named = taskForKey(name.substr(scenario->scenarioUUID().size() + 1));
    Ref<ZKTask> task = delegate_ ? delegate_->newObjectMatchingTask(*this, named) : Ref<ZKTask>();
    if (!task)
        return std::nullopt;
    updateTaskFromCalObject(*task, data);
    const std::string key = keyOfTask(*task);
    versions_[key] = version;
    names_[key] = name;
    rememberStart(key, *task);
    return key;
}

void ZKTasksToCalDav::updateForObject(VCDSynchingCalendar&, const std::string& object, const std::string& version,
                                      VCDCalObject& data)
{
    if (Ref<ZKTask> task = taskForKey(object)) {
        updateTaskFromCalObject(*task, data);
        rememberStart(object, *task);
    }
    versions_[object] = version;
}

void ZKTasksToCalDav::deletionForObject(VCDSynchingCalendar&, const std::string& object)
{
    if (delegate_)
        delegate_->deletedTask(*this, taskForKey(object));
    names_.erase(object);
    versions_.erase(object);
    startDates_.erase(object);
}

void ZKTasksToCalDav::completedFetchExternalChanges(VCDSynchingCalendar&, const std::optional<Error>& error)
{
    report(error);
}

std::optional<URLCredential> ZKTasksToCalDav::credentialForChallenge(VCDSynchingCalendar&)
{
    Ref<ZKServerAccount> account = delegate_ ? delegate_->accountForChallenge() : Ref<ZKServerAccount>();
    if (!account)
        return std::nullopt;
    return URLCredential{account->username(), account->password().value_or("")};
}

// --- One task as an item

std::string ZKTasksToCalDav::summaryForTask(ZKTask& task) const
{
    std::string summary = task.title();
    Ref<ZKScenario> scenario = task.scenario();
    Ref<ZKTask> parent = task.parentTask();
    if (includeGroupName_ && parent && scenario && parent != scenario->rootTask())
        summary = parent->title() + " : " + summary;
    if (includeProjectName_) {
        ZKProject* project = scenario ? scenario->project() : nullptr;
        summary = (project ? project->title() : std::string()) + " : " + summary;
    }
    return summary;
}

std::string ZKTasksToCalDav::titleFromSummary(const std::string& summary) const
{
    if (!includeProjectName_ && !includeGroupName_)
        return summary;
    auto last = summary.rfind(" : ");
    return last == std::string::npos ? summary : summary.substr(last + 3);
}

SystemDate ZKTasksToCalDav::commonForTask(ZKTask& task, VCDMutableCalObject& ics, const std::string& uid,
                                          const std::string& sequence)
{
    Ref<ZKDateTime> start = task.startDate();
    Ref<ZKDateTime> end = task.endDate();
    bool wholeDay = task.isMilestone();
    Ref<ZKScenario> scenario = task.scenario();
    Ref<ZKSchedule> schedule = scenario ? scenario->schedule() : Ref<ZKSchedule>();
    if (!wholeDay && start && end && schedule)
        wholeDay = start->timeOfDay() <= schedule->startTimeForDayNumber(start->dayNumber())
                && end->timeOfDay() >= schedule->endTimeForDayNumber(end->dayNumber());
    if (start) {
        ics.appendKey("DTSTART");
        wholeDay ? ics.dateValue(start->nsDate()) : ics.datetimeValue(start->nsDate());
    }
    if (end) {
        ics.appendKey("DTEND");
        wholeDay ? ics.dateValue(end->dateWithBeginningOfNextDay()->nsDate()) : ics.datetimeValue(end->nsDate());
    }
    const SystemDate now = SystemDate::now();
    ics.appendKey("DTSTAMP");
    ics.datetimeValue(now);
    ics.appendKey("UID");
    ics.stringValue(uid);
    ics.appendKey("SEQUENCE");
    ics.rawValue(sequence);
    ics.appendKey("SUMMARY");
    ics.stringValue(summaryForTask(task));
    if (std::string notes = task.noteString(); !notes.empty()) {
        ics.appendKey("DESCRIPTION");
        ics.stringValue(notes);
    }
    return now;
}

Data ZKTasksToCalDav::icsEventForTask(ZKTask& task, const std::string& uid, const std::string& sequence)
{
    VCDMutableCalObject ics("VEVENT", true);
    commonForTask(task, ics, uid, sequence);
    return ics.icsData();
}

Data ZKTasksToCalDav::icsTodoForTask(ZKTask& task, const std::string& uid, const std::string& sequence)
{
    VCDMutableCalObject ics("VTODO", true);
    const SystemDate stamp = commonForTask(task, ics, uid, sequence);
    const int percent = int(std::trunc(task.completed() * 100));
    if (auto organizer = delegate_ ? delegate_->urnForOrganizer(*this) : std::nullopt) {
        bool any = false;
        for (const auto& assignment : task.assignments()) {
            Ref<ZKResource> resource = assignment->resource();
            auto urn = resource ? delegate_->pairedURNForResource(*this, *resource) : std::nullopt;
            if (!urn)
                continue;
            ics.appendKey(percent >= 100 ? "ATTENDEE;PARTSTAT=COMPLETED" : "ATTENDEE");
            ics.rawValue(*urn);
            any = true;
        }
        if (any) {
            ics.appendKey("ORGANIZER");
            ics.rawValue(*organizer);
        }
    }
    ics.appendKey("STATUS");
    if (percent == 0) {
        ics.rawValue("NEEDS-ACTION");
    } else if (percent <= 99) {
        ics.rawValue("IN-PROCESS");
    } else {
        ics.rawValue("COMPLETED");
        ics.appendKey("COMPLETED");
        SystemDate completed = stamp;
        if (auto end = task.endDate(); end && end->nsDate() < stamp)
            completed = end->nsDate();
        ics.datetimeValue(completed);
    }
    ics.appendKey("PERCENT-COMPLETE");
    ics.integerValue(percent);
    ics.appendKey("X-APPLE-SORT-ORDER");
    ics.integerValue(task.numericalOrder());
    if (const auto& notBefore = task.noEarlierThanConstraintDate()) {
        ics.appendKey("X-DEFER-UNTIL");
        ics.datetimeValue(notBefore->nsDate());
    }
    Ref<ZKDateTime> due = task.noLaterThanConstraintDate() ? task.noLaterThanConstraintDate() : task.endDate();
    if (due) {
        ics.appendKey("DUE");
        ics.datetimeValue(due->nsDate());
    }
    if (auto start = task.startDate()) {
        ics.appendKey("BEGIN");
        ics.rawValue("VALARM");
        ics.appendKey("ACTION");
        ics.rawValue("DISPLAY");
        ics.appendKey("DESCRIPTION");
        ics.stringValue("Start");
        ics.appendKey("TRIGGER;VALUE=DATE-TIME");
        ics.datetimeValue(start->nsDate());
        ics.appendKey("END");
        ics.rawValue("VALARM");
    }
    return ics.icsData();
}

// --- An item applied to a task

void ZKTasksToCalDav::updateTaskFromCalObject(ZKTask& task, VCDCalObject& item)
{
    item.rewind();
    while (item.nextLine()) {
        if (item.key() != "BEGIN")
            continue;
        if (item.value() == "VEVENT")
            return setTaskFromEvent(task, item);
        if (item.value() == "VTODO")
            return setTaskFromToDo(task, item);
    }
}

void ZKTasksToCalDav::setTaskFromEvent(ZKTask& task, VCDCalObject& item)
{
    std::optional<SystemDate> start, end;
    std::optional<VCDDateComponents> duration;
    int depth = 0;
    const std::string key = keyOfTask(task);
    while (item.nextLine()) {
        const std::string& line = item.key();
        if (line == "END" && depth == 0 && item.value() == "VEVENT")
            break;
        if (line == "BEGIN") {
            ++depth;
            continue;
        }
        if (line == "END") {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (line == "DTSTART")
            start = item.valueAsDateIsFullDay(nullptr);
        else if (line == "DTEND")
            end = item.valueAsDateIsFullDay(nullptr);
        else if (line == "DURATION")
            duration = VCDCalObject::icalDurationAsDateComponents(item.value());
        else if (line == "SUMMARY")
            task.setTitle(titleFromSummary(item.value()));
        else if (line == "DESCRIPTION")
            task.setNotes(Value(item.value()));
        else if (line == "SEQUENCE")
            sequences_[key] = item.value();
    }
    if (start) {
        Ref<ZKDateTime> newStart = modelDate(*start);
        Ref<ZKDateTime> current = task.startDate();
        if (task.isAsSoonAsPossible()) {
            if (!current || std::fabs(current->nsDate().timeIntervalSinceDate(*start)) >= 1) {
                task.setResourceLeveledDate(nullptr);
                task.setNoEarlierThanConstraintDate(newStart);
                task.setNoEarlierThanConstrainedTaskEnd(0);
            }
        } else {
            task.setStartDate(newStart);
        }
        if (duration)
            end = dateByAddingComponents(*start, *duration);
    }
    if (end) {
        Ref<ZKDateTime> current = task.endDate();
        if (!current || std::fabs(current->nsDate().timeIntervalSinceDate(*end)) >= 1)
            task.setEndDate(modelDate(*end));
    }
}

void ZKTasksToCalDav::setTaskFromToDo(ZKTask& task, VCDCalObject& item)
{
    bool counted = false;
    double effortDone = 0;
    int depth = 0;
    const std::string key = keyOfTask(task);
    while (item.nextLine()) {
        const std::string& line = item.key();
        if (line == "END" && depth == 0 && item.value() == "VTODO")
            break;
        if (line == "BEGIN") {
            ++depth;
            continue;
        }
        if (line == "END") {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (line == "DUE") {
            if (auto date = item.valueAsDateIsFullDay(nullptr)) {
                task.setNoLaterThanConstraintDate(modelDate(*date));
                task.setNoLaterThanConstrainedTaskEnd(1);
            }
        } else if (line == "X-DEFER-UNTIL") {
            if (auto date = item.valueAsDateIsFullDay(nullptr)) {
                task.setNoEarlierThanConstraintDate(modelDate(*date));
                task.setNoEarlierThanConstrainedTaskEnd(0);
            }
        } else if (line == "DURATION") {
            Ref<ZKScenario> scenario = task.scenario();
            ZKProject* project = scenario ? scenario->project() : nullptr;
            auto components = VCDCalObject::icalDurationAsDateComponents(item.value());
            if (components && project) {
                VFTimeSpan span(project->sharedDurationFormatter());
                span.setWeeks(float(components->weeks));
                span.setDays(float(components->days));
                span.setHours(float(components->hours));
                span.setMinutes(float(components->minutes));
                span.setSeconds(float(components->seconds));
                span.setElapsed(true);
                task.setDurationObject(ZKDuration::withElapsed(span));
            }
        } else if (line == "SUMMARY") {
            task.setTitle(titleFromSummary(item.value()));
        } else if (line == "DESCRIPTION") {
            task.setNotes(Value(item.value()));
        } else if (line == "PERCENT-COMPLETE") {
            if (!counted)
                task.setCompleted(std::atof(item.value().c_str()) / 100);
        } else if (line == "STATUS") {
            if (!counted) {
                if (item.value() == "NEEDS-ACTION")
                    task.setCompleted(0);
                else if (item.value() == "IN-PROCESS")
                    task.setCompleted(0.5);
                else if (item.value() == "COMPLETED")
                    task.setCompleted(1.0);
            }
        } else if (line == "COMPLETED") {
            task.setCompleted(1.0);
        } else if (line == "ATTENDEE") {
            auto state = item.valueForModifier("PARTSTAT");
            Ref<ZKResource> resource =
                state && delegate_ ? delegate_->pairedResourceForURN(*this, item.value()) : Ref<ZKResource>();
            Ref<ZKAssignment> assignment = resource ? task.assignmentForResource(*resource) : Ref<ZKAssignment>();
            if (assignment && *state == "IN-PROCESS") {
                effortDone += assignment->totalEffort() / 2;
                counted = true;
            } else if (assignment && *state == "COMPLETED") {
                effortDone += assignment->totalEffort();
                counted = true;
            }
        } else if (line == "SEQUENCE") {
            sequences_[key] = item.value();
        }
    }
    if (counted)
        task.setEffortDone(effortDone);
}

} // namespace zk
