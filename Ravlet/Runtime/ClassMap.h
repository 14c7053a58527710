#pragma once
// The class descriptions of one runtime: made from the configuration before
// the engine context exists (parents before children), set up and published
// once the global object is ready, and torn down when the runtime closes.
// It also keeps the zombies that invalidated engine objects carry, so that a
// script that kept one gets "This instance of ... has been invalidated.".

#include "Ravlet/Runtime/ClassDescription.h"
#include "Ravlet/Runtime/ObjectData.h"

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zk::Ravlet {

class RuntimeConfiguration;

// Stands for every invalidated instance of one script class; its address is
// the private data of their engine objects.
struct Zombie {
    TypeKey originalClass;
    std::string constructorName;
};

class ClassMap {
public:
    explicit ClassMap(const RuntimeConfiguration& configuration);
    ClassMap(const ClassMap&) = delete;
    ClassMap& operator=(const ClassMap&) = delete;

    // Sets every description up inside one script invocation, then publishes
    // each constructor on the global object or under its parent constructor.
    void setUp(Runtime& runtime, const RuntimeConfiguration& configuration);
    void invalidate();

    const Ref<ClassDescription>& rootObjectClassDescription() const { return root_; }
    const std::map<TypeKey, Ref<ClassDescription>>& classToClassDescription() const { return classToClassDescription_; }
    // The description registered under a constructor name, or null.
    Ref<ClassDescription> classDescription(const std::string& constructorName) const;
    // The description of a script class: the class or its nearest registered
    // ancestor, else the root.
    const Ref<ClassDescription>& classDescription(const ScriptClass& objectClass) const;
    // The script class standing for any class: itself when a script class,
    // else the proxy class of its nearest registered ancestor, else
    // AnonymousProxy.
    const ScriptClass& objectClass(const ScriptClass& anyClass) const;
    // The proxy class registered for the native class or its nearest
    // superclass; null for the universal object type (a null class).
    TypeKey findRegisteredAncestor(const ScriptClass* nativeClass) const;
    // The zombie of a script class, made on first need; none for classes
    // described by the root or a built-in description.
    Zombie* zombie(const ScriptClass& objectClass);
    // Registered prototypes and constructors; throws the invalidated-instance
    // error for an engine object that carries a zombie; else none.
    std::optional<ObjectData> objectData(JSObjectRef object, Runtime& runtime) const;
    // Children by parent, each list in constructor-name order.
    std::map<const ClassDescription*, std::vector<Ref<ClassDescription>>> childClassDescriptionsByParent() const;

private:
    void registerClass(const std::string& constructorName, const ScriptClass& objectClass,
                       const RuntimeConfiguration& configuration);
    Ref<ClassDescription> parentDescription(const ScriptClass& objectClass) const;
    Ref<ClassDescription> parentDescriptionForTarget(const ScriptClass& targetClass,
                                                     const RuntimeConfiguration& configuration) const;
    void installConstructor(const ClassDescription& description, Runtime& runtime);

    Ref<ClassDescription> root_;
    std::map<TypeKey, Ref<ClassDescription>> classToClassDescription_;
    std::map<TypeKey, TypeKey> targetClassToProxyClass_;
    std::map<TypeKey, std::unique_ptr<Zombie>> nativeClassToZombie_;
    std::unordered_map<const void*, Zombie*> privateDataToZombie_;
    std::map<std::string, Ref<ClassDescription>> constructorNameToClassDescription_;
};

} // namespace zk::Ravlet
