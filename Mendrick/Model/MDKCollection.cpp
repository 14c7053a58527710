#include "Mendrick/Model/MDKCollection.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKKeyedArchive.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <chrono>
#include <cstdio>
#include <unordered_set>

#include <algorithm>

namespace zk {

int MDKCollection::editableNameIndex, MDKCollection::ownerOidIndex, MDKCollection::archiveDataIndex;

const VSRecordClass& MDKCollection::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("COLLECTION", VSRecordClass::Kind::Dated);
        editableNameIndex = c.registerKey("editableName", "NAME", "CHARACTER(255)");
        ownerOidIndex = c.registerKey("ownerOid", "OID_OWNER", "OID");
        archiveDataIndex = c.registerKey("archiveData", "ARCHIVE_DATA", "BLOB");
        return c;
    }();
    return recordClass;
}

MDKCollection::MDKCollection() : VSDatabaseObject(sqlClass())
{
    setServerValueAt(editableNameIndex, Value("Untitled Collection"));
    setServerValueAt(archiveDataIndex, Value(archiveData()));
    if (auto* s = MDKServer::sharedServerIfAny(); s && s->defaults().boolForKey("NewCollectionsShouldHideBadge"))
        setShouldHideBadge(true);
}

MDKCollection::MDKCollection(ValueDictionary searchTerms) : MDKCollection() { setSearchTerms(std::move(searchTerms)); }

ValueDictionary MDKCollection::searchTermsForPerson(const MDKPerson& person)
{
    return {{MDKAssignedKey, Value(ValueArray{person.searchForValue()})}, {MDKClosedKey, Value(ValueArray{Value(false)})}};
}

std::vector<Ref<MDKBug>> MDKCollection::fetchBugsMatchingSearchTerms(const ValueDictionary& terms, Error* error)
{
    auto collection = make<MDKCollection>(terms);
    collection->fetchBugs(error);
    return collection->bugs();
}

std::string MDKCollection::editableName() const
{
    std::string name = stringOf(valueAt(editableNameIndex));
    return name.empty() ? "Untitled Collection" : name;
}

Value MDKCollection::ownerOid() const
{
    const Value& stored = valueAt(ownerOidIndex);
    if (!VSIsEmptyOid(stored))
        return stored;
    auto* s = MDKServer::sharedServerIfAny();
    return s && s->loggedInPerson() ? s->loggedInPerson()->oid() : Value();
}

std::string MDKCollection::displayName() const
{
    auto* s = MDKServer::sharedServerIfAny();
    auto owner = s ? s->personForOid(ownerOid()) : nullptr;
    auto* me = s ? s->loggedInPerson() : nullptr;
    if (owner && owner.get() != me && !VSIsEmptyOid(owner->oid()))
        return std::string("[").append(owner->login()).append("] ").append(editableName());
    return editableName();
}

bool MDKCollection::isEditable() const
{
    const Value& stored = valueAt(ownerOidIndex);
    if (VSIsEmptyOid(stored))
        return true;
    auto* s = MDKServer::sharedServerIfAny();
    return s && s->loggedInPerson() && VSOidsEqual(stored, s->loggedInPerson()->oid());
}

bool MDKCollection::isSmart() const { return !searchTerms_.empty() && !searchTerms_.count(MDKBugListKey); }

void MDKCollection::setSearchTerms(ValueDictionary terms)
{
    searchTerms_ = std::move(terms);
    updateArchiveColumn();
}

void MDKCollection::setBugSortDescriptors(std::vector<MDKSortDescriptor> descriptors)
{
    if (descriptors == sortDescriptors_)
        return;
    sortDescriptors_ = std::move(descriptors);
    updateArchiveColumn();
    updateVisibleBugs();
}

void MDKCollection::setBugLimit(std::optional<size_t> limit)
{
    if (limit == bugLimit_)
        return;
    bugLimit_ = limit;
    updateArchiveColumn();
    updateVisibleBugs();
}

Data MDKCollection::archiveData() const
{
    ValueDictionary root;
    if (!searchTerms_.empty())
        root["searchTerms"] = Value(searchTerms_);
    if (!sortDescriptors_.empty()) {
        ValueArray descriptors;
        for (const auto& d : sortDescriptors_)
            descriptors.push_back(Value(ValueDictionary{{"NSKey", Value(d.key)}, {"NSAscending", Value(d.ascending)}}));
        root["bugSortDescriptors"] = Value(std::move(descriptors));
    }
    if (bugLimit_)
        root["bugLimit"] = Value((long long)*bugLimit_);
    return MDKKeyedArchive::archivedDataWithRootDictionary(root);
}

void MDKCollection::updateArchiveColumn()
{
    Data data = archiveData();
    if (valueAt(archiveDataIndex).isData() && valueAt(archiveDataIndex).dataValue() == data)
        return;
    setValueAt(archiveDataIndex, Value(std::move(data)));
}

// Sort keys a bug can be ordered by; descriptors with any other key are dropped.
static bool isUsableSortKey(const std::string& key)
{
    return key == "caseInteger" || key == "title" || key == "dateUpdated" || key == "dateOpened" || key == "votes";
}

bool MDKCollection::setArchiveData(const Data& data, Error* error)
{
    bool ok = readArchive(data, error);
    setValueAt(archiveDataIndex, Value(data));
    return ok;
}

void MDKCollection::valueDidChange(int index)
{
    if (index == editableNameIndex) {
        announceChange("displayName");
        announceChange("sidebarDisplay");
    }
    // A row read from the database brings its archive; the terms follow it.
    if (index == archiveDataIndex && isLoading()) {
        Error error;
        const Value& archive = valueAt(archiveDataIndex);
        if (archive.isData() && !readArchive(archive.dataValue(), &error))
            logWarning("Collection archive unreadable: " + error.localizedDescription);
    }
}

bool MDKCollection::readArchive(const Data& data, Error* error)
{
    auto root = MDKKeyedArchive::unarchiveRootDictionary(data, error);
    searchTerms_.clear();
    sortDescriptors_.clear();
    bugLimit_.reset();
    if (root) {
        searchTerms_ = (*root)["searchTerms"].dictionaryValue();
        for (const auto& d : (*root)["bugSortDescriptors"].arrayValue())
            if (isUsableSortKey(d["NSKey"].stringValue()))
                sortDescriptors_.push_back({d["NSKey"].stringValue(), d["NSAscending"].boolValue()});
        if ((*root)["bugLimit"].isInteger() && (*root)["bugLimit"].integerValue() > 0)
            bugLimit_ = size_t((*root)["bugLimit"].integerValue());
    }
    return root.has_value();
}

std::vector<MDKSortDescriptor> MDKCollection::effectiveSortDescriptors() const
{
    if (!sortDescriptors_.empty())
        return sortDescriptors_;
    return {{"caseInteger", true}};
}

static int compareBugs(const MDKBug& a, const MDKBug& b, const MDKSortDescriptor& d)
{
    int c = 0;
    if (d.key == "caseInteger")
        c = a.caseInteger() < b.caseInteger() ? -1 : a.caseInteger() > b.caseInteger();
    else if (d.key == "title")
        c = a.title().compare(b.title());
    else if (d.key == "votes")
        c = a.votes() < b.votes() ? -1 : a.votes() > b.votes();
    else if (d.key == "dateUpdated" || d.key == "dateOpened") {
        auto x = d.key == "dateUpdated" ? a.dateUpdated() : a.dateOpened();
        auto y = d.key == "dateUpdated" ? b.dateUpdated() : b.dateOpened();
        c = x < y ? -1 : y < x ? 1 : 0;
    }
    c = c < 0 ? -1 : c > 0 ? 1 : 0;
    return d.ascending ? c : -c;
}

void MDKCollection::updateVisibleBugs()
{
    auto sorted = fetchedBugs_;
    auto descriptors = effectiveSortDescriptors();
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Ref<MDKBug>& a, const Ref<MDKBug>& b) {
        for (const auto& d : descriptors)
            if (int c = compareBugs(*a, *b, d))
                return c < 0;
        return false;
    });
    if (bugLimit_ && sorted.size() >= *bugLimit_)
        sorted.resize(*bugLimit_);
    // Bugs already visible keep their place; newly kept ones join at the end.
    addBugs(sorted);
    std::unordered_set<const MDKBug*> kept;
    for (const auto& bug : sorted)
        kept.insert(bug.get());
    std::vector<Ref<MDKBug>> dropped;
    for (const auto& bug : bugs_)
        if (!kept.count(bug.get()))
            dropped.push_back(bug);
    removeBugs(dropped);
}

bool MDKCollection::fetchBugs(Error* error) { return fetchBugsWithCompletionBlock(nullptr, error); }

bool MDKCollection::fetchBugsWithCompletionBlock(const std::function<void(const std::vector<Ref<MDKBug>>&)>& block,
                                                 Error* error)
{
    auto* s = MDKServer::sharedServerIfAny();
    if (!s)
        return fail(error, MDKErrorDomain, 0, "Not connected to the bug database.");
    const auto started = std::chrono::steady_clock::now();
    auto query = sqlQueryForSearchTerms(searchTerms_);
    if (!isFetching_)
        NotificationCenter::defaultCenter().post(MDKCollectionDidBeginFetchingNotification, this);
    isFetching_ = true;
    std::chrono::steady_clock::time_point found = started;
    bool ok = s->findBugsMatchingSQLQuery(
        query,
        [&](const std::vector<Ref<MDKBug>>& bugs, const std::map<int64_t, double>* relevance) {
            found = std::chrono::steady_clock::now();
            fetchedBugs_ = bugs;
            updateVisibleBugs();
            relevance_ = relevance ? std::optional(*relevance) : std::nullopt;
            fetchCompleted_ = true;
        },
        error);
    isFetching_ = false;
    static const bool timingLog = s->defaults().boolForKey("ServerTimingLogEnabled");
    if (timingLog && ok) {
        const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        char times[96];
        std::snprintf(times, sizeof times, " fetchTime=%1.2f updateTime=%1.2f", seconds(started, found),
                      seconds(found, std::chrono::steady_clock::now()));
        logInfo("-fetchBugs [" + query.sql + "]" + times);
    }
    if (block)
        block(bugs_);
    NotificationCenter::defaultCenter().post(MDKCollectionDidEndFetchingNotification, this);
    // The sidebar shows the count of new bugs.
    announceChange("sidebarDisplay");
    return ok;
}

size_t MDKCollection::newBugs() const
{
    return size_t(std::count_if(bugs_.begin(), bugs_.end(), [](const Ref<MDKBug>& b) { return b->isUnviewed(); }));
}

void MDKCollection::addBugs(const std::vector<Ref<MDKBug>>& bugs)
{
    std::unordered_set<const MDKBug*> visible;
    for (const auto& bug : bugs_)
        visible.insert(bug.get());
    bool added = false;
    for (const auto& bug : bugs) {
        if (bug && visible.insert(bug.get()).second) {
            bugs_.push_back(bug);
            added = true;
        }
    }
    if (added)
        announceChange("bugs");
}

void MDKCollection::removeBugs(const std::vector<Ref<MDKBug>>& bugs)
{
    if (bugs.empty())
        return;
    std::unordered_set<const MDKBug*> leaving;
    for (const auto& bug : bugs)
        leaving.insert(bug.get());
    const size_t before = bugs_.size();
    std::erase_if(bugs_, [&](const Ref<MDKBug>& bug) { return leaving.count(bug.get()) > 0; });
    if (bugs_.size() != before)
        announceChange("bugs");
}

void MDKCollection::willSave()
{
    VSDatabaseObject::willSave();
    skipSave_ = false;
    if (firstSave() && VSIsEmptyOid(valueAt(ownerOidIndex)))
        if (auto* s = MDKServer::sharedServerIfAny(); s && s->loggedInPerson())
            setOwnerOid(s->loggedInPerson()->oid());
    if (isEdited() && !isEditable()) {
        // Someone else's collection: nothing of it is written.
        discardChanges();
    }
}

void MDKCollection::didSave()
{
    VSDatabaseObject::didSave();
    if (auto* s = MDKServer::sharedServerIfAny())
        s->registerCollection(Ref<MDKCollection>(this));
}

} // namespace zk
