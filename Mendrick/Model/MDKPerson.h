#pragma once
// A person of the bug database (table USER_): who bugs are assigned to, who
// reports them and writes notes. Also carries the dates on which the person
// last looked at each bug (table SUBSCRIPTION) and the person's sidebar
// groups. The one unassigned person stands for nobody.

#include "Mendrick/Model/MDKOid.h"
#include "Mendrick/Model/VSDatabaseObject.h"

#include <map>
#include <optional>
#include <vector>

namespace zk {

class MDKBug;
class MDKSearchesGroup;

class MDKPerson : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int emailIndex, loginIndex;

    MDKPerson();
    ~MDKPerson() override;
    static Ref<MDKPerson> unassignedPerson();

    std::string name() const { return stringOf(valueAt(VSRecordClass::nameIndex)); }
    void setName(std::string name) { setValueAt(VSRecordClass::nameIndex, Value(std::move(name))); }
    std::string email() const { return stringOf(valueAt(emailIndex)); }
    void setEmail(std::string email) { setValueAt(emailIndex, Value(std::move(email))); }
    std::string login() const { return stringOf(valueAt(loginIndex)); }
    void setLogin(std::string login) { setValueAt(loginIndex, Value(std::move(login))); }
    bool isActive() const { return valueAt(VSRecordClass::isActiveIndex).boolValue(); }
    void setIsActive(bool active) { setValueAt(VSRecordClass::isActiveIndex, Value(active)); }

    std::optional<SystemDate> lastSeenDateForBug(const MDKBug& bug) const;
    // Stores the date (none removes it) and writes it on the update
    // connection; a failing write is dropped (the next refresh corrects it).
    void setLastSeenDate(std::optional<SystemDate> date, const MDKBug& bug);
    void cacheLastSeenDate(std::optional<SystemDate> date, const MDKOidKey& itemOid);
    const std::map<MDKOidKey, SystemDate>& lastSeenDates() const { return lastSeenDates_; }
    // A not yet enqueued operation reading the person's SUBSCRIPTION rows.
    Ref<VSPostgresOperation> fetchLastSeenDates();
    void refreshLastSeenDates();

    const std::vector<Ref<MDKSearchesGroup>>& collectionGroups() const { return collectionGroups_; }
    void setCollectionGroups(std::vector<Ref<MDKSearchesGroup>> groups);

    // Unsaved people first, then the base order.
    int compare(const VSDatabaseObject& other) const override;

private:
    void mergeLastSeenRows(const VSPostgresResult& result);

    std::map<MDKOidKey, SystemDate> lastSeenDates_;
    std::vector<Ref<MDKSearchesGroup>> collectionGroups_;
};

} // namespace zk
