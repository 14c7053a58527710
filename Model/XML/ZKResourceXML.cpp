// The "resource" element and the resource list of scenario and paste
// documents.

#include "Model/Plan/ZKResource.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

bool writesExtendedXML(const ZKResource& resource)
{
    Ref<ZKScenario> scenario = resource.scenario();
    ZKProject* project = scenario ? scenario->project() : nullptr;
    return project && project->writeExtendedXML();
}

// A number element, when the next child has that name and a finite value;
// absent, empty or non-finite values leave the resource's value as it is.
std::optional<double> readFiniteNumber(VFXMLCursor& cursor, std::string_view elementName)
{
    std::optional<double> value = readDoubleNumber(nullptr, {}, cursor, elementName);
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

void appendNumber(VFXMLDocument& document, std::string_view name, double value)
{
    document.appendElement(name, float(value));
}

void collectWithDescendants(const Ref<ZKResource>& resource, std::vector<Ref<ZKResource>>& into)
{
    into.push_back(resource);
    for (const Ref<ZKResource>& child : resource->childResources())
        collectWithDescendants(child, into);
}

} // namespace

std::string ZKResource::idRefString() const { return idPrefix() + std::to_string(objectId()); }

int32_t ZKResource::resourceIdForXMLCursor(const VFXMLCursor& cursor, std::string_view attributeName)
{
    std::optional<std::string> text = cursor.attributeNamed(attributeName);
    if (!text || text->size() < 2 || text->front() != 'r')
        return 0;
    return VFXMLIntValue(std::string_view(*text).substr(1));
}

bool ZKResource::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                  Error* error)
{
    document.setAttribute("id", std::string_view(idRefString()));
    if (!name().empty())
        document.appendElement("name", std::string_view(name()));
    Ref<ZKResourceType> type = resourceType();
    document.appendElement("type", std::string_view(type ? type->archiveName() : std::string()));
    ZKProjectItem::writeContentsXML(document, attachmentArchiveContext, error);
    bool group = type && type->isGroup();
    if (!group) {
        if (costPerUse() != 0)
            appendNumber(document, "cost-per-use", costPerUse());
        if (costPerHour() != 0)
            appendNumber(document, "cost-per-hour", costPerHour());
        if (unitsAvailable() != 1)
            appendNumber(document, "units-available", unitsAvailable());
        if (efficiency() != 1)
            appendNumber(document, "efficiency", efficiency());
    }
    if (addressBookRecord())
        document.appendElement("address-book-uid", std::string_view(addressBookRecord()->uniqueId()));
    else if (missingAddressBookUUID())
        document.appendElement("address-book-uid", std::string_view(*missingAddressBookUUID()));
    if (schedule() && schedule()->isCustomSchedule()) {
        document.pushElement(ZKSchedule::xmlElementName());
        schedule()->writeContentsXML(document, attachmentArchiveContext, error);
        document.popElement();
    }
    if (storedEmailAddress())
        document.appendElement("email-address", std::string_view(*storedEmailAddress()));
    for (const Ref<ZKResource>& child : childResources()) {
        document.pushElement("child-resource");
        document.setAttribute("idref", std::string_view(child->idRefString()));
        document.popElement();
    }
    if (!isPrototype() && writesExtendedXML(*this)) {
        double effort = 0;
        float effortSingle = 0;
        for (const Ref<ZKAssignment>& assignment : assignments())
            effortSingle += float(assignment->totalEffort());
        effort = effortSingle;
        appendNumber(document, "total-uses", double(assignments().size()));
        appendNumber(document, "total-hours", totalHours());
        appendNumber(document, "total-cost", currentTotalCost());
        appendNumber(document, "effort", effort);
        appendNumber(document, "effort-done", currentCompletedEffort());
        appendNumber(document, "cost-done", currentCompletedCost());
    }
    return true;
}

bool ZKResource::readContentsXML(VFXMLCursor& cursor, std::map<int64_t, Ref<ZKResource>>* usingIdMapping,
                                 ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    setIsLoading(true);
    if (std::optional<std::string> text = readStringStoringWithKey(nullptr, {}, cursor, "name"))
        setName(*text);
    if (std::optional<std::string> archiveName = readStringStoringWithKey(nullptr, {}, cursor, "type");
        archiveName && !archiveName->empty()) {
        // An unknown name gives no type; the resource keeps the one it has.
        if (Ref<ZKResourceType> type = ZKResourceType::resourceTypeWithArchiveName(*archiveName))
            setResourceType(type);
    }
    if (!ZKProjectItem::readContentsXML(cursor, attachmentArchiveContext, error)) {
        setIsLoading(false);
        return false;
    }
    if (isPrototype())
        setObjectId(-2 - int64_t(resourceTypeRank()));
    if (std::optional<double> v = readFiniteNumber(cursor, "cost-per-use"))
        setCostPerUse(*v);
    if (std::optional<double> v = readFiniteNumber(cursor, "cost-per-hour"))
        setCostPerHour(*v);
    if (std::optional<double> v = readFiniteNumber(cursor, "units-available"))
        setUnitsAvailable(*v);
    if (std::optional<double> v = readFiniteNumber(cursor, "efficiency"))
        setEfficiency(*v);
    if (std::optional<std::string> uid = readStringStoringWithKey(nullptr, {}, cursor, "address-book-uid");
        uid && !uid->empty()) {
        Ref<AddressBook> book = sharedAddressBook();
        Ref<AddressBookRecord> record = book ? book->recordForUniqueId(*uid) : nullptr;
        if (record)
            setAddressBookRecord(record);
        else
            setMissingAddressBookUUID(*uid);
    }
    if (cursor.openNextChildElementNamed(ZKSchedule::xmlElementName())) {
        if (schedule())
            schedule()->setDelegate(nullptr);
        Ref<ZKSchedule> fresh = make<ZKSchedule>();
        bool ok = fresh->readContentsXML(cursor, attachmentArchiveContext, error);
        cursor.closeElement();
        if (!ok) {
            if (schedule())
                schedule()->setDelegate(this);
            setIsLoading(false);
            return false;
        }
        setSchedule(fresh);
        fresh->setDelegate(this);
        if (Ref<ZKResource> parent = parentResource())
            fresh->setInheritedSchedule(parent->schedule());
    }
    if (std::optional<std::string> address = readStringStoringWithKey(nullptr, {}, cursor, "email-address"))
        setEmailAddress(*address);

    Ref<ZKScenario> owner = scenario();
    while (cursor.openNextChildElementNamed("child-resource")) {
        int64_t id = resourceIdForXMLCursor(cursor, "idref");
        cursor.closeElement();
        Ref<ZKResource> child;
        if (usingIdMapping) {
            auto it = usingIdMapping->find(id);
            if (it != usingIdMapping->end())
                child = it->second;
        } else if (owner && owner->resourceDifferenceEngine()) {
            child = dynamicRefCast<ZKResource>(owner->resourceDifferenceEngine()->objectWithId(id));
        }
        // A resource cannot hold itself or one of its ancestors.
        bool cycle = false;
        for (Ref<ZKResource> r = Ref<ZKResource>(this); r && child; r = r->parentResource())
            cycle = cycle || r == child;
        if (cycle)
            continue;
        if (!child) {
            child = make<ZKResource>();
            child->setObjectId(id);
            if (usingIdMapping)
                (*usingIdMapping)[id] = child;
            child->setScenario(owner.get());
            child->setIsLoading(true);
        }
        if (!canHoldChildWithinOutlineDepth(*child)) {
            logWarning("resource " + std::to_string(id) + " would lie more than " +
                       std::to_string(maximumOutlineDepth) + " levels deep under resource " +
                       std::to_string(objectId()));
            continue;
        }
        insertObject(child, childResources().size());
    }
    setIsLoading(false);
    return true;
}

bool ZKResource::writeXMLElementsFromResources(const std::vector<Ref<ZKResource>>& resources, VFXMLDocument* toDoc,
                                               ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    if (resources.empty())
        return true;
    if (!toDoc)
        return false;
    ZKProjectItem::Items items(resources.begin(), resources.end());
    std::vector<Ref<ZKResource>> all;
    for (const Ref<ZKProjectItem>& item : ZKProjectItem::topLevelItemsForItems(items)) {
        Ref<ZKResource> top = dynamicRefCast<ZKResource>(item);
        if (!top)
            continue;
        toDoc->pushElement("top-resource");
        toDoc->setAttribute("idref", std::string_view(top->idRefString()));
        toDoc->popElement();
        collectWithDescendants(top, all);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Ref<ZKResource>& a, const Ref<ZKResource>& b) { return a->objectId() < b->objectId(); });
    for (const Ref<ZKResource>& resource : all) {
        toDoc->pushElement(xmlElementName());
        resource->writeContentsXML(*toDoc, attachmentArchiveContext, error);
        toDoc->popElement();
    }
    return true;
}

std::vector<Ref<ZKResource>> ZKResource::resourcesFromXMLCursor(VFXMLCursor& cursor, ZKScenario& intoScenario,
                                                                ZKAttachmentArchiveContext* attachmentArchiveContext,
                                                                Error*)
{
    ZKDifferenceEngine* engine = intoScenario.resourceDifferenceEngine();
    auto lookUp = [&](int64_t id) -> Ref<ZKResource> {
        return engine ? dynamicRefCast<ZKResource>(engine->objectWithId(id)) : nullptr;
    };
    auto makeResource = [&](int64_t id) {
        Ref<ZKResource> resource = make<ZKResource>();
        resource->setObjectId(id);
        resource->setScenario(&intoScenario);
        return resource;
    };
    std::vector<Ref<ZKResource>> result;
    // Only the first "top-resource" counts; later ones are passed over.
    while (cursor.openNextChildElementNamed("top-resource")) {
        int64_t id = resourceIdForXMLCursor(cursor, "idref");
        cursor.closeElement();
        if (result.empty()) {
            Ref<ZKResource> top = lookUp(id);
            result.push_back(top ? top : makeResource(id));
        }
    }
    while (cursor.openNextChildElementNamed(xmlElementName())) {
        int64_t id = resourceIdForXMLCursor(cursor, "id");
        const int line = cursor.currentElement()->line();
        Ref<ZKResource> resource = lookUp(id);
        if (!resource)
            resource = makeResource(id);
        Error resourceError;
        bool ok = resource->readContentsXML(cursor, nullptr, attachmentArchiveContext, &resourceError);
        cursor.closeElement();
        // One resource that cannot be read in full does not cost the plan
        // its other resources and its tasks: it keeps what was read.
        if (!ok)
            logWarning("line " + std::to_string(line) + ": resource " + std::to_string(id) +
                       " was not read in full: " + resourceError.localizedDescription);
    }
    return result;
}

} // namespace zk
