#pragma once
// Time off (or overtime) from a calendar of the user's calendar store
// (VCDLocalCalendar), chosen by its identifier. Reading and filling the
// model calendar are the base class's.
//
// Main thread only.

#include "Sync/CalDAV/VCDLocalCalendar.h"
#include "Sync/CalDAV/ZKVacationCalendarSubscriptionAction.h"

namespace zk {

class ZKLocalCalendarSubscriptionAction : public ZKVacationCalendarSubscriptionAction {
public:
    static void registerActionType();
    static std::string typeTitle();
    static std::string typeCategory();
    std::string className() const override { return "ZKLocalCalendarSubscriptionAction"; }
    std::string title() const override;

    ValueDictionary propertyList() override;
    void setPropertyList(const std::optional<ValueDictionary>& propertyList) override;

    const std::optional<std::string>& localCalendarIdentifier() const { return localCalendarIdentifier_; }
    // A different identifier makes the remote calendar afresh (none when
    // the store has no such calendar).
    void setLocalCalendarIdentifier(const std::optional<std::string>& identifier);
    static std::vector<Ref<VCDLocalCalendar>> localCalendars() { return VCDLocalCalendar::localCalendars(); }
    // The store's calendar with the identifier, or none.
    Ref<VCDLocalCalendar> localCalendar() const;
    void setLocalCalendar(const Ref<VCDLocalCalendar>& calendar);
    // What the setup view does when it opens: without a known calendar the
    // store's first is chosen.
    void chooseDefaultCalendar();

private:
    std::optional<std::string> localCalendarIdentifier_;
    bool identifierHeld_ = false;
};

} // namespace zk
