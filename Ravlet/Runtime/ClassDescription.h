#pragma once
// How one registered script class appears in one runtime: its prototype
// object with the member accessors, and the dispatch of member calls by name.

#include "Ravlet/Runtime/ClassMembers.h"
#include "Ravlet/Runtime/Pointer.h"

#include "Platform/Foundation/Object.h"

#include <vector>

#include <map>
#include <string>
#include <string_view>

namespace zk::Ravlet {

class ClassDescription : public zk::Object {
public:
    ClassDescription(const ScriptClass& objectClass, std::string constructorName, Ref<ClassDescription> parent,
                     ClassMembers members);

    const ScriptClass& objectClass() const { return objectClass_; }
    const std::string& constructorName() const { return constructorName_; }
    const Ref<ClassDescription>& parentClassDescription() const { return parent_; }
    const ClassMembers& members() const { return members_; }
    JSObjectRef prototype() const { return prototype_.object(); }

    // Makes the prototype (chained to the parent's) and installs the members.
    void setUp(Runtime& runtime, JSContextRef context);
    // A new engine object of this class: a plain object with this prototype.
    JSObjectRef makeObject(JSContextRef context) const;
    void invalidate() { prototype_.reset(); }

    // Member dispatch by name (this class, then its parents); the errors are
    // thrown as ErrorResultValue.
    JSValueRef callFunction(Runtime& runtime, JSContextRef context, Ravlet::Object& receiver, std::string_view name,
                            const std::vector<JSValueRef>& arguments) const;
    JSValueRef getProperty(Runtime& runtime, JSContextRef context, Ravlet::Object& receiver, std::string_view name) const;
    void setProperty(Runtime& runtime, JSContextRef context, Ravlet::Object& receiver, std::string_view name,
                     JSValueRef value) const;

private:
    const ClassMembers::Function* findFunction(std::string_view name) const;
    const ClassMembers::Property* findProperty(std::string_view name) const;
    const ClassMembers::DerivedProperty* findDerivedProperty(std::string_view name) const;

    const ScriptClass& objectClass_;
    std::string constructorName_;
    Ref<ClassDescription> parent_;
    ClassMembers members_;
    ProtectedValue prototype_;
};

// The class descriptions of one runtime, by script class.
class ClassMap {
public:
    explicit ClassMap(const class RuntimeConfiguration& configuration,
                      const std::map<TypeKey, ClassMembers>& membersByClass);

    // The description registered for the class or its nearest ancestor; the
    // root description (of Object) otherwise.
    const Ref<ClassDescription>& classDescription(const ScriptClass& objectClass) const;
    const Ref<ClassDescription>& rootObjectClassDescription() const { return root_; }
    // The description whose prototype is this engine object, or null.
    Ref<ClassDescription> descriptionForPrototype(JSObjectRef object) const;
    // Sets up every description inside the runtime's context, in
    // registration order.
    void install(Runtime& runtime, JSContextRef context);
    void invalidate();

private:
    std::map<TypeKey, Ref<ClassDescription>> classToClassDescription_;
    std::vector<Ref<ClassDescription>> ordered_;
    Ref<ClassDescription> root_;
};

} // namespace zk::Ravlet
