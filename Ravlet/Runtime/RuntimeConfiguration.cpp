#include "Ravlet/Runtime/RuntimeConfiguration.h"

#include "Ravlet/Runtime/ArrayObject.h"
#include "Ravlet/Runtime/ClassDescription.h"
#include "Ravlet/Runtime/ErrorObject.h"
#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Namespace.h"
#include "Ravlet/Runtime/Promise.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

namespace zk::Ravlet {

namespace {
std::string configurationTypeKeyText(TypeKey key) { return std::string("<TypeKey: ") + key->name + ">"; }
} // namespace

RuntimeConfiguration::RuntimeConfiguration(std::vector<Module> modules,
                                           CompatibleObjectsCheckerFactory makeCompatibleObjectsChecker)
    : modules_(std::move(modules)), makeCompatibleObjectsChecker_(std::move(makeCompatibleObjectsChecker))
{
    RVL_LOG(Log::configurationChannel(), 1, [&] {
        std::string s = "Using modules ";
        for (size_t i = 0; i < modules_.size(); ++i)
            s += (i ? ", " : "") + modules_[i].name;
        return s;
    }());
    add(Object::classInfo(), {}, &Runtime::defaultValidator);
    add(ArrayObject::classInfo());
    add(Function::classInfo());
    add(Promise::classInfo());
    add(ErrorObject::classInfo());
}

void RuntimeConfiguration::add(const ScriptClass& objectClass, std::string name, Validator validator)
{
    RVL_LOG(Log::configurationChannel(), 1, std::string("Adding ") + objectClass.name);
    ZK_ASSERT(!objectClass.isSubclass(ConstructorObject::classInfo()), "a constructor class cannot be registered");
    for (TypeKey registered : uniqueClasses_)
        ZK_ASSERT(!registered->isSubclass(objectClass), "a class was registered twice or after one of its subclasses");
    uniqueClasses_.insert(&objectClass);
    if (name.empty())
        name = ClassDescription::exportClassName(objectClass);
    // Stops the program for a name that scripts could not write as a path of
    // identifiers ("Tools.Widget" is published as the property "Widget" of
    // the constructor "Tools").
    (void)Namespace(name);
    ZK_ASSERT(classByName_.find(name) == classByName_.end(), "a constructor name was registered twice");
    classByName_[name] = &objectClass;
    orderedRegistrations_.push_back(Registration{name, &objectClass});
    if (!validator)
        validator = [](Runtime&, Object&) {};
    validatorByClass_[&objectClass] = std::move(validator);
    if (objectClass.isProxyClass() && objectClass.targetClass)
        proxyClassByTargetClass_[objectClass.targetClass] = &objectClass;
}

void RuntimeConfiguration::ignore(const ScriptClass& objectClass)
{
    RVL_LOG(Log::configurationChannel(), 1, std::string("Ignoring ") + objectClass.name);
    ignoredClasses_.insert(&objectClass);
}

TypeKey RuntimeConfiguration::proxyClass(const ScriptClass& targetClass) const
{
    ZK_ASSERT(!targetClass.isScriptClass(), "a proxy class was asked for a script class");
    auto it = proxyClassByTargetClass_.find(&targetClass);
    return it == proxyClassByTargetClass_.end() ? nullptr : it->second;
}

const RuntimeConfiguration::Validator* RuntimeConfiguration::validator(const ScriptClass& objectClass) const
{
    auto it = validatorByClass_.find(&objectClass);
    return it == validatorByClass_.end() ? nullptr : &it->second;
}

void RuntimeConfiguration::consistencyReport() const
{
    for (const Module& module : modules_)
        for (const auto& item : module.membersByClass) {
            const auto& objectClass = item.first;
            if (!uniqueClasses_.count(objectClass) && !ignoredClasses_.count(objectClass))
                RVL_LOG(Log::configurationChannel(), 0, "No disposition registered for " + configurationTypeKeyText(objectClass));
        }
}

} // namespace zk::Ravlet
