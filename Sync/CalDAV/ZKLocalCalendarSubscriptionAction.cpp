#include "Sync/CalDAV/ZKLocalCalendarSubscriptionAction.h"

#include "Model/Plan/ZKObject.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/Tracking/ZKPublishSubscribeActionType.h"
#include "Platform/Foundation/StringTable.h"
#include "Sync/SyncText.h"

namespace zk {

void ZKLocalCalendarSubscriptionAction::registerActionType()
{
    ZKPublishSubscribeActionType::registerPublishActionType<ZKLocalCalendarSubscriptionAction>();
}

std::string ZKLocalCalendarSubscriptionAction::typeTitle()
{
    return syncText("offtime/overtime from Apple Calendar");
}

std::string ZKLocalCalendarSubscriptionAction::typeCategory()
{
    return syncText("Subscribe");
}

std::string ZKLocalCalendarSubscriptionAction::title() const
{
    Ref<VCDSynchingCalendar> calendar = remoteCalendar();
    if (calendar && calendar->calendarName())
        return formatLocalized(syncText("Subscribe to Apple Calendar: %@"), {*calendar->calendarName()});
    return syncText("Subscribe to Apple Calendar");
}

void ZKLocalCalendarSubscriptionAction::setLocalCalendarIdentifier(const std::optional<std::string>& identifier)
{
    if (identifierHeld_ && identifier == localCalendarIdentifier_)
        return;
    identifierHeld_ = identifier.has_value();
    localCalendarIdentifier_ = identifier;
    setRemoteCalendar(identifier ? VCDLocalCalendar::calendarWithIdentifier(*identifier) : nullptr);
}

Ref<VCDLocalCalendar> ZKLocalCalendarSubscriptionAction::localCalendar() const
{
    if (!localCalendarIdentifier_)
        return nullptr;
    for (const auto& calendar : localCalendars())
        if (calendar->calendarIdentifier() == *localCalendarIdentifier_)
            return calendar;
    return nullptr;
}

void ZKLocalCalendarSubscriptionAction::setLocalCalendar(const Ref<VCDLocalCalendar>& calendar)
{
    setLocalCalendarIdentifier(calendar ? std::optional<std::string>(calendar->calendarIdentifier()) : std::nullopt);
}

void ZKLocalCalendarSubscriptionAction::chooseDefaultCalendar()
{
    if (localCalendar())
        return;
    auto calendars = localCalendars();
    if (!calendars.empty())
        setLocalCalendar(calendars.front());
}

ValueDictionary ZKLocalCalendarSubscriptionAction::propertyList()
{
    ValueDictionary list = ZKVacationCalendarSubscriptionAction::propertyList();
    if (localCalendarIdentifier_)
        list.insert_or_assign("localCalendarUID", Value(*localCalendarIdentifier_));
    return list;
}

void ZKLocalCalendarSubscriptionAction::setPropertyList(const std::optional<ValueDictionary>& propertyList)
{
    if (propertyList) {
        auto found = propertyList->find("localCalendarUID");
        if (found != propertyList->end() && found->second.isString())
            setLocalCalendarIdentifier(found->second.stringValue());
    }
    ZKVacationCalendarSubscriptionAction::setPropertyList(propertyList);
}

} // namespace zk
