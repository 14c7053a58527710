#include "Mendrick/Model/MDKPerson.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKSearchesGroup.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"

#include <set>

namespace zk {

int MDKPerson::emailIndex, MDKPerson::loginIndex;

const VSRecordClass& MDKPerson::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("USER_", VSRecordClass::Kind::Reference, "FULL_NAME");
        emailIndex = c.registerKey("email", "EMAIL_ADDRESS", "CHARACTER(255)");
        loginIndex = c.registerKey("login", "LOGIN_NAME", "CHARACTER(255)");
        return c;
    }();
    return recordClass;
}

MDKPerson::MDKPerson() : VSDatabaseObject(sqlClass()) {}
MDKPerson::~MDKPerson() = default;

void MDKPerson::setCollectionGroups(std::vector<Ref<MDKSearchesGroup>> groups) { collectionGroups_ = std::move(groups); }

Ref<MDKPerson> MDKPerson::unassignedPerson()
{
    static Ref<MDKPerson> nobody = [] {
        auto person = make<MDKPerson>();
        person->loadServerStateUsingBlock([&] {
            person->setName("Unassigned");
            person->setIsActive(true);
        });
        return person;
    }();
    return nobody;
}

std::optional<SystemDate> MDKPerson::lastSeenDateForBug(const MDKBug& bug) const
{
    auto found = lastSeenDates_.find(MDKKeyForOid(bug.oid()));
    if (found == lastSeenDates_.end())
        return std::nullopt;
    return found->second;
}

void MDKPerson::cacheLastSeenDate(std::optional<SystemDate> date, const MDKOidKey& itemOid)
{
    if (date)
        lastSeenDates_[itemOid] = *date;
    else
        lastSeenDates_.erase(itemOid);
}

void MDKPerson::setLastSeenDate(std::optional<SystemDate> date, const MDKBug& bug)
{
    auto current = lastSeenDateForBug(bug);
    if (current == date)
        return;
    cacheLastSeenDate(date, MDKKeyForOid(bug.oid()));
    auto* server = MDKServer::sharedServerIfAny();
    auto* connection = server ? server->updateConnection() : nullptr;
    if (!connection || VSIsEmptyOid(bug.oid()) || VSIsEmptyOid(oid()))
        return;
    Ref<VSPostgresOperation> op;
    if (!date)
        op = make<VSPostgresOperation>("DELETE FROM SUBSCRIPTION WHERE OID_SUBSCRIBER=$1 AND OID_ITEM=$2",
                                       ValueArray{oid(), bug.oid()});
    else if (current)
        op = make<VSPostgresOperation>("UPDATE SUBSCRIPTION SET DATE_LAST_SEEN=$1 WHERE OID_SUBSCRIBER=$2 AND OID_ITEM=$3",
                                       ValueArray{Value(*date), oid(), bug.oid()});
    else
        op = make<VSPostgresOperation>(
            "INSERT INTO SUBSCRIPTION (DATE_LAST_SEEN, OID_SUBSCRIBER, OID_ITEM) VALUES ($1, $2, $3) "
            "ON CONFLICT (OID_SUBSCRIBER, OID_ITEM) DO UPDATE SET DATE_LAST_SEEN=$1",
            ValueArray{Value(*date), oid(), bug.oid()});
    // A failing write is dropped: the next refresh brings what the database holds.
    connection->enqueueOperation(op);
}

Ref<VSPostgresOperation> MDKPerson::fetchLastSeenDates()
{
    auto op = make<VSPostgresOperation>("SELECT OID_ITEM, DATE_LAST_SEEN FROM SUBSCRIPTION WHERE OID_SUBSCRIBER = $1",
                                        ValueArray{oid()});
    op->setDescription("Fetching unread status");
    Ref<MDKPerson> self(this);
    op->setResultHandler([self](const VSPostgresResult& result) { self->mergeLastSeenRows(result); });
    return op;
}

void MDKPerson::refreshLastSeenDates()
{
    auto* server = MDKServer::sharedServerIfAny();
    if (server && server->readOnlyServer())
        server->readOnlyServer()->enqueueOperation(fetchLastSeenDates());
}

void MDKPerson::mergeLastSeenRows(const VSPostgresResult& result)
{
    std::set<MDKOidKey> vanished;
    for (const auto& [key, date] : lastSeenDates_)
        vanished.insert(key);
    for (int row = 0; row < result.rowCount(); ++row) {
        MDKOidKey key = MDKKeyForOid(result.value(row, 0));
        vanished.erase(key);
        cacheLastSeenDate(dateOf(result.value(row, 1)), key);
    }
    for (const auto& key : vanished)
        lastSeenDates_.erase(key);
}

int MDKPerson::compare(const VSDatabaseObject& other) const
{
    if (firstSave() != other.firstSave())
        return firstSave() ? -1 : 1;
    return VSDatabaseObject::compare(other);
}

} // namespace zk
