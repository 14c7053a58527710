#pragma once
// The type of a declared value as messages and documentation name it.
//
// Member tables are built once and serve every runtime, so a member holds a
// function from a runtime to its TypeInfo (ClassMembers::TypeFunction); class
// names are looked up in that runtime's class map only when a description is
// needed. Runtime::getTypeInfo... make such functions.

#include "Ravlet/Runtime/ScriptClass.h"

#include <concepts>
#include <functional>
#include <string>

namespace zk::Ravlet {

class Runtime;

struct TypeInfo {
    // The native type described: a class, or one of the erased forms (the
    // composite forms record no class).
    enum class Shape { voidType, object, optionalObject, arrayOfObjects, arrayOfOptionalObjects, value };
    struct Type {
        Shape shape = Shape::value;
        TypeKey objectClass = nullptr; // Shape::object only
        bool operator==(const Type&) const = default;
    };

    Type type{};
    bool optional = false;       // the value may be null
    std::string plainTypeName{}; // e.g. "Array of Task or null"
    std::string markdownTypeName{};
    std::function<void(Runtime&, const std::string&)> ensureAvailability = [](Runtime&, const std::string&) {};
};

// Types that describe themselves provide
//     static TypeInfo getTypeInfo(Runtime& runtime);
template <class T>
concept GetTypeInfo = requires(Runtime& runtime) {
    { T::getTypeInfo(runtime) } -> std::same_as<TypeInfo>;
};

} // namespace zk::Ravlet
