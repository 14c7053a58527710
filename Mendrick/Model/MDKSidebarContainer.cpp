#include "Mendrick/Model/MDKSidebarContainer.h"

#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <set>

namespace zk {

const char* const MDKSidebarItemNeedsDisplayNotification = "MDKSidebarItemNeedsDisplayNotification";

namespace {

constexpr const char* kInbox = "Inbox";
constexpr const char* kSavedSearches = "Saved Searches";
constexpr const char* kSearchHistory = "Search History";
constexpr double kSaveDelay = 0.5;

bool sameGroups(const std::vector<Ref<MDKSearchesGroup>>& a, const std::vector<Ref<MDKSearchesGroup>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.get() == y.get(); });
}

bool contains(const std::vector<Ref<MDKSearchesGroup>>& groups, const MDKSearchesGroup* group)
{
    return std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == group; });
}

} // namespace

MDKSidebarContainer& MDKSidebarContainer::sharedSidebarContainer()
{
    static Ref<MDKSidebarContainer> shared = [] {
        auto container = make<MDKSidebarContainer>();
        MDKServer::sharedServerWithAutoLogin(false).performBlockAfterLoggingIn([container] { container->loadSidebar(); });
        return container;
    }();
    return *shared;
}

MDKSidebarContainer::MDKSidebarContainer()
    : refreshObservation_(NotificationCenter::defaultCenter(), MDKServerDidRefreshCollectionsNotificationName, nullptr,
                          [this](const Notification&) { loadSidebar(); })
{
}

MDKSidebarContainer::~MDKSidebarContainer()
{
    refreshObservation_.reset();
    // Stops every watch.
    auto old = std::move(containers_);
    containers_.clear();
    for (const auto& group : old)
        stopWatchingGroup(group);
}

void MDKSidebarContainer::setContainers(std::vector<Ref<MDKSearchesGroup>> groups)
{
    auto old = containers_;
    containers_ = std::move(groups);
    containersChanged(old);
}

void MDKSidebarContainer::insertContainers(const std::vector<Ref<MDKSearchesGroup>>& groups, const std::vector<size_t>& indexes)
{
    auto old = containers_;
    for (size_t i = 0; i < groups.size() && i < indexes.size(); ++i)
        containers_.insert(containers_.begin() + std::ptrdiff_t(std::min(indexes[i], containers_.size())), groups[i]);
    containersChanged(old);
}

void MDKSidebarContainer::removeContainersAtIndexes(const std::vector<size_t>& indexes)
{
    auto old = containers_;
    std::vector<size_t> sorted = indexes;
    std::sort(sorted.rbegin(), sorted.rend());
    for (size_t index : sorted)
        if (index < containers_.size())
            containers_.erase(containers_.begin() + std::ptrdiff_t(index));
    containersChanged(old);
}

void MDKSidebarContainer::replaceContainersAtIndexes(const std::vector<size_t>& indexes,
                                                     const std::vector<Ref<MDKSearchesGroup>>& groups)
{
    auto old = containers_;
    for (size_t i = 0; i < groups.size() && i < indexes.size(); ++i)
        if (indexes[i] < containers_.size())
            containers_[indexes[i]] = groups[i];
    containersChanged(old);
}

void MDKSidebarContainer::containersChanged(const std::vector<Ref<MDKSearchesGroup>>& old)
{
    for (size_t i = 0; i < containers_.size(); ++i) {
        containers_[i]->setOrdinal(unsigned(i));
        if (!contains(old, containers_[i].get()))
            startWatchingGroup(containers_[i]);
    }
    for (const auto& group : old)
        if (!contains(containers_, group.get()))
            stopWatchingGroup(group);
    syncWatchedCollections();
    // The check runs after the current turn, once per burst of changes.
    if (!saveCheckQueued_) {
        saveCheckQueued_ = true;
        Ref<MDKSidebarContainer> self(this);
        RunLoop::main().post([self] {
            self->saveCheckQueued_ = false;
            self->saveSidebarIfNeeded();
        });
    }
}

void MDKSidebarContainer::startWatchingGroup(const Ref<MDKSearchesGroup>& group)
{
    if (observerTokens_.count(group.get()))
        return;
    observerTokens_[group.get()] = group->addChangeObserver(
        [this](VSDatabaseObject& item, std::string_view key) { itemChanged(item, key); });
}

void MDKSidebarContainer::stopWatchingGroup(const Ref<MDKSearchesGroup>& group)
{
    auto found = observerTokens_.find(group.get());
    if (found == observerTokens_.end())
        return;
    group->removeChangeObserver(found->second);
    observerTokens_.erase(found);
}

void MDKSidebarContainer::startWatchingCollection(const Ref<MDKCollection>& collection)
{
    MDKServer* s = MDKServer::sharedServerIfAny();
    if (!s || !s->isLoggedIn() || observerTokens_.count(collection.get()))
        return;
    watchingCollections_.push_back(collection);
    observerTokens_[collection.get()] = collection->addChangeObserver(
        [this](VSDatabaseObject& item, std::string_view key) { itemChanged(item, key); });
    // The display hears of the collection at once.
    NotificationCenter::defaultCenter().post(MDKSidebarItemNeedsDisplayNotification, collection.get());
}

void MDKSidebarContainer::stopWatchingCollection(const Ref<MDKCollection>& collection)
{
    auto found = observerTokens_.find(collection.get());
    if (found != observerTokens_.end()) {
        collection->removeChangeObserver(found->second);
        observerTokens_.erase(found);
    }
    std::erase_if(watchingCollections_, [&](const auto& c) { return c.get() == collection.get(); });
}

// Watches exactly the collections of the groups in the list.
void MDKSidebarContainer::syncWatchedCollections()
{
    std::set<const MDKCollection*> wanted;
    for (const auto& group : containers_)
        for (const auto& collection : group->childItems())
            wanted.insert(collection.get());
    for (const auto& collection : std::vector<Ref<MDKCollection>>(watchingCollections_))
        if (!wanted.count(collection.get()))
            stopWatchingCollection(collection);
    for (const auto& group : containers_)
        for (const auto& collection : group->childItems())
            startWatchingCollection(collection);
}

void MDKSidebarContainer::itemChanged(VSDatabaseObject& item, std::string_view key)
{
    if (key == "sidebarDisplay") {
        NotificationCenter::defaultCenter().post(MDKSidebarItemNeedsDisplayNotification, &item);
        return;
    }
    if (key == "childItems")
        syncWatchedCollections();
    if (key == "displayName" || key == "archiveData" || key == "childItems")
        setSidebarItemsNeedSaving();
}

void MDKSidebarContainer::setSidebarItemsNeedSaving()
{
    Ref<MDKSidebarContainer> self(this);
    RunLoop::main().scheduleTimer(kSaveDelay, [self] { self->saveSidebar(); });
}

void MDKSidebarContainer::loadSidebar()
{
    MDKServer* s = MDKServer::sharedServerIfAny();
    MDKPerson* person = s ? s->loggedInPerson() : nullptr;
    if (!person)
        return;
    isLoadingSidebar_ = true;
    const bool firstLoad = containers_.empty();
    const std::vector<Ref<MDKSearchesGroup>> stored = person->collectionGroups();
    if (!sameGroups(containers_, stored))
        setContainers(stored);
    if (firstLoad) {
        inboxGroup();
        savedSearchesGroup();
        searchHistoryGroup();
        if (stored.empty()) {
            addChangedTodaySearch();
            addEditedThisWeekSearch();
            addMyBugsSearch();
        }
        if (s->defaults().boolForKey("AutoLoadSidebarCollections")) {
            for (const auto& group : containers_) {
                if (group->name() == kSearchHistory)
                    continue;
                for (const auto& collection : group->childItems())
                    collection->fetchBugs();
            }
        }
    }
    isLoadingSidebar_ = false;
    if (hasPendingSave_)
        saveSidebar();
}

void MDKSidebarContainer::saveSidebar()
{
    if (isLoadingSidebar_) {
        hasPendingSave_ = true;
        return;
    }
    hasPendingSave_ = false;
    MDKServer* s = MDKServer::sharedServerIfAny();
    MDKPerson* person = s ? s->loggedInPerson() : nullptr;
    if (!person)
        return;
    bool changed = false;
    std::set<MDKOidKey> kept;
    s->synchronouslyPerformTransactionBlock(
        [&](VSPostgresTransaction& transaction) {
            unsigned ordinal = 0;
            for (const auto& group : containers_) {
                group->setOrdinal(ordinal++);
                for (const auto& collection : group->childItems()) {
                    if (collection->isEdited()) {
                        collection->saveToTransaction(transaction);
                        changed = true;
                    }
                }
                if (group->isEdited()) {
                    group->saveToTransaction(transaction);
                    changed = true;
                }
                kept.insert(MDKKeyForOid(group->oid()));
            }
            ValueArray parameters{person->oid()};
            for (const auto& group : person->collectionGroups())
                if (!kept.count(MDKKeyForOid(group->oid())) && !group->firstSave())
                    parameters.push_back(group->oid());
            if (parameters.size() > 1) {
                // Only the table's name and generated placeholders enter the text.
                const std::string sql = "DELETE FROM " + MDKSearchesGroup::sqlClass().sqlTableName() +
                                        " WHERE OID_OWNER = $1 AND OID IN (" +
                                        VSListOfPlaceholders(2, unsigned(parameters.size() - 1)) + ")";
                transaction.enqueueOperation(make<VSPostgresOperation>(sql, std::move(parameters)));
                changed = true;
            }
        },
        [](const Error& error) {
            auto suggestion = error.userInfo.find("NSLocalizedRecoverySuggestion");
            logWarning("Sidebar database update failed: error=[" +
                       (suggestion != error.userInfo.end() ? suggestion->second : error.localizedDescription) + "]");
        });
    person->setCollectionGroups(containers_);
    if (changed)
        s->refreshCollectionsWithCompletionBlock(nullptr);
}

void MDKSidebarContainer::saveSidebarIfNeeded()
{
    MDKServer* s = MDKServer::sharedServerIfAny();
    MDKPerson* person = s ? s->loggedInPerson() : nullptr;
    if (person && !sameGroups(person->collectionGroups(), containers_))
        saveSidebar();
}

Ref<MDKSearchesGroup> MDKSidebarContainer::groupNamed(const std::string& name, bool first)
{
    for (const auto& group : containers_)
        if (group->name() == name)
            return group;
    auto group = make<MDKSearchesGroup>(name);
    insertContainers({group}, {first ? 0 : containers_.size()});
    return group;
}

Ref<MDKSearchesGroup> MDKSidebarContainer::inboxGroup()
{
    for (const auto& group : containers_)
        if (group->name() == kInbox)
            return group;
    auto inbox = groupNamed(kInbox, true);
    addEditedByMeInTheLastFortnightSearch();
    addEditedByMeInTheLastThreeDaysSearch();
    addMyBugsSearch();
    return inbox;
}

Ref<MDKSearchesGroup> MDKSidebarContainer::savedSearchesGroup() { return groupNamed(kSavedSearches, false); }

Ref<MDKSearchesGroup> MDKSidebarContainer::searchHistoryGroup() { return groupNamed(kSearchHistory, false); }

void MDKSidebarContainer::addBuiltInSearch(const std::string& name, ValueDictionary terms)
{
    Ref<MDKSearchesGroup> inbox = inboxGroup();
    for (const auto& item : inbox->childItems())
        if (item->displayName() == name)
            return;
    auto search = make<MDKCollection>(std::move(terms));
    search->setEditableName(name);
    inbox->addCollection(search);
    setSidebarItemsNeedSaving();
}

void MDKSidebarContainer::addMyBugsSearch()
{
    MDKServer* s = MDKServer::sharedServerIfAny();
    if (!s || !s->loggedInPerson())
        return;
    addBuiltInSearch("Assigned To Me", MDKCollection::searchTermsForPerson(*s->loggedInPerson()));
}

void MDKSidebarContainer::addEditedByMeInTheLastThreeDaysSearch()
{
    addBuiltInSearch("My Edits, Last 72 Hours", {{MDKEditedByMeAfterDateSearchKey, Value("-3d")}});
}

void MDKSidebarContainer::addEditedByMeInTheLastFortnightSearch()
{
    addBuiltInSearch("My Edits, Last Two Weeks", {{MDKEditedByMeAfterDateSearchKey, Value("-2w")}});
}

void MDKSidebarContainer::addChangedTodaySearch()
{
    addBuiltInSearch("Changed Today", {{MDKEditedAfterDateSearchKey, Value("today")}});
}

void MDKSidebarContainer::addEditedThisWeekSearch()
{
    addBuiltInSearch("Changed This Week", {{MDKEditedAfterDateSearchKey, Value("this week")}});
}

void MDKSidebarContainer::addSidebarItem(const Ref<VSDatabaseObject>& item)
{
    if (auto* collection = dynamic_cast<MDKCollection*>(item.get())) {
        Ref<MDKSearchesGroup> history = searchHistoryGroup();
        MDKServer* s = MDKServer::sharedServerIfAny();
        int64_t limit = s ? s->defaults().integerForKey("SearchHistoryLimit") : 0;
        limit = std::max<int64_t>(limit, 0);
        const auto& searches = history->childItems();
        // With a limit of 0 the newest search gives way.
        if (int64_t(searches.size()) >= limit && !searches.empty())
            history->removeCollection(searches[size_t(std::max<int64_t>(limit - 1, 0))].get());
        history->addCollection(Ref<MDKCollection>(collection));
    } else if (auto* group = dynamic_cast<MDKSearchesGroup*>(item.get())) {
        insertContainers({Ref<MDKSearchesGroup>(group)}, {containers_.empty() ? 0 : containers_.size() - 1});
    } else {
        logWarning("Sidebar item of an unknown kind ignored");
        return;
    }
    saveSidebar();
    if (delegate_)
        delegate_->refreshSidebar();
}

Ref<VSDatabaseObject> MDKSidebarContainer::sidebarItemForPropertyList(const ValueDictionary& propertyList)
{
    auto className = propertyList.find("_className");
    if (className == propertyList.end() || !className->second.isString())
        return nullptr;
    auto name = propertyList.find("name");
    const std::string itemName = name != propertyList.end() && name->second.isString() ? name->second.stringValue() : "";
    if (className->second.stringValue() == "MDKCollection")
        return MDKCollection::fromPropertyList(propertyList);
    if (className->second.stringValue() == "MDKSearchesGroup")
        return make<MDKSearchesGroup>(itemName.empty() ? std::string("NO NAME SET") : itemName);
    return nullptr;
}

bool MDKSidebarContainer::addSearchFromArchivedItem(const ValueDictionary* propertyList)
{
    if (!propertyList)
        return false;
    Ref<VSDatabaseObject> item = sidebarItemForPropertyList(*propertyList);
    if (!item)
        return false;
    sharedSidebarContainer().addSidebarItem(item);
    return true;
}

} // namespace zk
