#include "MicrosoftProject/MPPFilter/MPPExporter/Mappers/HNMSPEMapper.h"

#include "MicrosoftProject/MPPFilter/MPPExporter/Mappers/HNMSPECalendarMapper.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace zk {

namespace {

using Elements = std::map<std::string, const VFXMLElement*>;

// Baseline 0 and the ten further baselines of an MPP file.
constexpr size_t kMaximumBaselines = 11;

std::vector<const VFXMLElement*> childrenNamed(const VFXMLElement& element, std::string_view name)
{
    std::vector<const VFXMLElement*> found;
    for (const VFXMLChild& child : element.children())
        if (child.isElement() && child.element()->name() == name)
            found.push_back(child.element().get());
    return found;
}

std::optional<std::string> textOf(const VFXMLElement& element, std::string_view name)
{
    Ref<VFXMLElement> child = element.firstChildNamed(name);
    if (!child)
        return std::nullopt;
    return child->characterData();
}

double numberOf(const VFXMLElement& element, std::string_view name, double fallback = 0)
{
    const std::optional<std::string> text = textOf(element, name);
    if (!text || text->empty())
        return fallback;
    try {
        return std::stod(*text);
    } catch (const std::exception&) {
        return fallback;
    }
}

std::optional<SystemDate> dateOf(const VFXMLElement& element, std::string_view name)
{
    const std::optional<std::string> text = textOf(element, name);
    return text ? systemDateFromXMLString(*text) : std::nullopt;
}

// A currency amount to the cent, as "%.02f" writes it.
double toCents(double amount)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", amount);
    return std::strtod(text, nullptr);
}

// The tasks and resources of one scenario by plan id.
struct ScenarioItems {
    explicit ScenarioItems(const VFXMLElement& root)
    {
        for (const VFXMLChild& child : root.children()) {
            if (!child.isElement())
                continue;
            const VFXMLElement* e = child.element().get();
            if (std::optional<std::string> id = e->attributeNamed("id")) {
                if (e->name() == "task")
                    tasks[*id] = e;
                else if (e->name() == "resource")
                    resources[*id] = e;
            }
        }
    }
    const VFXMLElement* task(const std::string& id) const
    {
        const auto found = tasks.find(id);
        return found == tasks.end() ? nullptr : found->second;
    }
    const VFXMLElement* resource(const std::string& id) const
    {
        const auto found = resources.find(id);
        return found == resources.end() ? nullptr : found->second;
    }
    // The last assignment of the task to the resource.
    const VFXMLElement* assignment(const std::string& taskID, const std::string& resourceID) const
    {
        const VFXMLElement* found = nullptr;
        if (const VFXMLElement* owner = task(taskID))
            for (const VFXMLElement* candidate : childrenNamed(*owner, "assignment"))
                if (candidate->attributeNamed("idref") == std::optional<std::string>(resourceID))
                    found = candidate;
        return found;
    }
    Elements tasks, resources;
};

// "yes", "true" or a number other than 0, in any case.
bool isTrue(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t+-0");
    return i != std::string::npos && std::string("yYtT123456789").find(text[i]) != std::string::npos;
}

std::vector<std::string> userDataKeys(const VFXMLElement* toc, std::string_view listName)
{
    std::vector<std::string> keys;
    Ref<VFXMLElement> project = toc ? toc->firstChildNamed("project") : nullptr;
    Ref<VFXMLElement> list = project ? project->firstChildNamed(listName) : nullptr;
    if (!list)
        return keys;
    for (const VFXMLElement* data : childrenNamed(*list, "user-data"))
        if (std::optional<std::string> key = textOf(*data, "key"))
            keys.push_back(*key);
    return keys;
}

// The names of the file's 30 custom text fields, field k at position k - 1:
// a key named after a field ("TASK_TEXT7", as an import names them) takes
// that field, any other key the first field still free. Keys beyond the 30th
// field are left out, with a line in the log.
std::vector<std::string> customFieldNames(const std::vector<std::string>& keys, const std::string& prefix)
{
    constexpr size_t kFields = 30;
    std::vector<std::string> slots(kFields);
    std::vector<std::string> others;
    for (const std::string& key : keys) {
        if (std::find(slots.begin(), slots.end(), key) != slots.end()
            || std::find(others.begin(), others.end(), key) != others.end())
            continue;
        size_t k = 0;
        if (key.rfind(prefix, 0) == 0 && key.size() > prefix.size()
            && key.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            k = std::stoul(key.substr(prefix.size()));
        if (k >= 1 && k <= kFields && slots[k - 1].empty())
            slots[k - 1] = key;
        else
            others.push_back(key);
    }
    size_t free = 0;
    for (const std::string& key : others) {
        while (free < kFields && !slots[free].empty())
            ++free;
        if (free == kFields) {
            std::fprintf(stderr, "Custom field '%s' left out: the file holds %zu text fields\n", key.c_str(), kFields);
            continue;
        }
        slots[free] = key;
    }
    while (!slots.empty() && slots.back().empty())
        slots.pop_back();
    for (size_t k = 0; k < slots.size(); ++k)
        if (slots[k].empty())
            slots[k] = prefix + std::to_string(k + 1);
    return slots;
}

// The custom values of an element: each `user-data` holds pairs of a `key`
// and the value's element that follows it.
std::vector<std::pair<std::string, std::string>> userData(const VFXMLElement& element)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const VFXMLElement* data : childrenNamed(element, "user-data")) {
        std::optional<std::string> key;
        for (const VFXMLChild& child : data->children()) {
            if (!child.isElement())
                continue;
            const VFXMLElement& e = *child.element();
            if (e.name() == "key") {
                key = e.characterData();
            } else if (key) {
                pairs.emplace_back(*key, e.characterData());
                key.reset();
            }
        }
    }
    return pairs;
}

// The custom values of a task or resource by field name, in the project's
// field order; an empty text where the record has no value.
HNMPPCustomFieldValues customValues(const VFXMLElement& element, const std::vector<std::string>& names)
{
    std::map<std::string, std::string> byKey;
    for (auto& [key, value] : userData(element))
        byKey.emplace(key, value);
    HNMPPCustomFieldValues values;
    for (const std::string& name : names) {
        const auto found = byKey.find(name);
        values.emplace_back(found == byKey.end() ? std::string() : found->second);
    }
    return values;
}

// The plain text of a plan note: its paragraphs' runs, a line between
// paragraphs.
std::optional<std::string> noteText(const VFXMLElement& element)
{
    Ref<VFXMLElement> note = element.firstChildNamed("note");
    if (!note)
        return std::nullopt;
    std::string text;
    std::function<void(const VFXMLElement&)> collect = [&](const VFXMLElement& e) {
        for (const VFXMLChild& child : e.children()) {
            if (!child.isElement())
                continue;
            const VFXMLElement& c = *child.element();
            if (c.name() == "lit")
                text += c.characterData();
            else
                collect(c);
            if (c.name() == "p" || c.name() == "paragraph")
                text += "\n";
        }
    };
    collect(*note);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

int32_t linkType(const std::string& kind)
{
    if (kind == "FF")
        return 0;
    if (kind == "SF")
        return 2;
    if (kind == "SS")
        return 3;
    return 1;
}

// Working minutes of the standard week between two dates, with the seconds
// of either date that lie in working time.
double workingMinutesBetween(SystemDate from, SystemDate to)
{
    auto minuteOf = [](SystemDate date) {
        return SystemDate::fromUnixTime(date.unixTime() - std::fmod(date.unixTime(), 60.0));
    };
    auto workingSeconds = [&](SystemDate date) {
        const SystemDate minute = minuteOf(date);
        const bool working =
            standardWorkingMinutes(minute, SystemDate::fromUnixTime(minute.unixTime() + 60)) == 1;
        return working ? date.unixTime() - minute.unixTime() : 0.0;
    };
    return double(standardWorkingMinutes(minuteOf(from), minuteOf(to))) +
           (workingSeconds(to) - workingSeconds(from)) / 60;
}

class ProjectBuilder {
public:
    ProjectBuilder(const VFXMLElement& scenario, const VFXMLElement* toc, const std::vector<Ref<VFXMLElement>>& baselines)
        : scenario_(scenario), toc_(toc)
    {
        for (const Ref<VFXMLElement>& baseline : baselines)
            if (baseline)
                baselines_.emplace_back(*baseline);
        ScenarioItems items(scenario);
        tasks_ = std::move(items.tasks);
        resources_ = std::move(items.resources);
    }

    std::unique_ptr<HNMPPProject> build()
    {
        auto project = std::make_unique<HNMPPProject>();
        p_ = project.get();
        readProjectSettings();
        const std::string topResource = idref("top-resource");
        const std::string topTask = idref("top-task");
        if (topResource.empty() || topTask.empty())
            throw HNMSPEMappingError("The plan names no top task or no top resource");
        p_->standardCalendar->isBaseCalendar = true;
        if (const VFXMLElement* top = find(resources_, topResource))
            mapScheduleToCalendar(top->firstChildNamed("schedule").get(), *p_->standardCalendar);
        p_->calendar = p_->standardCalendar;
        p_->resources.push_back(std::make_shared<HNMPPResource>()); // placeholder, ID 0
        if (const VFXMLElement* top = find(resources_, topResource))
            addResource(*top, nullptr, std::nullopt);
        if (const VFXMLElement* top = find(tasks_, topTask))
            addTask(*top, nullptr, 0);
        addLinks();
        return project;
    }

private:
    std::string idref(std::string_view name) const
    {
        Ref<VFXMLElement> e = scenario_.firstChildNamed(name);
        return e ? e->attributeNamed("idref").value_or("") : "";
    }

    static const VFXMLElement* find(const Elements& elements, const std::string& id)
    {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second;
    }

    void readProjectSettings()
    {
        Ref<VFXMLElement> tocProject = toc_ ? toc_->firstChildNamed("project") : nullptr;
        if (tocProject)
            if (std::optional<std::string> title = textOf(*tocProject, "title")) {
                p_->title = *title;
                p_->summaryInfo.title = *title;
            }
        std::vector<std::string> taskKeys = userDataKeys(toc_, "task-user-data-keys");
        std::vector<std::string> resourceKeys = userDataKeys(toc_, "resource-user-data-keys");
        for (const auto& [id, element] : tasks_)
            for (const auto& [key, value] : userData(*element))
                taskKeys.push_back(key);
        for (const auto& [id, element] : resources_)
            for (const auto& [key, value] : userData(*element))
                resourceKeys.push_back(key);
        p_->customTaskFieldNames = customFieldNames(taskKeys, "TASK_TEXT");
        p_->customResourceFieldNames = customFieldNames(resourceKeys, "RESOURCE_TEXT");
        p_->scheduleFromStart = !isTrue(scenario_.attributeNamed("fixed-end").value_or(""));
        p_->startDate = dateOf(scenario_, "start-date");
        p_->endDate = dateOf(scenario_, "end-date");
        if (!p_->startDate && p_->scheduleFromStart)
            p_->startDate = SystemDate::now();
        if (!p_->endDate && !p_->scheduleFromStart)
            p_->endDate = SystemDate::now();
        if (!p_->scheduleFromStart && p_->endDate)
            p_->constraintType = 1;
        p_->weekStartDay = 0;
    }

    void addResource(const VFXMLElement& element, const VFXMLElement* parent, std::optional<std::string> group)
    {
        const std::string type = textOf(element, "type").value_or("");
        if (type == "Group") {
            std::optional<std::string> memberGroup;
            if (std::optional<std::string> name = textOf(element, "name"))
                memberGroup = group ? *group + "/" + *name : *name;
            else if (parent)
                memberGroup = "Anonymous_Group_" + std::to_string(++unnamedGroups_);
            for (const VFXMLElement* child : childrenNamed(element, "child-resource"))
                if (const VFXMLElement* member = find(resources_, child->attributeNamed("idref").value_or("")))
                    addResource(*member, &element, memberGroup);
            return;
        }
        auto resource = std::make_shared<HNMPPResource>();
        resource->ID = nextResourceID_++;
        resource->name = textOf(element, "name");
        if (type == "Material")
            resource->setResourceTypeMaterial();
        resource->maxUnits = numberOf(element, "units-available", 1);
        resource->standartRate = numberOf(element, "cost-per-hour");
        resource->costPerUse = numberOf(element, "cost-per-use");
        resource->emailAddress = textOf(element, "email-address");
        resource->notes = noteText(element);
        resource->group = group;
        resource->customFieldsText = customValues(element, p_->customResourceFieldNames);
        resource->calendar = std::make_shared<HNMPPCalendar>();
        resource->calendar->baseCalendar = p_->standardCalendar;
        mapScheduleToCalendar(element.firstChildNamed("schedule").get(), *resource->calendar);
        const std::string id = element.attributeNamed("id").value_or("");
        for (size_t n = 0; n < baselines_.size(); ++n)
            if (const VFXMLElement* planned = baselines_[n].resource(id)) {
                HNMPPResourceBaseline baseline;
                baseline.number = int64_t(n);
                baseline.cost = numberOf(*planned, "total-cost");
                baseline.work = numberOf(*planned, "total-hours");
                resource->baselines.push_back(baseline);
            }
        resourcePlanIDs_[resource.get()] = id;
        resourcesByPlanID_[id] = resource.get();
        p_->resources.push_back(resource);
    }

    void addTask(const VFXMLElement& element, HNMPPTask* parent, uint64_t level)
    {
        const std::string type = textOf(element, "type").value_or("task");
        auto task = std::make_shared<HNMPPTask>();
        task->ID = nextTaskID_++;
        task->outlineLevel = level;
        task->parent = parent;
        task->title = textOf(element, "title");
        task->notes = noteText(element);
        task->taskType = 1;
        // What the task recalculates travels as its type and whether it is
        // effort driven, the pair the import reads it back from.
        const std::string recalculate = textOf(element, "recalculate").value_or("");
        if (recalculate == "duration") {
            task->taskType = 0;
            task->effortDriven = true;
        } else if (recalculate == "units") {
            task->effortDriven = true;
        }
        task->milestone = type == "milestone";
        task->priority = uint64_t(std::clamp(numberOf(element, "priority", 500), 0.0, 1000.0));
        task->startDate = dateOf(element, "locked-start-date");
        if (!task->startDate)
            task->startDate = dateOf(element, "leveled-start");
        if (!task->startDate)
            task->startDate = p_->startDate;
        task->endDate = dateOf(element, "locked-end-date");
        if (!task->endDate && task->startDate) {
            // Not locked: the effort from the start, on the standard week.
            const double effort = type == "group" ? 0 : numberOf(element, "effort");
            task->endDate = standardDateAfterWorkingMinutes(*task->startDate, uint64_t(effort / 60));
        }
        if (textOf(element, "schedule-type") == std::optional<std::string>("alap"))
            task->constraintType = 1;
        static const char* const kConstraints[] = {"start-no-earlier-than", "start-no-later-than", "end-no-earlier-than",
                                                   "end-no-later-than"};
        for (int k = 0; k < 4; ++k)
            if (std::optional<SystemDate> date = dateOf(element, kConstraints[k])) {
                task->constraintType = 4 + k;
                task->constraintDate = date;
            }
        task->leveledStart = dateOf(element, "leveled-start");
        task->duration = task->startDate && task->endDate ? 60.0 * double(standardWorkingMinutes(*task->startDate, *task->endDate)) : 0;
        task->percentComplete = numberOf(element, "completion-percentage");
        task->actualDuration = task->duration * task->percentComplete;
        task->remainingDuration = task->duration - task->actualDuration;
        task->fixedCost = numberOf(element, "static-cost");
        task->customFieldValues = customValues(element, p_->customTaskFieldNames);
        const bool split = element.firstChildNamed("split") != nullptr;
        if (split && type == "group")
            throw HNMSPEMappingError("Task group and split task are mutualy exclusive.");
        const std::vector<const VFXMLElement*> pieces = split ? splitPieces(element) : std::vector<const VFXMLElement*>{};
        std::vector<HNMPPAssignmentPhase> phases;
        if (split) {
            task->hasSplits = true;
            phases = splitPhases(pieces, *task);
        }
        // A split task's assignments are those of its first piece, or its
        // own when the pieces hold none.
        std::vector<const VFXMLElement*> assignments =
            pieces.empty() ? std::vector<const VFXMLElement*>{} : childrenNamed(*pieces.front(), "assignment");
        if (assignments.empty())
            assignments = childrenNamed(element, "assignment");
        if (type != "group" && !assignments.empty()) {
            task->work = numberOf(element, "effort");
            task->actualWork = numberOf(element, "effort-done");
            task->remainingWork = task->work - task->actualWork;
            task->workPercentComplete = task->work > 0 ? task->actualWork / task->work : 0;
        }
        addTaskBaselines(element, *task);
        tasksByPlanID_[element.attributeNamed("id").value_or("")] = task.get();
        p_->tasks.push_back(task);
        if (type == "group") {
            const size_t firstChild = p_->tasks.size();
            for (const VFXMLElement* child : childrenNamed(element, "child-task"))
                if (const VFXMLElement* member = find(tasks_, child->attributeNamed("idref").value_or("")))
                    addTask(*member, task.get(), level + 1);
            spanChildren(*task, firstChild);
            return;
        }
        const std::string taskID = element.attributeNamed("id").value_or("");
        for (const VFXMLElement* assignment : assignments) {
            HNMPPAssignment& record = addAssignment(*assignment, *task);
            record.assignmentPhases = phases;
            addAssignmentBaselines(taskID, record);
        }
        if (assignments.empty()) {
            // MS Project keeps an assignment without resource on every task.
            auto placeholder = std::make_shared<HNMPPAssignment>();
            placeholder->task = task.get();
            placeholder->startDate = task->startDate;
            placeholder->finishDate = task->endDate;
            placeholder->assignmentPhases = phases;
            p_->assignments.push_back(placeholder);
        }
    }

    // One record per baseline scenario that holds the task, numbered by the
    // scenario's position; a plan with baselines marks every task as having
    // them.
    void addTaskBaselines(const VFXMLElement& element, HNMPPTask& task) const
    {
        if (baselines_.empty())
            return;
        task.baselineSetted = true;
        const std::string id = element.attributeNamed("id").value_or("");
        for (size_t n = 0; n < baselines_.size(); ++n) {
            const VFXMLElement* planned = baselines_[n].task(id);
            if (!planned)
                continue;
            HNMPPTaskBaseline baseline;
            baseline.number = int64_t(n);
            baseline.name = "Baseline" + std::to_string(n);
            baseline.start = dateOf(*planned, "start-date");
            baseline.finish = dateOf(*planned, "end-date");
            baseline.duration = numberOf(*planned, "duration");
            baseline.work = numberOf(*planned, "effort");
            baseline.fixedCost = toCents(numberOf(*planned, "static-cost"));
            baseline.cost = toCents(numberOf(*planned, "total-cost"));
            task.baselines.push_back(baseline);
        }
    }

    // One record per baseline scenario that holds the assignment: its dates,
    // else its task's; the task's whole effort, as plan assignments carry
    // none of their own; the resource's total cost.
    void addAssignmentBaselines(const std::string& taskID, HNMPPAssignment& assignment) const
    {
        if (!assignment.resource)
            return;
        const auto named = resourcePlanIDs_.find(assignment.resource);
        if (named == resourcePlanIDs_.end())
            return;
        const std::string& resourceID = named->second;
        for (size_t n = 0; n < baselines_.size(); ++n) {
            const VFXMLElement* planned = baselines_[n].assignment(taskID, resourceID);
            if (!planned)
                continue;
            const VFXMLElement* task = baselines_[n].task(taskID);
            const VFXMLElement* resource = baselines_[n].resource(resourceID);
            HNMPPAssignmentBaseline baseline;
            baseline.number = int64_t(n);
            baseline.name = "Baseline" + std::to_string(n) + "-" + resourceID;
            baseline.start = dateOf(*planned, "start-date");
            if (!baseline.start && task)
                baseline.start = dateOf(*task, "start-date");
            baseline.finish = dateOf(*planned, "end-date");
            if (!baseline.finish && task)
                baseline.finish = dateOf(*task, "end-date");
            baseline.work = task ? std::floor(numberOf(*task, "effort")) : 0;
            baseline.cost = resource ? toCents(numberOf(*resource, "total-cost")) : 0;
            assignment.baselines.push_back(baseline);
        }
    }

    // The pieces of a split task: the tasks its "child-task" children name.
    std::vector<const VFXMLElement*> splitPieces(const VFXMLElement& element) const
    {
        std::vector<const VFXMLElement*> pieces;
        for (const VFXMLElement* child : childrenNamed(element, "child-task"))
            if (const VFXMLElement* piece = find(tasks_, child->attributeNamed("idref").value_or("")))
                pieces.push_back(piece);
        return pieces;
    }

    // One work phase per piece of a split task, its shifts counted in
    // working minutes of the standard week from the first piece's start.
    // The task spans its pieces and lasts as long as they do together.
    static std::vector<HNMPPAssignmentPhase> splitPhases(const std::vector<const VFXMLElement*>& pieces,
                                                         HNMPPTask& task)
    {
        std::vector<HNMPPAssignmentPhase> phases;
        if (pieces.empty())
            return phases;
        double duration = 0, actualDuration = 0;
        std::optional<SystemDate> base;
        for (const VFXMLElement* piece : pieces) {
            duration += numberOf(*piece, "duration");
            actualDuration += numberOf(*piece, "actual-duration");
            const std::optional<SystemDate> start = dateOf(*piece, "start-date");
            const std::optional<SystemDate> end = dateOf(*piece, "end-date");
            if (!base)
                base = start;
            HNMPPAssignmentPhase phase;
            phase.work = numberOf(*piece, "effort");
            phase.workPerDay = 160000.0;
            if (base && start && !phases.empty())
                phase.startShift = workingMinutesBetween(*base, *start);
            if (base && end)
                phase.finishShift = workingMinutesBetween(*base, *end);
            phases.push_back(phase);
            if (phases.size() == 1 && start)
                task.startDate = start;
            if (end)
                task.endDate = end;
        }
        task.duration = duration;
        task.actualDuration = actualDuration;
        task.remainingDuration = duration - actualDuration;
        return phases;
    }

    // A group runs from its earliest child's start to its latest child's
    // finish; its work is theirs.
    void spanChildren(HNMPPTask& group, size_t firstChild)
    {
        std::optional<SystemDate> start, end;
        double work = 0, actualWork = 0;
        for (size_t i = firstChild; i < p_->tasks.size(); ++i) {
            const HNMPPTask& child = *p_->tasks[i];
            if (child.parent != &group)
                continue;
            if (child.startDate && (!start || *child.startDate < *start))
                start = child.startDate;
            if (child.endDate && (!end || *child.endDate > *end))
                end = child.endDate;
            work += child.work;
            actualWork += child.actualWork;
        }
        if (!start || !end)
            return;
        group.startDate = start;
        group.endDate = end;
        group.duration = 60.0 * double(standardWorkingMinutes(*start, *end));
        group.remainingDuration = group.duration - group.actualDuration;
        group.work = work;
        group.actualWork = actualWork;
        group.remainingWork = work - actualWork;
    }

    HNMPPAssignment& addAssignment(const VFXMLElement& element, HNMPPTask& task)
    {
        auto assignment = std::make_shared<HNMPPAssignment>();
        assignment->task = &task;
        const auto found = resourcesByPlanID_.find(element.attributeNamed("idref").value_or(""));
        assignment->resource = found == resourcesByPlanID_.end() ? nullptr : found->second;
        double units = 1;
        if (std::optional<std::string> text = element.attributeNamed("units")) {
            try {
                units = std::stod(*text);
            } catch (const std::exception&) {
            }
        }
        assignment->assignmentUnits = units * 10000;
        assignment->startDate = task.startDate;
        assignment->finishDate = task.endDate;
        p_->assignments.push_back(assignment);
        return *assignment;
    }

    // Links from every task's prerequisites; a prerequisite that made no
    // record (a task outside the tree) gives no link.
    void addLinks()
    {
        uint64_t nextLinkID = 1;
        for (const auto& [id, element] : tasks_) {
            const auto successor = tasksByPlanID_.find(id);
            if (successor == tasksByPlanID_.end())
                continue;
            for (const VFXMLElement* prerequisite : childrenNamed(*element, "prerequisite-task")) {
                const auto predecessor = tasksByPlanID_.find(prerequisite->attributeNamed("idref").value_or(""));
                if (predecessor == tasksByPlanID_.end())
                    continue;
                HNMPPConstraint link;
                link.ID = nextLinkID++;
                link.task1 = successor->second;
                link.task2 = predecessor->second;
                link.task1ID = id;
                link.task2ID = predecessor->first;
                link.constraintType = linkType(prerequisite->attributeNamed("kind").value_or("FS"));
                if (Ref<VFXMLElement> lead = prerequisite->firstChildNamed("lead-time")) {
                    link.isPercentage = lead->attributeNamed("is-percentage").value_or("false") == "true";
                    try {
                        link.lag = std::stod(lead->characterData());
                    } catch (const std::exception&) {
                    }
                    if (link.isPercentage)
                        link.lag *= 100;
                    // An elapsed lag is written from the date it imposes.
                    link.isElapsedDuration = lead->attributeNamed("elapsed").has_value();
                    if (link.isElapsedDuration)
                        link.elapsedLeadTimeEndDate = dateOf(*prerequisite, "lead-time-ends-date");
                }
                p_->constraints.push_back(link);
                p_->honorConstraints = true;
            }
        }
    }

    const VFXMLElement& scenario_;
    const VFXMLElement* toc_;
    std::vector<ScenarioItems> baselines_;
    Elements tasks_, resources_;
    std::map<const HNMPPResource*, std::string> resourcePlanIDs_;
    HNMPPProject* p_ = nullptr;
    uint64_t nextTaskID_ = 0;
    uint64_t nextResourceID_ = 1;
    long unnamedGroups_ = 0;
    std::map<std::string, HNMPPResource*> resourcesByPlanID_;
    std::map<std::string, HNMPPTask*> tasksByPlanID_;
};

// The checks the writer relies on: every calendar either is a base calendar
// with a week of its own or derives from one.
void verifyProject(const HNMPPProject& project)
{
    auto check = [](const HNMPPCalendar& calendar) {
        if (!calendar.isBaseCalendar && !calendar.baseCalendar)
            throw HNMSPEMappingError("Calendar must be either base calendar itself, or have base calendar.");
        if (calendar.isBaseCalendar && calendar.baseCalendar)
            throw HNMSPEMappingError("Calendar can not be base calendar itself and have base calendar.");
    };
    check(*project.standardCalendar);
    for (const auto& calendar : project.baseCalendars)
        check(*calendar);
    for (const auto& resource : project.resources)
        if (resource->calendar)
            check(*resource->calendar);
    for (const HNMPPConstraint& link : project.constraints)
        if (!link.task1 || !link.task2)
            throw HNMSPEMappingError("A dependency names a task that was not exported");
}

} // namespace

HNMSPEMapper::HNMSPEMapper(Ref<VFXMLElement> scenario, Ref<VFXMLElement> toc, std::vector<Ref<VFXMLElement>> baselines)
    : scenario_(std::move(scenario)), toc_(std::move(toc)), baselines_(std::move(baselines))
{
}

std::unique_ptr<HNMPPProject> HNMSPEMapper::map()
{
    if (!scenario_ || scenario_->name() != "scenario")
        return nullptr;
    // An MPP file holds eleven baselines; a package with more exports its
    // first eleven rather than failing.
    std::vector<Ref<VFXMLElement>> baselines = baselines_;
    if (baselines.size() > kMaximumBaselines) {
        logWarning("An MPP file holds " + std::to_string(kMaximumBaselines) + " baselines: the " +
                   std::to_string(baselines.size() - kMaximumBaselines) + " after them are not exported.");
        baselines.resize(kMaximumBaselines);
    }
    std::unique_ptr<HNMPPProject> project = ProjectBuilder(*scenario_, toc_.get(), baselines).build();
    // The first baseline's save date has a field of its own; the further
    // ones follow in order.
    for (size_t i = 0; i < baselines.size(); ++i) {
        if (i == 0)
            project->baseline0SaveDate = SystemDate::now();
        else
            project->baselineSaveDates.push_back(SystemDate::now());
    }
    verifyProject(*project);
    return project;
}

} // namespace zk
