#pragma once
// Run-time identity of script object classes: each class of script objects
// (Object and its subclasses) has one ScriptClass record naming its
// superclass and the factory that wraps an engine object in that class. Class
// maps, configurations and conversions key their tables by these records.

#include "Platform/Foundation/Object.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

class Object;
class Runtime;

struct ScriptClass {
    const char* name;              // the class's own name, e.g. "DirectObject"
    const ScriptClass* superclass; // null for Object
    // Makes a wrapper of this class over an engine object (init(runtime:jsObject:)).
    Ref<Object> (*make)(Runtime& runtime, JSObjectRef object);
    // The script name the class is exported under when it names one.
    const char* exportName = nullptr;

    bool isSubclass(const ScriptClass& other) const
    {
        for (const ScriptClass* c = this; c; c = c->superclass)
            if (c == &other)
                return true;
        return false;
    }
};

// A TypeKey is the identity of a class record.
using TypeKey = const ScriptClass*;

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
