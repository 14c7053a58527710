#include "Model/Plan/ZKScenario.h"

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/XML/ZKTaskCopy.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/XMLIdentifier.h"
#include "Platform/Style/VSStyle.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace zk {

const std::string ZKProjectDidChangeNotification = "ZKProjectDidChangeNotification";
const std::string ZKProjectInvalidate = "ZKProjectInvalidate";
const std::string ZKScenarioTaskDatesDidChange = "ZKScenarioTaskDatesDidChange";

namespace {

const char* const whiteListPreference = "ZKPublishingWhiteListPreference";

// A name's base and its trailing positive number (0 when it has none).
// Views into the name: new tasks compare their title with every title of
// the plan, so this allocates nothing.
std::pair<std::string_view, long long> splitTrailingNumber(std::string_view name)
{
    const size_t blank = name.rfind(' ');
    if (blank == std::string_view::npos || blank + 1 >= name.size())
        return {name, 0};
    const std::string_view digits = name.substr(blank + 1);
    // More than 18 digits cannot be counted on without overflow; such a
    // tail is part of the name.
    if (digits.size() > 18)
        return {name, 0};
    long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return {name, 0};
        number = number * 10 + (c - '0');
    }
    if (number <= 0)
        return {name, 0};
    return {name.substr(0, blank), number};
}

// The integer at the start of a text, as a number cell or a typed
// identifier gives it: leading blanks, an optional sign, digits; 0 when
// there are none, saturated at the 32-bit bounds.
int64_t intValueOf(const Value& value)
{
    if (value.isNumber()) {
        const double d = value.doubleValue();
        if (d >= double(INT_MAX))
            return INT_MAX;
        if (d <= double(INT_MIN))
            return INT_MIN;
        return int64_t(d);
    }
    if (!value.isString())
        return 0;
    const std::string& text = value.stringValue();
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return negative ? -n : n;
}

// A name made unique among others seen one at a time: taken when one of
// them is the name itself, then the highest number of its base plus one.
class UniqueName {
public:
    UniqueName(const std::string& name, long long startingAt)
        : name_(name), split_(splitTrailingNumber(name_)), highest_(startingAt - 1)
    {
    }

    void consider(std::string_view other)
    {
        // Most names do not begin with the base: they are passed over
        // without being split.
        if (other.substr(0, split_.first.size()) != split_.first)
            return;
        const auto [otherBase, otherNumber] = splitTrailingNumber(other);
        if (otherBase != split_.first)
            return;
        taken_ = taken_ || otherNumber == split_.second;
        highest_ = std::max(highest_, otherNumber);
    }

    std::string result() const
    {
        if (!taken_)
            return name_;
        return std::string(split_.first) + " " + std::to_string(highest_ + 1);
    }

private:
    const std::string& name_;
    std::pair<std::string_view, long long> split_;
    long long highest_;
    bool taken_ = false;
};

} // namespace

std::string uniquifyName(const std::string& name, const std::vector<std::string>& names, long long startingAt)
{
    UniqueName unique(name, startingAt);
    for (const std::string& other : names)
        unique.consider(other);
    return unique.result();
}

// --- Class

const PropertyTable& ZKScenario::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<ZKScenario>("ZKScenario", &ZKObject::classPropertyTable())
            .property("name", &ZKScenario::name, [](ZKScenario& s, const Value& v) { s.setName(v.stringValue()); })
            .readOnly("errorCount", &ZKScenario::errorCount)
            .readOnly("warningCount", &ZKScenario::warningCount)
            .readOnly("isLoading", &ZKScenario::isLoading)
            .build();
    return table;
}

Ref<ZKDateTime> ZKScenario::genericStartDate()
{
    static const Ref<ZKDateTime> date = [] {
        DateComponents c;
        c.year = 2001;
        c.month = 1;
        c.day = 1;
        c.minute = 0;
        c.second = 0;
        const Calendar& calendar = Calendar::cachedCalendar();
        // The composed midnight is always representable; where a clock change
        // skips it, the day's first instant is the right origin.
        const SystemDate origin = calendar.dateFromComponents(c).value_or(calendar.firstInstantOfLocalDay(0));
        return Ref<ZKDateTime>(new ZKDateTime(origin, 0, 0.0));
    }();
    return date;
}

ZKScenario::ZKScenario() : name_(localizedModelText("Actual"))
{
    // A scenario's identifier is always 1, and code written for any model
    // object finds the scenario as its own scenario.
    setObjectId(1);
    ZKObject::setScenario(this);
}

ZKScenario::~ZKScenario()
{
    // No project-change notice during tear-down.
    pendingChangeNotification_ = true;
    stopObservingUndoManager();
}

// --- Services

UndoManager* ZKScenario::undoManager() const
{
    if (!isActualScenario_)
        return nullptr;
    ZKProject* p = project();
    return p ? p->undoManager() : nullptr;
}

ZKProject* ZKScenario::project() const
{
    return nonretainedProject_.peek();
}

ZKModelDocument* ZKScenario::document() const
{
    ZKProject* p = project();
    return p ? p->document() : nullptr;
}

VSStyleContext* ZKScenario::styleContext() const
{
    ZKProject* p = project();
    return p ? p->styleContext() : nullptr;
}

Ref<VSStyle> ZKScenario::baseStyle() const
{
    ZKProject* p = project();
    return p ? p->baseStyle() : nullptr;
}

Ref<VSStyle> ZKScenario::noteStyle() const
{
    ZKProject* p = project();
    return p ? p->noteStyle() : nullptr;
}

std::vector<std::string> ZKScenario::userDataKeys() const
{
    ZKProject* p = project();
    return p ? p->projectUserDataKeys() : std::vector<std::string>();
}

ZKObject::KeySet ZKScenario::userDataKeySet() const
{
    ZKProject* p = project();
    return p ? p->projectUserDataKeySet() : KeySet();
}

bool ZKScenario::isUserDataKey(std::string_view key) const
{
    ZKProject* p = project();
    return p && p->projectUserDataKeySet().contains(key);
}

std::string ZKScenario::subclassLocalizedTypeForUndo() const
{
    return localizedModelText("Scenario (for undo/redo only)", "Scenario");
}

std::string ZKScenario::objectDescription() const
{
    return formatLocalized(localizedModelText("%@ %@"), {localizedModelText("Scenario"), name_});
}

void ZKScenario::checkForAttachmentUpdates()
{
    ZKObject::checkForAttachmentUpdates();
    if (rootTask_)
        rootTask_->checkForAttachmentUpdates();
    if (rootResource_)
        rootResource_->checkForAttachmentUpdates();
}

void ZKScenario::updateAttachmentsToBaseURL(const std::filesystem::path& url)
{
    ZKObject::updateAttachmentsToBaseURL(url);
    if (rootTask_)
        rootTask_->updateAttachmentsToBaseURL(url);
    if (rootResource_)
        rootResource_->updateAttachmentsToBaseURL(url);
}

// --- Life cycle

void ZKScenario::setProject(ZKProject* newProject)
{
    ZKProject* current = project();
    if (current == newProject)
        return;
    if (current && isActualScenario_)
        stopObservingUndoManager();
    nonretainedProject_ = Weak<ZKProject>(newProject);
    if (!newProject)
        return;
    if (isActualScenario_)
        observeUndoManager(newProject->undoManager());
    scheduleGranularity_ = 0;
    buildRootsAndEngines(*newProject);
}

void ZKScenario::buildRootsAndEngines(ZKProject& newProject)
{
    taskDifferenceEngine_ = make<ZKDifferenceEngine>("nextTaskId", &newProject);
    taskDifferenceEngine_->setIsLoading(true);
    resourceDifferenceEngine_ = make<ZKDifferenceEngine>("nextResourceId", &newProject);
    resourceDifferenceEngine_->setIsLoading(true);
    metadataDifferenceEngine_ = make<ZKDifferenceEngine>(std::string(), nullptr);
    metadataDifferenceEngine_->setIsLoading(true);
    tasksNeedingRevalidation_.clear();
    queuedTasks_.clear();
    milestones_.reset();

    // Making the roots is part of joining the project, not an edit.
    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();

    rootTask_ = make<ZKTask>();
    rootTask_->setObjectId(-1);
    rootTask_->setIsLoading(true);
    rootTask_->setScenario(this);
    rootTask_->setIsGroup(true);
    rootTask_->setIsLoading(false);

    rootResource_ = make<ZKResource>();
    rootResource_->copySchedule(*ZKSchedule::standardWorkHours());
    rootResource_->setObjectId(-1);
    rootResource_->setScenario(this);
    // The plan's main critical path; made once the roots exist, since its
    // first calculation reads the root task's dates.
    addCriticalPath(make<ZKCriticalPath>(*rootTask_));

    if (undo)
        undo->enableUndoRegistration();

    metadataDifferenceEngine_->objectDidInsert(*this);
    taskDifferenceEngine_->setIsLoading(false);
    resourceDifferenceEngine_->setIsLoading(false);
    metadataDifferenceEngine_->setIsLoading(false);
}

void ZKScenario::invalidate()
{
    Ref<ZKScenario> keepAlive(this);
    isInvalid_ = true;
    if (rootTask_)
        rootTask_->setScenario(nullptr);
    if (rootResource_)
        rootResource_->setScenario(nullptr);
    if (taskDifferenceEngine_)
        taskDifferenceEngine_->setObject(nullptr);
    if (resourceDifferenceEngine_)
        resourceDifferenceEngine_->setObject(nullptr);
    if (metadataDifferenceEngine_)
        metadataDifferenceEngine_->forgetAllObjects();
    tasksNeedingRevalidation_.clear();
    queuedTasks_.clear();
    NotificationCenter::defaultCenter().post(ZKProjectInvalidate);
    setProject(nullptr);
}

void ZKScenario::observeUndoManager(UndoManager* undo)
{
    stopObservingUndoManager();
    if (!undo)
        return;
    Weak<ZKScenario> weak(this);
    didOpenUndoGroupToken_ = NotificationCenter::defaultCenter().addObserver(
        UndoManagerDidOpenUndoGroupNotification, undo, [weak](const Notification&) {
            if (Ref<ZKScenario> self = weak.lock())
                self->didOpenUndoGroup();
        });
    // The pass runs before the document's undo group closes, so that what
    // it changes undoes with the edit that caused it.
    willCloseUndoGroupToken_ = NotificationCenter::defaultCenter().addObserver(
        UndoManagerWillCloseUndoGroupNotification, undo, [weak](const Notification&) {
            if (Ref<ZKScenario> self = weak.lock())
                self->willCloseUndoGroup();
        });
}

void ZKScenario::stopObservingUndoManager()
{
    if (willCloseUndoGroupToken_)
        NotificationCenter::defaultCenter().removeObserver(willCloseUndoGroupToken_);
    willCloseUndoGroupToken_ = 0;
    if (didOpenUndoGroupToken_)
        NotificationCenter::defaultCenter().removeObserver(didOpenUndoGroupToken_);
    didOpenUndoGroupToken_ = 0;
}

// --- Name and identity

void ZKScenario::setName(const std::string& name)
{
    if (name == name_)
        return;
    if (metadataDifferenceEngine_)
        metadataDifferenceEngine_->objectWillChange(*this);
    willChangeValueForKey("name");
    Ref<ZKScenario> self(this);
    registerInverse([self, old = name_] { self->setName(old); });
    name_ = name;
    if (ZKProject* p = project()) {
        for (const auto& placeholder : p->scenarioPlaceholders()) {
            if (placeholder->scenarioIfLoaded().get() == this)
                placeholder->setName(name);
        }
    }
    didChangeValueForKey("name");
    if (metadataDifferenceEngine_)
        metadataDifferenceEngine_->objectDidChange(*this);
}

const std::string& ZKScenario::scenarioUUID() const
{
    if (scenarioUUID_.empty())
        scenarioUUID_ = VFXMLCreateID();
    return scenarioUUID_;
}

bool ZKScenario::isWhiteListedForPublishing() const
{
    const Value list = UserDefaults::standardUserDefaults().objectForKey(whiteListPreference);
    if (!list.isArray())
        return false;
    const std::string& uuid = scenarioUUID();
    for (const Value& entry : list.arrayValue()) {
        if (entry.isString() && entry.stringValue() == uuid)
            return true;
    }
    return false;
}

void ZKScenario::setWhiteListedForPublishing(bool whiteListed)
{
    if (whiteListed == isWhiteListedForPublishing())
        return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const Value stored = defaults.objectForKey(whiteListPreference);
    ValueArray list = stored.isArray() ? stored.arrayValue() : ValueArray();
    const std::string& uuid = scenarioUUID();
    if (whiteListed) {
        list.push_back(Value(uuid));
    } else {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Value& v) { return v.isString() && v.stringValue() == uuid; }),
                   list.end());
    }
    defaults.setObject(Value(std::move(list)), whiteListPreference);
}

// --- Dates and schedule

// The root task's start for a plan anchored at its end, else the anchor.
Ref<ZKDateTime> ZKScenario::startDate() const
{
    return anchoredStartDate();
}

Ref<ZKSchedule> ZKScenario::schedule() const
{
    return rootResource_ ? rootResource_->schedule() : nullptr;
}

// --- Creation

double ZKScenario::defaultTaskEffortIgnorePrototype(bool ignorePrototype) const
{
    if (!ignorePrototype) {
        if (Ref<ZKTask> prototype = prototypeTask())
            return prototype->effort();
    }
    ZKProject* p = project();
    const float hoursPerDay = p ? p->sharedEffortFormatter().hoursPerDay() : 8.0f;
    // Single precision, as the formatter keeps its hours.
    return double(hoursPerDay * 3600.0f);
}

Ref<ZKTask> ZKScenario::newTaskOfType(uint64_t type, bool ignorePrototype)
{
    const int32_t scheduleType = hasFixedEndDate_ ? ZKTask::AsLateAsPossible : ZKTask::AsSoonAsPossible;
    Ref<ZKTask> task;
    std::string defaultTitle;
    switch (type) {
    case ZKTask::StandardTask:
        if (Ref<ZKTask> prototype = ignorePrototype ? nullptr : prototypeTask()) {
            task = prototype->copy();
        } else {
            task = make<ZKTask>();
            task->setEffort(defaultTaskEffortIgnorePrototype(ignorePrototype));
            task->setScheduleType(scheduleType);
        }
        defaultTitle = localizedModelText("Default Task Title", "Task 1");
        break;
    case ZKTask::Milestone:
        if (Ref<ZKTask> prototype = ignorePrototype ? nullptr : prototypeMilestone()) {
            task = prototype->copy();
        } else {
            task = make<ZKTask>();
            task->setTaskType(ZKTask::Milestone);
            task->setScheduleType(scheduleType);
        }
        defaultTitle = localizedModelText("Default Milestone Title", "Milestone 1");
        break;
    case ZKTask::Group:
        if (Ref<ZKTask> prototype = ignorePrototype ? nullptr : prototypeTaskGroup()) {
            task = prototype->copy();
        } else {
            task = make<ZKTask>();
            task->setIsGroup(true);
        }
        defaultTitle = localizedModelText("Default Group Title", "Group 1");
        break;
    default:
        return nullptr;
    }
    const std::string title = task->hasTitle() ? task->title() : defaultTitle;
    // Every task of the plan is looked at for each new one, so the walk
    // keeps no list and copies no title but a split chunk's (made from its
    // split task's). A task's children are tasks: inserting refuses others.
    UniqueName unique(title, 1);
    if (rootTask_) {
        std::vector<const ZKTask*> stack{rootTask_.get()};
        while (!stack.empty()) {
            const ZKTask* task = stack.back();
            stack.pop_back();
            if (task != rootTask_.get()) {
                if (task->isSplitChunk())
                    unique.consider(task->title());
                else
                    unique.consider(task->storedTitle());
            }
            if (const auto& children = task->children())
                for (const auto& child : *children)
                    stack.push_back(static_cast<const ZKTask*>(child.get()));
        }
    }
    task->setTitle(unique.result());
    return task;
}

Ref<ZKResource> ZKScenario::newResourceOfType(uint64_t rank)
{
    Ref<ZKResource> prototype;
    switch (rank) {
    case ZKResourceType::StaffRank: prototype = prototypeStaffResource(); break;
    case ZKResourceType::EquipmentRank: prototype = prototypeEquipmentResource(); break;
    case ZKResourceType::MaterialRank: prototype = prototypeMaterialResource(); break;
    case ZKResourceType::GroupRank: prototype = prototypeResourceGroup(); break;
    default: break;
    }
    if (prototype) {
        Ref<ZKResource> resource = newResourceFromPrototype(*prototype);
        uniquifyResourceName(*resource);
        return resource;
    }
    auto resource = make<ZKResource>();
    resource->setResourceTypeRank(rank);
    return resource;
}

Ref<ZKResource> ZKScenario::newResourceFromPrototype(const ZKResource& prototype)
{
    Ref<ZKResource> resource = prototype.copy();
    resource->setIsPrototype(false);
    resource->setScenario(this);
    return resource;
}

Ref<ZKTask> ZKScenario::newPrototypeFromTask(const ZKTask& task)
{
    // Marked before it reads its assignments, so that they stay off the
    // resources' lists as every prototype's do.
    Ref<ZKTask> prototype = make<ZKTask>();
    prototype->setIsPrototype(true);
    ZKReadTaskCopy(task, false, prototype);
    prototype->setScenario(this);
    return prototype;
}

void ZKScenario::uniquifyResourceName(ZKResource& resource)
{
    std::string name = resource.name();
    if (name.empty()) {
        name = resource.isGroup() ? localizedModelText("Default Resource Group Title", "Group 1")
                                  : localizedModelText("Default Resource Title", "Resource 1");
    }
    std::vector<std::string> names;
    if (rootResource_) {
        ZKProjectItem::Items items;
        rootResource_->addDescendentsToArray(items);
        for (const auto& item : items) {
            if (item.get() != &resource)
                names.push_back(item->title());
        }
    }
    resource.setName(uniquifyName(name, names));
}

#define ZK_PROTOTYPE_ACCESSORS(Type, getter, setter, member)   \
    Ref<Type> ZKScenario::getter() const                       \
    {                                                          \
        std::lock_guard<std::mutex> lock(prototypeMutex_);     \
        return member;                                         \
    }                                                          \
    void ZKScenario::setter(Ref<Type> value)                   \
    {                                                          \
        std::lock_guard<std::mutex> lock(prototypeMutex_);     \
        member = std::move(value);                             \
    }

ZK_PROTOTYPE_ACCESSORS(ZKTask, prototypeTask, setPrototypeTask, prototypeTask_)
ZK_PROTOTYPE_ACCESSORS(ZKTask, prototypeMilestone, setPrototypeMilestone, prototypeMilestone_)
ZK_PROTOTYPE_ACCESSORS(ZKTask, prototypeTaskGroup, setPrototypeTaskGroup, prototypeTaskGroup_)
ZK_PROTOTYPE_ACCESSORS(ZKResource, prototypeStaffResource, setPrototypeStaffResource, prototypeStaffResource_)
ZK_PROTOTYPE_ACCESSORS(ZKResource, prototypeEquipmentResource, setPrototypeEquipmentResource,
                       prototypeEquipmentResource_)
ZK_PROTOTYPE_ACCESSORS(ZKResource, prototypeMaterialResource, setPrototypeMaterialResource,
                       prototypeMaterialResource_)
ZK_PROTOTYPE_ACCESSORS(ZKResource, prototypeResourceGroup, setPrototypeResourceGroup, prototypeResourceGroup_)

#undef ZK_PROTOTYPE_ACCESSORS

// --- Lookups

Ref<ZKTask> ZKScenario::taskWithIdentifier(int64_t identifier) const
{
    if (!taskDifferenceEngine_)
        return nullptr;
    return dynamicRefCast<ZKTask>(taskDifferenceEngine_->objectWithId(identifier));
}

Ref<ZKResource> ZKScenario::resourceWithIdentifier(int64_t identifier) const
{
    if (!resourceDifferenceEngine_)
        return nullptr;
    return dynamicRefCast<ZKResource>(resourceDifferenceEngine_->objectWithId(identifier));
}

std::vector<Ref<ZKTask>> ZKScenario::tasksWithIdentifiers(const ValueArray& identifiers) const
{
    std::vector<Ref<ZKTask>> result;
    for (auto it = identifiers.rbegin(); it != identifiers.rend(); ++it) {
        if (Ref<ZKTask> task = taskWithIdentifier(intValueOf(*it)))
            result.push_back(std::move(task));
    }
    return result;
}

std::vector<Ref<ZKResource>> ZKScenario::resourcesWithIdentifiers(const ValueArray& identifiers) const
{
    std::vector<Ref<ZKResource>> result;
    for (auto it = identifiers.rbegin(); it != identifiers.rend(); ++it) {
        if (Ref<ZKResource> resource = resourceWithIdentifier(intValueOf(*it)))
            result.push_back(std::move(resource));
    }
    return result;
}

Ref<ZKResource> ZKScenario::resourceWithName(const std::string& name) const
{
    return rootResource_ ? rootResource_->findResourceWithName(name) : nullptr;
}

namespace {

Ref<ZKResource> childResourceFromResource(const Ref<ZKResource>& resource, const std::string& address)
{
    if (resource->emailAddress() && *resource->emailAddress() == address)
        return resource;
    for (const auto& member : resource->childResources()) {
        if (Ref<ZKResource> found = childResourceFromResource(member, address))
            return found;
    }
    return nullptr;
}

} // namespace

Ref<ZKResource> ZKScenario::resourceWithEmailAddress(const std::string& address) const
{
    return rootResource_ ? childResourceFromResource(rootResource_, address) : nullptr;
}

Ref<ZKTask> ZKScenario::taskFromPositionalID(const std::string& positionalID) const
{
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < positionalID.size() && std::isspace(static_cast<unsigned char>(positionalID[i])))
            ++i;
    };
    skipBlanks();
    if (i >= positionalID.size() || !rootTask_)
        return nullptr;
    Ref<ZKTask> current = rootTask_;
    while (true) {
        skipBlanks();
        size_t number = 0;
        bool tooLarge = false;
        for (; i < positionalID.size() && positionalID[i] >= '0' && positionalID[i] <= '9'; ++i) {
            number = number * 10 + size_t(positionalID[i] - '0');
            tooLarge = tooLarge || number > 1'000'000'000;
        }
        if (tooLarge || number < 1 || number > current->countOfChildren())
            return nullptr;
        current = dynamicRefCast<ZKTask>(current->objectInChildrenAtIndex(number - 1));
        if (!current)
            return nullptr;
        if (i < positionalID.size() && positionalID[i] == '.')
            ++i;
        skipBlanks();
        if (i >= positionalID.size())
            return current;
    }
}

Ref<ZKTask> ZKScenario::taskFromNumericalOrder(int32_t number) const
{
    Ref<ZKTask> current = rootTask_;
    while (current && current->numericalOrder() != number) {
        if (number < current->numericalOrder())
            return nullptr;
        Ref<ZKTask> next;
        if (const auto& items = current->children()) {
            for (auto it = items->rbegin(); it != items->rend(); ++it) {
                Ref<ZKTask> child = dynamicRefCast<ZKTask>(*it);
                if (child && child->numericalOrder() <= number) {
                    next = child;
                    break;
                }
            }
        }
        current = next;
    }
    return current;
}

namespace {

// A task, then each child's subtree in child order.
void recursivelyAddTask(const Ref<ZKTask>& task, std::vector<Ref<ZKTask>>& list)
{
    list.push_back(task);
    if (const auto& items = task->children()) {
        for (const auto& child : *items) {
            if (Ref<ZKTask> childTask = dynamicRefCast<ZKTask>(child))
                recursivelyAddTask(childTask, list);
        }
    }
}

} // namespace

std::vector<Ref<ZKTask>> ZKScenario::allTasks() const
{
    std::vector<Ref<ZKTask>> tasks;
    if (rootTask_)
        recursivelyAddTask(rootTask_, tasks);
    return tasks;
}

std::vector<Ref<ZKTask>> ZKScenario::unassignedTasks() const
{
    return rootTask_ ? rootTask_->unassignedTasks() : std::vector<Ref<ZKTask>>();
}

const std::vector<Ref<ZKTask>>& ZKScenario::milestones() const
{
    if (!milestones_)
        milestones_ = rootTask_ ? rootTask_->milestones() : std::vector<Ref<ZKTask>>();
    return *milestones_;
}

// --- Changes announced by the model

void ZKScenario::taskWillBeInserted(ZKTask& task)
{
    if (!task.isPrototype() && taskDifferenceEngine_)
        taskDifferenceEngine_->objectDidInsert(task);
}

void ZKScenario::taskWillBeRemoved(ZKTask& task)
{
    if (!task.isPrototype() && taskDifferenceEngine_)
        taskDifferenceEngine_->objectWillDelete(task);
}

void ZKScenario::resourceWillBeInserted(ZKResource& resource)
{
    if (!resource.isPrototype() && resourceDifferenceEngine_)
        resourceDifferenceEngine_->objectDidInsert(resource);
    if (!isLoading_ && &resource != rootResource_.get() && resource.name().empty())
        uniquifyResourceName(resource);
}

void ZKScenario::resourceWillBeRemoved(ZKResource& resource)
{
    if (!resource.isPrototype() && resourceDifferenceEngine_)
        resourceDifferenceEngine_->objectWillDelete(resource);
}

void ZKScenario::changeErrorsAndWarnings(int32_t errors, int32_t warnings)
{
    willChangeValueForKey("errorCount");
    willChangeValueForKey("warningCount");
    errorCount_ = uint32_t(int64_t(errorCount_) + errors);
    warningCount_ = uint32_t(int64_t(warningCount_) + warnings);
    didChangeValueForKey("warningCount");
    didChangeValueForKey("errorCount");
}

void ZKScenario::milestonesWillChange()
{
    willChangeValueForKey("milestones");
    milestones_.reset();
}

void ZKScenario::milestonesDidChange()
{
    didChangeValueForKey("milestones");
}

void ZKScenario::projectDidChange()
{
    if (pendingChangeNotification_ || !isActualScenario_)
        return;
    Ref<ZKScenario> self(this);
    RunLoop::performOnMainThread([self] {
        if (self->pendingChangeNotification_)
            return;
        self->pendingChangeNotification_ = true;
        RunLoop::main().post([self] { self->performProjectChanges(); });
    });
}

void ZKScenario::performProjectChanges()
{
    if (!pendingChangeNotification_)
        return;
    pendingChangeNotification_ = false;
    milestonesWillChange();
    milestonesDidChange();
    NotificationCenter::defaultCenter().post(ZKProjectDidChangeNotification, this);
}

} // namespace zk
