// The office move, built as a user would enter it: each step below is one
// undo group, as one action in the application, whose closing runs the
// scheduling pass. The undo steps are dropped at the end, as after opening
// a file.

#include "examples/ExamplePlan.h"

#include "Model/Host/ZKDocumentProtocol.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFTimeSpan.h"

#include <functional>

namespace zk {

// A document without a file: the undo manager the actual scenario registers
// on, with groups opened and closed explicitly by the builder.
class ExamplePlanDocument : public ZKDocumentProtocol {
public:
    ExamplePlanDocument() { undo_->setGroupsByEvent(false); }

    std::optional<std::filesystem::path> savingToURL() const override { return std::nullopt; }
    std::optional<std::filesystem::path> fileURL() const override { return std::nullopt; }
    UndoManager* undoManager() const override { return undo_.get(); }

private:
    Ref<UndoManager> undo_ = make<UndoManager>();
};

namespace {

constexpr double hour = 3600;

int64_t dayNumberOf(int64_t year, int64_t month, int64_t day)
{
    return Calendar::daysFromCivil(year, month, day);
}

Ref<ZKDateTime> at(int64_t year, int64_t month, int64_t day, double hours)
{
    return make<ZKDateTime>(dayNumberOf(year, month, day), hours * hour);
}

// Builds the tasks and links of the plan inside one scenario.
class Builder {
public:
    explicit Builder(ZKScenario& scenario) : scenario_(scenario) {}

    Ref<ZKTask> group(const std::string& title)
    {
        return insert(ZKTask::Group, title, scenario_.rootTask());
    }

    // A task of that much effort (hours), worked by the resource at the
    // units (none: the plan's calendar at full time).
    Ref<ZKTask> task(const Ref<ZKTask>& parent, const std::string& title, double effortHours,
                     const Ref<ZKResource>& resource = nullptr, double units = 1.0)
    {
        Ref<ZKTask> task = insert(ZKTask::StandardTask, title, parent);
        task->setEffort(effortHours * hour);
        if (resource)
            ZKAssignment::assignmentWithTask(task, units, resource);
        return task;
    }

    Ref<ZKTask> milestone(const Ref<ZKTask>& parent, const std::string& title)
    {
        return insert(ZKTask::Milestone, title, parent);
    }

    static Ref<ZKDependency> link(const Ref<ZKTask>& prerequisite, const Ref<ZKTask>& dependent,
                                  int32_t kind = ZKDependency::FinishToStart)
    {
        return ZKDependency::dependencyWithPrerequisite(prerequisite, dependent, kind);
    }

private:
    Ref<ZKTask> insert(uint64_t type, const std::string& title, const Ref<ZKTask>& parent)
    {
        Ref<ZKTask> task = scenario_.newTaskOfType(type);
        task->setTitle(title);
        parent->insertObject(task, parent->countOfChildren());
        return task;
    }

    ZKScenario& scenario_;
};

Ref<ZKResource> addResource(ZKScenario& scenario, const std::string& name)
{
    Ref<ZKResource> resource = scenario.newResourceOfType(0);
    resource->setName(name);
    const Ref<ZKResource>& root = scenario.rootResource();
    root->insertObject(resource, root->countOfChildren());
    return resource;
}

// Time off from 0:00 of the first day to 0:00 of the day after the last.
void addHoliday(ZKResource& resource, int64_t firstDay, int64_t lastDay, const std::string& title)
{
    auto event = make<ZKCalendarEvent>();
    event->setStart(make<ZKDateTime>(firstDay, 0.0));
    event->setEnd(make<ZKDateTime>(lastDay + 1, 0.0));
    event->setTitle(title);
    ZKSchedule& schedule = *resource.schedule();
    schedule.beginScheduleChanges();
    schedule.timeOffCalendar()->addEvent(event);
    schedule.finishedScheduleChanges();
}

} // namespace

int64_t ExamplePlan::startDayNumber()
{
    return dayNumberOf(2027, 1, 4);
}

ExamplePlan::ExamplePlan() : document_(std::make_unique<ExamplePlanDocument>())
{
    project_ = make<ZKProject>(document_.get());
    scenario_ = make<ZKScenario>();
    scenario_->setIsActualScenario(true);
    edit([&] {
        project_->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(scenario_), 0);
        scenario_->setProject(project_.get());
    });
    build();
}

ExamplePlan::ExamplePlan(ZKProject& into)
{
    project_ = Ref<ZKProject>(&into);
    scenario_ = into.actualScenario();
    build();
}

void ExamplePlan::build()
{
    ExamplePlan& document = *this;
    ZKScenario& scenario = *scenario_;
    document.edit([&] {
        project_->setTitle("Office move");
        scenario.setStartDate(make<ZKDateTime>(startDayNumber(), 8 * hour));
    });

    Ref<ZKResource> anna, ben, carla, movers;
    document.edit([&] {
        anna = addResource(scenario, "Anna Berg");
        ben = addResource(scenario, "Ben Okafor");
        carla = addResource(scenario, "Carla Diaz");
        movers = addResource(scenario, "Movers crew");
    });
    // The IT technician is away for the week of 25 January.
    document.edit([&] { addHoliday(*ben, dayNumberOf(2027, 1, 25), dayNumberOf(2027, 1, 29), "Holiday"); });

    // Carla, the facilities coordinator, works half time on the move: every
    // assignment of hers is at 50 %.
    constexpr double halfTime = 0.5;
    Builder b(scenario);
    Ref<ZKTask> painting, paintingGroup, moveGroup;
    document.edit([&] {
        Ref<ZKTask> planning = b.group("Planning");
        Ref<ZKTask> kickOff = b.task(planning, "Kick-off meeting", 4, anna);
        Ref<ZKTask> requirements = b.task(planning, "Gather space requirements", 12, anna);
        Ref<ZKTask> visits = b.task(planning, "Visit candidate offices", 16, anna);
        Ref<ZKTask> negotiate = b.task(planning, "Negotiate lease", 8, anna);
        Ref<ZKTask> leaseSigned = b.milestone(planning, "Lease signed");
        Ref<ZKTask> announce = b.task(planning, "Announce move to staff", 2, anna);
        Builder::link(kickOff, requirements);
        Builder::link(requirements, visits);
        Builder::link(visits, negotiate);
        Builder::link(negotiate, leaseSigned);
        Builder::link(leaseSigned, announce);

        Ref<ZKTask> fitOut = b.group("Fit-out of the new office");
        Ref<ZKTask> layout = b.task(fitOut, "Design office layout", 16, carla, halfTime);
        painting = b.task(fitOut, "Paint and refurbish", 32);
        Ref<ZKTask> carpets = b.task(fitOut, "Lay carpets", 8);
        Ref<ZKTask> furniture = b.task(fitOut, "Install furniture", 16, movers);
        Ref<ZKTask> blinds = b.task(fitOut, "Install blinds", 4, carla, halfTime);
        Ref<ZKTask> officeReady = b.milestone(fitOut, "Office ready");
        Builder::link(leaseSigned, layout);
        Builder::link(layout, painting);
        // The paint dries for two calendar days before the carpets go in.
        VFTimeSpan twoDays;
        twoDays.setDays(2);
        twoDays.setElapsed(true);
        Builder::link(painting, carpets)->setLeadTimeDuration(ZKDuration::withElapsed(twoDays));
        Builder::link(carpets, furniture);
        // The blinds go up once half the furniture is in.
        Builder::link(furniture, blinds, ZKDependency::StartToStart)->setLeadTimePercentage(50);
        Builder::link(furniture, officeReady);
        Builder::link(blinds, officeReady);

        Ref<ZKTask> it = b.group("IT and phones");
        Ref<ZKTask> order = b.task(it, "Order network equipment", 4, ben);
        Ref<ZKTask> cabling = b.task(it, "Install cabling", 44, ben);
        Ref<ZKTask> configure = b.task(it, "Configure network", 16, ben);
        Ref<ZKTask> phones = b.task(it, "Port phone numbers", 4, anna);
        Ref<ZKTask> test = b.task(it, "Test network and phones", 8, ben);
        Ref<ZKTask> networkReady = b.milestone(it, "Network ready");
        Builder::link(leaseSigned, order);
        // Delivery takes a working week.
        Builder::link(order, cabling)->setLeadTimeDuration(ZKDuration::withWork(40 * hour));
        Builder::link(cabling, configure);
        Builder::link(cabling, phones, ZKDependency::StartToStart);
        // The carrier ports the numbers from Tuesday 26 January on.
        phones->setNoEarlierThanConstraintDate(at(2027, 1, 26, 8));
        phones->setNoEarlierThanConstrainedTaskEnd(0);
        Builder::link(configure, test);
        Builder::link(phones, test);
        Builder::link(test, networkReady);
        Builder::link(networkReady, officeReady);

        Ref<ZKTask> packing = b.group("Packing");
        Ref<ZKTask> crates = b.task(packing, "Order packing crates", 4, carla, halfTime);
        Ref<ZKTask> files = b.task(packing, "Sort and archive files", 8, carla, halfTime);
        Ref<ZKTask> archives = b.task(packing, "Pack archives", 8, movers);
        Ref<ZKTask> desks = b.task(packing, "Pack desks and equipment", 16, movers);
        Ref<ZKTask> labels = b.task(packing, "Label crates", 4, carla, halfTime);
        Ref<ZKTask> packed = b.milestone(packing, "Packing done");
        Builder::link(announce, crates);
        Builder::link(crates, files);
        Builder::link(files, archives);
        Builder::link(officeReady, desks);
        Builder::link(desks, labels, ZKDependency::StartToStart);
        Builder::link(archives, packed);
        Builder::link(desks, packed);
        Builder::link(labels, packed);

        moveGroup = b.group("Moving");
        Ref<ZKTask> coordination = b.task(moveGroup, "Move coordination", 0);
        Ref<ZKTask> move = b.task(moveGroup, "Move furniture and crates", 16, movers);
        Ref<ZKTask> reconnect = b.task(moveGroup, "Reconnect IT", 8, ben);
        Ref<ZKTask> unpack = b.task(moveGroup, "Unpack and set up desks", 8, carla, halfTime);
        Ref<ZKTask> movedIn = b.milestone(moveGroup, "Moved in");
        Builder::link(packed, move);
        Builder::link(move, reconnect);
        Builder::link(move, unpack);
        Builder::link(reconnect, movedIn);
        Builder::link(unpack, movedIn);
        // The coordination runs from the start of the move to the end of
        // unpacking.
        Builder::link(move, coordination, ZKDependency::StartToStart);
        Builder::link(unpack, coordination, ZKDependency::FinishToFinish);

        Ref<ZKTask> closeOut = b.group("Close-out");
        Ref<ZKTask> clean = b.task(closeOut, "Clean old office", 8, movers);
        Ref<ZKTask> keys = b.task(closeOut, "Hand back old keys", 2, anna);
        Ref<ZKTask> review = b.task(closeOut, "Lessons learned review", 8, anna);
        Ref<ZKTask> complete = b.milestone(closeOut, "Project complete");
        Builder::link(move, clean);
        Builder::link(clean, keys);
        Builder::link(movedIn, review);
        Builder::link(keys, complete);
        Builder::link(review, complete);
    });
    // A hammock takes its span from its links, so it becomes one once they
    // are in place.
    document.edit([&] { taskNamed("Move coordination")->setTaskType(ZKTask::Hammock); });
    // The painters do the first day, then leave for a week on another site
    // and finish from Monday 25 January.
    document.edit([&] { painting->splitAtDate(at(2027, 1, 15, 17), at(2027, 1, 25, 8), false); });

    if (!scenario.rootTask()->criticalPathRoot())
        document.edit([&] { scenario.addCriticalPath(make<ZKCriticalPath>(*scenario.rootTask())); });
    project_->undoManager()->removeAllActions();
}

ExamplePlan::~ExamplePlan()
{
    // A plan built into someone else's project leaves the project to them.
    if (document_) {
        project_->invalidate();
        RunLoop::main().runUntilIdle();
    }
}

void ExamplePlan::edit(const std::function<void()>& change)
{
    UndoManager& undo = *project_->undoManager();
    undo.beginUndoGrouping();
    change();
    undo.endUndoGrouping();
    RunLoop::main().runUntilIdle();
}

Ref<ZKScenario> ExamplePlan::saveBaseline(const std::string& name)
{
    Ref<ZKScenarioPlaceholder> copy = project_->actualScenarioPlaceholder()->copy();
    if (!copy)
        return nullptr;
    copy->setName(name);
    edit([&] { project_->insertInScenarioPlaceholders(copy, project_->scenarioPlaceholders().size()); });
    return copy->scenarioInProject(*project_);
}

Ref<ZKTask> ExamplePlan::taskNamed(const std::string& title) const
{
    const auto found = scenario_->rootTask()->tasksWithName(title);
    return found.empty() ? nullptr : found.front();
}

Ref<ZKResource> ExamplePlan::resourceNamed(const std::string& name) const
{
    for (const auto& resource : scenario_->rootResource()->childResources()) {
        if (resource->name() == name)
            return resource;
    }
    return nullptr;
}

} // namespace zk
