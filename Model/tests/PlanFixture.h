#pragma once
// A plan in memory for the scenario and project tests: a fake document with
// an undo manager of explicit groups, its project and the actual scenario,
// and a canonical text of the whole plan to compare states with.

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/tests/PlanDates.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace zk::test {

class FakeDocument : public ZKDocumentProtocol {
public:
    FakeDocument() { undo->setGroupsByEvent(false); }

    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo.get(); }
    void setShowHeadingNumbers(bool show) override { shownHeadingNumbers = show; }
    void resourceLoadSubscriptionFlagDidChange() override { ++subscriptionChanges; }
    void presentError(const Error& error) override { presentedErrors.push_back(error); }

    Ref<UndoManager> undo = make<UndoManager>();
    std::optional<bool> shownHeadingNumbers;
    int subscriptionChanges = 0;
    std::vector<Error> presentedErrors;
};

inline void dumpTask(const ZKTask& task, int depth, std::ostringstream& out)
{
    out << std::string(size_t(depth) * 2, ' ') << "task#" << task.objectId() << " '" << task.title() << "'"
        << " type=" << task.taskType() << " effort=" << task.effort() << " schedule=" << task.scheduleType()
        << (task.isGroup() ? " group" : "") << (task.scenario() ? "" : " detached");
    if (task.userData()) {
        for (const auto& [key, value] : *task.userData())
            out << " " << key << "=" << value;
    }
    for (const auto& assignment : task.assignments()) {
        Ref<ZKResource> resource = assignment->resource();
        out << " assigned(" << (resource ? resource->objectId() : 0) << "@" << assignment->unitsAssigned();
        if (const auto& specifics = assignment->specificAssignments()) {
            out << " [";
            for (const auto& specific : *specifics) {
                Ref<ZKResource> member = specific->resource();
                out << " " << (member ? member->objectId() : 0) << "@" << specific->unitsAssigned()
                    << (specific->isValid() ? "" : " ghost");
            }
            out << " ]";
        }
        out << ")";
    }
    out << " cost=" << task.staticCost() << " assignType=" << task.resourceAssignmentType()
        << " multiWork=" << task.multiResourceWorkType();
    out << " done=" << task.effortDone() << " completed=" << task.completed() << " estimates=" << task.minEffortEstimate() << "/"
        << task.expectedEffortEstimate() << "/" << task.maxEffortEstimate()
        << " kept=" << (task.durationObject() ? task.durationObject()->description() : "-");
    out << (task.isSplitTask() ? " split" : "") << (task.isSplitChunk() ? " chunk" : "")
        << " fixedCost=" << task.staticCost();
    {
        const auto day = [](const Ref<ZKDateTime>& d) { return d ? std::to_string(d->dayNumber()) + "+" + std::to_string(d->timeOfDay()) : std::string("-"); };
        out << " locks=" << day(task.startLockedDate()) << "/" << day(task.endLockedDate())
            << " net=" << day(task.noEarlierThanConstraintDate()) << ":" << task.noEarlierThanConstrainedTaskEnd()
            << " nlt=" << day(task.noLaterThanConstraintDate()) << ":" << task.noLaterThanConstrainedTaskEnd();
        out << " after:";
        for (const auto& link : task.prerequisites()) {
            Ref<ZKTask> pre = link->prerequisite();
            out << " " << (pre ? pre->objectId() : 0) << "k" << link->dependencyKind()
                << (link->prerequisiteAlignedToEnd() ? "E" : "S") << (link->dependentAlignedToEnd() ? "E" : "S")
                << (link->isActive() ? "" : "off") << "lead" << link->leadTimePercentage() << "%"
                << (link->leadTimeIsPercentage() ? "" : "d")
                << (link->leadTimeDuration() ? link->leadTimeDuration()->description() : std::string());
        }
    }
    out << " splittable=" << task.isSplittableTask() << " priority=" << task.priority() << " leveled="
        << (task.resourceLeveledDate() ? std::to_string(task.resourceLeveledDate()->dayNumber()) : std::string("-"))
        << " delay=" << task.resourceLevelingDelay();
    out << " leveledTime=" << (task.resourceLeveledDate() ? std::to_string(task.resourceLeveledDate()->timeOfDay()) : std::string("-"));
    out << "\n";
    if (const auto& children = task.children()) {
        for (const auto& child : *children)
            dumpTask(static_cast<const ZKTask&>(*child), depth + 1, out);
    }
}

inline void dumpResource(const ZKResource& resource, int depth, std::ostringstream& out)
{
    out << std::string(size_t(depth) * 2, ' ') << "resource#" << resource.objectId() << " '" << resource.name()
        << "' rank=" << resource.resourceTypeRank() << " units=" << resource.unitsAvailable()
        << " email=" << resource.emailAddress().value_or("-") << (resource.scenario() ? "" : " detached")
        << " assignments=" << resource.assignments().size();
    if (resource.userData()) {
        for (const auto& [key, value] : *resource.userData())
            out << " " << key << "=" << value;
    }
    out << "\n";
    for (const auto& member : resource.childResources())
        dumpResource(*member, depth + 1, out);
}

// Every scenario of the project with its trees, and the project's settings
// and key lists. The identifier counters are left out: identifiers are never
// handed out twice, so undo does not take them back.
inline std::string dumpPlan(ZKProject& project)
{
    std::ostringstream out;
    out << "project '" << project.title() << "' flat=" << project.useFlatNumbering()
        << " dates=" << project.displayDates() << " times=" << project.displayTimes()
        << " autoLevel=" << project.autoLevelResources() << "\n";
    out << "task keys:";
    for (const auto& key : project.taskUserDataKeys())
        out << " " << key;
    out << "\n";
    for (const auto& placeholder : project.scenarioPlaceholders()) {
        out << "scenario '" << placeholder->name() << "'\n";
        const Ref<ZKScenario>& scenario = placeholder->scenarioIfLoaded();
        if (!scenario)
            continue;
        dumpTask(*scenario->rootTask(), 1, out);
        dumpResource(*scenario->rootResource(), 1, out);
    }
    return out.str();
}

// Levels below the item along first children: the depth of a chain.
inline size_t chainDepth(const ZKProjectItem& root)
{
    size_t depth = 0;
    for (const ZKProjectItem* item = &root; item->children() && !item->children()->empty();
         item = item->children()->front().get())
        ++depth;
    return depth;
}

class PlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = make<ZKProject>(&document);
        actual = makeActualScenario();
        actual->setIsActualScenario(true);
        edit([&] {
            project->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(actual), 0);
            actual->setProject(project.get());
        });
        settle();
    }

    void TearDown() override
    {
        project->invalidate();
        settle();
    }

    // The scenario the fixture joins to its project as the actual plan;
    // tests that watch the scenario's hooks answer a subclass.
    virtual Ref<ZKScenario> makeActualScenario() { return make<ZKScenario>(); }

    // One user action: an undo group (whose closing runs the scenario's
    // recomputation pass), then the turns of the main loop it caused.
    void edit(const std::function<void()>& change)
    {
        document.undo->beginUndoGrouping();
        change();
        document.undo->endUndoGrouping();
        RunLoop::main().runUntilIdle();
    }

    void settle()
    {
        RunLoop::main().runUntilIdle();
        document.undo->removeAllActions();
    }

    Ref<ZKTask> addTask(uint64_t type, const Ref<ZKTask>& parent = nullptr)
    {
        Ref<ZKTask> task = actual->newTaskOfType(type);
        const Ref<ZKTask>& into = parent ? parent : actual->rootTask();
        into->insertObject(task, into->countOfChildren());
        return task;
    }

    Ref<ZKResource> addResource(uint64_t rank, const Ref<ZKResource>& parent = nullptr)
    {
        Ref<ZKResource> resource = actual->newResourceOfType(rank);
        const Ref<ZKResource>& into = parent ? parent : actual->rootResource();
        into->insertObject(resource, into->countOfChildren());
        return resource;
    }

    FakeDocument document;
    Ref<ZKProject> project;
    Ref<ZKScenario> actual;
};

// The stored capacity, rates and schedule texts of a resource tree, one
// line per resource: what dumpPlan leaves out. Reads only stored or
// schedule values, so dumping changes nothing.
inline std::string dumpResourceDetails(ZKResource& resource, int depth = 0)
{
    std::ostringstream out;
    out << std::string(size_t(depth) * 2, ' ') << "'" << resource.name() << "' units=" << resource.unitsAvailable()
        << " efficiency=" << resource.efficiency() << " use=" << resource.costPerUse()
        << " hour=" << resource.costPerHour() << " hours=" << resource.schedule()->standardHoursString();
    for (const auto& calendar : resource.schedule()->calendars())
        out << " [" << calendar->name() << ":" << calendar->events().size() << "]";
    if (const auto& start = resource.startOfSchedule())
        out << " from=" << start->dayNumber();
    if (const auto& end = resource.endOfSchedule())
        out << " to=" << end->dayNumber();
    out << "\n";
    for (const auto& member : resource.childResources())
        out << dumpResourceDetails(*member, depth + 1);
    return out.str();
}

} // namespace zk::test
