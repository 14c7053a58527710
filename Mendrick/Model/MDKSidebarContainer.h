#pragma once
// The model behind the bug tracker's sidebar: the logged-in person's ordered
// collection groups, with the three that are always there ("Inbox" with its
// built-in searches, "Saved Searches", "Search History"). It loads the
// person's groups after login and after every collection refresh, makes the
// default groups and searches for a person who has none, watches every group
// and collection and writes changes back half a second later, deletes the
// rows of groups the user removed, and tells its display when to redraw.
// Main thread only.

#include "Platform/Foundation/NotificationObservation.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zk {

class MDKCollection;
class MDKSearchesGroup;
class VSDatabaseObject;

// Posted with a collection when what the sidebar shows of it changed.
extern const char* const MDKSidebarItemNeedsDisplayNotification;

class MDKSidebarContainerDelegate {
public:
    virtual ~MDKSidebarContainerDelegate() = default;
    virtual void refreshSidebar() = 0;
};

class MDKSidebarContainer : public Object {
public:
    // The one container of the process; it loads once the session is in.
    static MDKSidebarContainer& sharedSidebarContainer();

    MDKSidebarContainer();
    ~MDKSidebarContainer() override;

    const std::vector<Ref<MDKSearchesGroup>>& containers() const { return containers_; }
    void setContainers(std::vector<Ref<MDKSearchesGroup>> groups);
    void insertContainers(const std::vector<Ref<MDKSearchesGroup>>& groups, const std::vector<size_t>& indexes);
    void removeContainersAtIndexes(const std::vector<size_t>& indexes);
    void replaceContainersAtIndexes(const std::vector<size_t>& indexes, const std::vector<Ref<MDKSearchesGroup>>& groups);

    void loadSidebar();
    void saveSidebar();
    void saveSidebarIfNeeded();
    // A save half a second from now.
    void setSidebarItemsNeedSaving();

    Ref<MDKSearchesGroup> inboxGroup();
    Ref<MDKSearchesGroup> savedSearchesGroup();
    Ref<MDKSearchesGroup> searchHistoryGroup();

    void addMyBugsSearch();
    void addEditedByMeInTheLastThreeDaysSearch();
    void addEditedByMeInTheLastFortnightSearch();
    void addChangedTodaySearch();
    void addEditedThisWeekSearch();

    // A collection goes first into the search history (the oldest beyond the
    // limit leaves); a group joins before the last group.
    void addSidebarItem(const Ref<VSDatabaseObject>& item);
    // The collection or group a property list describes ("_className").
    static Ref<VSDatabaseObject> sidebarItemForPropertyList(const ValueDictionary& propertyList);
    static bool addSearchFromArchivedItem(const ValueDictionary* propertyList);

    MDKSidebarContainerDelegate* delegate() const { return delegate_; }
    void setDelegate(MDKSidebarContainerDelegate* delegate) { delegate_ = delegate; }

    bool isLoadingSidebar() const { return isLoadingSidebar_; }
    bool hasPendingSave() const { return hasPendingSave_; }
    const std::vector<Ref<MDKCollection>>& watchingCollections() const { return watchingCollections_; }

private:
    void containersChanged(const std::vector<Ref<MDKSearchesGroup>>& old);
    void startWatchingGroup(const Ref<MDKSearchesGroup>& group);
    void stopWatchingGroup(const Ref<MDKSearchesGroup>& group);
    void startWatchingCollection(const Ref<MDKCollection>& collection);
    void stopWatchingCollection(const Ref<MDKCollection>& collection);
    void syncWatchedCollections();
    void itemChanged(VSDatabaseObject& item, std::string_view key);
    Ref<MDKSearchesGroup> groupNamed(const std::string& name, bool first);
    void addBuiltInSearch(const std::string& name, ValueDictionary terms);

    std::vector<Ref<MDKSearchesGroup>> containers_;
    std::vector<Ref<MDKCollection>> watchingCollections_;
    std::map<const VSDatabaseObject*, uint64_t> observerTokens_;
    bool isLoadingSidebar_ = false;
    bool hasPendingSave_ = false;
    bool saveCheckQueued_ = false;
    MDKSidebarContainerDelegate* delegate_ = nullptr;
    NotificationObservation refreshObservation_;
};

} // namespace zk
