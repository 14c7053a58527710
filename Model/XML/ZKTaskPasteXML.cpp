// The paste document of tasks: writing it, and reading it into a scenario
// with the identifiers of the pasted tasks (and imported resources) moved to
// free ones, so that a paste never takes the place of an object the target
// already has.

#include "Model/XML/ZKTaskPaste.h"

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/XML/ZKObjectXML.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <charconv>
#include <limits>
#include <set>

namespace zk {

namespace {

constexpr const char* PasteRootName = "tasks";

VFXMLWhitespaceBehavior pasteWhitespaceBehavior()
{
    VFXMLWhitespaceBehavior behavior;
    behavior.setBehavior(VFXMLIgnoreWhitespace, PasteRootName);
    return behavior;
}

// The number of an identifier text such as "t12" or "r-3" with the prefix.
std::optional<int64_t> idNumber(std::string_view text, char prefix)
{
    if (text.size() < 2 || text[0] != prefix)
        return std::nullopt;
    int64_t number = 0;
    auto [end, code] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
    if (code != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

void collectWithDescendants(const Ref<ZKTask>& task, ZKTask::TaskSet& into)
{
    std::vector<Ref<ZKTask>> stack = {task};
    while (!stack.empty()) {
        Ref<ZKTask> next = std::move(stack.back());
        stack.pop_back();
        if (!into.insert(next).second)
            continue;
        for (const Ref<ZKTask>& child : next->childTasks())
            stack.push_back(child);
    }
}

// The resources to carry: those assigned to the tasks or their
// descendants, without the ones a carried group already holds.
std::vector<Ref<ZKResource>> assignedResources(const std::vector<Ref<ZKTask>>& tasks)
{
    ZKTask::TaskSet all;
    for (const Ref<ZKTask>& task : tasks)
        collectWithDescendants(task, all);
    std::vector<Ref<ZKResource>> ordered;
    std::set<const ZKResource*> assigned;
    for (const Ref<ZKTask>& task : all)
        for (const Ref<ZKAssignment>& assignment : task->assignments())
            if (Ref<ZKResource> resource = assignment->resource(); resource && resource->parent())
                if (assigned.insert(resource.get()).second)
                    ordered.push_back(resource);
    std::vector<Ref<ZKResource>> tops;
    for (const Ref<ZKResource>& resource : ordered) {
        bool underAssignedGroup = false;
        for (Ref<ZKResource> up = resource->parentResource(); up && !underAssignedGroup; up = up->parentResource())
            underAssignedGroup = assigned.count(up.get()) != 0;
        if (!underAssignedGroup)
            tops.push_back(resource);
    }
    std::stable_sort(tops.begin(), tops.end(), [](const Ref<ZKResource>& a, const Ref<ZKResource>& b) {
        return a->objectId() < b->objectId();
    });
    return tops;
}

// --- Reading

// What the document holds, gathered before anything is read.
struct Inventory {
    std::set<int64_t> taskIds;
    std::set<int64_t> resourceIds;
};

Inventory inventory(const VFXMLElement& root)
{
    Inventory found;
    for (const VFXMLChild& child : root.children()) {
        if (!child.isElement())
            continue;
        const VFXMLElement& element = *child.element();
        std::optional<std::string> id = element.attributeNamed("id");
        if (!id)
            continue;
        if (element.name() == ZKTask::xmlElementName()) {
            if (std::optional<int64_t> number = idNumber(*id, 't'); number && *number != 0)
                found.taskIds.insert(*number);
        } else if (element.name() == ZKResource::xmlElementName()) {
            if (std::optional<int64_t> number = idNumber(*id, 'r'); number && *number != 0)
                found.resourceIds.insert(*number);
        }
    }
    return found;
}

bool isTaken(const ZKDifferenceEngine* engine, int64_t id)
{
    return engine && (engine->objectForId(id) || engine->isDeletedId(id));
}

// New identifiers for those of the document that the target has taken (or
// that a plan cannot hold: zero and the negative ones of prototypes).
std::map<int64_t, int64_t> freeIdentifiers(const std::set<int64_t>& ids, const ZKDifferenceEngine* engine,
                                           bool renumberAll)
{
    std::map<int64_t, int64_t> renumbered;
    int64_t next = engine ? std::max<int64_t>(engine->nextObjectId(), 1) : 1;
    for (int64_t id : ids) {
        if (!renumberAll && id > 0 && id < std::numeric_limits<int32_t>::max() && !isTaken(engine, id))
            continue;
        while (ids.count(next) || isTaken(engine, next))
            ++next;
        renumbered[id] = next++;
    }
    return renumbered;
}

// What the copy of the document keeps and how it names things.
struct Rewrite {
    const Inventory* found = nullptr;
    std::map<int64_t, int64_t> tasks;
    std::map<int64_t, int64_t> resources;
    // Resources are those of the target (a paste into its own scenario).
    bool ownResources = false;
    // Prerequisites outside the document link to the target's tasks.
    bool duplicating = false;
    const ZKDifferenceEngine* taskEngine = nullptr;
    const ZKDifferenceEngine* resourceEngine = nullptr;
    size_t dropped = 0;
};

std::string renamed(std::string_view text, char prefix, const std::map<int64_t, int64_t>& map)
{
    if (std::optional<int64_t> number = idNumber(text, prefix))
        if (auto it = map.find(*number); it != map.end())
            return std::string(1, prefix) + std::to_string(it->second);
    return std::string(text);
}

// Whether a reference element leads to something the paste can reach;
// references that lead nowhere are left out, so that the reader never
// makes a stand-in under an identifier the target uses.
bool keepsReference(const VFXMLElement& element, const Rewrite& rewrite)
{
    const std::string& name = element.name();
    std::optional<std::string> idref = element.attributeNamed("idref");
    if (!idref)
        return true;
    if (name == "top-task" || name == "child-task") {
        std::optional<int64_t> id = idNumber(*idref, 't');
        return id && rewrite.found->taskIds.count(*id);
    }
    if (name == ZKDependency::xmlElementName()) {
        std::optional<int64_t> id = idNumber(*idref, 't');
        if (!id)
            return false;
        if (rewrite.found->taskIds.count(*id))
            return true;
        return rewrite.duplicating && rewrite.taskEngine && rewrite.taskEngine->objectWithId(*id);
    }
    if (name == ZKAssignment::xmlElementName() || name == "child-resource" || name == "top-resource") {
        std::optional<int64_t> id = idNumber(*idref, 'r');
        if (!id)
            return false;
        if (rewrite.ownResources)
            return name != ZKAssignment::xmlElementName() ||
                   (rewrite.resourceEngine && rewrite.resourceEngine->objectWithId(*id));
        return rewrite.found->resourceIds.count(*id) != 0;
    }
    return true;
}

// A copy of the element with identifiers renamed and dead references left
// out. Walks with a stack of its own: a document from another process may
// nest deeper than a call stack should.
Ref<VFXMLElement> rewrittenCopy(const Ref<VFXMLElement>& root, Rewrite& rewrite)
{
    auto copyOf = [&](const VFXMLElement& element) {
        Ref<VFXMLElement> copy = make<VFXMLElement>(element.name());
        for (const auto& [key, value] : element.attributes()) {
            if ((key == "id" || key == "idref") && !value.empty())
                copy->setAttribute(key, value[0] == 'r' ? renamed(value, 'r', rewrite.resources)
                                                          : renamed(value, 't', rewrite.tasks));
            else
                copy->setAttribute(key, value);
        }
        return copy;
    };
    Ref<VFXMLElement> top = copyOf(*root);
    struct Frame {
        const VFXMLElement* source;
        Ref<VFXMLElement> copy;
        size_t next = 0;
    };
    std::vector<Frame> stack = {{root.get(), top, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.source->children().size()) {
            stack.pop_back();
            continue;
        }
        const VFXMLChild& child = frame.source->children()[frame.next++];
        if (child.isComment()) {
            frame.copy->appendChild(VFXMLComment(child.text()));
        } else if (child.isText()) {
            frame.copy->appendString(child.text());
        } else if (!keepsReference(*child.element(), rewrite)) {
            ++rewrite.dropped;
        } else {
            Ref<VFXMLElement> copy = copyOf(*child.element());
            frame.copy->appendChild(copy);
            stack.push_back({child.element().get(), copy, 0});
        }
    }
    return top;
}

std::string stringElement(VFXMLCursor& cursor, std::string_view name)
{
    if (!cursor.openNextChildElementNamed(name))
        return {};
    std::string text = cursor.currentElement()->characterData();
    cursor.closeElement();
    return text;
}

// Reads the carried resources as new resources of the target and merges
// each top one into the root's member of the same name, or appends it.
std::map<int64_t, Ref<ZKResource>> importResources(VFXMLCursor& cursor, ZKScenario& target)
{
    std::map<int64_t, Ref<ZKResource>> mapping;
    std::vector<int64_t> topIds;
    while (cursor.openNextChildElementNamed("top-resource")) {
        topIds.push_back(ZKResource::resourceIdForXMLCursor(cursor, "idref"));
        cursor.closeElement();
    }
    while (cursor.openNextChildElementNamed(ZKResource::xmlElementName())) {
        int64_t id = ZKResource::resourceIdForXMLCursor(cursor, "id");
        Ref<ZKResource>& resource = mapping[id];
        if (!resource) {
            resource = make<ZKResource>();
            resource->setObjectId(id);
            resource->setScenario(&target);
        }
        Error error;
        if (!resource->readContentsXML(cursor, &mapping, nullptr, &error))
            logWarning("pasted resource " + std::to_string(id) + " was not read in full: " + error.localizedDescription);
        cursor.closeElement();
    }
    const Ref<ZKResource>& root = target.rootResource();
    if (!root)
        return mapping;
    for (int64_t id : topIds) {
        auto it = mapping.find(id);
        if (it == mapping.end() || it->second->parent())
            continue;
        Ref<ZKResource> imported = it->second;
        std::map<std::string, Ref<ZKResource>> byText;
        for (const auto& [key, resource] : mapping)
            byText[std::to_string(key)] = resource;
        if (root->discardDuplicateResource(imported, byText)) {
            for (const auto& [key, resource] : byText)
                mapping[std::stoll(key)] = resource;
        } else {
            root->insertObject(imported, root->children() ? root->children()->size() : 0);
        }
    }
    return mapping;
}

} // namespace

Data xmlDataForTasks(const std::vector<Ref<ZKTask>>& tasks, const ZKTask::TaskSet* includingSubtasks)
{
    Ref<VFXMLDocument> document = make<VFXMLDocument>(PasteRootName, ZKPlanXMLNamespace, pasteWhitespaceBehavior());
    if (tasks.empty())
        return document->xmlData();
    Ref<ZKScenario> source = tasks.back()->scenario();
    if (source) {
        if (ZKProject* project = source->project())
            if (ZKDocumentProtocol* owner = project->document())
                if (std::optional<std::filesystem::path> url = owner->fileURL())
                    document->appendElement("document-path", url->string());
        document->appendElement("uuid", source->scenarioUUID());
        if (!source->hasGenericDates())
            writeDate(source->startDate(), *document, "scenario-start");
    }
    if (std::vector<Ref<ZKResource>> resources = assignedResources(tasks); !resources.empty())
        ZKResource::writeXMLElementsFromResources(resources, document.get(), nullptr, nullptr);
    // Every descendant when no set is given, so that links to tasks outside
    // the copied ones are marked as such.
    ZKTask::TaskSet all;
    if (!includingSubtasks) {
        for (const Ref<ZKTask>& task : tasks)
            collectWithDescendants(task, all);
        includingSubtasks = &all;
    }
    ZKTask::writeXMLElementsFromTasks(tasks, includingSubtasks, document.get(), nullptr, nullptr);
    return document->xmlData();
}

std::optional<ZKPasteDocumentSummary> pasteDocumentSummary(const Data& data)
{
    if (data.empty())
        return std::nullopt;
    Ref<VFXMLDocument> document = ZKPlanXMLDocumentWithData(data, nullptr, pasteWhitespaceBehavior());
    if (!document || !document->rootElement() || document->rootElement()->name() != PasteRootName)
        return std::nullopt;
    VFXMLCursor cursor(document);
    ZKPasteDocumentSummary summary;
    summary.documentPath = stringElement(cursor, "document-path");
    summary.scenarioUUID = stringElement(cursor, "uuid");
    for (const VFXMLChild& child : document->rootElement()->children())
        if (child.isElement() && child.element()->name() == "top-task")
            if (std::optional<std::string> idref = child.element()->attributeNamed("idref"))
                if (std::optional<int64_t> id = idNumber(*idref, 't'))
                    summary.topTaskIds.push_back(static_cast<int32_t>(*id));
    return summary;
}

std::vector<Ref<ZKTask>> tasksFromXMLData(const Data& data, ZKScenario& intoScenario)
{
    Error error;
    Ref<VFXMLDocument> document = ZKPlanXMLDocumentWithData(data, &error, pasteWhitespaceBehavior());
    if (!document || !document->rootElement() || document->rootElement()->name() != PasteRootName) {
        logWarning("The pasted tasks cannot be read: " +
                   (document ? std::string("the data holds no task list") : error.localizedDescription));
        return {};
    }
    const Inventory found = inventory(*document->rootElement());
    VFXMLCursor head(document);
    stringElement(head, "document-path");
    const std::string uuid = stringElement(head, "uuid");
    const bool ownScenario = !uuid.empty() && uuid == intoScenario.scenarioUUID();
    // Without a source identity the tasks are read as a duplicate within
    // the target, the resources as from another plan.
    const bool duplicating = uuid.empty() || ownScenario;

    Rewrite rewrite;
    rewrite.found = &found;
    rewrite.ownResources = ownScenario;
    rewrite.duplicating = duplicating;
    rewrite.taskEngine = intoScenario.taskDifferenceEngine();
    rewrite.resourceEngine = intoScenario.resourceDifferenceEngine();
    rewrite.tasks = freeIdentifiers(found.taskIds, rewrite.taskEngine, false);
    if (!ownScenario)
        rewrite.resources = freeIdentifiers(found.resourceIds, rewrite.resourceEngine, false);
    Ref<VFXMLElement> root = rewrittenCopy(document->rootElement(), rewrite);
    if (rewrite.dropped > 0)
        logWarning("The pasted tasks refer " + std::to_string(rewrite.dropped) +
                   " times to tasks or resources that neither they nor the plan hold; those references are left out");

    VFXMLCursor cursor(root);
    stringElement(cursor, "document-path");
    stringElement(cursor, "uuid");
    Ref<ZKDateTime> sourceStart = readDateStoringWithKey(nullptr, {}, cursor, "scenario-start");

    std::map<int64_t, Ref<ZKResource>> mapping;
    if (ownScenario) {
        while (cursor.openNextChildElementNamed("top-resource"))
            cursor.closeElement();
        while (cursor.openNextChildElementNamed(ZKResource::xmlElementName())) {
            int64_t id = ZKResource::resourceIdForXMLCursor(cursor, "id");
            if (rewrite.resourceEngine)
                if (Ref<ZKResource> existing = dynamicRefCast<ZKResource>(rewrite.resourceEngine->objectWithId(id)))
                    mapping[id] = existing;
            cursor.closeElement();
        }
    } else {
        mapping = importResources(cursor, intoScenario);
    }

    std::vector<Ref<ZKTask>> tops = pastedTasksFromXMLCursor(cursor, &mapping, !duplicating, intoScenario);

    // Dates move from the source's start to the target's when one plan has
    // real dates and the other generic ones.
    int64_t shift = 0;
    if (!duplicating) {
        if (intoScenario.hasGenericDates() && sourceStart)
            shift = intoScenario.startDate()->dayNumber() - sourceStart->dayNumber();
        else if (!intoScenario.hasGenericDates() && !sourceStart)
            shift = intoScenario.startDate()->dayNumber() - ZKScenario::genericStartDate()->dayNumber();
    }
    for (const Ref<ZKTask>& top : tops) {
        // Moves the task and its subtasks, each once.
        if (shift != 0)
            top->projectStartWillChangeBy(shift);
        top->recursivelyComputeGroupEffort();
    }
    return tops;
}

} // namespace zk
