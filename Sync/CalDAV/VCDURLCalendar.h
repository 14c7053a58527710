#pragma once
// A calendar published as one iCalendar file at a web address, read only.
// A fetch reads the whole file and reports each event as an item named by
// its UID (with its RECURRENCE-ID for a changed occurrence); the version
// of an item is a digest of its text, so an unchanged event is not
// reported again to a delegate that knows it.

#include "Sync/CalDAV/VCDSynchingCalendar.h"

namespace zk {

class VCDURLCalendar : public VCDSynchingCalendar {
public:
    explicit VCDURLCalendar(std::optional<std::string> url) : url_(std::move(url)) {}

    const std::optional<std::string>& url() const { return url_; }
    bool isEqualToCalendar(const VCDSynchingCalendar& other) const override;
    // Nothing is written to a web calendar: every change fails.
    void saveChanges() override;
    void fetchExternalChanges() override;

private:
    void calendarArrived(const Data& body);

    std::optional<std::string> url_;
};

} // namespace zk
