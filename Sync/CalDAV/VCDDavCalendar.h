#pragma once
// A calendar collection on a CalDAV server. Each object is one item,
// "<name>.ics" in the collection, written with PUT guarded by its ETag (the
// version) and removed with DELETE; a fetch lists the collection's ETags
// and reads the new and changed items with one calendar-multiget report.
// The caching string is the collection's CTag (or sync token).
//
// An insert whose name is already taken on the server replaces that item:
// item names are made from the plan and the task, so the item is this
// object's, written by a save whose answer was lost. An update of an item
// deleted on the server writes it again.

#include "Sync/CalDAV/VCDSynchingCalendar.h"

#include <deque>
#include <functional>
#include <map>

namespace zk {

class VCDDavCalendar : public VCDSynchingCalendar {
public:
    // The collection's address (ending in "/").
    explicit VCDDavCalendar(std::string collectionURL);

    const std::string& url() const { return url_; }
    bool isEqualToCalendar(const VCDSynchingCalendar& other) const override;
    void cancel() override;
    void saveChanges() override;
    void fetchExternalChanges() override;

    // An item's address from its name.
    std::string urlForName(const std::string& name) const;

private:
    struct Listed {
        std::string href;
        std::string name;
        std::string etag;
    };

    void saveNext();
    void write(const PendingChange& change, const std::string& url, bool replaceExisting);
    void finishWrite(const PendingChange& change, const std::string& url, const std::optional<HTTPURLResponse>& response);
    void failed(const PendingChange& change, const Error& error);
    void refreshCachingString(std::function<void()> then);
    void listingArrived(const Data& body);
    void fetchItems(std::vector<Listed> items, size_t from);
    void applyItem(const Listed& item, const std::string& data);
    void finishFetch(const std::optional<Error>& error);

    std::string url_;
    std::deque<PendingChange> saving_;
    // Item name to its href as the server lists it.
    std::map<std::string, std::string> hrefs_;
    // During a fetch: known names to their objects, and the names listed.
    std::map<std::string, std::string> knownNames_;
    std::set<std::string> listedNames_;
};

} // namespace zk
