// The resource and scenario dictionaries of the legacy archive, also the
// resource archive of the pasteboard.

#include "App/ZKLegacyArchive.h"
#include "App/ZKLegacyArchiveValues.h"

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/DateFormatter.h"

#include <algorithm>
#include <cmath>

namespace zk {

using namespace legacy;

namespace {

void collectWithDescendants(const Ref<ZKResource>& resource, std::vector<Ref<ZKResource>>& into, size_t limit)
{
    if (into.size() >= limit)
        return;
    into.push_back(resource);
    for (const Ref<ZKResource>& child : resource->childResources())
        collectWithDescendants(child, into, limit);
}

void collectTasks(const Ref<ZKTask>& task, ZKLegacyArchive::TaskSet& into)
{
    into.insert(task);
    for (const Ref<ZKTask>& child : task->childTasks())
        collectTasks(child, into);
}

// The last number of an identifier list, or none.
std::optional<int64_t> lastIdentifier(const ValueDictionary& archive, std::string_view key)
{
    const Value* list = entryIn(archive, key);
    if (!list || list->arrayValue().empty() || !list->arrayValue().back().isNumber())
        return std::nullopt;
    return list->arrayValue().back().integerValue();
}

} // namespace

// --- Dates of the scenario part

std::string ZKLegacyArchive::scenarioDateString(const ZKDateTime& date)
{
    return DateFormatter("yyyyMMdd HH:mm").stringFromDate(date.nsDate());
}

Ref<ZKDateTime> ZKLegacyArchive::scenarioDateFromString(std::string_view text)
{
    std::optional<SystemDate> date = DateFormatter("yyyyMMdd HH:mm").dateFromString(text);
    if (!date)
        date = DateFormatter("yyyyMMdd").dateFromString(text);
    return date ? make<ZKDateTime>(*date) : nullptr;
}

// --- Resources

ValueDictionary ZKLegacyArchive::resourceArchiveDictionary(ZKResource& resource) const
{
    ValueDictionary dict = itemArchiveDictionary(resource);
    if (!resource.name().empty())
        dict["name"] = Value(resource.name());
    if (resource.resourceTypeRank() != 0)
        dict["type"] = Value(int64_t(resource.resourceTypeRank()));
    if (resource.costPerUse() != 0)
        dict["costPerUse"] = Value(resource.costPerUse());
    if (resource.costPerHour() != 0)
        dict["costPerHour"] = Value(resource.costPerHour());
    if (resource.unitsAvailable() != 1)
        dict["available"] = Value(resource.unitsAvailable());
    if (resource.efficiency() != 1)
        dict["efficiency"] = Value(resource.efficiency());
    if (resource.addressBookRecord())
        dict["addressBookUID"] = Value(resource.addressBookRecord()->uniqueId());
    else if (resource.missingAddressBookUUID())
        dict["addressBookUID"] = Value(*resource.missingAddressBookUUID());
    if (resource.schedule() && resource.schedule()->isCustomSchedule())
        dict["schedule"] = Value(resource.schedule()->archiveDictionary());
    if (resource.storedEmailAddress())
        dict["emailAddress"] = Value(*resource.storedEmailAddress());
    const std::vector<Ref<ZKResource>> children = resource.childResources();
    if (!children.empty()) {
        ValueArray ids;
        for (const Ref<ZKResource>& child : children)
            ids.push_back(Value(child->objectId()));
        dict["children"] = Value(std::move(ids));
    }
    return dict;
}

void ZKLegacyArchive::loadResourceAttributes(ZKResource& resource, const ValueDictionary& archive) const
{
    resource.setIsLoading(true);
    loadItemAttributes(resource, archive);
    if (std::optional<std::string> name = stringIn(archive, "name"))
        resource.setName(*name);
    Ref<ZKResourceType> type = ZKResourceType::resourceTypeWithRank(uint64_t(std::max(0, int32In(archive, "type", 0))));
    resource.setResourceType(type ? type : ZKResourceType::staff());
    // Stored as single-precision values, as the archive always held them.
    const auto number = [&](std::string_view key, float fallback) {
        const float value = floatIn(archive, key, fallback);
        return double(value);
    };
    resource.setCostPerUse(number("costPerUse", 0));
    resource.setCostPerHour(number("costPerHour", 0));
    if (double units = number("available", 1); units >= 0)
        resource.setUnitsAvailable(units);
    if (double efficiency = number("efficiency", 1); efficiency > 0)
        resource.setEfficiency(efficiency);
    if (std::optional<std::string> uid = stringIn(archive, "addressBookUID"); uid && !uid->empty()) {
        Ref<AddressBook> book = ZKResource::sharedAddressBook();
        Ref<AddressBookRecord> record = book ? book->recordForUniqueId(*uid) : nullptr;
        if (record)
            resource.setAddressBookRecord(record);
        else
            resource.setMissingAddressBookUUID(*uid);
    }
    if (const Value* schedule = entryIn(archive, "schedule"); schedule && schedule->isDictionary()) {
        Ref<ZKSchedule> fresh = make<ZKSchedule>();
        fresh->loadFromArchive(schedule->dictionaryValue());
        resource.copySchedule(*fresh);
    }
    if (std::optional<std::string> address = stringIn(archive, "emailAddress"))
        resource.setEmailAddress(*address);
    resource.setIsLoading(false);
}

void ZKLegacyArchive::loadResourceRelationships(ZKResource& resource, const ValueDictionary& archive,
                                                const ResourceMapping* usingIdMapping)
{
    loadItemRelationships(resource, archive);
    const Value* children = entryIn(archive, "children");
    if (!children)
        return;
    Ref<ZKScenario> scenario = resource.scenario();
    ZKDifferenceEngine* engine = scenario ? scenario->resourceDifferenceEngine() : nullptr;
    resource.setIsLoading(true);
    for (const Value& id : children->arrayValue()) {
        if (!id.isNumber())
            continue;
        Ref<ZKResource> child;
        const ResourceMapping& mapping = usingIdMapping ? *usingIdMapping : translatedResources_;
        if (auto it = mapping.find(id.integerValue()); it != mapping.end())
            child = it->second;
        else if (!usingIdMapping && engine)
            child = dynamicRefCast<ZKResource>(engine->objectWithId(id.integerValue()));
        if (!child || child.get() == &resource || child->parentResource() || resource.isAncestor(child.get())
            || (scenario && child == scenario->rootResource())) {
            logLine("resource '" + resource.name() + "' should have child with id of "
                    + std::to_string(id.integerValue()) + ", but that resource cannot be used");
            continue;
        }
        if (!resource.canHoldChildWithinOutlineDepth(*child)) {
            logLine("resource '" + child->name() + "' would lie more than "
                    + std::to_string(ZKProjectItem::maximumOutlineDepth) + " levels deep");
            continue;
        }
        resource.insertObject(child, resource.countOfChildren());
    }
    resource.setIsLoading(false);
}

std::optional<ValueDictionary> ZKLegacyArchive::archiveForResources(const std::vector<Ref<ZKResource>>& resources) const
{
    if (resources.empty())
        return std::nullopt;
    ZKProjectItem::Items items(resources.begin(), resources.end());
    ValueArray top;
    std::vector<Ref<ZKResource>> all;
    Ref<ZKResource> lastTop;
    for (const Ref<ZKProjectItem>& item : ZKProjectItem::topLevelItemsForItems(items)) {
        Ref<ZKResource> resource = dynamicRefCast<ZKResource>(item);
        if (!resource)
            continue;
        top.push_back(Value(resource->objectId()));
        collectWithDescendants(resource, all, size_t(-1));
        lastTop = resource;
    }
    std::sort(all.begin(), all.end(),
              [](const Ref<ZKResource>& a, const Ref<ZKResource>& b) { return a->objectId() < b->objectId(); });
    all.erase(std::unique(all.begin(), all.end()), all.end());
    ValueArray entries;
    for (const Ref<ZKResource>& resource : all)
        entries.push_back(Value(resourceArchiveDictionary(*resource)));
    ValueDictionary archive;
    archive["topResources"] = Value(std::move(top));
    archive["resources"] = Value(std::move(entries));
    if (Ref<ZKScenario> scenario = lastTop ? lastTop->scenario() : nullptr)
        archive["uuid"] = Value(scenario->scenarioUUID());
    return archive;
}

std::vector<Ref<ZKResource>> ZKLegacyArchive::unarchiveResources(const ValueDictionary& archive,
                                                                 ResourceMapping* resourceMapping,
                                                                 ZKScenario& intoScenario)
{
    return unarchiveResources(archive, resourceMapping, intoScenario, std::nullopt);
}

std::vector<Ref<ZKResource>> ZKLegacyArchive::unarchiveResources(const ValueDictionary& archive,
                                                                 ResourceMapping* resourceMapping,
                                                                 ZKScenario& intoScenario,
                                                                 std::optional<int64_t> rootResourceId)
{
    ZKDifferenceEngine* engine = intoScenario.resourceDifferenceEngine();
    translatedResources_.clear();
    std::vector<std::pair<Ref<ZKResource>, const ValueDictionary*>> made;
    const Value* entries = entryIn(archive, "resources");
    for (const Value& entry : entries ? entries->arrayValue() : ValueArray()) {
        if (!entry.isDictionary())
            continue;
        const ValueDictionary& dict = entry.dictionaryValue();
        const int64_t id = int32In(dict, "objectId", 0);
        if (translatedResources_.count(id))
            continue;
        if (rootResourceId && id == *rootResourceId) {
            // The archived root fills the scenario's own root resource.
            Ref<ZKResource> root = intoScenario.rootResource();
            if (!root)
                continue;
            root->setIsLoading(true);
            loadItemRelationships(*root, dict);
            if (const Value* schedule = entryIn(dict, "schedule"); schedule && schedule->isDictionary())
                root->schedule()->loadFromArchive(schedule->dictionaryValue());
            root->setIsLoading(false);
            translatedResources_[id] = root;
            made.emplace_back(root, &dict);
            continue;
        }
        const bool taken = id == 0 || id == -1 || (engine && engine->objectWithId(id));
        Ref<ZKResource> resource = make<ZKResource>();
        loadResourceAttributes(*resource, dict);
        resource->setObjectId(taken ? 0 : id);
        resource->setScenario(&intoScenario);
        translatedResources_[id] = resource;
        if (resourceMapping)
            (*resourceMapping)[id] = resource;
        made.emplace_back(resource, &dict);
    }
    for (const auto& [resource, dict] : made) {
        if (resource == intoScenario.rootResource()) {
            ValueDictionary links;
            if (const Value* children = entryIn(*dict, "children"))
                links["children"] = *children;
            loadResourceRelationships(*resource, links, nullptr);
        } else {
            loadResourceRelationships(*resource, *dict, nullptr);
        }
    }
    std::vector<Ref<ZKResource>> result;
    if (const Value* top = entryIn(archive, "topResources")) {
        for (const Value& id : top->arrayValue()) {
            auto it = id.isNumber() ? translatedResources_.find(id.integerValue()) : translatedResources_.end();
            if (it != translatedResources_.end())
                result.push_back(it->second);
        }
    }
    // Resources listed nowhere in the tree hang below the root, so that
    // nothing read is lost; only a group too deep to hang there is left out.
    if (Ref<ZKResource> root = intoScenario.rootResource(); rootResourceId && root) {
        for (const auto& [resource, dict] : made) {
            if (resource == root || resource->parentResource())
                continue;
            if (root->canHoldChildWithinOutlineDepth(*resource)) {
                root->insertObject(resource, root->countOfChildren());
                continue;
            }
            logLine("resource '" + resource->name() + "' would lie more than "
                    + std::to_string(ZKProjectItem::maximumOutlineDepth) + " levels deep");
            resource->setScenario(nullptr);
        }
    }
    return result;
}

// --- Scenario

ValueDictionary ZKLegacyArchive::scenarioSettingsSnapshot(const ZKScenario& scenario) const
{
    ValueDictionary dict;
    if (const Ref<ZKResource>& root = scenario.rootResource(); root && root->schedule())
        dict["schedule"] = Value(root->schedule()->archiveDictionary());
    dict["scheduleGranularity"] = Value(int64_t(scenario.scheduleGranularity()));
    return dict;
}

void ZKLegacyArchive::loadScenarioSettingsFromArchive(ZKScenario& scenario, const ValueDictionary& archive) const
{
    if (entryIn(archive, "scheduleGranularity")) {
        const int32_t granularity = int32In(archive, "scheduleGranularity", 0);
        if (granularity >= 0 && granularity <= 2)
            scenario.setScheduleGranularity(unsigned(granularity));
    }
}

ValueDictionary ZKLegacyArchive::scenarioArchivePropertyList(ZKScenario& scenario, ZKScenario* comparisonScenario,
                                                             const TaskSet* forTaskSet) const
{
    TaskSet all;
    if (!forTaskSet && scenario.rootTask()) {
        collectTasks(scenario.rootTask(), all);
        forTaskSet = &all;
    }
    ValueDictionary dict;
    if (forTaskSet)
        if (std::optional<ValueDictionary> tasks = archiveForTaskSet(*forTaskSet, comparisonScenario))
            dict = std::move(*tasks);
    if (scenario.rootResource())
        if (std::optional<ValueDictionary> resources = archiveForResources({scenario.rootResource()}))
            for (auto& [key, value] : *resources)
                dict[key] = std::move(value);
    if (!scenario.hasGenericDates()) {
        if (Ref<ZKDateTime> start = scenario.fixedDate())
            dict["startDate"] = Value(scenarioDateString(*start));
        if (Ref<ZKDateTime> end = scenario.endDate())
            dict["endDate"] = Value(scenarioDateString(*end));
    }
    dict["cost"] = Value(scenario.rootTask() ? scenario.rootTask()->totalCost() : 0.0);
    dict["taskDifferenceEngine"] = Value(ValueDictionary{{"nextId", Value(int64_t(project_.nextTaskId()))}});
    dict["resourceDifferenceEngine"] = Value(ValueDictionary{{"nextId", Value(int64_t(project_.nextResourceId()))}});
    for (auto& [key, value] : scenarioSettingsSnapshot(scenario))
        dict[key] = std::move(value);
    dict["version"] = Value(currentVersion);
    return dict;
}

bool ZKLegacyArchive::loadScenarioArchivePropertyList(ZKScenario& scenario, const ValueDictionary& archive)
{
    return loadScenario(scenario, archive, false);
}

bool ZKLegacyArchive::loadScenario(ZKScenario& scenario, const ValueDictionary& archive, bool asBaseline)
{
    scenario.setIsLoading(true);
    // Reading is not a change of the plan: the difference engines only
    // register the objects read, and record nothing.
    ZKDifferenceEngine* engines[] = {scenario.taskDifferenceEngine(), scenario.resourceDifferenceEngine()};
    for (ZKDifferenceEngine* engine : engines)
        if (engine)
            engine->setIsLoading(true);
    loadScenarioSettingsFromArchive(scenario, archive);
    loadObjectRelationships(scenario, archive);
    if (std::optional<std::string> start = stringIn(archive, "startDate")) {
        Ref<ZKDateTime> date = scenarioDateFromString(*start);
        if (date && ZKIsPlanDate(*date))
            scenario.setStartDate(date);
        else
            logLine("the plan's start date \"" + *start + "\" " +
                    (date ? std::string("lies outside ") + ZKPlanDateRangeText : std::string("is no date")) +
                    "; it is ignored");
    } else if (entryIn(archive, "startDate")) {
        logLine("the plan's start date is no date text; it is ignored");
    } else {
        scenario.setHasGenericDates(true);
    }
    const auto nextId = [&](const char* key) -> std::optional<int32_t> {
        const Value* engine = entryIn(archive, key);
        if (!engine || !engine->isDictionary())
            engine = entryIn(archive, "differenceEngine");
        if (!engine || !engine->isDictionary())
            return std::nullopt;
        const int32_t next = int32In(engine->dictionaryValue(), "nextId", 0);
        return next > 0 ? std::optional<int32_t>(next) : std::nullopt;
    };
    const std::optional<int32_t> nextTask = nextId("taskDifferenceEngine");
    const std::optional<int32_t> nextResource = nextId("resourceDifferenceEngine");

    const std::string ownUUID = scenario.scenarioUUID();
    if (std::optional<std::string> uuid = stringIn(archive, "uuid"))
        scenario.setScenarioUUID(*uuid);

    unarchiveResources(archive, nullptr, scenario, lastIdentifier(archive, "topResources"));
    if (const Value* schedule = entryIn(archive, "schedule"); schedule && schedule->isDictionary()) {
        scenario.rootResource()->schedule()->loadFromArchive(schedule->dictionaryValue());
        scenario.rootResource()->schedule()->unarchiveScheduleExceptions(Value());
    }
    unarchiveTasks(archive, nullptr, nullptr, scenario, lastIdentifier(archive, "topTasks"));
    if (Ref<ZKTask> root = scenario.rootTask()) {
        // Tasks that no group lists stay in the plan below the root; only a
        // group too deep to hang there is left out.
        for (const Ref<VDObject>& object : scenario.taskDifferenceEngine()->allObjects()) {
            Ref<ZKTask> task = dynamicRefCast<ZKTask>(object);
            if (!task || task == root || task->parentTask() || task->scenario().get() != &scenario)
                continue;
            if (root->canHoldChildWithinOutlineDepth(*task)) {
                root->addChildTask(task);
                continue;
            }
            logLine("task '" + task->title() + "' would lie more than "
                    + std::to_string(ZKProjectItem::maximumOutlineDepth) + " levels deep");
            task->setScenario(nullptr);
        }
        root->topDownFindDependencyLoops();
        if (!asBaseline && !root->title().empty())
            project_.setTitle(root->title());
    }
    if (nextTask && *nextTask > project_.nextTaskId())
        project_.setNextTaskId(*nextTask);
    if (nextResource && *nextResource > project_.nextResourceId())
        project_.setNextResourceId(*nextResource);
    scenario.setScenarioUUID(ownUUID);
    for (ZKDifferenceEngine* engine : engines) {
        if (engine) {
            engine->setIsLoading(false);
            engine->discardChanges();
        }
    }
    scenario.setIsLoading(false);

    if (asBaseline)
        return true;
    // The baseline: a second copy of the plan reshaped to the plan dates,
    // kept only when some task has usable plan dates.
    bool anyPlanDates = false;
    if (const Value* tasks = entryIn(archive, "tasks"))
        for (const Value& entry : tasks->arrayValue())
            anyPlanDates = anyPlanDates || (entry.contains("startPlanDate") && entry.contains("endPlanDate"));
    if (!anyPlanDates)
        return true;
    Ref<ZKScenario> baseline = make<ZKScenario>();
    baseline->setName("Baseline");
    project_.addScenario(baseline);
    ZKProjectIODelegateProtocol* delegate = ioDelegate_;
    ioDelegate_ = nullptr;
    loadScenario(*baseline, archive, true);
    ioDelegate_ = delegate;
    unarchiveBaseline(archive, *baseline);
    if (!baseline->rootTask() || baseline->rootTask()->childTasks().empty()) {
        project_.removeScenario(*baseline);
        baseline->invalidate();
    }
    return true;
}

} // namespace zk
