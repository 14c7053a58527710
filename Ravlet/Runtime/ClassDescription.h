#pragma once
// How one registered script class appears in one runtime: its constructor
// and prototype objects with the member accessors bound to them, its parent
// in the prototype chain, and the validator of its instances.
//
// Kinds: the root (Object itself), built-in descriptions (the engine's own
// Array, Function, Promise and Error constructors), built-in subclasses
// (constructors defined by a few lines of script over a built-in) and native
// descriptions, whose engine objects are made from engine classes shared by
// every runtime of the process.

#include "Ravlet/Runtime/ClassMembers.h"
#include "Ravlet/Runtime/Object.h"

#include "Platform/Foundation/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

class ConstructorObject;

// The prototype object of a script class.
class PrototypeObject : public DirectObject {
    RVL_SCRIPT_CLASS(PrototypeObject)
public:
    PrototypeObject(Runtime& runtime, JSObjectRef object) : DirectObject(runtime, object) {}
};

class ClassDescription : public zk::Object {
public:
    // Throws ErrorResultValue when the instance may no longer be used.
    using Validator = std::function<void(Runtime&, Ravlet::Object&)>;
    enum class Kind { root, builtIn, builtInSubclass, native };

    // Picks the kind from the class and the parent. Stops the program for
    // Object (the class map makes the root itself).
    static Ref<ClassDescription> make(std::string constructorName, const Ref<ClassDescription>& parent,
                                      Validator validator, const ScriptClass& objectClass);
    static Ref<ClassDescription> makeRoot(Validator validator);
    ~ClassDescription() override;

    Kind kind() const { return kind_; }
    const ScriptClass& exportedObjectClass() const { return exportedObjectClass_; }
    // Kept under its old name for callers of the first form.
    const ScriptClass& objectClass() const { return exportedObjectClass_; }
    const std::string& constructorName() const { return constructorName_; }
    const Ref<ClassDescription>& parentClassDescription() const { return parent_; }
    const Validator& validator() const { return validator_; }
    const Ref<ConstructorObject>& constructor() const { return constructor_; }
    const Ref<PrototypeObject>& prototypeObject() const { return prototype_; }
    // The engine prototype, or null before set-up and after invalidation.
    JSObjectRef prototype() const;
    // The engine class of instances; null unless native.
    JSClassRef jsClass() const { return jsClass_; }
    // The bound tables; stop the program before set-up.
    const ClassMembers& instanceMembers() const;
    const ClassMembers& classMembers() const;
    bool isBound() const { return instanceMembers_.has_value(); }

    // Obtains or makes the constructor and prototype in the context and binds
    // the member tables. Parents must be set up first.
    void setUp(Runtime& runtime, JSContextRef context);
    // Invalidates and forgets the constructor and prototype; the tables stay.
    void invalidate();

    // A new engine object of this class: the engine class (when native) and
    // this prototype.
    JSObjectRef makeObject(JSContextRef context) const;

    bool inheritsFromClassDescription(const ClassDescription& other) const;
    std::vector<ClassMembers::Property> inheritedInstanceProperties() const;
    std::vector<ClassMembers::Function> inheritedInstanceFunctions() const;
    std::vector<std::string> inheritedEventNames() const;
    // "<ClassDescription 0x... Name>".
    std::string description() const;

    // --- Member look-up (this class, then its ancestors) ---
    std::optional<PropertyType> instanceProperty(const std::string& name) const;
    std::optional<PropertyType> classProperty(const std::string& name) const;
    const ClassMembers::Function* instanceFunction(const std::string& name) const;
    const ClassMembers::Function* classFunction(const std::string& name) const;

    // Installs the tables on the given objects and stores them.
    void bindMembers(Runtime& runtime, JSContextRef context, Ref<ConstructorObject> constructor,
                     Ref<PrototypeObject> prototype);
    static void installMembers(const ClassMembers& members, Ravlet::Object& target, Runtime& runtime,
                               JSContextRef context);

    // Calls the member function of `thisObject`'s class (the class a
    // registered constructor or prototype stands for); throws ErrorResultValue.
    static JSValueRef invokeFunction(const std::string& name, Runtime& runtime, JSContextRef context,
                                     JSObjectRef thisObject, const std::vector<JSValueRef>& arguments);

    // The constructor name a script class gets when none is registered.
    static std::string exportClassName(const ScriptClass& objectClass);
    // Whether `new` may be used on the class's constructor.
    static bool isConstructible(const ScriptClass& objectClass, Runtime& runtime);
    // The engine's instanceof for native constructors.
    bool isInstance(Runtime& runtime, JSContextRef context, JSValueRef value) const;

private:
    ClassDescription(Kind kind, const ScriptClass& objectClass, std::string constructorName,
                     Ref<ClassDescription> parent, Validator validator);
    void setUpBuiltIn(Runtime& runtime, JSContextRef context);
    void setUpBuiltInSubclass(Runtime& runtime, JSContextRef context);
    void setUpNative(Runtime& runtime, JSContextRef context);
    ClassMembers emptyTable() const;

    Kind kind_;
    Ref<ClassDescription> parent_;
    const ScriptClass& exportedObjectClass_;
    std::string constructorName_;
    Ref<ConstructorObject> constructor_;
    Ref<PrototypeObject> prototype_;
    Validator validator_;
    std::optional<ClassMembers> instanceMembers_;
    std::optional<ClassMembers> classMembers_;
    JSClassRef jsClass_ = nullptr;
};

// The shared engine class of native descriptions for a name and a parent
// engine class, made once per process.
JSClassRef makeJSClass(const std::string& name, JSClassRef parentClass);

// The member name an accessor function stands for: its name without a
// leading "set ".
std::string propertyName(std::string_view accessorName);

} // namespace zk::Ravlet
