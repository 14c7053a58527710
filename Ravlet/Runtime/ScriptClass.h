#pragma once
// Run-time identity of classes that scripts can see. Each class of script
// objects (Object and its subclasses) has one ScriptClass record naming its
// superclass and the factory that wraps an engine object in that class.
// Native classes that proxies stand for have records too (their chain does
// not reach Object and they have no factory), so that the class map can walk
// a native class's superclasses. Class maps, configurations and conversions
// key their tables by these records.

#include "Platform/Foundation/Object.h"

#include "Ravlet/Runtime/EngineReferences.h"

namespace zk::Ravlet {

class Object;
class Runtime;

struct ScriptClass {
    const char* name;              // the class's own name, e.g. "DirectObject"
    const ScriptClass* superclass; // null for Object and for native root classes
    // Makes a wrapper of this class over an engine object (init(runtime:jsObject:)).
    Ref<Object> (*make)(Runtime& runtime, JSObjectRef object);
    // The script name the class is exported under when it names one.
    const char* exportName = nullptr;
    // Proxy classes: the native class they stand for, and the factory that
    // makes a proxy for one of its instances.
    const ScriptClass* targetClass = nullptr;
    Ref<Object> (*makeProxy)(const Ref<zk::Object>& target, Runtime& runtime, JSObjectRef object) = nullptr;
    // The constructor class of the script class; null inherits the
    // superclass's (ConstructorObject at the root).
    const ScriptClass& (*constructorType)() = nullptr;

    bool isSubclass(const ScriptClass& other) const
    {
        for (const ScriptClass* c = this; c; c = c->superclass)
            if (c == &other)
                return true;
        return false;
    }
    // Object or a subclass of it.
    bool isScriptClass() const;
    // A subclass of ProxyObjectBase.
    bool isProxyClass() const;
    // The constructor class, inherited where the class names none.
    const ScriptClass& constructorClass() const;
};

// A TypeKey is the identity of a class record.
using TypeKey = const ScriptClass*;

// Native objects that scripts see through proxies name their class record;
// any other native object counts as the universal object type.
class NativeClassProvider {
public:
    virtual ~NativeClassProvider() = default;
    virtual const ScriptClass& nativeClass() const = 0;
};

} // namespace zk::Ravlet

// Declares the class record of a script object class inside its definition.
#define RVL_SCRIPT_CLASS(ClassName)                                            \
public:                                                                        \
    static const ::zk::Ravlet::ScriptClass& classInfo();                       \
    const ::zk::Ravlet::ScriptClass& scriptClass() const override { return classInfo(); }

// Defines the record in a source file; Super is the superclass, Export the
// script name (or nullptr). The class needs a (Runtime&, JSObjectRef) constructor.
#define RVL_DEFINE_SCRIPT_CLASS(ClassName, Super, Export)                                          \
    const ::zk::Ravlet::ScriptClass& ClassName::classInfo()                                        \
    {                                                                                              \
        static const ::zk::Ravlet::ScriptClass info{                                               \
            #ClassName, &Super::classInfo(),                                                       \
            [](::zk::Ravlet::Runtime& r, JSObjectRef o) -> ::zk::Ref<::zk::Ravlet::Object> {       \
                return ::zk::make<ClassName>(r, o);                                                \
            },                                                                                     \
            Export};                                                                               \
        return info;                                                                               \
    }

// The same with a constructor class of its own.
#define RVL_DEFINE_SCRIPT_CLASS_WITH_CONSTRUCTOR(ClassName, Super, Export, Constructor)            \
    const ::zk::Ravlet::ScriptClass& ClassName::classInfo()                                        \
    {                                                                                              \
        static const ::zk::Ravlet::ScriptClass info{                                               \
            #ClassName, &Super::classInfo(),                                                       \
            [](::zk::Ravlet::Runtime& r, JSObjectRef o) -> ::zk::Ref<::zk::Ravlet::Object> {       \
                return ::zk::make<ClassName>(r, o);                                                \
            },                                                                                     \
            Export, nullptr, nullptr, &Constructor::classInfo};                                    \
        return info;                                                                               \
    }

// Declares and defines the record of a native class inside its definition;
// Super is a native class with a record, or void for a root.
#define RVL_NATIVE_CLASS(ClassName, SuperRecord)                                                   \
public:                                                                                            \
    static const ::zk::Ravlet::ScriptClass& nativeClassInfo()                                      \
    {                                                                                              \
        static const ::zk::Ravlet::ScriptClass info{#ClassName, SuperRecord, nullptr};             \
        return info;                                                                               \
    }                                                                                              \
    const ::zk::Ravlet::ScriptClass& nativeClass() const override { return nativeClassInfo(); }
