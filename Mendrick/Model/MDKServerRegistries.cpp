// The session's registries: one object per database row, the reference
// data fetches that fill them, and lookups by identifier and name.
#include "Mendrick/Model/MDKServer.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <strings.h>

namespace zk {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Reads every row of the class's table into the registry: a row reuses the
// object of its identifier and loads into it only when newer; `added` learns
// the new objects, `removed` those whose row is gone (before they leave).
template <class T>
void storeTable(VSPostgresConnection& connection, std::map<MDKOidKey, Ref<T>>& registry, const char* description,
                const std::function<void(const Ref<T>&)>& added, const std::function<void(const Ref<T>&)>& removed)
{
    const VSRecordClass& cls = T::sqlClass();
    Error error;
    auto result = connection.execute("SELECT " + cls.columnList("") + " FROM " + cls.sqlTableName(), {}, &error);
    if (!result) {
        logWarning(std::string(description) + " failed: " + error.localizedDescription);
        return;
    }
    std::vector<int> columns(cls.columns().size());
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = int(i);
    std::set<MDKOidKey> seen;
    for (int row = 0; row < result->rowCount(); ++row) {
        MDKOidKey key = MDKKeyForOid(result->value(row, 0));
        if (key.empty())
            continue;
        seen.insert(key);
        auto found = registry.find(key);
        if (found != registry.end()) {
            found->second->loadRow(*result, row, columns);
            continue;
        }
        auto object = make<T>();
        object->loadRow(*result, row, columns, true);
        registry.emplace(key, object);
        if (added)
            added(object);
    }
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->first.empty() || seen.count(it->first)) {
            ++it;
            continue;
        }
        if (removed)
            removed(it->second);
        it = registry.erase(it);
    }
}

template <class T>
std::vector<Ref<T>> sortedValues(const std::map<MDKOidKey, Ref<T>>& registry)
{
    std::vector<Ref<T>> out;
    for (const auto& [key, value] : registry)
        out.push_back(value);
    std::stable_sort(out.begin(), out.end(), [](const Ref<T>& a, const Ref<T>& b) { return a->compare(*b) < 0; });
    return out;
}

template <class T>
Ref<T> lookup(const std::map<MDKOidKey, Ref<T>>& registry, const Value& oid)
{
    if (VSIsEmptyOid(oid))
        return nullptr;
    auto found = registry.find(MDKKeyForOid(oid));
    return found == registry.end() ? nullptr : found->second;
}

template <class T>
Ref<T> named(const std::map<MDKOidKey, Ref<T>>& registry, std::string_view name, bool ignoringCase)
{
    for (const auto& [key, value] : registry)
        if (ignoringCase ? equalIgnoringCase(value->name(), name) : value->name() == name)
            return value;
    return nullptr;
}

} // namespace

void MDKServer::fetchUsers()
{
    if (persons_.empty())
        persons_.emplace(MDKOidKey(), MDKPerson::unassignedPerson());
    storeTable<MDKPerson>(*readOnlyServer_, persons_, "Fetching list of people", nullptr, nullptr);
    findLoggedInPerson();
}

void MDKServer::findLoggedInPerson()
{
    std::string login = localUsername();
    loggedInPerson_ = nullptr;
    for (const auto& [key, person] : persons_) {
        if (!key.empty() && person->login() == login) {
            loggedInPerson_ = person;
            return;
        }
    }
}

void MDKServer::refreshBugAttributeValues()
{
    auto& connection = *readOnlyServer_;
    storeTable<MDKProject>(connection, projects_, "Fetching list of projects", nullptr, nullptr);
    storeTable<MDKMilestone>(
        connection, releases_, "Fetching milestones and releases",
        [this](const Ref<MDKMilestone>& m) {
            if (auto p = lookup(projects_, m->projectOid()))
                p->addRelease(m);
        },
        [this](const Ref<MDKMilestone>& m) {
            if (auto p = lookup(projects_, m->projectOid()))
                p->removeRelease(m.get());
        });
    storeTable<MDKArea>(
        connection, areas_, "Fetching list of areas",
        [this](const Ref<MDKArea>& a) {
            if (auto p = lookup(projects_, a->projectOid()))
                p->addArea(a);
        },
        [this](const Ref<MDKArea>& a) {
            if (auto p = lookup(projects_, a->projectOid()))
                p->removeArea(a.get());
        });
    storeTable<MDKStatus>(connection, statuses_, "Fetching list of bug statuses", nullptr, nullptr);
    storeTable<MDKPriority>(connection, priorities_, "Fetching list of bug priorities", nullptr, nullptr);
    storeTable<MDKSeverity>(connection, severities_, "Fetching list of bug severities", nullptr, nullptr);
    storeTable<MDKStatType>(connection, statTypes_, "Fetching list of statistic types", nullptr, nullptr);
}

Ref<MDKPerson> MDKServer::personForOid(const Value& oid) const
{
    if (VSIsEmptyOid(oid))
        return MDKPerson::unassignedPerson();
    return lookup(persons_, oid);
}

Ref<MDKProject> MDKServer::projectForOid(const Value& oid) const { return lookup(projects_, oid); }

Ref<MDKMilestone> MDKServer::releaseForOid(const Value& oid)
{
    if (VSIsEmptyOid(oid))
        return MDKMilestone::unassignedMilestone();
    if (auto found = lookup(releases_, oid))
        return found;
    auto milestone = make<MDKMilestone>();
    milestone->loadServerStateUsingBlock([&] { milestone->setOid(oid); });
    releases_[MDKKeyForOid(oid)] = milestone;
    return milestone;
}

Ref<MDKArea> MDKServer::areaForOid(const Value& oid)
{
    if (VSIsEmptyOid(oid))
        return nullptr;
    if (auto found = lookup(areas_, oid))
        return found;
    auto area = make<MDKArea>();
    area->loadServerStateUsingBlock([&] { area->setOid(oid); });
    areas_[MDKKeyForOid(oid)] = area;
    return area;
}

Ref<MDKStatus> MDKServer::statusForOid(const Value& oid) const { return lookup(statuses_, oid); }
Ref<MDKPriority> MDKServer::priorityForOid(const Value& oid) const { return lookup(priorities_, oid); }
Ref<MDKSeverity> MDKServer::severityForOid(const Value& oid) const { return lookup(severities_, oid); }
Ref<MDKStatType> MDKServer::statTypeForOid(const Value& oid) const { return lookup(statTypes_, oid); }

std::vector<Ref<MDKPerson>> MDKServer::allPeople() const { return sortedValues(persons_); }

std::vector<Ref<MDKPerson>> MDKServer::activePeople() const
{
    auto people = allPeople();
    std::erase_if(people, [](const Ref<MDKPerson>& p) { return !p->isActive(); });
    return people;
}

std::vector<Ref<MDKProject>> MDKServer::allProjects() const
{
    std::vector<Ref<MDKProject>> out;
    for (const auto& [key, p] : projects_)
        out.push_back(p);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
    return out;
}

std::vector<Ref<MDKProject>> MDKServer::allActiveProjects()
{
    if (!activeProjectsValid_) {
        activeProjects_.clear();
        for (const auto& [key, p] : projects_)
            if (p->isActive())
                activeProjects_.push_back(p);
        std::stable_sort(activeProjects_.begin(), activeProjects_.end(),
                         [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
        activeProjectsValid_ = true;
    }
    return activeProjects_;
}

std::vector<Ref<MDKMilestone>> MDKServer::allMilestones() const { return sortedValues(releases_); }

std::vector<Ref<MDKArea>> MDKServer::allAreas() const
{
    std::vector<Ref<MDKArea>> out;
    for (const auto& [key, a] : areas_)
        out.push_back(a);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
    return out;
}

std::vector<Ref<MDKStatus>> MDKServer::allStatuses() const { return sortedValues(statuses_); }
std::vector<Ref<MDKPriority>> MDKServer::allPriorities() const { return sortedValues(priorities_); }
std::vector<Ref<MDKSeverity>> MDKServer::allSeverities() const { return sortedValues(severities_); }
std::vector<Ref<MDKStatType>> MDKServer::allStatTypes() const { return sortedValues(statTypes_); }

std::vector<Ref<MDKPriority>> MDKServer::activePriorities() const
{
    auto out = allPriorities();
    std::erase_if(out, [](const auto& p) { return !p->isActive(); });
    return out;
}

std::vector<Ref<MDKSeverity>> MDKServer::activeSeverities() const
{
    auto out = allSeverities();
    std::erase_if(out, [](const auto& s) { return !s->isActive(); });
    return out;
}

Ref<MDKProject> MDKServer::projectNamed(std::string_view name) const { return named(projects_, name, true); }
Ref<MDKPerson> MDKServer::personNamed(std::string_view name) const { return named(persons_, name, true); }
Ref<MDKStatus> MDKServer::statusNamed(std::string_view name) const { return named(statuses_, name, true); }
Ref<MDKPriority> MDKServer::priorityNamed(std::string_view name) const { return named(priorities_, name, false); }
Ref<MDKSeverity> MDKServer::severityNamed(std::string_view name) const { return named(severities_, name, false); }
Ref<MDKStatType> MDKServer::statTypeNamed(std::string_view name) const { return named(statTypes_, name, false); }

Ref<MDKPerson> MDKServer::personWithEmail(std::string_view email) const
{
    std::string domain = "@" + internalMailDomain();
    for (const auto& [key, person] : persons_) {
        if (key.empty())
            continue;
        std::string address = person->email();
        if (equalIgnoringCase(address, email))
            return person;
        if (domain.size() > 1 && address.size() > domain.size() &&
            equalIgnoringCase(std::string_view(address).substr(address.size() - domain.size()), domain) &&
            equalIgnoringCase(std::string_view(address).substr(0, address.size() - domain.size()), email))
            return person;
    }
    return nullptr;
}

Ref<MDKProject> MDKServer::defaultProject() const
{
    if (auto p = projectNamed(defaults_.stringForKey("DefaultProjectName")); p && p->shouldBugsBeEditable())
        return p;
    for (const auto& [key, p] : projects_)
        if (p->shouldBugsBeEditable())
            return p;
    if (!projects_.empty())
        ZK_NOT_REACHED("no project takes new bugs");
    return nullptr;
}

Ref<MDKPriority> MDKServer::defaultPriority() const
{
    if (auto p = priorityNamed(defaults_.stringForKey("DefaultPriority")))
        return p;
    auto active = activePriorities();
    return active.empty() ? nullptr : active.back();
}

Ref<MDKSeverity> MDKServer::defaultSeverity() const
{
    if (auto s = severityNamed(defaults_.stringForKey("DefaultSeverity")))
        return s;
    auto active = activeSeverities();
    return active.empty() ? nullptr : active.back();
}

Ref<MDKStatus> MDKServer::triageStatus() const { return statusNamed("New"); }
Ref<MDKStatus> MDKServer::reopenedStatus() const { return statusNamed("Reopened"); }
Ref<MDKStatus> MDKServer::acknowledgedStatus() const { return statusNamed("Acknowledged"); }
Ref<MDKStatus> MDKServer::openStatus() const { return statusNamed("Open"); }
Ref<MDKStatus> MDKServer::verifyStatus() const { return statusNamed("Verify"); }
Ref<MDKStatus> MDKServer::fixedStatus() const { return statusNamed("Fixed"); }

Ref<MDKStatus> MDKServer::returnedStatus() const
{
    static const Value oid(*VSDataFromHexString("462a127039ac5212c697a16e"));
    return statusForOid(oid);
}

std::map<std::string, Ref<MDKPerson>> MDKServer::activePersonByLogin() const
{
    std::map<std::string, Ref<MDKPerson>> out;
    for (const auto& person : activePeople())
        if (!person->login().empty())
            out[person->login()] = person;
    return out;
}

std::optional<SystemDate> MDKServer::lastSeenDateForBug(const MDKBug& bug) const
{
    return loggedInPerson_ ? loggedInPerson_->lastSeenDateForBug(bug) : std::nullopt;
}

void MDKServer::setLastSeenDate(std::optional<SystemDate> date, const MDKBug& bug)
{
    if (loggedInPerson_)
        loggedInPerson_->setLastSeenDate(date, bug);
}

void MDKServer::registerProject(const Ref<MDKProject>& project)
{
    ZK_ASSERT(!VSIsEmptyOid(project->oid()), "a registered project has its identifier");
    projects_[MDKKeyForOid(project->oid())] = project;
    activeProjectsValid_ = false;
}

void MDKServer::registerPerson(const Ref<MDKPerson>& person)
{
    ZK_ASSERT(!VSIsEmptyOid(person->oid()), "a registered person has an identifier");
    persons_[MDKKeyForOid(person->oid())] = person;
}

void MDKServer::registerMilestone(const Ref<MDKMilestone>& milestone)
{
    ZK_ASSERT(!VSIsEmptyOid(milestone->oid()));
    releases_[MDKKeyForOid(milestone->oid())] = milestone;
}

void MDKServer::registerArea(const Ref<MDKArea>& area)
{
    ZK_ASSERT(!VSIsEmptyOid(area->oid()));
    areas_[MDKKeyForOid(area->oid())] = area;
}

void MDKServer::registerBug(const Ref<MDKBug>& bug)
{
    if (bug->caseNumber())
        knownBugsByNumber_[*bug->caseNumber()] = bug;
    if (!VSIsEmptyOid(bug->oid()))
        knownBugsByOid_[MDKKeyForOid(bug->oid())] = bug;
}

void MDKServer::registerNote(const Ref<MDKNote>& note)
{
    ZK_ASSERT(!VSIsEmptyOid(note->oid()), "a registered note has its identifier");
    knownNotesByOid_[MDKKeyForOid(note->oid())] = note;
}

void MDKServer::registerCollection(const Ref<MDKCollection>& collection)
{
    if (!VSIsEmptyOid(collection->oid()))
        knownCollectionsByOid_[MDKKeyForOid(collection->oid())] = collection;
}

void MDKServer::registerCollectionGroup(const Ref<MDKSearchesGroup>& group)
{
    if (!VSIsEmptyOid(group->oid()))
        knownCollectionGroupsByOid_[MDKKeyForOid(group->oid())] = group;
}

Ref<MDKBug> MDKServer::bugNumber(int64_t number)
{
    auto found = knownBugsByNumber_.find(number);
    if (found != knownBugsByNumber_.end())
        return found->second;
    auto bug = make<MDKBug>(number);
    knownBugsByNumber_[number] = bug;
    bug->refresh();
    return bug;
}

Ref<MDKBug> MDKServer::knownBugForOid(const Value& oid) const { return lookup(knownBugsByOid_, oid); }
bool MDKServer::hasKnownBugForOid(const Value& oid) const { return bool(lookup(knownBugsByOid_, oid)); }

Ref<MDKNote> MDKServer::noteForOid(const Value& oid)
{
    ZK_ASSERT(!VSIsEmptyOid(oid), "a note is looked up by its identifier");
    if (auto found = lookup(knownNotesByOid_, oid))
        return found;
    auto note = make<MDKNote>();
    note->loadServerStateUsingBlock([&] { note->setOid(oid); });
    knownNotesByOid_[MDKKeyForOid(oid)] = note;
    return note;
}

Ref<MDKSearchesGroup> MDKServer::collectionGroupForOid(const Value& oid, bool createIfMissing)
{
    if (auto found = lookup(knownCollectionGroupsByOid_, oid))
        return found;
    if (!createIfMissing || VSIsEmptyOid(oid))
        return nullptr;
    auto group = make<MDKSearchesGroup>();
    group->loadServerStateUsingBlock([&] { group->setOid(oid); });
    knownCollectionGroupsByOid_[MDKKeyForOid(oid)] = group;
    return group;
}

Ref<MDKCollection> MDKServer::collectionForOid(const Value& oid, bool createIfMissing, bool autoFetch)
{
    if (auto found = lookup(knownCollectionsByOid_, oid))
        return found;
    if (!createIfMissing || VSIsEmptyOid(oid) || isStaleCollectionOid(oid))
        return nullptr;
    // A placeholder until its row is read; it stays unsaved when none comes.
    auto collection = make<MDKCollection>();
    collection->setOid(oid);
    knownCollectionsByOid_[MDKKeyForOid(oid)] = collection;
    addPendingRefreshForCollectionOid(oid);
    if (autoFetch)
        refreshPendingCollections();
    return collection;
}

} // namespace zk
