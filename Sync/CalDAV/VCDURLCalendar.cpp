#include "Sync/CalDAV/VCDURLCalendar.h"


namespace zk {

bool VCDURLCalendar::isEqualToCalendar(const VCDSynchingCalendar& other) const
{
    auto* web = dynamic_cast<const VCDURLCalendar*>(&other);
    return web && web->url_ == url_;
}

void VCDURLCalendar::saveChanges()
{
    std::vector<PendingChange> changes = std::move(pending_);
    pending_.clear();
    Ref<VCDURLCalendar> self(this);
    for (const auto& change : changes)
        if (delegate_)
            delegate_->failedSavingObject(*this, change.object,
                                          Error(VCDDavConnectionErrorDomain, 405, "A web calendar cannot be changed."));
    if (delegate_)
        delegate_->completedSave(*this);
}

void VCDURLCalendar::fetchExternalChanges()
{
    if (!delegate_)
        return;
    delegate_->beganFetchExternalChanges(*this);
    if (!url_) {
        delegate_->completedFetchExternalChanges(*this, Error(VCDDavConnectionErrorDomain, 0, "The calendar has no address."));
        return;
    }
    URLRequest request;
    request.url = *url_;
    Ref<VCDURLCalendar> self(this);
    send(std::move(request), [self](const Data& body, const std::optional<HTTPURLResponse>& response,
                                    const std::optional<Error>& error) {
        if (!self->delegate_)
            return;
        if (error)
            return self->delegate_->completedFetchExternalChanges(*self, error);
        if (!response->isSuccess())
            return self->delegate_->completedFetchExternalChanges(*self, statusError(response->statusCode));
        self->calendarArrived(body);
    });
}

void VCDURLCalendar::calendarArrived(const Data& body)
{
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (!text.starts_with("BEGIN:VCALENDAR")) {
        delegate_->completedFetchExternalChanges(*this, Error(VCDDavConnectionErrorDomain, 0,
                                                               "The address does not hold a calendar."));
        return;
    }
    reportItems(itemsOfCalendar(text, false), false);
}

} // namespace zk
