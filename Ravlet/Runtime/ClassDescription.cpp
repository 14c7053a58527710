#include "Ravlet/Runtime/ClassDescription.h"

#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

namespace zk::Ravlet {

namespace {
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
} // namespace

ClassDescription::ClassDescription(const ScriptClass& objectClass, std::string constructorName,
                                   Ref<ClassDescription> parent, ClassMembers members)
    : objectClass_(objectClass), constructorName_(std::move(constructorName)), parent_(std::move(parent)),
      members_(std::move(members))
{
}

void ClassDescription::setUp(Runtime& runtime, JSContextRef context)
{
    RVL_LOG(Log::exportBindingChannel(), 1,
            "Setting up class description for " + constructorName_ + " with class " + objectClass_.name);
    JSObjectRef prototype = JSObjectMake(context, nullptr, nullptr);
    if (parent_ && parent_->prototype())
        JSObjectSetPrototype(context, prototype, parent_->prototype());
    prototype_ = ProtectedValue(runtime.jsContext(), prototype);

    Ref<Ravlet::Object> wrapper = make<DirectObject>(runtime, prototype);
    RVL_LOG(Log::exportBindingChannel(), 1, "  >>> binding prototype for " + constructorName_);
    for (const auto& p : members_.properties) {
        RVL_LOG(Log::exportBindingChannel(), 1, "  property " + p.name);
        runtime.defineAccessorProperty(context, *wrapper, p);
    }
    for (const auto& p : members_.derivedProperties) {
        RVL_LOG(Log::exportBindingChannel(), 1, "  derived property " + p.name);
        runtime.defineAccessorProperty_v2(context, *wrapper, p);
    }
    for (const auto& f : members_.functions) {
        RVL_LOG(Log::exportBindingChannel(), 1, "  function " + f.name);
        runtime.defineReadOnlyAccessorProperty(context, *wrapper, f);
    }
    RVL_LOG(Log::exportBindingChannel(), 1, "  <<< binding prototype for " + constructorName_);
}

JSObjectRef ClassDescription::makeObject(JSContextRef context) const
{
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    if (prototype())
        JSObjectSetPrototype(context, object, prototype());
    return object;
}

const ClassMembers::Function* ClassDescription::findFunction(std::string_view name) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get())
        for (const auto& f : d->members_.functions)
            if (f.name == name)
                return &f;
    return nullptr;
}

const ClassMembers::Property* ClassDescription::findProperty(std::string_view name) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get())
        for (const auto& p : d->members_.properties)
            if (p.name == name)
                return &p;
    return nullptr;
}

const ClassMembers::DerivedProperty* ClassDescription::findDerivedProperty(std::string_view name) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get())
        for (const auto& p : d->members_.derivedProperties)
            if (p.name == name)
                return &p;
    return nullptr;
}

JSValueRef ClassDescription::callFunction(Runtime& runtime, JSContextRef context, Ravlet::Object& receiver,
                                          std::string_view name, const std::vector<JSValueRef>& arguments) const
{
    if (receiver.jsObject() == prototype())
        throw runtime.error(Runtime::ErrorKind::generic, "Attempted to call native function " + quoted(name) +
                                                             " directly on prototype for " + constructorName_ + ".");
    const ClassMembers::Function* f = findFunction(name);
    if (!f)
        throw runtime.error(Runtime::ErrorKind::generic, "Attempted to call native function " + quoted(name) +
                                                             " on an instance that doesn't have that function.");
    return f->call(runtime, context, receiver, arguments);
}

JSValueRef ClassDescription::getProperty(Runtime& runtime, JSContextRef context, Ravlet::Object& receiver,
                                         std::string_view name) const
{
    if (const auto* p = findProperty(name))
        return p->getter(runtime, context, receiver);
    if (const auto* p = findDerivedProperty(name))
        return p->getter(runtime, context, receiver);
    throw runtime.error(Runtime::ErrorKind::generic, "Attempted to get native property " + quoted(name) +
                                                         " on an instance that doesn't have that property.");
}

void ClassDescription::setProperty(Runtime& runtime, JSContextRef context, Ravlet::Object& receiver, std::string_view name,
                                   JSValueRef value) const
{
    ClassMembers::Setter setter;
    bool takesNull = false;
    if (const auto* p = findProperty(name)) {
        setter = p->setter;
        takesNull = p->takesNull;
    } else if (const auto* d = findDerivedProperty(name)) {
        setter = d->setter;
    } else {
        throw runtime.error(Runtime::ErrorKind::generic, "Attempted to set native property " + quoted(name) +
                                                             " on an instance that doesn't have that property.");
    }
    if (!setter)
        throw runtime.error(Runtime::ErrorKind::generic, "The property " + quoted(name) + " is read-only.");
    if (!takesNull && (JSValueIsNull(context, value) || JSValueIsUndefined(context, value)))
        throw runtime.error(Runtime::ErrorKind::generic,
                            "The property " + quoted(name) + " must be set to a non-null value.");
    setter(runtime, context, receiver, value);
}

ClassMap::ClassMap(const RuntimeConfiguration& configuration, const std::map<TypeKey, ClassMembers>& membersByClass)
{
    auto membersOf = [&](TypeKey c) {
        auto it = membersByClass.find(c);
        return it == membersByClass.end() ? ClassMembers() : it->second;
    };
    root_ = make<ClassDescription>(Ravlet::Object::classInfo(), "Object", nullptr, membersOf(&Ravlet::Object::classInfo()));
    classToClassDescription_[&Ravlet::Object::classInfo()] = root_;
    for (const auto& registration : configuration.orderedRegistrations()) {
        TypeKey c = registration.objectClass;
        RVL_LOG(Log::exportBindingChannel(), 1,
                "Generating class description for " + registration.constructorName + " with class " + c->name);
        if (c == &Ravlet::Object::classInfo())
            continue;
        Ref<ClassDescription> parent = c->superclass ? classDescription(*c->superclass) : root_;
        auto description = make<ClassDescription>(*c, registration.constructorName, parent, membersOf(c));
        classToClassDescription_[c] = description;
        ordered_.push_back(description);
    }
}

const Ref<ClassDescription>& ClassMap::classDescription(const ScriptClass& objectClass) const
{
    for (const ScriptClass* c = &objectClass; c; c = c->superclass)
        if (auto it = classToClassDescription_.find(c); it != classToClassDescription_.end())
            return it->second;
    return root_;
}

Ref<ClassDescription> ClassMap::descriptionForPrototype(JSObjectRef object) const
{
    for (const Ref<ClassDescription>& d : ordered_)
        if (d->prototype() == object)
            return d;
    return nullptr;
}

void ClassMap::install(Runtime& runtime, JSContextRef context)
{
    for (const Ref<ClassDescription>& d : ordered_)
        d->setUp(runtime, context);
}

void ClassMap::invalidate()
{
    for (const Ref<ClassDescription>& d : ordered_)
        d->invalidate();
    root_->invalidate();
    classToClassDescription_.clear();
    ordered_.clear();
}

} // namespace zk::Ravlet
