#pragma once
// Member tables: the properties, functions and events that one script class
// shows to scripts, and the modules in which a library hands its tables to a
// runtime. Accessors are installed on the class's prototype and constructor
// and find their member by name at call time.
//
// Functions named "get_x" and "set_x" become the derived property x of the
// table instead of member functions.

#include "Ravlet/Runtime/ScriptClass.h"
#include "Ravlet/Runtime/TypeInfo.h"

#include "Ravlet/Runtime/EngineReferences.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zk::Ravlet {

class Object;
class Runtime;

// Members of one kind in the order they were added, and by name (the last
// member added under a name wins there; all stay in the list).
template <class Member>
class NamedMembers {
public:
    void add(const Member& member)
    {
        byName_[member.name] = all_.size();
        all_.push_back(member);
    }
    void add(const NamedMembers& other)
    {
        for (const Member& m : other.all_)
            add(m);
    }
    const std::vector<Member>& all() const { return all_; }
    const Member* find(const std::string& name) const
    {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : &all_[it->second];
    }
    bool empty() const { return all_.empty(); }
    size_t size() const { return all_.size(); }

private:
    std::vector<Member> all_;
    std::unordered_map<std::string, size_t> byName_;
};

struct ClassMembers {
    using TypeFunction = std::function<TypeInfo(Runtime&)>;
    using Getter = std::function<JSValueRef(Runtime&, JSContextRef, Object& receiver)>;
    using Setter = std::function<void(Runtime&, JSContextRef, Object& receiver, JSValueRef value)>;
    using Call = std::function<JSValueRef(Runtime&, JSContextRef, Object& receiver, const std::vector<JSValueRef>& arguments)>;

    // A reference to one documentation text.
    struct Documentation {
        // Where a library's texts live: the strings table named stringsFilename.
        struct Container {
            std::string bundleIdentifier;
            std::string stringsFilename;
            Documentation operator[](std::string memberIdentifier) const { return {*this, std::move(memberIdentifier)}; }
        };
        Container container;
        std::string memberIdentifier;

        // The text, when the table has a non-empty one for the identifier.
        std::optional<std::string> localizedText() const;
        // The text or "No documentation available.".
        std::string text() const;
    };

    struct Property {
        std::string name{};
        bool deprecated = false;
        Getter getter{};
        Setter setter{}; // empty: read-only
        TypeFunction type{};
        Documentation documentation{};
    };
    struct Function {
        struct Argument {
            std::string name{};
            TypeFunction type{};
        };
        std::string name{};
        bool deprecated = false;
        std::vector<Argument> arguments{};
        bool variadic = false; // the last argument repeats
        TypeFunction returnType{};
        Call invoke{};
        Documentation documentation{};
    };
    struct DerivedProperty {
        std::string name{};
        bool deprecated = false; // the getter's flag
        Function getter{};
        std::optional<Function> setter{};
    };
    struct Event {
        std::string name{};
        bool deprecated = false;
        std::vector<Function::Argument> arguments{};
        bool variadic = false;
    };
    using Member = std::variant<Property, Function, Event>;

    ClassMembers() = default;
    // Sorts the members into the four tables; accessor functions "get_x" and
    // "set_x" are paired into derived properties (a lone setter is dropped).
    // A variadic function or event without arguments stops the program.
    ClassMembers(TypeKey objectType, std::optional<Documentation> documentation, const std::vector<Member>& members);

    // Takes in another table of the same class: its members come after this
    // table's and win names; the class documentation stays when it resolves.
    void merge(const ClassMembers& other);

    TypeKey objectType = nullptr;
    std::optional<Documentation> documentation;
    NamedMembers<Property> properties;
    NamedMembers<DerivedProperty> derivedProperties;
    NamedMembers<Function> functions;
    NamedMembers<Event> events;
};

// Plain and derived properties used alike.
class PropertyType {
public:
    PropertyType(const ClassMembers::Property& property) : property_(&property) {}
    PropertyType(const ClassMembers::DerivedProperty& property) : derived_(&property) {}

    const std::string& name() const;
    bool isReadOnly() const;
    ClassMembers::TypeFunction type() const;
    ClassMembers::Documentation documentation() const;
    bool isOptional(Runtime& runtime) const;
    // Deprecated members warn once per runtime before they are used.
    JSValueRef getValue(Object& object, Runtime& runtime, JSContextRef context) const;
    // Does nothing on a read-only property.
    void setValue(Object& object, Runtime& runtime, JSContextRef context, JSValueRef value) const;

    const ClassMembers::Property* property() const { return property_; }
    const ClassMembers::DerivedProperty* derivedProperty() const { return derived_; }

private:
    const ClassMembers::Property* property_ = nullptr;
    const ClassMembers::DerivedProperty* derived_ = nullptr;
};

// Member tables of one library, by class. Tables of one class given twice
// are merged in list order.
struct Module {
    Module(std::string name, std::string bundleIdentifier, std::string stringsFilename,
           const std::vector<ClassMembers>& classMembers);

    std::string name;
    std::string bundleIdentifier;
    std::string stringsFilename;
    std::map<TypeKey, ClassMembers> membersByClass;
};

} // namespace zk::Ravlet
