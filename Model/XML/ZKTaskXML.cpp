// The "task" element and the task list of scenario and paste documents.
//
// Children are written in a fixed order and read forward: each reader takes
// the next child element only when it has the expected name. References to
// tasks whose element comes later (children, prerequisites) are resolved by
// placeholder tasks, marked loading and fault, that the later element fills;
// recursivelyComputeGroupEffort drops what no element filled.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/XML/ZKObjectXML.h"
#include "Model/XML/ZKTaskCopy.h"
#include "Model/XML/ZKTaskPaste.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>

namespace zk {

namespace {

// The largest effort a task may hold (seconds), as the effort setter cuts it.
constexpr double kMaximumEffort = 691200000;

// The number a text holds, surrounding blanks aside; none for text that is
// no number.
std::optional<double> numberInText(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() ||
        (code != std::errc() && code != std::errc::result_out_of_range))
        return std::nullopt;
    return code == std::errc() ? value : (text.front() == '-' ? -HUGE_VAL : HUGE_VAL);
}

// A work amount (seconds) read from the next child element when it has that
// name. Text that is no number, a value that is not finite or is negative
// counts as 0, more than the maximum effort as the maximum; each with a
// warning that names the task and the field.
std::optional<double> readWork(VFXMLCursor& cursor, std::string_view name)
{
    if (!cursor.openNextChildElementNamed(name))
        return std::nullopt;
    const int line = cursor.currentElement()->line();
    const std::string text = cursor.currentElement()->characterData();
    cursor.closeElement();
    if (text.empty())
        return std::nullopt;
    const std::optional<double> seconds = numberInText(text);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
        warnOfReadValue(name, line, "\"" + text + "\" is no amount of work; it is read as 0");
        return 0.0;
    }
    if (*seconds > kMaximumEffort) {
        warnOfReadValue(name, line, text + " seconds is more work than a task holds; it is read as " +
                                        VFXMLStringFromDouble(kMaximumEffort));
        return kMaximumEffort;
    }
    return *seconds;
}

bool writesExtendedXML(const ZKTask& task)
{
    Ref<ZKScenario> scenario = task.scenario();
    ZKProject* project = scenario ? scenario->project() : nullptr;
    return project && project->writeExtendedXML();
}

int32_t defaultScheduleType(const ZKScenario* scenario)
{
    return scenario && scenario->hasFixedEndDate() ? ZKTask::AsLateAsPossible : ZKTask::AsSoonAsPossible;
}

void appendTaskNumber(VFXMLDocument& document, std::string_view name, double value)
{
    document.appendElementContainingDouble(name, value);
}

bool contains(const ZKTask::TaskSet* set, const ZKTask* task)
{
    return set && task && set->count(Ref<ZKTask>(const_cast<ZKTask*>(task))) != 0;
}

void collectWithDescendants(const Ref<ZKTask>& task, std::vector<Ref<ZKTask>>& into)
{
    into.push_back(task);
    for (const Ref<ZKTask>& child : task->childTasks())
        collectWithDescendants(child, into);
}

// A copy resolves references among its own tasks only.
Ref<ZKTask> taskWithId(ZKDifferenceEngine* engine, int64_t id)
{
    if (ZKTaskCopyReading* copy = ZKTaskCopyReading::current())
        return copy->taskForId(id);
    return engine ? dynamicRefCast<ZKTask>(engine->objectWithId(id)) : nullptr;
}

// The scenario whose resources and settings a task being read refers to:
// its own, or for a detached copy the scenario of the task copied.
Ref<ZKScenario> resolvingScenario(const ZKTask& task)
{
    if (Ref<ZKScenario> owner = task.scenario())
        return owner;
    ZKTaskCopyReading* copy = ZKTaskCopyReading::current();
    return Ref<ZKScenario>(copy ? copy->scenario() : nullptr);
}

// The tasks made while a task list is read. The scenario's registry holds
// tasks weakly and a link holds its prerequisite weakly, so a task read
// before the element that names it as a child, or a placeholder prerequisite,
// would otherwise be gone before its element or its clean-up comes.
thread_local std::vector<Ref<ZKTask>>* tasksMadeWhileReading = nullptr;

// The children a read of a task list could not place within the outline's
// depth: told in one line when the list is read, rather than one per task.
struct DepthCuts {
    size_t count = 0;
    int64_t firstChild = 0;
    int64_t firstParent = 0;
};
thread_local DepthCuts* depthCutsWhileReading = nullptr;

void keepWhileReading(const Ref<ZKTask>& task)
{
    if (tasksMadeWhileReading)
        tasksMadeWhileReading->push_back(task);
}

// A task that stands for a referenced task not yet read.
Ref<ZKTask> makePlaceholder(int64_t id, ZKScenario* scenario)
{
    if (ZKTaskCopyReading* copy = ZKTaskCopyReading::current()) {
        Ref<ZKTask> task = copy->makeTaskForId(id);
        task->setIsLoading(true);
        task->setIsFault(true);
        return task;
    }
    Ref<ZKTask> task = make<ZKTask>();
    task->setObjectId(id);
    task->setIsLoading(true);
    task->setIsFault(true);
    task->setScenario(scenario);
    keepWhileReading(task);
    return task;
}

// Drops the placeholders that no element filled: the links that lead from
// them, so that no link outlives its prerequisite, and their places among
// their parent's children, where they would show as tasks the document
// never held.
void dropUnfilledPlaceholders(const std::vector<Ref<ZKTask>>& tasks)
{
    for (const Ref<ZKTask>& task : tasks) {
        if (!task->isFault())
            continue;
        ZKTask::Dependencies outgoing = task->dependents();
        for (const Ref<ZKDependency>& link : outgoing)
            link->remove();
        if (Ref<ZKTask> parent = task->parentTask()) {
            logWarning("missing task id " + std::to_string(task->objectId()));
            parent->removeChildTask(task);
        }
    }
}

// The words of the assignment type that "recalculate" holds; absent for
// another word.
std::optional<int32_t> assignmentTypeForRecalculateWord(const std::optional<std::string>& word)
{
    if (!word)
        return std::nullopt;
    if (*word == "effort")
        return ZKTask::FixedDuration;
    if (*word == "duration")
        return ZKTask::FixedEffort;
    if (*word == "units")
        return ZKTask::BothFixed;
    return std::nullopt;
}

// An assignment is made at full time and its element then sets its units,
// as an edit would. Where nothing could tell the two apart, it is made with
// the element's units at once, which spares a units change (with its
// notices to the resource and the groups above) for every assignment that
// is not at full time: a new assignment of a task that passes it on to no
// children and rescales no units, units that are a positive number, and no
// undo step recorded.
double unitsToAssignAtOnce(const ZKTask& task, const VFXMLCursor& cursor, const ZKResource& resource)
{
    constexpr double fullTime = 1.0;
    if (task.isGroup() || task.isSplitTask() || task.resourceAssignmentType() == ZKTask::BothFixed ||
        task.assignmentForResource(resource))
        return fullTime;
    if (const UndoManager* undo = task.undoManager(); undo && undo->isUndoRegistrationEnabled())
        return fullTime;
    if (!cursor.attributeNamed("units"))
        return fullTime;
    const float units = readFloatFromCursor(cursor, "units");
    return std::isfinite(units) && units > 0 ? double(units) : fullTime;
}

} // namespace

// --- Identifiers and words

std::string ZKTask::idRefString() const { return idPrefix() + std::to_string(objectId()); }

int32_t ZKTask::taskIdForXMLCursor(const VFXMLCursor& cursor, std::string_view attributeName)
{
    std::optional<std::string> text = cursor.attributeNamed(attributeName);
    if (!text || text->size() < 2 || text->front() != 't')
        return 0;
    return VFXMLIntValue(std::string_view(*text).substr(1));
}

uint64_t ZKTask::taskTypeForXMLArchiveString(std::string_view word)
{
    if (word == "task")
        return StandardTask;
    if (word == "milestone")
        return Milestone;
    if (word == "group")
        return Group;
    if (word == "hammock")
        return Hammock;
    return ~uint64_t(0);
}

std::optional<std::string> ZKTask::xmlTaskTypeArchiveString() const
{
    switch (taskType_) {
    case StandardTask: return "task";
    case Milestone: return "milestone";
    case Group: return "group";
    case Hammock: return "hammock";
    default: ZK_NOT_REACHED("task type without an archive word"); return std::nullopt;
    }
}

int32_t ZKTask::scheduleTypeForXMLArchiveString(std::string_view word)
{
    if (word == "asap")
        return AsSoonAsPossible;
    if (word == "alap")
        return AsLateAsPossible;
    return -1;
}

std::optional<std::string> ZKTask::xmlScheduleTypeArchiveString() const
{
    switch (scheduleType()) {
    case AsSoonAsPossible: return "asap";
    case AsLateAsPossible: return "alap";
    default: ZK_NOT_REACHED("schedule type without an archive word"); return std::nullopt;
    }
}

// --- Writing

bool ZKTask::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                              Error* error)
{
    return writeContentsXML(document, nullptr, attachmentArchiveContext, error);
}

bool ZKTask::writeContentsXML(VFXMLDocument& document, const TaskSet* includingSubtasks,
                              ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    Ref<ZKScenario> owner = scenario();
    if (hasTitle())
        document.appendElement("title", std::string_view(*title_));
    if (taskType_ != StandardTask)
        if (std::optional<std::string> word = xmlTaskTypeArchiveString())
            document.appendElement("type", std::string_view(*word));
    if (!isGroup() && scheduleType() != defaultScheduleType(owner.get()))
        if (std::optional<std::string> word = xmlScheduleTypeArchiveString())
            document.appendElement("schedule-type", std::string_view(*word));
    if (isSplitTask_)
        document.appendElement("split");
    if (!isSplittableTask_)
        document.appendElement("splittable", std::string_view("no"));
    if (multiResourceWorkType_ == 1)
        document.appendElement("multiResourceType", std::string_view("meeting"));
    writeDate(resourceLeveledDate_, document, "leveled-start");
    if (includingSubtasks) {
        std::optional<TaskSet> controlling = controllingDependencyTasks();
        bool anyInside = false;
        if (controlling)
            for (const Ref<ZKTask>& task : *controlling)
                anyInside = anyInside || contains(includingSubtasks, task.get());
        if (controlling && !controlling->empty() && !anyInside)
            writeDate(startDate(), document, "external-dependencies-start");
    }
    if (priority_ != 0)
        document.appendElementContainingInteger("priority", priority_);
    if (isMilestone() && effortDone_ != 0)
        appendTaskNumber(document, "completion-percentage", effortDone_);
    const bool hasOwnWork = !isMilestone() && !isGroup();
    if (hasOwnWork) {
        appendTaskNumber(document, "effort", effort_);
        if (minEffortEstimate_ != effort_)
            appendTaskNumber(document, "min-estimate", minEffortEstimate_);
        if (expectedEffortEstimate_ != effort_)
            appendTaskNumber(document, "expected-estimate", expectedEffortEstimate_);
        if (maxEffortEstimate_ != effort_)
            appendTaskNumber(document, "max-estimate", maxEffortEstimate_);
        if (effortDone_ != 0)
            appendTaskNumber(document, "effort-done", effortDone_);
    }
    writeDate(startLockedDate_, document, "locked-start-date");
    writeDate(endLockedDate_, document, "locked-end-date");
    // The older form of the constraints: one date that constrains the
    // start, one that constrains the end.
    if (noEarlierThanConstraintDate_)
        writeDate(noEarlierThanConstrainedTaskEnd_ ? startDateForEndDate(noEarlierThanConstraintDate_)
                                                   : noEarlierThanConstraintDate_,
                  document, "start-constraint-date");
    if (noLaterThanConstraintDate_)
        writeDate(noLaterThanConstrainedTaskEnd_ ? noLaterThanConstraintDate_
                                                 : endDateForStartDate(noLaterThanConstraintDate_),
                  document, "end-constraint-date");
    const bool extended = !isPrototype() && writesExtendedXML(*this);
    if (resourceAssignmentType_ != FixedEffort || extended) {
        if (resourceAssignmentType_ == FixedDuration)
            document.appendElement("recalculate", std::string_view("effort"));
        else if (resourceAssignmentType_ != FixedEffort)
            document.appendElement("recalculate", std::string_view("units"));
        else
            document.appendElement("recalculate", std::string_view("duration"));
    }
    if (resourceAssignmentType_ != FixedEffort) {
        Ref<ZKDateTime> start = startDate();
        Ref<ZKDateTime> end = endDate();
        Ref<ZKSchedule> plan = owner ? owner->schedule() : nullptr;
        Ref<WorkDivisionScheduling> division = plan ? plan->simpleWorkDivision() : nullptr;
        if (fixedDuration_ && start && end && division)
            fixedDuration_->writeToXMLDocument(document, *start, *end, *division);
        else if (fixedDuration_ && !fixedDuration_->usesElapsedTime())
            appendTaskNumber(document, ZKDuration::xmlElementName(), double(fixedDuration_->workSeconds().value_or(0)));
        else
            appendTaskNumber(document, ZKDuration::xmlElementName(), duration());
    }
    if (!isSplitChunk() && staticCost() != 0)
        appendTaskNumber(document, "static-cost", staticCost());
    if (extended) {
        Ref<ZKDateTime> start = startDate();
        Ref<ZKDateTime> end = endDate();
        writeDate(start, document, "start-date");
        writeDate(end, document, "end-date");
        appendTaskNumber(document, "duration", isMilestone() ? 0 : duration());
        double actual = 0;
        Ref<ZKDateTime> uncompleted = uncompletedStartDate();
        Ref<ZKSchedule> plan = owner ? owner->schedule() : nullptr;
        Ref<WorkDivisionScheduling> division = plan ? plan->simpleWorkDivision() : nullptr;
        if (start && uncompleted && division)
            actual = division->durationBetweenStartDate(*start, *uncompleted);
        appendTaskNumber(document, "actual-duration", actual);
        appendTaskNumber(document, "resource-cost", assignmentsCost());
        appendTaskNumber(document, "total-cost", totalCost());
        if (isGroup()) {
            appendTaskNumber(document, "effort", effort_);
            appendTaskNumber(document, "effort-done", effortDone());
        }
        appendTaskNumber(document, "cost-done", completed() * totalCost());
        if (resourceLeveledDate_) {
            Ref<ZKDateTime> limit = currentStartLimit();
            writeDate(limit, document, "preleveled-start");
            Ref<WorkDivisionScheduling> calculator = schedule();
            if (limit && calculator)
                writeDate(calculator->endDateForStartDate(*limit, effort_), document, "preleveled-finish");
            if (limit && start)
                appendTaskNumber(document, "elapsed-leveling-delay",
                             start->nsDate().timeIntervalSinceDate(limit->nsDate()));
        }
    }
    for (const Ref<ZKTask>& child : childTasks()) {
        if (child->isFault() || (includingSubtasks && !contains(includingSubtasks, child.get())))
            continue;
        document.pushElement("child-task");
        document.setAttribute("idref", std::string_view(child->idRefString()));
        document.popElement();
    }
    ZKProjectItem::writeContentsXML(document, attachmentArchiveContext, error);
    Dependencies incoming;
    for (const Ref<ZKDependency>& link : prerequisites())
        if (Ref<ZKTask> prerequisite = link->prerequisite(); prerequisite && !prerequisite->isFault())
            incoming.push_back(link);
    std::stable_sort(incoming.begin(), incoming.end(), [](const Ref<ZKDependency>& a, const Ref<ZKDependency>& b) {
        return a->comparePrerequisiteObjectIds(*b) < 0;
    });
    for (const Ref<ZKDependency>& link : incoming) {
        document.pushElement(ZKDependency::xmlElementName());
        link->writeContentsXML(document, attachmentArchiveContext, error);
        if (includingSubtasks && !contains(includingSubtasks, link->prerequisite().get()))
            document.setAttribute("external", std::string_view("yes"));
        document.popElement();
    }
    if (!isSplitTask_) {
        for (const Ref<ZKAssignment>& assignment : assignments()) {
            Ref<ZKResource> resource = assignment->resource();
            if (isPrototype() && !(resource && resource->scenario()))
                continue;
            document.pushElement(ZKAssignment::xmlElementName());
            assignment->writeContentsXML(document, attachmentArchiveContext, error);
            document.popElement();
        }
    }
    if (noEarlierThanConstraintDate_)
        writeDate(noEarlierThanConstraintDate_, document,
                  noEarlierThanConstrainedTaskEnd_ ? "end-no-earlier-than" : "start-no-earlier-than");
    if (noLaterThanConstraintDate_)
        writeDate(noLaterThanConstraintDate_, document,
                  noLaterThanConstrainedTaskEnd_ ? "end-no-later-than" : "start-no-later-than");
    return true;
}

bool ZKTask::writeXMLElementsFromTasks(const std::vector<Ref<ZKTask>>& tasks, const TaskSet* includingSubtasks,
                                       VFXMLDocument* toDoc, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                       Error* error)
{
    if (tasks.empty())
        return true;
    if (!toDoc)
        return false;
    ZKProjectItem::Items items(tasks.begin(), tasks.end());
    std::vector<Ref<ZKTask>> tops;
    for (const Ref<ZKProjectItem>& item : ZKProjectItem::topLevelItemsForItems(items))
        if (Ref<ZKTask> top = dynamicRefCast<ZKTask>(item))
            tops.push_back(top);
    std::vector<Ref<ZKTask>> all;
    if (includingSubtasks) {
        all.assign(includingSubtasks->begin(), includingSubtasks->end());
    } else {
        for (const Ref<ZKTask>& top : tops)
            collectWithDescendants(top, all);
    }
    std::sort(all.begin(), all.end(),
              [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) { return a->objectId() < b->objectId(); });
    for (const Ref<ZKTask>& top : tops) {
        toDoc->pushElement("top-task");
        toDoc->setAttribute("idref", std::string_view(top->idRefString()));
        toDoc->popElement();
    }
    for (const Ref<ZKTask>& task : all) {
        toDoc->pushElement(xmlElementName());
        task->writeContentsXML(*toDoc, includingSubtasks, attachmentArchiveContext, error);
        toDoc->popElement();
    }
    return true;
}

// --- Reading

bool ZKTask::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                             Error* error)
{
    return readContentsXML(cursor, nullptr, true, nullptr, attachmentArchiveContext, error);
}

bool ZKTask::readContentsXML(VFXMLCursor& cursor, std::map<int64_t, Ref<ZKResource>>* withResourceMapping,
                             bool relateToNewObjectsOnly, const Ref<ZKTask>& withExternalMilestone,
                             ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    Ref<ZKTask> self(this);
    Ref<ZKScenario> owner = scenario();
    Ref<ZKScenario> resolving = resolvingScenario(*this);
    ZKDifferenceEngine* taskEngine = owner ? owner->taskDifferenceEngine() : nullptr;
    ZKDifferenceEngine* resourceEngine = resolving ? resolving->resourceDifferenceEngine() : nullptr;
    setIsLoading(true);

    if (std::optional<std::string> text = readStringStoringWithKey(nullptr, {}, cursor, "title"))
        setTitle(*text);
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "type");
        word && !word->empty()) {
        uint64_t type = taskTypeForXMLArchiveString(*word);
        // A word of no known type leaves the task standard: the model has no
        // meaning for any other value.
        if (type <= Hammock)
            setTaskType(type);
        else
            logWarning("unknown task type '" + *word + "' read as a standard task");
    }
    if (isPrototype())
        setObjectId(-2 - int64_t(taskType_));

    std::optional<std::string> scheduleWord = readStringStoringWithKey(nullptr, {}, cursor, "schedule-type");
    if (!scheduleWord)
        scheduleWord = readStringStoringWithKey(nullptr, {}, cursor, "schedule");
    int32_t scheduleTypeRead = scheduleWord ? scheduleTypeForXMLArchiveString(*scheduleWord) : -1;
    if (!isGroup())
        setScheduleType(scheduleTypeRead >= 0 ? scheduleTypeRead : defaultScheduleType(resolving.get()));

    if (readBool(nullptr, {}, cursor, "split") && taskType_ == StandardTask && !isSplitTask_)
        setTaskType(StandardTask, true);
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "splittable");
        word && *word == "no")
        setIsSplittableTask(false);
    if (std::optional<std::string> word = readStringStoringWithKey(nullptr, {}, cursor, "multiResourceType");
        word && *word == "meeting")
        multiResourceWorkType_ = 1;
    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "leveled-start"); date && !isGroup())
        setResourceLeveledDate(date);
    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "external-dependencies-start");
        date && relateToNewObjectsOnly && withExternalMilestone) {
        if (Ref<ZKDependency> link = ZKDependency::dependencyWithPrerequisite(withExternalMilestone, self,
                                                                              ZKDependency::FinishToStart)) {
            Ref<ZKDateTime> anchor = withExternalMilestone->startLockedDate();
            Ref<WorkDivisionScheduling> calculator = schedule();
            double lead = anchor && calculator ? calculator->durationBetweenStartDate(*anchor, *date) : 0;
            link->setLeadTimeDuration(ZKDuration::withWork(std::isfinite(lead) ? lead : 0));
        }
    }
    if (std::optional<int32_t> priority = readIntegerNumber(nullptr, {}, cursor, "priority"))
        setPriority(*priority);

    // Work values are stored as read: the estimate setters would derive the
    // effort from the estimates and change it.
    if (!isGroup()) {
        effort_ = readWork(cursor, "effort").value_or(0);
        std::optional<double> min = readWork(cursor, "min-estimate");
        std::optional<double> expected = readWork(cursor, "expected-estimate");
        std::optional<double> max = readWork(cursor, "max-estimate");
        minEffortEstimate_ = min.value_or(effort_);
        expectedEffortEstimate_ = expected.value_or(effort_);
        maxEffortEstimate_ = max.value_or(effort_);
    }
    if (std::optional<double> fraction = readDoubleNumber(nullptr, {}, cursor, "completion-percentage"))
        setCompleted(std::isfinite(*fraction) ? *fraction : 0);
    if (std::optional<double> done = readWork(cursor, "effort-done"))
        effortDone_ = std::min(*done, effort_);

    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "locked-start-date"))
        setStartLockedDate(date);
    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "locked-end-date"))
        setEndLockedDate(date);
    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "start-constraint-date")) {
        setNoEarlierThanConstraintDate(date);
        setNoEarlierThanConstrainedTaskEnd(0);
    }
    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "end-constraint-date")) {
        setNoLaterThanConstraintDate(date);
        setNoLaterThanConstrainedTaskEnd(1);
    }
    // Plan dates of older files: a task keeps no such values.
    readDateStoringWithKey(nullptr, {}, cursor, "start-plan-date");
    readDateStoringWithKey(nullptr, {}, cursor, "end-plan-date");

    std::optional<std::string> recalculate = readStringStoringWithKey(nullptr, {}, cursor, "recalculate");
    bool readFixedDuration = false;
    if (Ref<VFXMLElement> next = SkipToNextChildElement(cursor);
        next && next->name() == ZKDuration::xmlElementName()) {
        if (std::optional<int32_t> type = assignmentTypeForRecalculateWord(recalculate))
            resourceAssignmentType_ = *type;
        Ref<ZKDuration> duration = ZKDuration::fromXMLElement(*next);
        if (!duration || duration->workSeconds().value_or(0) < 0)
            duration = ZKDuration::withWork(0);
        fixedDuration_ = duration;
        cursor.openNextChildElement();
        cursor.closeElement();
        readFixedDuration = true;
    }
    if (std::optional<double> cost = readDoubleNumber(nullptr, {}, cursor, "static-cost");
        cost && std::isfinite(*cost))
        internalSetStaticCost(*cost);

    // The computed values of the extended form, for readers outside the
    // model; recomputed here, so passed over.
    for (std::string_view name : {"start-date", "end-date", "duration", "actual-duration", "resource-cost",
                                  "total-cost"})
        readStringStoringWithKey(nullptr, {}, cursor, name);
    if (isGroup()) {
        readStringStoringWithKey(nullptr, {}, cursor, "effort");
        readStringStoringWithKey(nullptr, {}, cursor, "effort-done");
    }
    for (std::string_view name : {"cost-done", "preleveled-start", "preleveled-finish", "elapsed-leveling-delay"})
        readStringStoringWithKey(nullptr, {}, cursor, name);

    while (cursor.openNextChildElementNamed("child-task")) {
        int32_t id = taskIdForXMLCursor(cursor, "idref");
        cursor.closeElement();
        // No task has identifier 0: the reference is unreadable.
        if (id == 0) {
            logWarning("ignoring child reference without identifier in task " + std::to_string(objectId()));
            continue;
        }
        Ref<ZKTask> child = taskWithId(taskEngine, id);
        if (!child)
            child = makePlaceholder(id, owner.get());
        if (isAncestor(child.get())) {
            logWarning("task " + std::to_string(objectId()) + " cannot hold task " + std::to_string(id));
            continue;
        }
        if (Ref<ZKProjectItem> parent = child->parent()) {
            logWarning("task with multiple parents " + std::to_string(id) + ": " +
                       std::to_string(parent->objectId()) + " and " + std::to_string(objectId()));
            continue;
        }
        if (!canHoldChildWithinOutlineDepth(*child)) {
            if (DepthCuts* cuts = depthCutsWhileReading) {
                if (cuts->count++ == 0) {
                    cuts->firstChild = id;
                    cuts->firstParent = objectId();
                }
            } else {
                logWarning("task " + std::to_string(id) + " would lie more than " +
                           std::to_string(maximumOutlineDepth) + " levels deep under task " +
                           std::to_string(objectId()));
            }
            continue;
        }
        insertObject(child, countOfChildren());
    }

    if (!ZKProjectItem::readContentsXML(cursor, attachmentArchiveContext, error)) {
        setIsLoading(false);
        return false;
    }

    while (cursor.openNextChildElementNamed(ZKDependency::xmlElementName())) {
        const bool external = cursor.attributeNamed("external").has_value();
        if (relateToNewObjectsOnly && external) {
            cursor.closeElement();
            continue;
        }
        int32_t id = taskIdForXMLCursor(cursor, "idref");
        if (id == 0) {
            logWarning("ignoring prerequisite without identifier in task " + std::to_string(objectId()));
            cursor.closeElement();
            continue;
        }
        Ref<ZKTask> prerequisite = taskWithId(taskEngine, id);
        if (!prerequisite)
            prerequisite = makePlaceholder(id, owner.get());
        // The model accepts any link while loading; one from the task to
        // itself could never be scheduled.
        if (prerequisite.get() == this) {
            logWarning("task " + std::to_string(id) + " cannot be its own prerequisite");
            cursor.closeElement();
            continue;
        }
        Ref<ZKDependency> link =
            ZKDependency::dependencyWithPrerequisite(prerequisite, self, ZKDependency::FinishToStart);
        const int line = cursor.currentElement()->line();
        Error linkError;
        if (link && !link->readContentsXML(cursor, attachmentArchiveContext, &linkError)) {
            link->remove();
            warnOfReadValue(ZKDependency::xmlElementName(), line,
                            linkError.localizedDescription + " The link is left out.");
        }
        cursor.closeElement();
    }

    while (cursor.openNextChildElementNamed(ZKAssignment::xmlElementName())) {
        int32_t id = ZKResource::resourceIdForXMLCursor(cursor, "idref");
        Ref<ZKResource> resource;
        if (withResourceMapping) {
            auto it = withResourceMapping->find(id);
            if (it != withResourceMapping->end())
                resource = it->second;
        } else if (resourceEngine) {
            resource = dynamicRefCast<ZKResource>(resourceEngine->objectWithId(id));
        }
        if (!resource) {
            // Stands for a resource whose element has not been read; one that
            // never joins the resource tree loses its assignments in the
            // clean-up.
            resource = make<ZKResource>();
            resource->setObjectId(id);
            resource->setIsLoading(true);
            if (withResourceMapping)
                (*withResourceMapping)[id] = resource;
            resource->setScenario(owner.get());
        }
        const int line = cursor.currentElement()->line();
        Ref<ZKAssignment> assignment =
            ZKAssignment::assignmentWithTask(self, unitsToAssignAtOnce(*this, cursor, *resource), resource);
        Error assignmentError;
        if (assignment && !assignment->readContentsXML(cursor, attachmentArchiveContext, &assignmentError)) {
            assignment->remove();
            warnOfReadValue(ZKAssignment::xmlElementName(), line,
                            assignmentError.localizedDescription + " The assignment is left out.");
        }
        cursor.closeElement();
    }

    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "start-no-earlier-than")) {
        setNoEarlierThanConstraintDate(date);
        setNoEarlierThanConstrainedTaskEnd(0);
    } else if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "end-no-earlier-than")) {
        setNoEarlierThanConstraintDate(date);
        setNoEarlierThanConstrainedTaskEnd(1);
    }
    if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "start-no-later-than")) {
        setNoLaterThanConstraintDate(date);
        setNoLaterThanConstrainedTaskEnd(0);
    } else if (Ref<ZKDateTime> date = readDateStoringWithKey(nullptr, {}, cursor, "end-no-later-than")) {
        setNoLaterThanConstraintDate(date);
        setNoLaterThanConstrainedTaskEnd(1);
    }

    if (!readFixedDuration && recalculate) {
        if (std::optional<int32_t> type = assignmentTypeForRecalculateWord(recalculate))
            resourceAssignmentType_ = *type;
        invalidateStartDate();
        invalidateEndDate();
        fixedDuration_ = nullptr;
    }
    setIsFault(false);
    setIsLoading(false);
    return true;
}

Ref<ZKTask> ZKTask::externalMilestoneTaskAtScenarioStart(const Ref<ZKDateTime>& date)
{
    Ref<ZKTask> milestone = make<ZKTask>();
    milestone->effort_ = 0;
    milestone->effortDone_ = 0;
    milestone->minEffortEstimate_ = milestone->expectedEffortEstimate_ = milestone->maxEffortEstimate_ = 0;
    milestone->setTaskType(Milestone);
    milestone->setTitle("External Dependencies");
    milestone->setStartLockedDate(date);
    return milestone;
}

namespace {

// Reads a task list: a scenario's (its first top task answered, outside
// prerequisites stood in for by the milestone) or a paste document's (every
// top task answered, no milestone).
std::vector<Ref<ZKTask>> readTaskList(VFXMLCursor& cursor, ZKScenario& intoScenario,
                                      std::map<int64_t, Ref<ZKResource>>* resourceIDMapping,
                                      bool relateToNewObjectsOnly, bool everyTopTask, const Ref<ZKTask>& milestone,
                                      ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    ZKDifferenceEngine* engine = intoScenario.taskDifferenceEngine();
    // Nothing read is a change to record.
    const bool engineWasLoading = engine && engine->isLoading();
    if (engine)
        engine->setIsLoading(true);

    std::vector<int32_t> topIds;
    while (cursor.openNextChildElementNamed("top-task")) {
        int32_t id = ZKTask::taskIdForXMLCursor(cursor, "idref");
        cursor.closeElement();
        if (topIds.empty() || everyTopTask)
            topIds.push_back(id);
    }

    std::vector<Ref<ZKTask>> made;
    std::vector<Ref<ZKTask>>* outerPass = tasksMadeWhileReading;
    tasksMadeWhileReading = &made;
    DepthCuts cuts;
    DepthCuts* outerCuts = depthCutsWhileReading;
    depthCutsWhileReading = &cuts;
    std::set<int64_t> read;
    while (cursor.openNextChildElementNamed(ZKTask::xmlElementName())) {
        int32_t id = ZKTask::taskIdForXMLCursor(cursor, "id");
        if (id == 0) {
            logWarning("ignoring task element without identifier");
            cursor.closeElement();
            continue;
        }
        // A second element for an identifier is passed over; a task that
        // exists but was not read here (a root made with the scenario, a
        // placeholder of a reference) takes the element.
        if (!read.insert(id).second) {
            logWarning("ignoring duplicate task id " + std::to_string(id));
            cursor.closeElement();
            continue;
        }
        Ref<ZKTask> task = taskWithId(engine, id);
        if (!task) {
            task = make<ZKTask>();
            task->setObjectId(id);
            task->setScenario(&intoScenario);
            keepWhileReading(task);
        }
        {
            ZKReadingScope scope("task " + std::to_string(id));
            task->readContentsXML(cursor, resourceIDMapping, relateToNewObjectsOnly, milestone,
                                  attachmentArchiveContext, error);
        }
        cursor.closeElement();
    }
    depthCutsWhileReading = outerCuts;
    if (cuts.count > 0)
        logWarning(std::to_string(cuts.count) + " tasks would lie more than " + std::to_string(ZKProjectItem::maximumOutlineDepth) +
                   " levels deep (the first: task " + std::to_string(cuts.firstChild) + " under task " +
                   std::to_string(cuts.firstParent) + "); they and the tasks below them are left out of the plan");

    std::vector<Ref<ZKTask>> result;
    for (int32_t topId : topIds) {
        Ref<ZKTask> top = taskWithId(engine, topId);
        // A top task that is not read, or that another task read holds, is
        // no top task.
        if (top && (!everyTopTask || (!top->isFault() && !top->parent())))
            result.push_back(top);
        else
            logWarning("missing top task id " + std::to_string(topId));
    }
    if (milestone) {
        if (!milestone->dependents().empty() && !result.empty())
            result.back()->insertObject(milestone, 0);
        else
            for (const Ref<ZKDependency>& link : ZKTask::Dependencies(milestone->dependents()))
                link->remove();
    }
    dropUnfilledPlaceholders(made);
    tasksMadeWhileReading = outerPass;
    if (engine)
        engine->setIsLoading(engineWasLoading);
    return result;
}

} // namespace

std::vector<Ref<ZKTask>> ZKTask::tasksFromXMLCursor(VFXMLCursor& cursor, ZKScenario& intoScenario,
                                                    ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error)
{
    return readTaskList(cursor, intoScenario, nullptr, true, false,
                        externalMilestoneTaskAtScenarioStart(intoScenario.startDate()), attachmentArchiveContext,
                        error);
}

std::vector<Ref<ZKTask>> pastedTasksFromXMLCursor(VFXMLCursor& cursor,
                                                  std::map<int64_t, Ref<ZKResource>>* resourceIDMapping,
                                                  bool relateToNewObjectsOnly, ZKScenario& intoScenario)
{
    return readTaskList(cursor, intoScenario, resourceIDMapping, relateToNewObjectsOnly, true, nullptr, nullptr,
                        nullptr);
}

// --- Clean-up after reading

void ZKTask::recursivelyComputeGroupEffort()
{
    std::vector<Ref<ZKAssignment>> ownAssignments = assignments();
    for (const Ref<ZKAssignment>& assignment : ownAssignments) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource || !resource->parent())
            assignment->remove();
    }
    Dependencies incoming = prerequisites();
    for (const Ref<ZKDependency>& link : incoming) {
        Ref<ZKTask> prerequisite = link->prerequisite();
        if (!prerequisite || prerequisite->isFault())
            link->remove();
    }
    if (resourceAssignmentType_ == FixedDuration && fixedDuration_)
        assignmentUnitsDidChange();
    if (!children())
        return;
    // The estimates are rolled up with the effort: while loading, no child
    // reported its own, so the group would keep whatever it summed before.
    double effort = 0;
    double done = 0;
    double min = 0, expected = 0, max = 0;
    for (const Ref<ZKTask>& child : childTasks()) {
        child->recursivelyComputeGroupEffort();
        effort += child->effort();
        if (child->effort() != 0)
            done += child->effortDone();
        min += child->minEffortEstimate();
        expected += child->expectedEffortEstimate();
        max += child->maxEffortEstimate();
    }
    effort_ = effort;
    effortDone_ = done;
    minEffortEstimate_ = min;
    expectedEffortEstimate_ = expected;
    maxEffortEstimate_ = max;
}

} // namespace zk
