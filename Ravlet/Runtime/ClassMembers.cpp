#include "Ravlet/Runtime/ClassMembers.h"

#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

namespace zk::Ravlet {

namespace {

bool hasPrefix(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

std::optional<std::string> ClassMembers::Documentation::localizedText() const
{
    std::string text = localizedString(memberIdentifier, container.stringsFilename);
    if (text.empty() || text == memberIdentifier)
        return std::nullopt;
    return text;
}

std::string ClassMembers::Documentation::text() const
{
    return localizedText().value_or("No documentation available.");
}

ClassMembers::ClassMembers(TypeKey type, std::optional<Documentation> doc, const std::vector<Member>& members)
    : objectType(type), documentation(std::move(doc))
{
    // Ordered maps: the derived properties come out in name order, the same
    // on every run.
    std::map<std::string, Function> getters;
    std::map<std::string, Function> setters;
    for (const Member& member : members) {
        if (const auto* p = std::get_if<Property>(&member)) {
            properties.add(*p);
        } else if (const auto* e = std::get_if<Event>(&member)) {
            ZK_ASSERT(!e->variadic || !e->arguments.empty(), "a variadic event declares no argument");
            events.add(*e);
        } else {
            const auto& f = std::get<Function>(member);
            ZK_ASSERT(!f.variadic || !f.arguments.empty(), "a variadic function declares no argument");
            if (hasPrefix(f.name, "get_"))
                getters[f.name.substr(4)] = f;
            else if (hasPrefix(f.name, "set_"))
                setters[f.name.substr(4)] = f;
            else
                functions.add(f);
        }
    }
    for (auto& [name, getter] : getters) {
        DerivedProperty derived{name, getter.deprecated, getter, std::nullopt};
        if (auto it = setters.find(name); it != setters.end()) {
            derived.setter = it->second;
            setters.erase(it);
        }
        derivedProperties.add(derived);
    }
}

void ClassMembers::merge(const ClassMembers& other)
{
    if (!documentation || !documentation->localizedText())
        documentation = other.documentation;
    properties.add(other.properties);
    derivedProperties.add(other.derivedProperties);
    functions.add(other.functions);
    events.add(other.events);
}

const std::string& PropertyType::name() const { return property_ ? property_->name : derived_->name; }

bool PropertyType::isReadOnly() const { return property_ ? !property_->setter : !derived_->setter; }

ClassMembers::TypeFunction PropertyType::type() const
{
    return property_ ? property_->type : derived_->getter.returnType;
}

ClassMembers::Documentation PropertyType::documentation() const
{
    return property_ ? property_->documentation : derived_->getter.documentation;
}

bool PropertyType::isOptional(Runtime& runtime) const
{
    if (property_)
        return property_->type && property_->type(runtime).optional;
    if (!derived_->setter)
        return false;
    ZK_ASSERT(!derived_->setter->arguments.empty(), "a derived property's setter declares no argument");
    const auto& type = derived_->setter->arguments.front().type;
    return type && type(runtime).optional;
}

JSValueRef PropertyType::getValue(Object& object, Runtime& runtime, JSContextRef context) const
{
    if (property_) {
        if (property_->deprecated)
            runtime.warnDeprecatedProperty(property_->documentation.memberIdentifier, object, property_->name);
        return property_->getter(runtime, context, object);
    }
    if (derived_->deprecated)
        runtime.warnDeprecatedProperty(derived_->getter.documentation.memberIdentifier, object, derived_->name);
    return derived_->getter.invoke(runtime, context, object, {});
}

void PropertyType::setValue(Object& object, Runtime& runtime, JSContextRef context, JSValueRef value) const
{
    if (property_) {
        if (!property_->setter)
            return;
        if (property_->deprecated)
            runtime.warnDeprecatedProperty(property_->documentation.memberIdentifier, object, property_->name);
        property_->setter(runtime, context, object, value);
        return;
    }
    if (!derived_->setter)
        return;
    if (derived_->deprecated)
        runtime.warnDeprecatedProperty(derived_->getter.documentation.memberIdentifier, object, derived_->name);
    derived_->setter->invoke(runtime, context, object, {value});
}

Module::Module(std::string n, std::string bundle, std::string strings, const std::vector<ClassMembers>& classMembers)
    : name(std::move(n)), bundleIdentifier(std::move(bundle)), stringsFilename(std::move(strings))
{
    for (const ClassMembers& table : classMembers) {
        auto it = membersByClass.find(table.objectType);
        if (it == membersByClass.end())
            membersByClass.emplace(table.objectType, table);
        else
            it->second.merge(table);
    }
}

} // namespace zk::Ravlet
