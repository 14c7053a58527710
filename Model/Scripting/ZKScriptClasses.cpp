#include "Model/Scripting/ZKScriptClasses.h"

#include "Model/Plan/ZKScenario.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Ravlet/API/Binding.h"
#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/Environment.h"

namespace zk {

using namespace Ravlet::binding;
using Ravlet::Runtime;

RVL_DEFINE_PROXY_CLASS(ProjectProxy, ZKScriptProject, "Project")
RVL_DEFINE_PROXY_CLASS(TaskProxy, ZKScriptTask, "Task")
RVL_DEFINE_PROXY_CLASS(ResourceProxy, ZKScriptResource, "Resource")

namespace {

const Ravlet::ScriptClass& projectClass() { return ProjectProxy::classInfo(); }
const Ravlet::ScriptClass& taskClass() { return TaskProxy::classInfo(); }
const Ravlet::ScriptClass& resourceClass() { return ResourceProxy::classInfo(); }

template <class T>
Value objects(const std::vector<Ref<T>>& list)
{
    ValueArray out;
    out.reserve(list.size());
    for (const Ref<T>& object : list)
        out.push_back(Value(Ref<Object>(object)));
    return Value(std::move(out));
}

// A script Date, or null; made directly, since a date read from a task is a
// new value that no other script object shares.
JSValueRef date(JSContextRef c, const Ref<ZKDateTime>& value)
{
    return value ? Ravlet::dateToJSValue(c, value->nsDate()) : Ravlet::makeNullValue(c);
}

ZKScriptTask& checkedTask(Runtime& r, Ravlet::Object& receiver, const char* member)
{
    ZKScriptTask& task = targetOf<ZKScriptTask>(receiver);
    r.ensureValidTarget(&task, taskClass(), member);
    return task;
}

ZKScriptProject& checkedProject(Runtime& r, Ravlet::Object& receiver, const char* member)
{
    ZKScriptProject& project = targetOf<ZKScriptProject>(receiver);
    r.ensureValidTarget(&project, projectClass(), member);
    return project;
}

JSValueRef customValue(Runtime& r, JSContextRef c, ZKObject& object, const Arguments& a,
                       const Ravlet::ScriptClass& type)
{
    std::string key = string(r, c, argument(a, 0, c), argumentContext(r, type, "customValue", "key", 0));
    const std::optional<ZKObject::UserData>& data = object.userData();
    if (!data || !data->contains(key))
        return Ravlet::makeNullValue(c);
    return result(c, object.userDataForKey(key));
}

void setCustomValue(Runtime& r, JSContextRef c, ZKObject& object, const Arguments& a,
                    const Ravlet::ScriptClass& type)
{
    std::string key = string(r, c, argument(a, 0, c), argumentContext(r, type, "setCustomValue", "key", 0));
    JSValueRef value = argument(a, 1, c);
    std::optional<std::string> text;
    if (!isAbsent(c, value))
        text = r.convertToString(value, c, argumentContext(r, type, "setCustomValue", "value", 1));
    object.setUserData(text, key);
}

Ravlet::ClassMembers projectMembers()
{
    return Table("ZKProject", projectClass())
        .property("tasks", Runtime::getArrayTypeInfo(taskClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return result(r, c, objects(checkedProject(r, receiver, "tasks").tasks()));
                  })
        .property("topLevelTasks", Runtime::getArrayTypeInfo(taskClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return result(r, c, objects(checkedProject(r, receiver, "topLevelTasks").topLevelTasks()));
                  })
        .property("resources", Runtime::getArrayTypeInfo(resourceClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return result(r, c, objects(checkedProject(r, receiver, "resources").resources()));
                  })
        .function("taskNamed", {{"title", valueType("String")}}, classType(taskClass(), true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ZKScriptProject& project = checkedProject(r, receiver, "taskNamed");
                      std::string title =
                          string(r, c, argument(a, 0, c), argumentContext(r, projectClass(), "taskNamed", "title", 0));
                      for (const Ref<ZKScriptTask>& task : project.tasks())
                          if (task->task().title() == title)
                              return result(r, c, Value(Ref<Object>(task)));
                      return Ravlet::makeNullValue(c);
                  })
        .function("onTaskChanged", {{"handler", valueType("PlugIn.Handler")}}, Runtime::getVoidTypeInfo(),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ZKScriptProject& project = checkedProject(r, receiver, "onTaskChanged");
                      Ravlet::ErrorContext context = argumentContext(r, projectClass(), "onTaskChanged", "handler", 0);
                      JSValueRef value = argument(a, 0, c);
                      Ref<Ravlet::Object> handler = nonNullObject(r, c, value, context);
                      Ref<Ravlet::Object> plugIn = handler->get("plugIn")->toScriptObject();
                      if (!plugIn || !project.environment())
                          throw r.error(Runtime::ErrorKind::generic, "Unable to find referenced handler");
                      Ravlet::PlugInItemReference reference{plugIn->get("identifier")->toString(),
                                                            handler->get("name")->toString()};
                      project.environment()->attachHandler(Ref<Object>(&project), "onTaskChanged", reference);
                      return Ravlet::makeUndefinedValue(c);
                  })
        .build();
}

Ravlet::ClassMembers taskMembers()
{
    return Table("ZKTask", taskClass())
        .property(
            "title", valueType("String"),
            [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                return result(c, checkedTask(r, receiver, "title").task().title());
            },
            [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, JSValueRef value) {
                ZKScriptTask& task = checkedTask(r, receiver, "title");
                task.task().setTitle(string(r, c, value, setterContext(r, taskClass(), "title")));
                task.scriptProject().noteChangedTask(task);
            })
        .property("startDate", valueType("Date"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return date(c, checkedTask(r, receiver, "startDate").task().startDate());
                  })
        .property("endDate", valueType("Date"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return date(c, checkedTask(r, receiver, "endDate").task().endDate());
                  })
        .property(
            "startNoEarlierThan", valueType("Date", true),
            [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                return date(c, checkedTask(r, receiver, "startNoEarlierThan").task().startAfter());
            },
            [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, JSValueRef value) {
                ZKScriptTask& task = checkedTask(r, receiver, "startNoEarlierThan");
                Ref<ZKDateTime> constraint;
                if (!isAbsent(c, value))
                    constraint = make<ZKDateTime>(
                        r.convertToDate(value, c, setterContext(r, taskClass(), "startNoEarlierThan")));
                task.task().setStartAfter(constraint);
                task.scriptProject().noteChangedTask(task);
            })
        .property("isGroup", valueType("Boolean"),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      return result(c, checkedTask(r, receiver, "isGroup").task().isGroup());
                  })
        .property("children", Runtime::getArrayTypeInfo(taskClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ZKScriptTask& task = checkedTask(r, receiver, "children");
                      std::vector<Ref<ZKScriptTask>> children;
                      for (const Ref<ZKTask>& child : task.task().childTasks())
                          children.push_back(task.scriptProject().scriptTask(child));
                      return result(r, c, objects(children));
                  })
        .property("parent", classType(taskClass(), true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ZKScriptTask& task = checkedTask(r, receiver, "parent");
                      Ref<ZKTask> parent = task.task().parentTask();
                      Ref<ZKScenario> scenario = task.task().scenario();
                      if (!parent || (scenario && parent == scenario->rootTask()))
                          return Ravlet::makeNullValue(c);
                      return result(r, c, Value(Ref<Object>(task.scriptProject().scriptTask(parent))));
                  })
        .property("resources", Runtime::getArrayTypeInfo(resourceClass()),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver) {
                      ZKScriptTask& task = checkedTask(r, receiver, "resources");
                      std::vector<Ref<ZKScriptResource>> resources;
                      for (const Ref<ZKResource>& resource : task.task().assignedResources())
                          resources.push_back(task.scriptProject().scriptResource(resource));
                      return result(r, c, objects(resources));
                  })
        .function("customValue", {{"key", valueType("String")}}, valueType("String", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      return customValue(r, c, checkedTask(r, receiver, "customValue").task(), a, taskClass());
                  })
        .function("setCustomValue", {{"key", valueType("String")}, {"value", valueType("String", true)}},
                  Runtime::getVoidTypeInfo(),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      ZKScriptTask& task = checkedTask(r, receiver, "setCustomValue");
                      setCustomValue(r, c, task.task(), a, taskClass());
                      task.scriptProject().noteChangedTask(task);
                      return Ravlet::makeUndefinedValue(c);
                  })
        .build();
}

Ravlet::ClassMembers resourceMembers()
{
    return Table("ZKResource", resourceClass())
        .property("name", valueType("String"),
                  [](Runtime&, JSContextRef c, Ravlet::Object& receiver) {
                      return result(c, targetOf<ZKScriptResource>(receiver).resource().name());
                  })
        .function("customValue", {{"key", valueType("String")}}, valueType("String", true),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      return customValue(r, c, targetOf<ZKScriptResource>(receiver).resource(), a, resourceClass());
                  })
        .function("setCustomValue", {{"key", valueType("String")}, {"value", valueType("String", true)}},
                  Runtime::getVoidTypeInfo(),
                  [](Runtime& r, JSContextRef c, Ravlet::Object& receiver, const Arguments& a) {
                      setCustomValue(r, c, targetOf<ZKScriptResource>(receiver).resource(), a, resourceClass());
                      return Ravlet::makeUndefinedValue(c);
                  })
        .build();
}

} // namespace

const Ravlet::Module& ZarvikModel_Module()
{
    static const Ravlet::Module module("ZarvikModel", "com.varoworks.framework.ZarvikModel", "ZarvikModel-Interfaces",
                                       {projectMembers(), taskMembers(), resourceMembers()});
    return module;
}

Ravlet::RuntimeConfiguration ZKRuntimeConfiguration(
    std::vector<Ravlet::Module> modules,
    std::function<std::unique_ptr<Ravlet::CompatibleObjectsChecker>(const std::optional<Ravlet::ValidationCall>&)>
        makeCompatibleObjectsChecker)
{
    std::vector<Ravlet::Module> all{Ravlet::Ravlet_Module(), ZarvikModel_Module()};
    all.insert(all.end(), modules.begin(), modules.end());
    Ravlet::RuntimeConfiguration configuration(std::move(all), std::move(makeCompatibleObjectsChecker));
    Ravlet::addBuiltInClasses(configuration);
    configuration.add(ProjectProxy::classInfo());
    configuration.add(TaskProxy::classInfo());
    configuration.add(ResourceProxy::classInfo());
    return configuration;
}

Ravlet::BucketResult ZKCompatibleObjectsChecker::add(const Ref<Object>& object)
{
    if (Ref<ZKScriptProject> project = dynamicRefCast<ZKScriptProject>(object)) {
        if (project_ && project_ != project)
            return Ravlet::BucketResult::tooMany;
        project_ = project;
        return Ravlet::BucketResult::match;
    }
    if (Ref<ZKScriptTask> task = dynamicRefCast<ZKScriptTask>(object)) {
        tasks_.push_back(task);
        return Ravlet::BucketResult::match;
    }
    return Ravlet::BucketResult::noMatch;
}

bool ZKCompatibleObjectsChecker::check(Ravlet::Runtime&, const std::optional<Ravlet::ValidationCall>&)
{
    if (!project_)
        return true;
    for (const Ref<ZKScriptTask>& task : tasks_)
        if (&task->scriptProject() != project_.get())
            return false;
    return true;
}

} // namespace zk
