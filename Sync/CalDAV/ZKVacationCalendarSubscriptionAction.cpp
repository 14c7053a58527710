#include "Sync/CalDAV/ZKVacationCalendarSubscriptionAction.h"

#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/CalDav/VCDCalRepetition.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Sync/CalDAV/VCDURLCalendar.h"
#include "Sync/SyncText.h"

#include <cctype>

namespace zk {

ZKVacationCalendarSubscriptionAction::~ZKVacationCalendarSubscriptionAction()
{
    if (remoteCalendar_ && remoteCalendar_->delegate() == this)
        remoteCalendar_->setDelegate(nullptr);
}

void ZKVacationCalendarSubscriptionAction::setRemoteCalendar(Ref<VCDSynchingCalendar> calendar) const
{
    if (remoteCalendar_ && remoteCalendar_->delegate() == this)
        remoteCalendar_->setDelegate(nullptr);
    remoteCalendar_ = std::move(calendar);
    if (remoteCalendar_)
        remoteCalendar_->setDelegate(const_cast<ZKVacationCalendarSubscriptionAction*>(this));
}

bool ZKVacationCalendarSubscriptionAction::isFullyConfigured() const
{
    return bool(remoteCalendar());
}

ValueDictionary ZKVacationCalendarSubscriptionAction::propertyList()
{
    ValueDictionary list = ZKPublishSubscribeAction::propertyList();
    if (Ref<VCDSynchingCalendar> calendar = remoteCalendar()) {
        if (calendar->cachingString())
            list.insert_or_assign("cache", Value(*calendar->cachingString()));
        if (calendar->calendarName())
            list.insert_or_assign("calendarName", Value(*calendar->calendarName()));
    }
    if (resourceId_ != 0)
        list.insert_or_assign("resource", Value(static_cast<long long>(resourceId_)));
    if (isOvertime_)
        list.insert_or_assign("isOvertime", Value("YES"));
    return list;
}

void ZKVacationCalendarSubscriptionAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    ZKPublishSubscribeAction::setPropertyList(propertyList);
    if (!propertyList)
        return;
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        auto found = propertyList->find(key);
        return found != propertyList->end() && found->second.isString() ? std::optional(found->second.stringValue())
                                                                         : std::nullopt;
    };
    if (Ref<VCDSynchingCalendar> calendar = remoteCalendar()) {
        calendar->setCachingString(text("cache"));
        if (auto name = text("calendarName"))
            calendar->setCalendarName(*name);
    }
    isOvertime_ = text("isOvertime") == "YES";
    auto resource = propertyList->find("resource");
    resourceId_ = resource != propertyList->end() && resource->second.isNumber() ? resource->second.integerValue() : 0;
}

Ref<ZKScenario> ZKVacationCalendarSubscriptionAction::scenario() const
{
    ZKProject* plan = project();
    return plan ? plan->actualScenario() : Ref<ZKScenario>();
}

Ref<ZKResource> ZKVacationCalendarSubscriptionAction::resource() const
{
    Ref<ZKScenario> actual = scenario();
    return resourceId_ != 0 && actual ? actual->resourceWithIdentifier(resourceId_) : Ref<ZKResource>();
}

Ref<ZKSchedule> ZKVacationCalendarSubscriptionAction::schedule() const
{
    if (resourceId_ != 0) {
        Ref<ZKResource> owner = resource();
        return owner ? owner->schedule() : Ref<ZKSchedule>();
    }
    Ref<ZKScenario> actual = scenario();
    return actual ? actual->schedule() : Ref<ZKSchedule>();
}

std::vector<Ref<ZKResource>> ZKVacationCalendarSubscriptionAction::resourceInfo() const
{
    std::vector<Ref<ZKResource>> people;
    Ref<ZKScenario> actual = scenario();
    if (!actual || !actual->rootResource())
        return people;
    for (const auto& leaf : actual->rootResource()->leafResources())
        if (!leaf->isMaterial() && leaf != actual->rootResource())
            people.push_back(leaf);
    return people;
}

Ref<ZKCalendar> ZKVacationCalendarSubscriptionAction::findModelCalendar() const
{
    Ref<ZKSchedule> owner = schedule();
    if (!owner)
        return {};
    const std::string& name = const_cast<ZKVacationCalendarSubscriptionAction*>(this)->uuid();
    for (const auto& calendar : owner->calendars())
        if (calendar->name() == name)
            return calendar;
    return {};
}

Ref<ZKCalendar> ZKVacationCalendarSubscriptionAction::modelCalendarIfExists() const
{
    return findModelCalendar();
}

void ZKVacationCalendarSubscriptionAction::setResource(const Ref<ZKResource>& newOwner)
{
    Ref<ZKSchedule> old = schedule();
    Ref<ZKCalendar> calendar = modelCalendar_ ? modelCalendar_ : findModelCalendar();
    if (calendar && old) {
        old->beginScheduleChanges();
        old->removeCalendar(calendar);
        old->finishedScheduleChanges();
    }
    resourceId_ = newOwner ? newOwner->objectId() : 0;
    modelCalendar_ = {};
    Ref<ZKSchedule> now = schedule();
    if (!calendar || !now)
        return;
    auto moved = make<ZKCalendar>(now.get());
    moved->setIsOvertime(isOvertime_);
    moved->setName(uuid());
    now->beginScheduleChanges();
    for (const auto& event : std::vector<Ref<ZKCalendarEvent>>(calendar->events()))
        moved->addEvent(event);
    now->addCalendar(moved);
    now->finishedScheduleChanges();
    modelCalendar_ = moved;
}

void ZKVacationCalendarSubscriptionAction::setIsOvertime(bool overtime)
{
    isOvertime_ = overtime;
    Ref<ZKCalendar> calendar = modelCalendar_ ? modelCalendar_ : findModelCalendar();
    Ref<ZKSchedule> owner = schedule();
    if (!calendar || !owner)
        return;
    owner->beginScheduleChanges();
    calendar->setIsOvertime(overtime);
    owner->calendarDidChange(calendar.get());
    owner->finishedScheduleChanges();
}

void ZKVacationCalendarSubscriptionAction::report(const std::optional<Error>& error)
{
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->actionCompletedWithError(*this, error);
}

void ZKVacationCalendarSubscriptionAction::performUpdate()
{
    Ref<VCDSynchingCalendar> calendar = remoteCalendar();
    if (!calendar) {
        // Without a calendar nothing would ever answer: the refresh ends
        // here with the reason.
        report(notConfiguredErrorInAction(this));
        return;
    }
    ignoreEventNames_.emplace();
    if (ZKProject* plan = project()) {
        for (const auto& action : plan->publishingActions()) {
            auto* writer = dynamic_cast<VacationCalendarExclusionProtocol*>(action.get());
            if (!writer)
                continue;
            Ref<VCDSynchingCalendar> written = writer->exclusionCalendar();
            if (written && written->isEqualToCalendar(*calendar))
                if (auto names = writer->exclusionEventSet())
                    ignoreEventNames_->insert(names->begin(), names->end());
        }
    }
    if (!modelCalendar_)
        modelCalendar_ = findModelCalendar();
    events_.clear();
    calendar->setObjects(std::set<std::string>());
    calendar->fetchExternalChanges();
}

void ZKVacationCalendarSubscriptionAction::cancel()
{
    if (refreshing_) {
        refreshing_ = false;
        if (Ref<ZKSchedule> owner = schedule())
            owner->finishedScheduleChanges();
    }
    auto [holder, delegate] = this->delegate();
    if (delegate)
        delegate->cancelPendingActions();
    if (Ref<VCDSynchingCalendar> calendar = remoteCalendar())
        calendar->cancel();
    report(std::nullopt);
}

void ZKVacationCalendarSubscriptionAction::removeFromProject()
{
    Ref<ZKCalendar> calendar = modelCalendar_ ? modelCalendar_ : findModelCalendar();
    Ref<ZKSchedule> owner = schedule();
    if (calendar && owner) {
        owner->beginScheduleChanges();
        owner->removeCalendar(calendar);
        owner->finishedScheduleChanges();
    }
    modelCalendar_ = {};
    ZKPublishSubscribeAction::removeFromProject();
}

// --- Reading the remote calendar

std::optional<SystemDate> ZKVacationCalendarSubscriptionAction::synchingCalendarEarliestDate(VCDSynchingCalendar&)
{
    Ref<ZKScenario> actual = scenario();
    if (!actual || !actual->startDate())
        return std::nullopt;
    return actual->startDate()->dateByAddingDays(actual->hasFixedEndDate() ? -365 : 0)->nsDate();
}

std::optional<SystemDate> ZKVacationCalendarSubscriptionAction::synchingCalendarLatestDate(VCDSynchingCalendar&)
{
    Ref<ZKScenario> actual = scenario();
    if (!actual || !actual->endDate())
        return std::nullopt;
    return actual->endDate()->dateByAddingDays(actual->hasFixedEndDate() ? 0 : 365)->nsDate();
}

void ZKVacationCalendarSubscriptionAction::beganFetchExternalChanges(VCDSynchingCalendar&)
{
    Ref<ZKSchedule> owner = schedule();
    if (!owner)
        return;
    owner->beginScheduleChanges();
    refreshing_ = true;
    if (modelCalendar_) {
        modelCalendar_->removeAllEvents();
        return;
    }
    modelCalendar_ = findModelCalendar();
    if (!modelCalendar_) {
        modelCalendar_ = make<ZKCalendar>(owner.get());
        modelCalendar_->setName(uuid());
        owner->addCalendar(modelCalendar_);
    }
    modelCalendar_->setIsOvertime(isOvertime_);
}

void ZKVacationCalendarSubscriptionAction::readEvent(ZKCalendarEvent& event, VCDCalObject& data, bool newEvent)
{
    std::optional<SystemDate> start, end;
    bool allDay = false;
    while (data.nextLine()) {
        const std::string& key = data.key();
        if (key == "END" && data.value() == "VEVENT")
            break;
        if (key == "DTSTART") {
            start = data.valueAsDateIsFullDay(&allDay);
        } else if (key == "DTEND") {
            end = data.valueAsDateIsFullDay(&allDay);
        } else if (key == "DURATION") {
            if (!start)
                continue;
            if (auto components = VCDCalObject::icalDurationAsDateComponents(data.value()))
                end = dateByAddingComponents(*start, *components);
        } else if (key == "SUMMARY") {
            event.setTitle(data.value());
        } else if (key == "RRULE") {
            Error error;
            auto repetition = make<VCDCalRepetition>(data.value(), &error);
            event.setRepetition(repetition->isValid() ? repetition : Ref<VCDCalRepetition>());
        }
    }
    if (!newEvent && !(start && end))
        return;
    if (!end)
        end = start;
    Ref<ZKDateTime> from = start ? make<ZKDateTime>(*start) : Ref<ZKDateTime>();
    Ref<ZKDateTime> to = end ? make<ZKDateTime>(*end) : Ref<ZKDateTime>();
    if (allDay && from && to) {
        // A whole-day event from one date to the next covers the first day.
        from = from->dateWithTimeOnSameDay(0);
        to = to->dateWithEndOfPreviousDay();
    }
    event.setStart(from);
    event.setEnd(to);
}

std::optional<std::string> ZKVacationCalendarSubscriptionAction::newObjectNamed(VCDSynchingCalendar&,
                                                                                const std::string& name,
                                                                                const std::string&, VCDCalObject& data)
{
    if (!modelCalendar_ || (ignoreEventNames_ && ignoreEventNames_->contains(name)))
        return std::nullopt;
    auto event = make<ZKCalendarEvent>(modelCalendar_.get());
    readEvent(*event, data, true);
    modelCalendar_->addEvent(event);
    events_[name] = event;
    return name;
}

void ZKVacationCalendarSubscriptionAction::updateForObject(VCDSynchingCalendar&, const std::string& object,
                                                           const std::string&, VCDCalObject& data)
{
    if (auto found = events_.find(object); found != events_.end())
        readEvent(*found->second, data, false);
}

void ZKVacationCalendarSubscriptionAction::completedFetchExternalChanges(VCDSynchingCalendar& calendar,
                                                                         const std::optional<Error>& error)
{
    if (refreshing_) {
        refreshing_ = false;
        if (Ref<ZKSchedule> owner = schedule())
            owner->finishedScheduleChanges();
    }
    calendar.setObjects(std::nullopt);
    ignoreEventNames_.reset();
    events_.clear();
    report(error);
}

std::optional<Data> ZKVacationCalendarSubscriptionAction::icsDataForObject(VCDSynchingCalendar&, const std::string&)
{
    logError("A calendar subscription was asked for item data; it writes nothing.");
    return std::nullopt;
}

std::optional<std::string> ZKVacationCalendarSubscriptionAction::uniqueNameForObject(VCDSynchingCalendar&,
                                                                                     const std::string& object)
{
    // Objects are the items' names.
    return object;
}

std::optional<std::string> ZKVacationCalendarSubscriptionAction::versionStringForObject(VCDSynchingCalendar&,
                                                                                        const std::string&)
{
    return std::nullopt;
}

// --- Web calendar

void ZKURLCalendarSubscriptionAction::registerActionType()
{
    ZKPublishSubscribeActionType::registerPublishActionType<ZKURLCalendarSubscriptionAction>();
}

std::string ZKURLCalendarSubscriptionAction::typeTitle()
{
    return syncText("offtime/overtime from web calendar");
}

std::string ZKURLCalendarSubscriptionAction::typeCategory()
{
    return syncText("Subscribe");
}

std::string ZKURLCalendarSubscriptionAction::title() const
{
    Ref<VCDSynchingCalendar> calendar = remoteCalendar();
    if (calendar && calendar->calendarName())
        return formatLocalized(syncText("Subscribe to web calendar: %@"), {*calendar->calendarName()});
    return syncText("Subscribe to web calendar");
}

std::optional<std::string> ZKURLCalendarSubscriptionAction::calendarURLString() const
{
    auto* web = dynamic_cast<VCDURLCalendar*>(remoteCalendar().get());
    return web ? web->url() : std::nullopt;
}

void ZKURLCalendarSubscriptionAction::setCalendarURLString(const std::optional<std::string>& text)
{
    if (!text)
        return;
    // Anything with a scheme is taken as an address; other text gives none.
    const size_t schemeEnd = text->find(':');
    bool hasScheme = schemeEnd != std::string::npos && schemeEnd > 0
        && std::isalpha(static_cast<unsigned char>((*text)[0]));
    for (size_t i = 0; hasScheme && i < schemeEnd; ++i) {
        const char c = (*text)[i];
        hasScheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    url_ = hasScheme ? std::optional<std::string>(*text) : std::nullopt;
    if (!url_)
        return;
    // "webcal:" is http by another name: host and path are kept; port,
    // query, fragment and user information are not.
    auto colon = url_->find(':');
    std::string scheme = url_->substr(0, colon);
    if (scheme != "webcal")
        return;
    std::string rest = url_->substr(colon + 1);
    if (!rest.starts_with("//")) {
        url_.reset();
        return;
    }
    rest = rest.substr(2);
    const size_t pathStart = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? std::string() : rest.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    if (auto at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    if (authority.starts_with("[")) {
        authority = authority.substr(0, authority.find(']') + 1);
    } else if (auto port = authority.find(':'); port != std::string::npos) {
        authority.resize(port);
    }
    // The path goes in decoded: a character a URL may not hold plainly
    // gives no address.
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            decoded += char(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    for (unsigned char c : decoded) {
        if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`'
            || c == '{' || c == '|' || c == '}') {
            url_.reset();
            return;
        }
    }
    url_ = "http://" + authority + decoded;
}

Ref<VCDSynchingCalendar> ZKURLCalendarSubscriptionAction::remoteCalendar() const
{
    auto* held = dynamic_cast<VCDURLCalendar*>(ZKVacationCalendarSubscriptionAction::remoteCalendar().get());
    if (held && held->url() == url_)
        return ZKVacationCalendarSubscriptionAction::remoteCalendar();
    auto calendar = make<VCDURLCalendar>(url_);
    setRemoteCalendar(calendar);
    return calendar;
}

ValueDictionary ZKURLCalendarSubscriptionAction::propertyList()
{
    ValueDictionary list = ZKVacationCalendarSubscriptionAction::propertyList();
    if (auto address = calendarURLString())
        list.insert_or_assign("calendarURL", Value(*address));
    return list;
}

void ZKURLCalendarSubscriptionAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    if (propertyList) {
        auto found = propertyList->find("calendarURL");
        if (found != propertyList->end() && found->second.isString())
            setCalendarURLString(found->second.stringValue());
    }
    ZKVacationCalendarSubscriptionAction::setPropertyList(propertyList);
}

} // namespace zk
