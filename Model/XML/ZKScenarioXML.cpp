// The "scenario" root element of a scenario document: settings, named-style
// proxies, the common object content, prototypes, the resource and task
// trees, critical paths and change tracking, in that fixed order.

#include "Model/Plan/ZKScenario.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Style/VSNamedStyle.h"
#include "Platform/Style/VSNamedStyleList.h"
#include "Platform/Style/VSStyleContext.h"

#include <charconv>
#include <unordered_set>

namespace zk {

namespace {

constexpr const char* scenarioInconsistencyDomain = "ZKInternalInconsistencyErrorDomain";

// Task types as the prototype slots know them.
constexpr uint64_t standardTaskType = 0;
constexpr uint64_t milestoneTaskType = 1;
constexpr uint64_t groupTaskType = 2;

// Resource type ranks of the four prototype slots.
constexpr uint64_t staffRank = 0;
constexpr uint64_t equipmentRank = 1;
constexpr uint64_t materialRank = 2;
constexpr uint64_t groupRank = 3;

bool styleContextIsUsable(const ZKProject* project)
{
    const VSStyleContext* context = project ? project->styleContext() : nullptr;
    return context && !context->isInvalidated();
}

// The root identifier of a critical path: a bare decimal number that must
// fill the whole attribute.
std::optional<int64_t> decimalIdentifier(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The colour of a critical path: its property list as typed dictionary
// pairs inside "color".
void writeColor(const Ref<Color>& color, VFXMLDocument& document)
{
    if (!color)
        return;
    const Value plist = color->propertyListRepresentation();
    if (!plist.isDictionary())
        return;
    document.pushElement("color");
    writeContentsXML(plist.dictionaryValue(), document);
    document.popElement();
}

Ref<Color> readColor(VFXMLCursor& cursor)
{
    ValueDictionary plist;
    readContentsXML(plist, cursor);
    Error error;
    Ref<Color> color = Color::fromPropertyListRepresentation(Value(plist), &error);
    if (!color)
        logWarning("Unreadable critical path colour: " + error.localizedDescription);
    return color;
}

// Detaches from the scenario the root of every item of the engine that does
// not hang under the root, so that items a document left unconnected do not
// linger in the plan.
template <class Item>
void cleanItemsInEngine(ZKDifferenceEngine* engine, const Ref<Item>& notMatchingRoot, const char* prefix)
{
    if (!engine)
        return;
    // Told in one line: a cut outline can leave thousands unconnected.
    size_t unconnected = 0;
    std::string first;
    for (const Ref<VDObject>& object : engine->allObjects()) {
        Ref<Item> item = dynamicRefCast<Item>(object);
        if (!item || item->isPrototype())
            continue;
        Ref<ZKProjectItem> root = item->rootItem();
        if (!root || root.get() == notMatchingRoot.get())
            continue;
        if (unconnected++ == 0)
            first = formatLocalized("item '%@' with id '%@' is not connected to the root",
                                    {item->title(), prefix + std::to_string(item->objectId())});
        root->setScenario(nullptr);
    }
    if (unconnected == 1)
        logWarning(first);
    else if (unconnected > 1)
        logWarning(first + " (nor are " + std::to_string(unconnected - 1) + " more items); they are left out");
}

} // namespace

std::string ZKScenario::idRefString() const { return idPrefix() + std::to_string(objectId()); }

std::string ZKScenario::xmlStringForGranularity(unsigned granularity)
{
    switch (granularity) {
    case 0:
        return "exact";
    case 1:
        return "hours";
    case 2:
        return "days";
    default:
        return {};
    }
}

unsigned ZKScenario::granularityForXMLString(std::string_view word)
{
    if (word == "exact")
        return 0;
    if (word == "hours")
        return 1;
    if (word == "days")
        return 2;
    ZK_NOT_REACHED("unknown scenario granularity '" + std::string(word) + "'");
    return 0;
}

bool ZKScenario::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                  Error* error)
{
    return writeContentsXML(document, nullptr, attachmentArchiveContext, error);
}

bool ZKScenario::writeContentsXML(VFXMLDocument& document, const std::set<int64_t>* forTaskIds,
                                  ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    ZKProject* owner = project();
    if (!styleContextIsUsable(owner)) {
        // Writing on would lose every style reference of the plan.
        logWarning("Invalid style context");
        return fail(error, scenarioInconsistencyDomain, 0,
                    "Entered -[" + objectDescription() +
                        " writeContentsXML:forTaskIds:attachmentArchiveContext:error:] after the project's "
                        "styleContext has been invalidated. This will result in corrupt data.");
    }

    if (hasFixedEndDate_)
        document.setAttribute("fixed-end", "true");
    if (fixedDate_)
        writeDate(fixedDate_, document, hasFixedEndDate_ ? "end-date" : "start-date");
    if (scheduleGranularity_ != 0) {
        const std::string word = xmlStringForGranularity(scheduleGranularity_);
        document.appendElement("granularity", std::string_view(word));
    }

    const VSNamedStyleList& namedStyles = owner->styleContext()->namedStyleList();
    if (!namedStyles.namedStyles().empty()) {
        document.pushElement("named-styles-proxy");
        for (const Ref<VSNamedStyle>& style : namedStyles.namedStyles()) {
            document.pushElement("named-style-proxy");
            document.setAttribute("name", std::string_view(style->name()));
            document.setAttribute("id", std::string_view(style->identifier()));
            document.popElement();
        }
        document.popElement();
    }

    ZKObject::writeContentsXML(document, attachmentArchiveContext, error);
    document.setAttribute("id", std::string_view(scenarioUUID()));

    const auto writePrototypeTask = [&](const Ref<ZKTask>& task) {
        if (!task)
            return;
        document.pushElement("prototype-task");
        document.pushElement(ZKTask::xmlElementName());
        task->writeContentsXML(document, attachmentArchiveContext, error);
        document.popElement();
        document.popElement();
    };
    const auto writePrototypeResource = [&](const Ref<ZKResource>& resource) {
        if (!resource)
            return;
        document.pushElement("prototype-resource");
        document.pushElement(ZKResource::xmlElementName());
        resource->writeContentsXML(document, attachmentArchiveContext, error);
        document.popElement();
        document.popElement();
    };
    writePrototypeTask(prototypeTask());
    writePrototypeTask(prototypeMilestone());
    writePrototypeTask(prototypeTaskGroup());
    writePrototypeResource(prototypeStaffResource());
    writePrototypeResource(prototypeEquipmentResource());
    writePrototypeResource(prototypeMaterialResource());
    writePrototypeResource(prototypeResourceGroup());

    if (rootResource_)
        ZKResource::writeXMLElementsFromResources({rootResource_}, &document, attachmentArchiveContext, error);

    std::optional<ZKTask::TaskSet> included;
    if (forTaskIds) {
        included.emplace();
        for (int64_t identifier : *forTaskIds) {
            if (Ref<ZKTask> task = taskWithIdentifier(identifier))
                included->insert(task);
        }
    }
    if (rootTask_)
        ZKTask::writeXMLElementsFromTasks({rootTask_}, included ? &*included : nullptr, &document,
                                          attachmentArchiveContext, error);

    for (const Ref<ZKCriticalPath>& path : criticalPaths()) {
        Ref<ZKTask> root = path->pathRoot();
        if (!root)
            continue;
        if (included && !included->count(root))
            continue;
        document.pushElement("critical-path");
        document.setAttribute("root", int32_t(root->objectId()));
        document.setAttribute("enabled", path->isEnabled() ? "true" : "false");
        document.setAttribute("resources", path->includeResourceConstraints() ? "true" : "false");
        writeColor(path->pathColor(), document);
        document.popElement();
    }

    if (isTrackingChanges_)
        document.appendElement("tracking-changes");
    return true;
}

namespace {

// Readers take a child only where it belongs, so an element out of place
// hides the ones after it (tasks, resources). What is left unread at the
// end is told in one line rather than lost unseen.
void warnOfUnreadElements(VFXMLCursor& cursor)
{
    Ref<VFXMLElement> first = cursor.peekNextChildElement();
    if (!first)
        return;
    size_t count = 0;
    while (cursor.openNextChildElement()) {
        ++count;
        cursor.closeElement();
    }
    logWarning("line " + std::to_string(first->line()) + ": <" + first->name() +
               "> is out of place in the scenario; it and " + std::to_string(count - 1) +
               " elements after it were not read");
}

// The elements of a scenario after its own values, in their order.
bool isScenarioSection(const std::string& name)
{
    static const std::unordered_set<std::string> sections{
        "prototype-task", "prototype-resource", "top-resource",     "resource",
        "top-task",       "task",               "critical-path",    "tracking-changes"};
    return sections.count(name) != 0;
}

// Skips the elements before the next section that belong to none, each with
// a warning: left in place, an unknown element would hide every section
// after it (the tasks, the resources).
void skipForeignElements(VFXMLCursor& cursor)
{
    while (Ref<VFXMLElement> next = cursor.peekNextChildElement()) {
        if (isScenarioSection(next->name()))
            return;
        cursor.openNextChildElement();
        cursor.closeElement();
        logWarning("line " + std::to_string(next->line()) + ": <" + next->name() +
                   "> is not part of a scenario; it is skipped");
    }
}

} // namespace

bool ZKScenario::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                 Error* error)
{
    const bool wasLoading = isLoading_;
    isLoading_ = true;

    setScenarioUUID(cursor.attributeNamed("id").value_or(std::string()));

    // The anchor is stored as the file has it: the date setters would shift
    // task dates and carry the change to the project's other scenarios.
    hasFixedEndDate_ = cursor.attributeNamed("fixed-end") == std::optional<std::string>("true");
    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, hasFixedEndDate_ ? "end-date" : "start-date"))
        fixedDate_ = date;

    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "granularity"))
        setScheduleGranularity(granularityForXMLString(*word));

    if (cursor.openNextChildElementNamed("named-styles-proxy"))
        cursor.closeElement();

    if (!ZKObject::readContentsXML(cursor, attachmentArchiveContext, error)) {
        isLoading_ = wasLoading;
        return false;
    }

    skipForeignElements(cursor);
    while (cursor.openNextChildElementNamed("prototype-task")) {
        if (cursor.openNextChildElementNamed(ZKTask::xmlElementName())) {
            Ref<ZKTask> task = make<ZKTask>();
            task->setObjectId(ZKTask::taskIdForXMLCursor(cursor, "id"));
            task->setIsPrototype(true);
            task->setScenario(this);
            task->readContentsXML(cursor, attachmentArchiveContext, error);
            switch (task->taskType()) {
            case standardTaskType:
                setPrototypeTask(task);
                break;
            case milestoneTaskType:
                setPrototypeMilestone(task);
                break;
            case groupTaskType:
                setPrototypeTaskGroup(task);
                break;
            default:
                // Hammocks have no prototype slot.
                task->setScenario(nullptr);
                break;
            }
            cursor.closeElement();
        }
        cursor.closeElement();
    }

    while (cursor.openNextChildElementNamed("prototype-resource")) {
        if (cursor.openNextChildElementNamed(ZKResource::xmlElementName())) {
            Ref<ZKResource> resource = make<ZKResource>();
            resource->setObjectId(ZKResource::resourceIdForXMLCursor(cursor, "id"));
            resource->setIsPrototype(true);
            resource->setScenario(this);
            resource->readContentsXML(cursor, attachmentArchiveContext, error);
            switch (resource->resourceTypeRank()) {
            case staffRank:
                setPrototypeStaffResource(resource);
                break;
            case equipmentRank:
                setPrototypeEquipmentResource(resource);
                break;
            case materialRank:
                setPrototypeMaterialResource(resource);
                break;
            case groupRank:
                setPrototypeResourceGroup(resource);
                break;
            default:
                resource->setScenario(nullptr);
                break;
            }
            cursor.closeElement();
        }
        cursor.closeElement();
    }

    skipForeignElements(cursor);
    if (ZKDifferenceEngine* engine = resourceDifferenceEngine_.get()) {
        engine->setIsLoading(false);
        if (rootResource_)
            rootResource_->setScenario(nullptr);
        engine->discardChanges();
        engine->setIsLoading(true);
        std::vector<Ref<ZKResource>> resources =
            ZKResource::resourcesFromXMLCursor(cursor, *this, attachmentArchiveContext, error);
        // A document without a resource list keeps the empty root it had,
        // rather than a root detached from the scenario.
        if (!resources.empty())
            rootResource_ = resources.back();
        else if (rootResource_)
            rootResource_->setScenario(this);
        engine->setIsLoading(false);
        cleanItemsInEngine<ZKResource>(engine, rootResource_, ZKResource::idPrefix());
    }

    skipForeignElements(cursor);
    if (ZKDifferenceEngine* engine = taskDifferenceEngine_.get()) {
        engine->setIsLoading(false);
        if (rootTask_)
            rootTask_->setScenario(nullptr);
        if (criticalPaths_)
            criticalPaths_->clear();
        engine->discardChanges();
        engine->forgetAllObjects();
        engine->setIsLoading(true);
        std::vector<Ref<ZKTask>> tasks = ZKTask::tasksFromXMLCursor(cursor, *this, attachmentArchiveContext, error);
        if (!tasks.empty())
            rootTask_ = tasks.back();
        else if (rootTask_)
            rootTask_->setScenario(this);
        cleanItemsInEngine<ZKTask>(engine, rootTask_, ZKTask::idPrefix());
        if (rootTask_) {
            rootTask_->topDownFindDependencyLoops();
            rootTask_->recursivelyComputeGroupEffort();
        }
        if (rootResource_)
            rootResource_->topDownSetupAssignedDates();
        engine->setIsLoading(false);
    }

    skipForeignElements(cursor);
    bool readPath = false;
    while (cursor.openNextChildElementNamed("critical-path")) {
        const std::optional<int64_t> rootId = decimalIdentifier(cursor.attributeNamed("root"));
        Ref<ZKTask> root = rootId ? taskWithIdentifier(*rootId) : nullptr;
        if (root) {
            Ref<ZKCriticalPath> path = make<ZKCriticalPath>(*root);
            // Only the exact text "true" enables; "1" does not.
            path->setIsEnabled(cursor.attributeNamed("enabled") == std::optional<std::string>("true"));
            path->setIncludeResourceConstraints(cursor.attributeNamed("resources") ==
                                                std::optional<std::string>("true"));
            if (cursor.openNextChildElementNamed("color")) {
                if (Ref<Color> color = readColor(cursor))
                    path->setPathColor(color);
                cursor.closeElement();
            }
            addCriticalPath(path);
            readPath = true;
        }
        cursor.closeElement();
    }
    if (!readPath && rootTask_)
        addCriticalPath(make<ZKCriticalPath>(*rootTask_));

    setIsTrackingChanges(readBool(nullptr, {}, cursor, "tracking-changes"));

    if (metadataDifferenceEngine_) {
        metadataDifferenceEngine_->objectDidChange(*this);
        metadataDifferenceEngine_->discardChanges();
    }

    warnOfUnreadElements(cursor);
    isLoading_ = wasLoading;
    return true;
}

} // namespace zk
