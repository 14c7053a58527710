#pragma once
// The plan as scripts see it: one object per project, task and resource
// that a script has reached, kept by the project's script object so that the
// same task is always the same script object. They hold the model objects and
// ask them for everything; a task that left the plan is no longer usable.
//
// Changes scripts make to tasks are collected; the host sends them as the
// "onTaskChanged" event of the project once the script is done.

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Ravlet/Runtime/ScriptClass.h"
#include "Ravlet/Runtime/Validatable.h"

#include <map>
#include <unordered_set>
#include <vector>

namespace zk {

namespace Ravlet {
class Environment;
}

class ZKScriptTask;
class ZKScriptResource;

class ZKScriptProject : public Object, public Ravlet::NativeClassProvider, public Ravlet::Validatable {
    RVL_NATIVE_CLASS(ZKScriptProject, nullptr)
public:
    explicit ZKScriptProject(Ref<ZKProject> project) : project_(std::move(project)) {}

    ZKProject& project() const { return *project_; }
    // The environment that runs the document's scripts; handlers attach
    // through it. Held weakly: the environment outlives no document.
    void setEnvironment(Ravlet::Environment* environment) { environment_ = environment; }
    Ravlet::Environment* environment() const { return environment_; }

    // Valid while the project has a document.
    Ravlet::Validity currentValidity(Ravlet::Runtime& runtime) const override;

    // The tasks of the plan in outline order (the root task left out).
    std::vector<Ref<ZKScriptTask>> tasks();
    std::vector<Ref<ZKScriptTask>> topLevelTasks();
    std::vector<Ref<ZKScriptResource>> resources();
    Ref<ZKScriptTask> scriptTask(const Ref<ZKTask>& task);
    Ref<ZKScriptResource> scriptResource(const Ref<ZKResource>& resource);

    void noteChangedTask(ZKScriptTask& task);
    // The tasks changed since the last call, each once, in order of change.
    std::vector<Ref<ZKScriptTask>> takeChangedTasks();

private:
    Ref<ZKProject> project_;
    Ravlet::Environment* environment_ = nullptr;
    std::map<const ZKTask*, Ref<ZKScriptTask>> tasks_;
    std::map<const ZKResource*, Ref<ZKScriptResource>> resources_;
    std::vector<Ref<ZKScriptTask>> changedTasks_;
    // The same tasks, to tell a repeated change at once in a long run.
    std::unordered_set<const ZKScriptTask*> changedTaskSet_;
};

class ZKScriptTask : public Object, public Ravlet::NativeClassProvider, public Ravlet::Validatable {
    RVL_NATIVE_CLASS(ZKScriptTask, nullptr)
public:
    ZKScriptTask(Ref<ZKTask> task, ZKScriptProject& project) : task_(std::move(task)), project_(&project) {}

    ZKTask& task() const { return *task_; }
    ZKScriptProject& scriptProject() const { return *project_; }
    // Valid while the task is in the plan.
    Ravlet::Validity currentValidity(Ravlet::Runtime& runtime) const override;

private:
    Ref<ZKTask> task_;
    ZKScriptProject* project_;
};

class ZKScriptResource : public Object, public Ravlet::NativeClassProvider, public Ravlet::AlwaysValid {
    RVL_NATIVE_CLASS(ZKScriptResource, nullptr)
public:
    explicit ZKScriptResource(Ref<ZKResource> resource) : resource_(std::move(resource)) {}
    ZKResource& resource() const { return *resource_; }

private:
    Ref<ZKResource> resource_;
};

} // namespace zk
