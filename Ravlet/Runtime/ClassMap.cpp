#include "Ravlet/Runtime/ClassMap.h"

#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Namespace.h"
#include "Ravlet/Runtime/ProxyObject.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>

namespace zk::Ravlet {

namespace {

Log& classMapBindingLog() { return Log::exportBindingChannel(); }

// Classes that the root describes however they are registered.
bool isFrameworkRootClass(const ScriptClass& c)
{
    return &c == &AnonymousProxy::classInfo() || &c == &DirectObject::classInfo() ||
           &c == &ProxyObjectBase::classInfo();
}

} // namespace

ClassMap::ClassMap(const RuntimeConfiguration& configuration)
{
    const RuntimeConfiguration::Validator* rootValidator = configuration.validator(Ravlet::Object::classInfo());
    ZK_ASSERT(rootValidator, "the configuration has no validator for Object");
    root_ = ClassDescription::makeRoot(*rootValidator);
    classToClassDescription_[&Ravlet::Object::classInfo()] = root_;
    for (const auto& registration : configuration.orderedRegistrations()) {
        RVL_LOG(classMapBindingLog(), 1,
                "Generating class description for " + registration.constructorName + " with class " +
                    registration.objectClass->name);
        registerClass(registration.constructorName, *registration.objectClass, configuration);
    }
}

void ClassMap::registerClass(const std::string& constructorName, const ScriptClass& objectClass,
                             const RuntimeConfiguration& configuration)
{
    if (&objectClass == &Ravlet::Object::classInfo()) {
        ZK_ASSERT(classToClassDescription_[&objectClass] == root_, "Object is not described by the root");
        return;
    }
    Ref<ClassDescription> parent;
    if (objectClass.isProxyClass()) {
        ZK_ASSERT(objectClass.targetClass, "a proxy class names no target class");
        parent = parentDescriptionForTarget(*objectClass.targetClass, configuration);
        targetClassToProxyClass_[objectClass.targetClass] = &objectClass;
    } else {
        parent = parentDescription(objectClass);
    }
    if (!parent)
        parent = root_;
    RVL_LOG(classMapBindingLog(), 1, "  parent class description " + parent->description());
    RVL_LOG(classMapBindingLog(), 1, std::string("  superclass ") + parent->exportedObjectClass().name);
    const RuntimeConfiguration::Validator* validator = configuration.validator(objectClass);
    ZK_ASSERT(validator, "a registered class has no validator");
    Ref<ClassDescription> description = ClassDescription::make(constructorName, parent, *validator, objectClass);
    RVL_LOG(classMapBindingLog(), 1, std::string("  registering ") + objectClass.name + " -> " + description->description());
    classToClassDescription_[&objectClass] = description;
    constructorNameToClassDescription_[constructorName] = description;
}

Ref<ClassDescription> ClassMap::parentDescription(const ScriptClass& objectClass) const
{
    for (const ScriptClass* c = objectClass.superclass; c && c->isScriptClass(); c = c->superclass)
        if (auto it = classToClassDescription_.find(c); it != classToClassDescription_.end())
            return it->second;
    return nullptr;
}

Ref<ClassDescription> ClassMap::parentDescriptionForTarget(const ScriptClass& targetClass,
                                                           const RuntimeConfiguration& configuration) const
{
    for (const ScriptClass* s = targetClass.superclass; s; s = s->superclass) {
        if (TypeKey proxy = configuration.proxyClass(*s)) {
            auto it = classToClassDescription_.find(proxy);
            ZK_ASSERT(it != classToClassDescription_.end(),
                      "a proxy class was registered before the proxy class of its target's superclass");
            return it->second;
        }
    }
    return nullptr;
}

void ClassMap::setUp(Runtime& runtime, const RuntimeConfiguration& configuration)
{
    runtime.withScriptInvocation("Runtime/ClassMap", [&](JSGlobalContextRef context) {
        root_->setUp(runtime, context);
        for (const auto& registration : configuration.orderedRegistrations()) {
            if (registration.constructorName == root_->constructorName())
                continue;
            auto it = constructorNameToClassDescription_.find(registration.constructorName);
            ZK_ASSERT(it != constructorNameToClassDescription_.end(), "a registration has no description");
            RVL_LOG(classMapBindingLog(), 1,
                    "Setting up class description for " + registration.constructorName + " with class " +
                        registration.objectClass->name);
            it->second->setUp(runtime, context);
        }
    });
    for (const auto& [name, description] : constructorNameToClassDescription_)
        installConstructor(*description, runtime);
}

void ClassMap::installConstructor(const ClassDescription& description, Runtime& runtime)
{
    const Namespace name(description.constructorName());
    std::optional<Namespace> parent = name.parent();
    Ref<Ravlet::Object> container;
    if (parent) {
        auto it = constructorNameToClassDescription_.find(parent->stringRepresentation());
        ZK_ASSERT(it != constructorNameToClassDescription_.end() && it->second->constructor(),
                  "a dotted constructor name's parent is not a registered constructor");
        container = it->second->constructor();
    } else {
        container = runtime.globalObject();
        ZK_ASSERT(container, "constructors were published without a global object");
    }
    if (description.kind() == ClassDescription::Kind::builtIn || description.kind() == ClassDescription::Kind::root)
        return;
    ZK_ASSERT(description.constructor(), "a constructor was published before set-up");
    try {
        container->set(name.lastComponent(), *description.constructor());
    } catch (const ErrorResultValue& e) {
        ZK_FATAL("publishing constructor " + name.stringRepresentation() + " failed: " + e.description());
    }
}

void ClassMap::invalidate()
{
    for (const auto& [cls, description] : classToClassDescription_)
        description->invalidate();
    classToClassDescription_.clear();
}

Ref<ClassDescription> ClassMap::classDescription(const std::string& constructorName) const
{
    auto it = constructorNameToClassDescription_.find(constructorName);
    return it == constructorNameToClassDescription_.end() ? nullptr : it->second;
}

const Ref<ClassDescription>& ClassMap::classDescription(const ScriptClass& objectClass) const
{
    ZK_ASSERT(root_, "the class map has no root");
    for (const ScriptClass* c = &objectClass; c && c->isScriptClass() && !isFrameworkRootClass(*c); c = c->superclass)
        if (auto it = classToClassDescription_.find(c); it != classToClassDescription_.end())
            return it->second;
    return root_;
}

const ScriptClass& ClassMap::objectClass(const ScriptClass& anyClass) const
{
    if (anyClass.isScriptClass())
        return anyClass;
    if (TypeKey proxy = findRegisteredAncestor(&anyClass))
        return *proxy;
    return AnonymousProxy::classInfo();
}

TypeKey ClassMap::findRegisteredAncestor(const ScriptClass* nativeClass) const
{
    for (const ScriptClass* c = nativeClass; c; c = c->superclass)
        if (auto it = targetClassToProxyClass_.find(c); it != targetClassToProxyClass_.end())
            return it->second;
    return nullptr;
}

Zombie* ClassMap::zombie(const ScriptClass& objectClass)
{
    if (auto it = nativeClassToZombie_.find(&objectClass); it != nativeClassToZombie_.end())
        return it->second.get();
    const Ref<ClassDescription>& d = classDescription(objectClass);
    if (d->kind() != ClassDescription::Kind::native)
        return nullptr;
    auto zombie = std::make_unique<Zombie>(Zombie{&objectClass, d->constructorName()});
    Zombie* raw = zombie.get();
    nativeClassToZombie_.emplace(&objectClass, std::move(zombie));
    privateDataToZombie_[raw] = raw;
    return raw;
}

std::optional<ObjectData> ClassMap::objectData(JSObjectRef object, Runtime& runtime) const
{
    for (const auto& [cls, description] : classToClassDescription_) {
        if (const auto& prototype = description->prototypeObject()) {
            ZK_ASSERT(prototype->valid(), "a registered prototype has no engine object");
            if (prototype->jsObject() == object)
                return ObjectData{ObjectData::Kind::constructorPrototype, prototype, &description->exportedObjectClass(),
                                  description->constructorName()};
        }
        if (const auto& constructor = description->constructor()) {
            ZK_ASSERT(constructor->valid(), "a registered constructor has no engine object");
            if (constructor->jsObject() == object)
                return ObjectData{ObjectData::Kind::constructorClass, constructor, &description->exportedObjectClass(), {}};
        }
    }
    if (void* data = JSObjectGetPrivate(object))
        if (auto it = privateDataToZombie_.find(data); it != privateDataToZombie_.end())
            throw runtime.error(Runtime::ErrorKind::generic,
                                "This instance of \"" + it->second->constructorName + "\" has been invalidated.");
    return std::nullopt;
}

std::map<const ClassDescription*, std::vector<Ref<ClassDescription>>> ClassMap::childClassDescriptionsByParent() const
{
    std::vector<Ref<ClassDescription>> all;
    for (const auto& [cls, description] : classToClassDescription_)
        all.push_back(description);
    std::stable_sort(all.begin(), all.end(), [](const Ref<ClassDescription>& a, const Ref<ClassDescription>& b) {
        return a->constructorName() < b->constructorName();
    });
    std::map<const ClassDescription*, std::vector<Ref<ClassDescription>>> out;
    for (const Ref<ClassDescription>& d : all)
        if (d->parentClassDescription())
            out[d->parentClassDescription().get()].push_back(d);
    return out;
}

} // namespace zk::Ravlet
