#pragma once
// The bundled example plan: an office move of some forty tasks in six
// groups, built in code through the same calls the user interface makes
// (until plan files can be read). It has milestones, a hammock over the
// move itself, a painting task split around a week's pause, four resources
// (the IT technician with a week of holiday, the facilities coordinator at
// half time), finish-to-start and start-to-start links with work, elapsed
// and percentage lags, and one start-no-earlier-than constraint. The plan
// starts on Monday 2027-01-04 at 08:00 and is scheduled forward over the
// standard week (Monday to Friday 8:00-12:00 and 13:00-17:00).
//
// The plan owns a small document (its undo manager, no file) that the
// project points to; destroying the plan invalidates the project first.
// Main thread only.

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"

#include <functional>
#include <memory>
#include <string>

namespace zk {

class ExamplePlanDocument;

class ExamplePlan {
public:
    // Builds the whole plan and runs the scheduling pass, so that every
    // date, slack and the main critical path are settled on return. Building
    // leaves no undo steps behind.
    ExamplePlan();
    // Builds the plan into the actual scenario of an existing (empty)
    // project, whose document's undo manager takes the edits.
    explicit ExamplePlan(ZKProject& into);
    ~ExamplePlan();
    ExamplePlan(const ExamplePlan&) = delete;
    ExamplePlan& operator=(const ExamplePlan&) = delete;

    ZKProject& project() const { return *project_; }
    // The actual scenario.
    ZKScenario& scenario() const { return *scenario_; }

    // One user action on the plan: the change runs inside an undo group
    // whose closing runs the scheduling pass, so dates read afterwards are
    // settled. The action can be undone through the project's document.
    void edit(const std::function<void()>& change);

    // Keeps a copy of the plan as it stands as a baseline beside the actual
    // scenario (one undoable edit), and returns it. Its tasks carry the
    // identifiers of the actual tasks they copy.
    Ref<ZKScenario> saveBaseline(const std::string& name);

    // The first task (or resource) of the plan with exactly that title (or
    // name), depth first; null when there is none.
    Ref<ZKTask> taskNamed(const std::string& title) const;
    Ref<ZKResource> resourceNamed(const std::string& name) const;

    // The plan's start: day number of Monday 2027-01-04 (8:00 is the start
    // of work).
    static int64_t startDayNumber();

private:
    void build();

    std::unique_ptr<ExamplePlanDocument> document_;
    Ref<ZKProject> project_;
    Ref<ZKScenario> scenario_;
};

} // namespace zk
