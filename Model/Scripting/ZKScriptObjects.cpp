#include "Model/Scripting/ZKScriptObjects.h"

#include "Model/Plan/ZKScenario.h"

#include <algorithm>

namespace zk {

Ravlet::Validity ZKScriptProject::currentValidity(Ravlet::Runtime&) const
{
    if (!project_->document())
        return Ravlet::Validity::invalid("Portfolio not associated with any document");
    return Ravlet::Validity::compatible({Ref<Object>(const_cast<ZKScriptProject*>(this))});
}

std::vector<Ref<ZKScriptTask>> ZKScriptProject::tasks()
{
    std::vector<Ref<ZKScriptTask>> out;
    Ref<ZKScenario> scenario = project_->actualScenario();
    if (!scenario)
        return out;
    for (const Ref<ZKTask>& task : scenario->allTasks())
        if (task != scenario->rootTask())
            out.push_back(scriptTask(task));
    return out;
}

std::vector<Ref<ZKScriptTask>> ZKScriptProject::topLevelTasks()
{
    std::vector<Ref<ZKScriptTask>> out;
    Ref<ZKScenario> scenario = project_->actualScenario();
    if (scenario && scenario->rootTask())
        for (const Ref<ZKTask>& task : scenario->rootTask()->childTasks())
            out.push_back(scriptTask(task));
    return out;
}

std::vector<Ref<ZKScriptResource>> ZKScriptProject::resources()
{
    std::vector<Ref<ZKScriptResource>> out;
    Ref<ZKScenario> scenario = project_->actualScenario();
    if (!scenario || !scenario->rootResource())
        return out;
    std::vector<Ref<ZKResource>> pending = scenario->rootResource()->childResources();
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        Ref<ZKResource> resource = pending.back();
        pending.pop_back();
        out.push_back(scriptResource(resource));
        std::vector<Ref<ZKResource>> children = resource->childResources();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return out;
}

Ref<ZKScriptTask> ZKScriptProject::scriptTask(const Ref<ZKTask>& task)
{
    Ref<ZKScriptTask>& slot = tasks_[task.get()];
    if (!slot)
        slot = make<ZKScriptTask>(task, *this);
    return slot;
}

Ref<ZKScriptResource> ZKScriptProject::scriptResource(const Ref<ZKResource>& resource)
{
    Ref<ZKScriptResource>& slot = resources_[resource.get()];
    if (!slot)
        slot = make<ZKScriptResource>(resource);
    return slot;
}

void ZKScriptProject::noteChangedTask(ZKScriptTask& task)
{
    if (changedTaskSet_.insert(&task).second)
        changedTasks_.push_back(Ref<ZKScriptTask>(&task));
}

std::vector<Ref<ZKScriptTask>> ZKScriptProject::takeChangedTasks()
{
    changedTaskSet_.clear();
    return std::exchange(changedTasks_, {});
}

Ravlet::Validity ZKScriptTask::currentValidity(Ravlet::Runtime&) const
{
    Ref<ZKScenario> scenario = task_->scenario();
    if (!scenario || scenario->project() != &project_->project())
        return Ravlet::Validity::invalid("Task is no longer in the plan");
    return Ravlet::Validity::compatible({Ref<Object>(const_cast<ZKScriptTask*>(this))});
}

} // namespace zk
