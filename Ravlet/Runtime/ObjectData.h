#pragma once
// What the runtime learns about an engine object when it identifies it.

#include "Ravlet/Runtime/Object.h"

#include <string>

namespace zk::Ravlet {

struct ObjectData {
    enum class Kind {
        instance,             // registered in the object map, or the global object
        constructorClass,     // the constructor of a script class (cls)
        constructorPrototype, // the prototype of a script class (cls)
        other,                // wrapped on the spot, not registered
    };
    Kind kind = Kind::other;
    Ref<Ravlet::Object> object;
    TypeKey cls = nullptr;       // constructorClass and constructorPrototype
    std::string constructorName; // constructorPrototype

    // The class a member call dispatches on: the exported class for a
    // constructor or prototype, else the object's own class.
    const ScriptClass& dispatchClass() const { return cls ? *cls : object->scriptClass(); }
};

} // namespace zk::Ravlet
