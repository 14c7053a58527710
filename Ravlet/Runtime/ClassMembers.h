#pragma once
// Member tables: the properties and functions that a native class shows to
// scripts. Accessors are installed on the class's prototype and find their
// member by name at call time.

#include "Ravlet/Runtime/ScriptClass.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <string>
#include <vector>

namespace zk::Ravlet {

class Object;
class Runtime;

struct ClassMembers {
    using Getter = std::function<JSValueRef(Runtime&, JSContextRef, Object& receiver)>;
    using Setter = std::function<void(Runtime&, JSContextRef, Object& receiver, JSValueRef value)>;
    using Call = std::function<JSValueRef(Runtime&, JSContextRef, Object& receiver, const std::vector<JSValueRef>& arguments)>;

    struct Property {
        std::string name;
        Getter getter;
        Setter setter;          // empty: read-only
        bool takesNull = false; // whether null and undefined may be assigned
    };
    struct DerivedProperty {
        std::string name;
        Getter getter;
        Setter setter;
    };
    struct Function {
        std::string name;
        Call call;
    };

    std::vector<Property> properties;
    std::vector<DerivedProperty> derivedProperties;
    std::vector<Function> functions;

    // Adds the other table's members after this one's.
    void merge(const ClassMembers& other);
};

// Member tables of one library, by class.
struct Module {
    std::string name;
    std::vector<std::pair<TypeKey, ClassMembers>> classMembers;
};

} // namespace zk::Ravlet
