#pragma once
// The plan's script classes (Project, Task, Resource), the model's script
// module, the runtime configuration every plan runtime is built from, and
// the check that refuses a script call mixing objects of two plans.

#include "Model/Scripting/ZKScriptObjects.h"
#include "Ravlet/Runtime/Runtime.h"

namespace zk {

class ProjectProxy : public Ravlet::ProxyObject<ZKScriptProject> {
    RVL_SCRIPT_CLASS(ProjectProxy)
public:
    using ProxyObject::ProxyObject;
};

class TaskProxy : public Ravlet::ProxyObject<ZKScriptTask> {
    RVL_SCRIPT_CLASS(TaskProxy)
public:
    using ProxyObject::ProxyObject;
};

class ResourceProxy : public Ravlet::ProxyObject<ZKScriptResource> {
    RVL_SCRIPT_CLASS(ResourceProxy)
public:
    using ProxyObject::ProxyObject;
};

// The module "ZarvikModel" with the member tables of the plan classes;
// built once.
const Ravlet::Module& ZarvikModel_Module();

// A configuration with the built-in module, the model's module and the
// caller's modules, in that order, the built-in classes a plan runtime
// shows, and the plan classes. The factory makes the checker of each call
// that mixes objects.
Ravlet::RuntimeConfiguration ZKRuntimeConfiguration(
    std::vector<Ravlet::Module> modules,
    std::function<std::unique_ptr<Ravlet::CompatibleObjectsChecker>(const std::optional<Ravlet::ValidationCall>&)>
        makeCompatibleObjectsChecker);

// Takes at most one project and any number of tasks; accepts them when every
// task belongs to that project (or there is no project).
class ZKCompatibleObjectsChecker : public Ravlet::CompatibleObjectsChecker {
public:
    Ravlet::BucketResult add(const Ref<Object>& object) override;
    using Bucket::add;
    bool isEmpty() const override { return !project_ && tasks_.empty(); }
    bool check(Ravlet::Runtime& runtime, const std::optional<Ravlet::ValidationCall>& call) override;

private:
    Ref<ZKScriptProject> project_;
    std::vector<Ref<ZKScriptTask>> tasks_;
};

} // namespace zk
