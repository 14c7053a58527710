#include "Mendrick/Model/MDKProject.h"

#include "Mendrick/Model/MDKOrderedRecords.h"

#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

int MDKProject::defaultBugReleaseOidIndex, MDKProject::summaryIndex, MDKProject::leadOidIndex,
    MDKProject::productManagerOidIndex, MDKProject::isReadOnlyIndex;
int MDKMilestone::projectOidIndex, MDKMilestone::dueDateIndex, MDKMilestone::shouldHighlightIndex;
int MDKArea::projectOidIndex;

static constexpr std::string_view milestoneMarker = "TARGET: ";

const VSRecordClass& MDKProject::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("PROJECT", VSRecordClass::Kind::Reference);
        defaultBugReleaseOidIndex = c.registerKey("defaultBugReleaseOid", "OID_CURRENT_RELEASE", "OID");
        summaryIndex = c.registerKey("summary", "SUMMARY", "CHARACTER(255)");
        leadOidIndex = c.registerKey("leadOid", "OID_LEAD", "OID");
        productManagerOidIndex = c.registerKey("productManagerOid", "OID_PRODUCT_MANAGER", "OID");
        isReadOnlyIndex = c.registerKey("isReadOnly", "IS_READONLY", "BOOL");
        return c;
    }();
    return recordClass;
}

MDKProject::MDKProject() : VSDatabaseObject(sqlClass()) {}

void MDKProject::setDefaultBugReleaseOid(Value oid)
{
    if (VSOidsEqual(oid, defaultBugReleaseOid()))
        return;
    setValueAt(defaultBugReleaseOidIndex, std::move(oid));
}

Ref<MDKMilestone> MDKProject::defaultBugRelease() const
{
    auto* server = MDKServer::sharedServerIfAny();
    return server ? server->releaseForOid(defaultBugReleaseOid()) : MDKMilestone::unassignedMilestone();
}

Ref<MDKPerson> MDKProject::lead() const
{
    auto* server = MDKServer::sharedServerIfAny();
    return server ? server->personForOid(valueAt(leadOidIndex)) : nullptr;
}

Ref<MDKPerson> MDKProject::productManager() const
{
    auto* server = MDKServer::sharedServerIfAny();
    return server ? server->personForOid(valueAt(productManagerOidIndex)) : nullptr;
}

Ref<MDKMilestone> MDKProject::milestoneNamed(std::string_view name) const
{
    for (const auto& m : milestones_)
        if (m->name() == name)
            return m;
    return nullptr;
}

Ref<MDKArea> MDKProject::areaNamed(std::string_view name) const
{
    for (const auto& a : areas_)
        if (a->name() == name)
            return a;
    return nullptr;
}

std::vector<Ref<MDKMilestone>> MDKProject::assignableBugReleases() const
{
    std::vector<Ref<MDKMilestone>> out;
    for (const auto& r : bugReleases_)
        if (r->isActive() && !r->firstSave())
            out.push_back(r);
    return out;
}

std::vector<Ref<MDKMilestone>> MDKProject::assignableMilestones() const
{
    std::vector<Ref<MDKMilestone>> out{MDKMilestone::unassignedMilestone()};
    for (const auto& m : milestones_)
        if (m->isActive() && !m->firstSave())
            out.push_back(m);
    return out;
}

std::vector<Ref<MDKArea>> MDKProject::activeAreas() const
{
    std::vector<Ref<MDKArea>> out;
    for (const auto& a : areas_)
        if (a->isActive() && !a->firstSave())
            out.push_back(a);
    return out;
}

void MDKProject::addRelease(const Ref<MDKMilestone>& release)
{
    auto& list = release->isMilestone() ? milestones_ : bugReleases_;
    ZK_ASSERT(std::find(list.begin(), list.end(), release) == list.end(), "a release is listed once");
    list.push_back(release);
}

void MDKProject::removeRelease(const MDKMilestone* release)
{
    for (auto* list : {&milestones_, &bugReleases_})
        std::erase_if(*list, [&](const Ref<MDKMilestone>& m) { return m.get() == release; });
}

void MDKProject::addArea(const Ref<MDKArea>& area)
{
    ZK_ASSERT(std::find(areas_.begin(), areas_.end(), area) == areas_.end(), "an area is listed once");
    areas_.push_back(area);
}

void MDKProject::removeArea(const MDKArea* area)
{
    std::erase_if(areas_, [&](const Ref<MDKArea>& a) { return a.get() == area; });
}

std::vector<Ref<VSDatabaseObject>> MDKProject::children() const
{
    std::vector<Ref<VSDatabaseObject>> out;
    for (const auto& r : bugReleases_)
        out.push_back(r);
    for (const auto& m : milestones_)
        out.push_back(m);
    for (const auto& a : areas_)
        out.push_back(a);
    return out;
}

bool MDKProject::isEdited() const
{
    if (VSDatabaseObject::isEdited())
        return true;
    for (const auto& child : children())
        if (child->isEdited() || child->firstSave())
            return true;
    return false;
}

void MDKProject::willSave()
{
    VSDatabaseObject::willSave();
    if (VSIsEmptyOid(oid()))
        setOid(Value(VSGenerateUniqueId()));
    for (const auto& child : children()) {
        child->willSave();
        if (!VSIsEmptyOid(child->oid()))
            continue;
        child->setOid(Value(VSGenerateUniqueId()));
        int projectColumn = child->recordClass().indexOfKey("projectOid");
        child->setValueAt(projectColumn, oid());
    }
}

void MDKProject::addUpdateOperationsToTransaction(VSPostgresTransaction& transaction)
{
    VSDatabaseObject::addUpdateOperationsToTransaction(transaction);
    for (const auto& child : children())
        child->addUpdateOperationsToTransaction(transaction);
}

void MDKProject::didSave()
{
    VSDatabaseObject::didSave();
    if (auto* server = MDKServer::sharedServerIfAny())
        server->registerProject(Ref<MDKProject>(this));
    for (const auto& child : children())
        child->didSave();
}

void MDKProject::saveFailed(const Error& error)
{
    VSDatabaseObject::saveFailed(error);
    for (const auto& child : children())
        child->saveFailed(error);
}

void MDKProject::discardChanges()
{
    for (auto* list : {&areas_}) {
        auto snapshot = *list;
        for (const auto& child : snapshot) {
            child->discardChanges();
            if (child->firstSave())
                std::erase(*list, child);
        }
    }
    for (auto* list : {&milestones_, &bugReleases_}) {
        auto snapshot = *list;
        for (const auto& child : snapshot) {
            child->discardChanges();
            if (child->firstSave())
                std::erase(*list, child);
        }
    }
    VSDatabaseObject::discardChanges();
}

const VSRecordClass& MDKMilestone::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("RELEASE", VSRecordClass::Kind::Reference);
        projectOidIndex = c.registerKey("projectOid", "OID_PROJECT", "OID");
        dueDateIndex = c.registerKey("dueDate", "AVAILABLE_DATE", "TIMESTAMP");
        shouldHighlightIndex = c.registerKey("shouldHighlight", "SHOULD_HIGHLIGHT", "BOOL");
        return c;
    }();
    return recordClass;
}

MDKMilestone::MDKMilestone() : VSDatabaseObject(sqlClass()) {}

Ref<MDKMilestone> MDKMilestone::unassignedMilestone()
{
    static Ref<MDKMilestone> none = [] {
        auto m = make<MDKMilestone>();
        m->loadServerStateUsingBlock([&] {
            m->setIsMilestone(true);
            m->setName("None");
            m->setIsActive(true);
        });
        return m;
    }();
    return none;
}

std::string MDKMilestone::annotatedName() const
{
    std::string name = name_.empty() && valueAt(VSRecordClass::nameIndex).isNull() ? "<null>" : name_;
    return isMilestone_ ? std::string(milestoneMarker) + name : name;
}

void MDKMilestone::setAnnotatedName(std::string annotated) { setValueAt(VSRecordClass::nameIndex, Value(std::move(annotated))); }

void MDKMilestone::setName(std::string name)
{
    name_ = std::move(name);
    setValueAt(VSRecordClass::nameIndex, Value(annotatedName()));
}

void MDKMilestone::setIsMilestone(bool milestone)
{
    isMilestone_ = milestone;
    setValueAt(VSRecordClass::nameIndex, Value(annotatedName()));
}

void MDKMilestone::valueDidChange(int index)
{
    if (index != VSRecordClass::nameIndex)
        return;
    // The stored name carries the milestone marker; the display name does not.
    const Value& stored = valueAt(index);
    std::string text = stringOf(stored);
    if (text.rfind(milestoneMarker, 0) == 0) {
        isMilestone_ = true;
        name_ = text.substr(milestoneMarker.size());
    } else {
        isMilestone_ = false;
        name_ = text;
    }
}

void MDKMilestone::setProjectOid(Value oid)
{
    if (VSOidsEqual(oid, projectOid()))
        return;
    setValueAt(projectOidIndex, std::move(oid));
}

Ref<MDKProject> MDKMilestone::project() const
{
    auto* server = MDKServer::sharedServerIfAny();
    if (!server || VSIsEmptyOid(projectOid()))
        return nullptr;
    return server->projectForOid(projectOid());
}

int MDKMilestone::compareDueDate(const MDKMilestone& other) const
{
    auto a = dueDate(), b = other.dueDate();
    if (a && b)
        return *a < *b ? -1 : *b < *a ? 1 : 0;
    if (a || b)
        return a ? -1 : 1;
    return VSDatabaseObject::compare(other);
}

int MDKMilestone::compare(const VSDatabaseObject& other) const
{
    const auto& m = static_cast<const MDKMilestone&>(other);
    if (firstSave() != m.firstSave())
        return firstSave() ? -1 : 1;
    if (isActive() != m.isActive())
        return isActive() ? -1 : 1;
    return compareDueDate(m);
}

void MDKMilestone::didSave()
{
    VSDatabaseObject::didSave();
    if (auto* server = MDKServer::sharedServerIfAny())
        server->registerMilestone(Ref<MDKMilestone>(this));
}

const VSRecordClass& MDKArea::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("MODULE", VSRecordClass::Kind::Reference);
        projectOidIndex = c.registerKey("projectOid", "OID_PROJECT", "OID");
        return c;
    }();
    return recordClass;
}

MDKArea::MDKArea() : VSDatabaseObject(sqlClass()) {}

Ref<MDKProject> MDKArea::project() const
{
    auto* server = MDKServer::sharedServerIfAny();
    if (!server || VSIsEmptyOid(projectOid()))
        return nullptr;
    return server->projectForOid(projectOid());
}

void MDKArea::didSave()
{
    VSDatabaseObject::didSave();
    if (auto* server = MDKServer::sharedServerIfAny())
        server->registerArea(Ref<MDKArea>(this));
}

} // namespace zk
