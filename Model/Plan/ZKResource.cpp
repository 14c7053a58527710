#include "Model/Plan/ZKResource.h"

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Host/ZKModelDocument.h"
#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <cstdio>

namespace zk {

const std::string ZKResourceEmailAddressDidChange = "ZKResourceEmailAddressDidChange";

namespace {

// Names go into assignment texts, where braces, brackets and ";" delimit.
std::string stripOutUnwantedCharacters(const std::string& text)
{
    std::string result = text;
    for (char& c : result) {
        if (c == '{' || c == '[')
            c = '(';
        else if (c == '}' || c == ']')
            c = ')';
        else if (c == ';')
            c = ',';
    }
    return result;
}

} // namespace

// Numbers given as null are ignored, as are non-numbers.
template <void (ZKResource::*Setter)(double)>
void setNumber(ZKResource& resource, const Value& value)
{
    if (value.isNumber())
        (resource.*Setter)(value.doubleValue());
}

// The number forms of the rates take the single-precision value, as the
// number fields of the inspector hand them over.
template <void (ZKResource::*Setter)(double)>
void setSingleNumber(ZKResource& resource, const Value& value)
{
    if (value.isNumber())
        (resource.*Setter)(double(float(value.doubleValue())));
}

const PropertyTable& ZKResource::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKResource>("ZKResource", &ZKProjectItem::classPropertyTable())
            .property("name", &ZKResource::name, [](ZKResource& r, const Value& v) { r.setName(v.stringValue()); })
            .property("title", &ZKResource::title, [](ZKResource& r, const Value& v) { r.setName(v.stringValue()); })
            .property("emailAddress",
                      [](const ZKResource& r) { return r.emailAddress() ? Value(*r.emailAddress()) : Value(); },
                      [](ZKResource& r, const Value& v) {
                          r.setEmailAddress(v.isString() ? std::optional<std::string>(v.stringValue())
                                                         : std::nullopt);
                      })
            .property("resourceTypeRank", &ZKResource::resourceTypeRank, &ZKResource::setResourceTypeRank)
            .property("unitsAvailable", &ZKResource::unitsAvailable, &setNumber<&ZKResource::setUnitsAvailable>)
            .property("efficiency", &ZKResource::efficiency, &setNumber<&ZKResource::setEfficiency>)
            .property(
                "efficiencyPercentage",
                [](const ZKResource& r) { return r.efficiencyPercentage() ? Value(*r.efficiencyPercentage()) : Value(); },
                &setNumber<&ZKResource::setEfficiencyPercentage>)
            .property("costPerUse", &ZKResource::costPerUse, &setNumber<&ZKResource::setCostPerUse>)
            .property("costPerHour", &ZKResource::costPerHour, &setNumber<&ZKResource::setCostPerHour>)
            .property("costPerUseNumber", &ZKResource::costPerUse, &setSingleNumber<&ZKResource::setCostPerUse>)
            .property("costPerHourNumber", &ZKResource::costPerHour, &setSingleNumber<&ZKResource::setCostPerHour>)
            .readOnly("currentTotalCost", &ZKResource::currentTotalCost)
            .readOnly("currentTotalCostNumber", &ZKResource::currentTotalCost)
            .readOnly("totalHoursNumber", &ZKResource::totalHours)
            .readOnly("totalAssignmentsNumber", &ZKResource::totalAssignments)
            .readOnly("currentCompletedCost", &ZKResource::currentCompletedCost)
            .readOnly("currentCompletedEffort", &ZKResource::currentCompletedEffort)
            .readOnly("totalHours", &ZKResource::totalHours)
            .readOnly("totalAssignments", &ZKResource::totalAssignments)
            .readOnly("hasCustomNormalSchedule", &ZKResource::hasCustomNormalSchedule)
            .readOnly("hasScheduleExceptions", &ZKResource::hasScheduleExceptions)
            .property("standardHoursString", &ZKResource::standardHoursString,
                      [](ZKResource& r, const Value& v) {
                          if (v.isString())
                              r.setStandardHoursString(v.stringValue());
                      })
            .property("timeOffString", &ZKResource::timeOffString,
                      [](ZKResource& r, const Value& v) { r.setTimeOffString(v.stringValue()); })
            .property("overtimeString", &ZKResource::overtimeString,
                      [](ZKResource& r, const Value& v) { r.setOvertimeString(v.stringValue()); })
            .property("otherCalendarsDict",
                      [](const ZKResource& r) {
                          auto dict = r.otherCalendarsDict();
                          return dict ? Value(std::move(*dict)) : Value();
                      },
                      [](ZKResource& r, const Value& v) {
                          r.setOtherCalendarsDict(v.isDictionary() ? std::optional<ValueDictionary>(v.dictionaryValue())
                                                                   : std::nullopt);
                      })
            .property("startOfSchedule", [](const ZKResource& r) { return boxDateTime(r.startOfSchedule()); },
                      [](ZKResource& r, const Value& v) { r.setStartOfSchedule(dateTimeFromValue(v)); })
            .property("endOfSchedule", [](const ZKResource& r) { return boxDateTime(r.endOfSchedule()); },
                      [](ZKResource& r, const Value& v) { r.setEndOfSchedule(dateTimeFromValue(v)); })
            .keyPathsForValuesAffecting("isMaterial", {"resourceType"})
            .keyPathsForValuesAffecting("resourceTypeRank", {"resourceType"})
            .keyPathsForValuesAffecting("isStaff", {"resourceType"})
            .keyPathsForValuesAffecting("image", {"resourceType"})
            .keyPathsForValuesAffecting("unitsAvailable", {"resourceType"})
            .keyPathsForValuesAffecting("unitsAvailableForBinding", {"resourceType"})
            .keyPathsForValuesAffecting("efficiencyPercentage", {"resourceType"})
            .keyPathsForValuesAffecting("localizedResourceTypeString", {"resourceType"})
            .keyPathsForValuesAffecting("assignedTasks", {"assignments"})
            .keyPathsForValuesAffecting("totalAssignments", {"assignments"})
            .keyPathsForValuesAffecting("totalHours", {"assignments", "resourceType"})
            .build();
    return table;
}

ZKResource::ZKResource()
{
    setSchedule(make<ZKSchedule>());
    storeResourceType(ZKResourceType::staff());
}

ZKResource::~ZKResource()
{
    if (schedule_)
        schedule_->setDelegate(nullptr);
}

Ref<ZKResource> ZKResource::copy() const
{
    auto resource = make<ZKResource>();
    resource->unitsAvailable_ = unitsAvailable_;
    resource->efficiency_ = efficiency_ < 0 ? efficiency() : efficiency_;
    resource->costPerUse_ = costPerUse_;
    resource->costPerHour_ = costPerHour_;
    resource->name_ = name_;
    resource->emailAddress_ = emailAddress_;
    resource->missingAddressBookUUID_ = missingAddressBookUUID_;
    resource->setUserData(userData());
    if (hasNote())
        resource->setNotes(Value(noteString()));
    if (schedule_) {
        resource->copySchedule(*schedule_);
        // The schedule's copy leaves out the custom bounds; a resource's
        // copy keeps them.
        resource->schedule_->setCustomStartOfSchedule(schedule_->customStartOfSchedule());
        resource->schedule_->setCustomEndOfSchedule(schedule_->customEndOfSchedule());
    }
    if (isGroup())
        resource->setIsGroup(true);
    resource->storeResourceType(resourceType());
    for (const auto& member : childResources())
        resource->insertObject(member->copy(), resource->countOfChildren());
    return resource;
}

// --- Name

void ZKResource::setName(const std::string& name)
{
    if (name == name_)
        return;
    willChangeValueForKey("name");
    Ref<ZKResource> self(this);
    registerInverse([self, old = name_] { self->setName(old); });
    tellAssignmentsValuesWillChange();
    name_ = stripOutUnwantedCharacters(name);
    didChangeValueForKey("name");
    tellAssignmentsValuesDidChange();
    titleDidChange();
}

std::string ZKResource::objectDescription() const
{
    return formatLocalized(localizedModelText("%@ %@"), {localizedModelText("Resource"), name_});
}

std::string ZKResource::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<ZKResource:" + std::string(address) + " " + name_ + ">";
}

std::string ZKResource::attachmentSubdirectoryName() const
{
    return "resource" + std::to_string(objectId());
}

std::string ZKResource::subclassLocalizedTypeForUndo() const
{
    const std::string key = "Resource (for undo/redo only)";
    const std::string text = localizedModelText(key);
    return text == key ? std::string("Resource") : text;
}

void ZKResource::setEmailAddress(const std::optional<std::string>& address)
{
    if (address && address == emailAddress_)
        return;
    if (!address && !emailAddress_)
        return;
    willChangeValueForKey("emailAddress");
    Ref<ZKResource> self(this);
    registerInverse([self, old = emailAddress_] { self->setEmailAddress(old); }, "Address");
    emailAddress_ = address;
    Ref<ZKScenario> s = scenario();
    // While a plan is read, nobody is told: the address is not new.
    if (!s || !s->isLoading())
        NotificationCenter::defaultCenter().post(ZKResourceEmailAddressDidChange, this);
    didChangeValueForKey("emailAddress");
}

// --- Services of the scenario

UndoManager* ZKResource::undoManager() const
{
    Ref<ZKScenario> s = scenario();
    return s ? s->undoManager() : nullptr;
}

VDDifferenceEngine* ZKResource::differenceEngine() const
{
    Ref<ZKScenario> s = scenario();
    return s ? s->resourceDifferenceEngine() : nullptr;
}

std::vector<std::string> ZKResource::userDataKeys() const
{
    ZKProject* p = project();
    return p ? p->resourceUserDataKeys() : std::vector<std::string>();
}

ZKObject::KeySet ZKResource::userDataKeySet() const
{
    ZKProject* p = project();
    return p ? p->resourceUserDataKeySet() : KeySet();
}

bool ZKResource::isUserDataKey(std::string_view key) const
{
    ZKProject* p = project();
    return p && p->resourceUserDataKeySet().contains(key);
}

// --- Type

void ZKResource::storeResourceType(const Ref<ZKResourceType>& type)
{
    nonretainedResourceType_ = type ? Weak<ZKResourceType>(type) : Weak<ZKResourceType>();
}

void ZKResource::setResourceType(const Ref<ZKResourceType>& type)
{
    const Ref<ZKResourceType> old = resourceType();
    if (type == old || hasMembers())
        return;
    const bool oldIsGroup = old && old->isGroup();
    const bool oldIsMaterial = old && old->isMaterial();
    Ref<ZKResource> self(this);
    registerStoredValuesRestore();
    registerInverse([self, old] { self->setResourceType(old); });
    // While undoing, the values the type rules changed come back through
    // their own undo; applying the rules again would overwrite them.
    UndoManager* undo = undoManager();
    const bool undoing = undo && undo->isUndoing();
    ZKProjectItem::setIsGroup(type && type->isGroup());
    if (type && type->isGroup() && !undoing) {
        setCostPerUse(0);
        setCostPerHour(0);
    }
    missingAddressBookUUID_.reset();
    willChangeValueForKey("resourceType");
    storeResourceType(type);
    willChangeValueForKey("image");
    didChangeValueForKey("image");
    didChangeValueForKey("resourceType");
    if (!undoing) {
        if (type && type->isMaterial()) {
            setUnitsAvailable(0);
            setCostPerHour(0);
        } else if (oldIsMaterial || (oldIsGroup && type && (type->isStaff() || type->isEquipment()))) {
            setUnitsAvailable(1.0);
        }
    }
    if (undo)
        undo->setActionName(localizedModelText("Change Resource Type"));
}

void ZKResource::registerStoredValuesRestore()
{
    // Registered before the type's inverse, so undone after it: a group and
    // a material overwrite the stored capacity and rates with computed
    // values on every read, and a type change drops the missing card's
    // identifier; the values of the old type would otherwise be lost on the
    // way back.
    Ref<ZKResource> self(this);
    registerInverse([self, units = unitsAvailable_, efficiency = efficiency_, use = costPerUse_, hour = costPerHour_,
                     uuid = missingAddressBookUUID_] {
        self->unitsAvailable_ = units;
        self->efficiency_ = efficiency;
        self->costPerUse_ = use;
        self->costPerHour_ = hour;
        self->missingAddressBookUUID_ = uuid;
    });
}

uint64_t ZKResource::resourceTypeRank() const
{
    Ref<ZKResourceType> type = resourceType();
    return type ? type->rank() : ZKResourceType::StaffRank;
}

void ZKResource::setResourceTypeRank(uint64_t rank)
{
    setResourceType(ZKResourceType::resourceTypeWithRank(rank));
}

void ZKResource::setIsGroup(bool isGroup)
{
    if (isGroup == this->isGroup())
        return;
    Ref<ZKResource> self(this);
    registerStoredValuesRestore();
    registerInverse([self, old = resourceType()] { self->setResourceType(old); });
    ZKProjectItem::setIsGroup(isGroup);
    storeResourceType(isGroup ? ZKResourceType::group() : ZKResourceType::staff());
}

bool ZKResource::isStaff() const
{
    Ref<ZKResourceType> type = resourceType();
    return type && type->isStaff();
}

bool ZKResource::isEquipment() const
{
    Ref<ZKResourceType> type = resourceType();
    return type && type->isEquipment();
}

bool ZKResource::isMaterial() const
{
    Ref<ZKResourceType> type = resourceType();
    return type && type->isMaterial();
}

bool ZKResource::isStaffOrGroup() const
{
    Ref<ZKResourceType> type = resourceType();
    return type && type->isStaffOrGroup();
}

bool ZKResource::groupContainingOnlyMaterials() const
{
    if (!hasMembers())
        return false;
    for (const auto& member : childResources()) {
        const bool ok = member->isGroup() ? member->groupContainingOnlyMaterials() : member->isMaterial();
        if (!ok)
            return false;
    }
    return true;
}

bool ZKResource::doesContributeEffort() const
{
    if (hasMembers()) {
        for (const auto& member : childResources()) {
            if (member->doesContributeEffort())
                return true;
        }
        return false;
    }
    return efficiency_ > 0 && !isMaterial();
}

// --- Capacity

double ZKResource::unitsAvailable() const
{
    if (isMaterial()) {
        // The units the material's assignments use up.
        unitsAvailable_ = 0;
        for (const auto& assignment : assignments())
            unitsAvailable_ += assignment->unitsAssigned();
        return unitsAvailable_;
    }
    if (!isGroup())
        return unitsAvailable_;
    const bool materials = groupContainingOnlyMaterials();
    double sum = 0;
    for (const auto& member : childResources()) {
        const bool isMaterialKind = member->isMaterial() || member->groupContainingOnlyMaterials();
        if (isMaterialKind == materials)
            sum += member->unitsAvailable();
    }
    unitsAvailable_ = sum;
    return sum;
}

void ZKResource::setUnitsAvailable(double units)
{
    if (units < 0 || units == unitsAvailable_)
        return;
    if (Ref<ZKResourceType> type = resourceType(); type && type->isGroup())
        return;
    willChangeValueForKey("unitsAvailable");
    willChangeValueForKey("unitsAvailableForBinding");
    tellAssignmentsValuesWillChange();
    Ref<ZKResource> parent = parentResource();
    if (parent)
        parent->childWillChangeSummaryValue();
    Ref<ZKResource> self(this);
    registerInverse([self, old = unitsAvailable_] { self->setUnitsAvailable(old); }, "Change Units Available");
    unitsAvailable_ = units;
    tellAssignmentsValuesDidChange();
    if (parent)
        parent->childDidChangeSummaryValue();
    didChangeValueForKey("unitsAvailableForBinding");
    didChangeValueForKey("unitsAvailable");
}

bool ZKResource::showsUnitsAvailableAsPercentage() const
{
    return !isMaterial() && !groupContainingOnlyMaterials();
}

double ZKResource::efficiency() const
{
    if (isMaterial())
        return 0;
    if (!hasMembers())
        return efficiency_;
    double numerator = 0;
    double denominator = 0;
    for (const auto& leaf : leafResources()) {
        const double e = leaf->efficiency();
        if (e == 0)
            continue;
        const double units = leaf->unitsAvailable();
        numerator += e * units;
        denominator += units;
    }
    efficiency_ = denominator == 0 ? 0 : numerator / denominator;
    return efficiency_;
}

void ZKResource::setEfficiency(double efficiency)
{
    if (efficiency == efficiency_)
        return;
    willChangeValueForKey("efficiency");
    tellAssignmentsEfficiencyWillChange();
    if (hasMembers()) {
        // The marker stops each leaf's notice at this group instead of
        // recomputing the group's mean once per leaf.
        efficiency_ = -1.0;
        const std::vector<Ref<ZKResource>> leaves = leafResources();
        for (auto it = leaves.rbegin(); it != leaves.rend(); ++it) {
            if ((*it)->doesContributeEffort())
                (*it)->setEfficiency(efficiency);
        }
        // Clearing the marker lets the notice below reach the ancestors,
        // whose means moved too.
        this->efficiency();
    } else {
        Ref<ZKResource> self(this);
        registerInverse([self, old = efficiency_] { self->setEfficiency(old); }, "Change Efficiency");
        efficiency_ = efficiency;
    }
    childEfficiencyDidChange();
    didChangeValueForKey("efficiency");
}

void ZKResource::childEfficiencyDidChange()
{
    if (efficiency_ < 0)
        return;
    efficiency();
    tellAssignmentsEfficiencyDidChange();
    if (Ref<ZKResource> parent = parentResource()) {
        parent->willChangeValueForKey("efficiency");
        parent->childEfficiencyDidChange();
        parent->didChangeValueForKey("efficiency");
    }
}

std::optional<double> ZKResource::efficiencyPercentage() const
{
    if (isMaterial())
        return std::nullopt;
    return efficiency();
}

void ZKResource::setEfficiencyPercentage(double efficiency)
{
    if (!isMaterial())
        setEfficiency(double(float(efficiency)));
}

// --- Hierarchy

Ref<ZKResource> ZKResource::parentResource() const
{
    return dynamicRefCast<ZKResource>(parent());
}

std::vector<Ref<ZKResource>> ZKResource::childResources() const
{
    std::vector<Ref<ZKResource>> result;
    if (const auto& items = children()) {
        for (const auto& child : *items) {
            if (Ref<ZKResource> resource = dynamicRefCast<ZKResource>(child))
                result.push_back(std::move(resource));
        }
    }
    return result;
}

void ZKResource::addLeavesToArray(std::vector<Ref<ZKResource>>& leaves) const
{
    if (!hasMembers()) {
        leaves.push_back(Ref<ZKResource>(const_cast<ZKResource*>(this)));
        return;
    }
    for (const auto& member : childResources())
        member->addLeavesToArray(leaves);
}

std::vector<Ref<ZKResource>> ZKResource::leafResources() const
{
    std::vector<Ref<ZKResource>> leaves;
    addLeavesToArray(leaves);
    return leaves;
}

Ref<ZKResource> ZKResource::childResourceWithName(const std::string& name) const
{
    for (const auto& member : childResources()) {
        if (member->name() == name)
            return member;
    }
    return nullptr;
}

Ref<ZKResource> ZKResource::findResourceWithName(const std::string& name) const
{
    if (parent() && name_ == name)
        return Ref<ZKResource>(const_cast<ZKResource*>(this));
    for (const auto& member : childResources()) {
        if (Ref<ZKResource> found = member->findResourceWithName(name))
            return found;
    }
    return nullptr;
}

bool ZKResource::isDescendentOfResource(const ZKResource& resource) const
{
    return isAncestor(&resource);
}

std::vector<Ref<ZKResource>> ZKResource::allResourcesButSelf() const
{
    std::vector<Ref<ZKResource>> result;
    for (const auto& item : allItemsButSelf()) {
        if (Ref<ZKResource> resource = dynamicRefCast<ZKResource>(item))
            result.push_back(std::move(resource));
    }
    return result;
}

void ZKResource::addDescendentsToIncludeInLevelingToArray(std::vector<Ref<ZKResource>>& list) const
{
    const std::vector<Ref<ZKResource>> members = childResources();
    if (members.empty() && !isGroup()) {
        if (!isMaterial() && unitsAvailable_ != 0)
            list.push_back(Ref<ZKResource>(const_cast<ZKResource*>(this)));
        return;
    }
    const size_t before = list.size();
    for (const auto& member : members)
        member->addDescendentsToIncludeInLevelingToArray(list);
    if (parent() && list.size() > before)
        list.push_back(Ref<ZKResource>(const_cast<ZKResource*>(this)));
}

std::vector<Ref<ZKResource>> ZKResource::allResourcesToIncludeInLeveling() const
{
    std::vector<Ref<ZKResource>> list;
    for (const auto& member : childResources())
        member->addDescendentsToIncludeInLevelingToArray(list);
    return list;
}

Ref<ZKResource> ZKResource::discardDuplicateResource(const Ref<ZKResource>& duplicate,
                                                     std::map<std::string, Ref<ZKResource>>& updateMapping)
{
    Ref<ZKResource> existing = duplicate ? childResourceWithName(duplicate->name()) : nullptr;
    if (!existing || existing == duplicate)
        return nullptr;
    for (auto it = updateMapping.rbegin(); it != updateMapping.rend(); ++it) {
        if (it->second == duplicate) {
            it->second = existing;
            break;
        }
    }
    if (duplicate->isGroup()) {
        for (const auto& member : duplicate->childResources()) {
            if (!existing->discardDuplicateResource(member, updateMapping)) {
                duplicate->removeChildItem(member);
                existing->insertChildItems({member}, existing->countOfChildren());
            }
        }
    }
    duplicate->deleteSelf();
    return existing;
}

bool ZKResource::canAddMember(const ZKProjectItem& item, Error* error) const
{
    const auto* resource = dynamic_cast<const ZKResource*>(&item);
    if (!resource)
        return fail(error, "Zarvik", 1, "Only resources can be members of a resource group.");
    if (isDescendentOfResource(*resource))
        return fail(error, "Zarvik", 1,
                    "The resource \"" + resource->name() + "\" cannot become a member of itself or of its own members.");
    return true;
}

void ZKResource::insertObject(const Ref<ZKProjectItem>& item, size_t inChildrenAtIndex)
{
    Error error;
    if (!item || !canAddMember(*item, &error)) {
        // The scenario's document shows the refusal; a resource outside a
        // plan only logs it.
        Ref<ZKScenario> plan = scenario();
        ZKProject* owner = plan ? plan->project() : nullptr;
        if (ZKDocumentProtocol* document = item && owner ? owner->document() : nullptr)
            document->presentError(error);
        else
            logWarning("insertObject: refused; " + error.localizedDescription);
        return;
    }
    childWillChangeSummaryValue();
    ZKProjectItem::insertObject(item, inChildrenAtIndex);
    childDidChangeSummaryValue();
}

bool ZKResource::removeObjectFromChildrenAtIndex(size_t index)
{
    childWillChangeSummaryValue();
    const bool removed = ZKProjectItem::removeObjectFromChildrenAtIndex(index);
    childDidChangeSummaryValue();
    return removed;
}

bool ZKResource::replaceObjectInChildrenAtIndex(size_t index, const Ref<ZKProjectItem>& withObject)
{
    Error error;
    if (!withObject || !canAddMember(*withObject, &error)) {
        logWarning("replaceObjectInChildrenAtIndex: refused; " + error.localizedDescription);
        return false;
    }
    childWillChangeSummaryValue();
    const bool replaced = ZKProjectItem::replaceObjectInChildrenAtIndex(index, withObject);
    childDidChangeSummaryValue();
    return replaced;
}

void ZKResource::childrenDidChange()
{
    Ref<ZKScenario> s = scenario();
    Ref<ZKResource> root = s && !s->isLoading() ? s->rootResource() : nullptr;
    if (root)
        root->willChangeValueForKey("allResourcesButSelf");
    ZKProjectItem::childrenDidChange();
    if (root)
        root->didChangeValueForKey("allResourcesButSelf");
}

void ZKResource::childWillChangeSummaryValue()
{
    willChangeValueForKey("unitsAvailable");
    willChangeValueForKey("unitsAvailableForBinding");
    willChangeValueForKey("costPerUse");
    willChangeValueForKey("costPerHour");
    if (Ref<ZKResource> parent = parentResource())
        parent->childWillChangeSummaryValue();
}

void ZKResource::childDidChangeSummaryValue()
{
    if (Ref<ZKResource> parent = parentResource())
        parent->childDidChangeSummaryValue();
    didChangeValueForKey("costPerHour");
    didChangeValueForKey("costPerUse");
    didChangeValueForKey("unitsAvailableForBinding");
    didChangeValueForKey("unitsAvailable");
}

// --- Comparisons

namespace {

int compareNumbers(double a, double b)
{
    return a > b ? 1 : a < b ? -1 : 0;
}

} // namespace

int ZKResource::compareByName(const ZKResource& other) const
{
    const int c = name_.compare(other.name_);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int ZKResource::compareByEfficiency(const ZKResource& other) const
{
    return compareNumbers(efficiency_, other.efficiency_);
}

int ZKResource::compareByUnitsAvailable(const ZKResource& other) const
{
    return compareNumbers(unitsAvailable_, other.unitsAvailable_);
}

// --- Links and anonymising

namespace {

// Percent-encodes every byte outside the unreserved characters and `extra`.
std::string percentEncoded(const std::string& text, std::string_view extra)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                                || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || (c < 0x80 && extra.find(char(c)) != std::string_view::npos)) {
            result += char(c);
        } else {
            result += '%';
            result += hex[c >> 4];
            result += hex[c & 15];
        }
    }
    return result;
}

} // namespace

std::optional<std::string> ZKResource::urlForResources(const std::vector<Ref<ZKResource>>& resources)
{
    if (resources.empty() || !resources.back())
        return std::nullopt;
    Ref<ZKScenario> s = resources.back()->scenario();
    ZKModelDocument* document = s ? s->document() : nullptr;
    const std::optional<std::filesystem::path> file = document ? document->fileURL() : std::nullopt;
    if (!file || file->empty())
        return std::nullopt;
    std::string ids;
    for (const auto& resource : resources) {
        if (!resource)
            continue;
        if (!ids.empty())
            ids += ',';
        ids += std::to_string(resource->objectId());
    }
    // A path needs its leading "/" to follow a host; the document's path is
    // part of the host and therefore has its slashes encoded.
    return "zarvik://" + percentEncoded("localhost" + file->string(), "!$&'()*+,;=:") + "/"
           + percentEncoded("resource/" + ids, "!$&'()*+,;=:@/");
}

std::optional<std::string> ZKResource::url() const
{
    return urlForResources({Ref<ZKResource>(const_cast<ZKResource*>(this))});
}

int32_t ZKResource::gibberizeWithNumber(int32_t n)
{
    const int32_t next = ZKProjectItem::gibberizeWithNumber(n);
    if (emailAddress_ && !emailAddress_->empty())
        setEmailAddress(gibberish(*emailAddress_));
    if (schedule_) {
        const Ref<ZKCalendar> timeOff = schedule_->calendarNamed("Time Off");
        const Ref<ZKCalendar> overtime = schedule_->calendarNamed("Overtime");
        for (const auto& calendar : std::vector<Ref<ZKCalendar>>(schedule_->calendars())) {
            for (const auto& event : std::vector<Ref<ZKCalendarEvent>>(calendar->events())) {
                if (!event->title().empty())
                    event->setTitle(gibberish(event->title()));
            }
            if (calendar != timeOff && calendar != overtime && !calendar->name().empty())
                calendar->setName(gibberish(calendar->name()));
        }
    }
    return next;
}

// --- Placement

void ZKResource::setScenario(ZKScenario* newScenario)
{
    Ref<ZKScenario> old = scenario();
    if (old.get() == newScenario)
        return;
    Ref<ZKResource> keepAlive(this);
    Ref<ZKScenario> target(newScenario);
    // Leaving a scenario that is not being discarded removes the
    // assignments from their tasks.
    if (old && !old->isInvalid()) {
        const std::vector<Ref<ZKAssignment>> leaving = assignments();
        for (const auto& assignment : leaving)
            assignment->remove();
    }
    if (!target && schedule_)
        schedule_->setInheritedSchedule(nullptr);
    ZKProjectItem::setScenario(newScenario);
    if (old)
        old->resourceWillBeRemoved(*this);
    if (target)
        target->resourceWillBeInserted(*this);
    for (const auto& member : childResources())
        member->setScenario(newScenario);
}

void ZKResource::setParent(ZKProjectItem* parent)
{
    ZKProjectItem::setParent(parent);
    auto* group = dynamic_cast<ZKResource*>(parent);
    if (schedule_)
        schedule_->setInheritedSchedule(group ? group->schedule() : nullptr);
}

} // namespace zk
