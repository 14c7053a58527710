#include "Model/ZKResource.h"

#include "Model/ZKProject.h"
#include "Model/ZKScenario.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

namespace zk {

namespace {

std::string localized(std::string_view key)
{
    return localizedString(key, "ZarvikModel");
}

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
            .readOnly("unitsAvailable", &ZKResource::unitsAvailable)
            .readOnly("efficiency", &ZKResource::efficiency)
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
    resource->efficiency_ = efficiency_;
    resource->costPerUse_ = costPerUse_;
    resource->costPerHour_ = costPerHour_;
    resource->name_ = name_;
    resource->emailAddress_ = emailAddress_;
    resource->setUserData(userData());
    if (schedule_)
        resource->copySchedule(*schedule_);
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
    name_ = stripOutUnwantedCharacters(name);
    didChangeValueForKey("name");
    titleDidChange();
}

std::string ZKResource::objectDescription() const
{
    return formatLocalized(localized("%@ %@"), {localized("Resource"), name_});
}

std::string ZKResource::attachmentSubdirectoryName() const
{
    return "resource" + std::to_string(objectId());
}

std::string ZKResource::subclassLocalizedTypeForUndo() const
{
    const std::string key = "Resource (for undo/redo only)";
    const std::string text = localized(key);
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

// --- Type

void ZKResource::storeResourceType(const Ref<ZKResourceType>& type)
{
    nonretainedResourceType_ = type ? Weak<ZKResourceType>(type) : Weak<ZKResourceType>();
}

void ZKResource::setResourceType(const Ref<ZKResourceType>& type)
{
    const Ref<ZKResourceType> old = resourceType();
    if (type == old || (children() && !children()->empty()))
        return;
    const bool oldIsGroup = old && old->isGroup();
    const bool oldIsMaterial = old && old->isMaterial();
    Ref<ZKResource> self(this);
    registerInverse([self, old] { self->setResourceType(old); });
    ZKProjectItem::setIsGroup(type && type->isGroup());
    if (type && type->isGroup()) {
        costPerUse_ = 0;
        costPerHour_ = 0;
    }
    willChangeValueForKey("resourceType");
    storeResourceType(type);
    didChangeValueForKey("resourceType");
    UndoManager* undo = undoManager();
    if (type && type->isMaterial()) {
        setUnitsAvailable(0);
        costPerHour_ = 0;
    } else if ((!undo || !undo->isUndoing())
               && (oldIsMaterial || (oldIsGroup && type && (type->isStaff() || type->isEquipment())))) {
        setUnitsAvailable(1.0);
    }
    if (undo)
        undo->setActionName(localized("Change Resource Type"));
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

void ZKResource::setUnitsAvailable(double units)
{
    if (units < 0 || units == unitsAvailable_)
        return;
    willChangeValueForKey("unitsAvailable");
    Ref<ZKResource> self(this);
    registerInverse([self, old = unitsAvailable_] { self->setUnitsAvailable(old); });
    unitsAvailable_ = units;
    didChangeValueForKey("unitsAvailable");
}

bool ZKResource::doesContributeEffort() const
{
    const std::vector<Ref<ZKResource>> members = childResources();
    if (!members.empty()) {
        for (const auto& member : members) {
            if (member->doesContributeEffort())
                return true;
        }
        return false;
    }
    return efficiency_ > 0 && !isMaterial();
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

std::vector<Ref<ZKResource>> ZKResource::leafResources() const
{
    const std::vector<Ref<ZKResource>> members = childResources();
    if (members.empty())
        return {Ref<ZKResource>(const_cast<ZKResource*>(this))};
    std::vector<Ref<ZKResource>> result;
    for (const auto& member : members) {
        std::vector<Ref<ZKResource>> leaves = member->leafResources();
        result.insert(result.end(), leaves.begin(), leaves.end());
    }
    return result;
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

void ZKResource::addLevelingResources(std::vector<Ref<ZKResource>>& list) const
{
    const std::vector<Ref<ZKResource>> members = childResources();
    if (members.empty() && !isGroup()) {
        if (!isMaterial() && unitsAvailable_ != 0)
            list.push_back(Ref<ZKResource>(const_cast<ZKResource*>(this)));
        return;
    }
    const size_t before = list.size();
    for (const auto& member : members)
        member->addLevelingResources(list);
    if (parent() && list.size() > before)
        list.push_back(Ref<ZKResource>(const_cast<ZKResource*>(this)));
}

std::vector<Ref<ZKResource>> ZKResource::allResourcesToIncludeInLeveling() const
{
    std::vector<Ref<ZKResource>> list;
    for (const auto& member : childResources())
        member->addLevelingResources(list);
    return list;
}

// --- Placement

void ZKResource::setScenario(ZKScenario* newScenario)
{
    Ref<ZKScenario> old = scenario();
    if (old.get() == newScenario)
        return;
    Ref<ZKResource> keepAlive(this);
    Ref<ZKScenario> target(newScenario);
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

// --- Schedule

void ZKResource::setSchedule(Ref<ZKSchedule> schedule)
{
    if (schedule == schedule_)
        return;
    if (schedule_)
        schedule_->setDelegate(nullptr);
    schedule_ = std::move(schedule);
    if (schedule_)
        schedule_->setDelegate(this);
}

void ZKResource::copySchedule(const ZKSchedule& schedule)
{
    Ref<ZKSchedule> inherited = schedule_ ? schedule_->inheritedSchedule() : nullptr;
    Ref<ZKSchedule> copied = schedule.copy();
    if (inherited && !copied->inheritedSchedule())
        copied->setInheritedSchedule(inherited);
    setSchedule(std::move(copied));
}

UndoManager* ZKResource::undoManagerForSchedule(ZKSchedule*)
{
    return undoManager();
}

void ZKResource::scheduleWillChange()
{
    if (VDDifferenceEngine* engine = differenceEngine())
        engine->objectWillChange(*this);
    willChangeValueForKey("hasCustomNormalSchedule");
    willChangeValueForKey("hasScheduleExceptions");
}

void ZKResource::scheduleDidChange()
{
    if (VDDifferenceEngine* engine = differenceEngine())
        engine->objectDidChange(*this);
    didChangeValueForKey("hasCustomNormalSchedule");
    didChangeValueForKey("hasScheduleExceptions");
}

unsigned ZKResource::scheduleGranularity()
{
    Ref<ZKScenario> s = scenario();
    return s ? s->scheduleGranularity() : 0;
}

std::vector<Ref<ZKSchedule>> ZKResource::childSchedules()
{
    std::vector<Ref<ZKSchedule>> result;
    for (const auto& member : childResources())
        result.push_back(member->schedule());
    return result;
}

Ref<ZKDateTime> ZKResource::scenarioStartDate()
{
    Ref<ZKScenario> s = scenario();
    return s ? s->startDate() : ZKScenario::genericStartDate();
}

} // namespace zk
