#include "Ravlet/Runtime/ClassDescription.h"

#include "Ravlet/Runtime/ArrayObject.h"
#include "Ravlet/Runtime/ClassMap.h"
#include "Ravlet/Runtime/ErrorObject.h"
#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/ObjectMap.h"
#include "Ravlet/Runtime/PropertyDescriptor.h"
#include "Ravlet/Runtime/ProxyObject.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace zk::Ravlet {

namespace {


Log& bindingLog() { return Log::exportBindingChannel(); }

bool isBuiltInClass(const ScriptClass& c)
{
    return &c == &ArrayObject::classInfo() || &c == &Function::classInfo() || &c == &Promise::classInfo() ||
           &c == &ErrorObject::classInfo();
}

std::string lastComponent(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// --- Callbacks of the shared engine classes ---

// The description standing for an engine object's class, and what the
// object is to it.
struct Identified {
    Ref<ClassDescription> description;
    ObjectData data;
};

std::optional<Identified> identify(Runtime& runtime, JSContextRef context, JSObjectRef object)
{
    ObjectData data = runtime.objectData(object, context, DirectObject::classInfo(), [] { return "identify object"; });
    if (data.kind == ObjectData::Kind::other)
        return std::nullopt;
    return Identified{runtime.classMap().classDescription(data.dispatchClass()), data};
}

bool hasInstanceCallback(JSContextRef ctx, JSObjectRef constructor, JSValueRef candidate, JSValueRef* exception)
{
    if (!ctx || !constructor)
        return false;
    return Runtime::fromCallbackContextBool(ctx, exception, [&](Runtime& runtime, JSContextRef context) {
        std::optional<Identified> c = identify(runtime, context, constructor);
        if (!c || c->data.kind != ObjectData::Kind::constructorClass)
            return false;
        return c->description->isInstance(runtime, context, candidate);
    });
}

JSValueRef convertToTypeCallback(JSContextRef ctx, JSObjectRef object, JSType type, JSValueRef* exception)
{
    if (!ctx || !object)
        return nullptr;
    // Numbers and strings come from the text form; an object converts to
    // itself; every other wanted type has its fixed answer.
    switch (type) {
    case kJSTypeNull: return JSValueMakeNull(ctx);
    case kJSTypeBoolean: return JSValueMakeBoolean(ctx, true);
    case kJSTypeObject: return object;
    case kJSTypeString:
    case kJSTypeNumber: break;
    default: return JSValueMakeUndefined(ctx);
    }
    return Runtime::fromCallbackContext(ctx, exception, [&](Runtime& runtime, JSContextRef context) -> JSValueRef {
        std::string text;
        try {
            // A registered instance is looked up without the conversion's
            // validity check, so that an invalid one still shows its class.
            std::optional<Identified> found;
            if (std::optional<ObjectData> direct = runtime.objectMap().directEntry(object))
                found = Identified{runtime.classMap().classDescription(direct->dispatchClass()), *direct};
            else
                found = identify(runtime, context, object);
            if (!found) {
                text = "[object Object]";
            } else if (found->data.kind == ObjectData::Kind::constructorClass) {
                text = "[object " + ClassDescription::exportClassName(*found->data.cls) + "Constructor]";
            } else if (found->data.kind == ObjectData::Kind::constructorPrototype) {
                text = "[object " + found->description->constructorName() + "Prototype]";
            } else {
                text = "[object " + found->description->constructorName();
                try {
                    if (const auto& validator = found->description->validator())
                        validator(runtime, *found->data.object);
                    if (std::optional<std::string> d = found->data.object->scriptDescription(); d && !d->empty())
                        text += ": " + *d;
                } catch (const ErrorResultValue& e) {
                    text += ": INVALID " + errorMessage(e);
                }
                text += "]";
            }
        } catch (const ErrorResultValue&) {
            // An invalidated instance: its zombie names the class.
            text = "[object INVALID]";
        }
        JSString s(text);
        return JSValueMakeString(context, s.get());
    });
}

JSObjectRef callAsConstructorCallback(JSContextRef ctx, JSObjectRef constructor, size_t argumentCount,
                                      const JSValueRef arguments[], JSValueRef* exception)
{
    if (!ctx || !constructor || (argumentCount && !arguments))
        return nullptr;
    JSValueRef result = Runtime::fromCallbackContext(ctx, exception, [&](Runtime& runtime, JSContextRef context) {
        std::vector<JSValueRef> values(arguments, arguments + argumentCount);
        return ClassDescription::invokeFunction("constructInstance", runtime, context, constructor, values);
    });
    if (!result)
        return nullptr;
    return JSValueToObject(ctx, result, exception);
}

JSClassRef sharedClass(const char* name, bool constructor, bool constructible)
{
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.convertToType = convertToTypeCallback;
    if (constructor)
        definition.hasInstance = hasInstanceCallback;
    if (constructible)
        definition.callAsConstructor = callAsConstructorCallback;
    JSClassRef c = JSClassCreate(&definition);
    ZK_ASSERT(c, "the engine could not create a class");
    return c;
}

JSClassRef prototypeClass()
{
    static JSClassRef c = sharedClass("Prototype", false, false);
    return c;
}

JSClassRef constructorClass()
{
    static JSClassRef c = sharedClass("Constructor", true, false);
    return c;
}

JSClassRef constructibleConstructorClass()
{
    static JSClassRef c = sharedClass("Constructor", true, true);
    return c;
}

void defineValueProperty(Ravlet::Object& object, const std::string& name, const NativeValue& value)
{
    object.defineProperty(name, {{JSPropertyDescriptorValueKey, value},
                                 {JSPropertyDescriptorWritableKey, NativeValue(false)},
                                 {JSPropertyDescriptorEnumerableKey, NativeValue(false)},
                                 {JSPropertyDescriptorConfigurableKey, NativeValue(true)}});
}

} // namespace

JSClassRef makeJSClass(const std::string& name, JSClassRef parentClass)
{
    // Shared by every runtime of the process and never released.
    static std::mutex* lock = new std::mutex;
    static auto* cache = new std::map<std::pair<std::string, JSClassRef>, JSClassRef>;
    std::lock_guard<std::mutex> guard(*lock);
    auto key = std::make_pair(name, parentClass);
    if (auto it = cache->find(key); it != cache->end())
        return it->second;
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.version = 0;
    definition.attributes = kJSClassAttributeNone;
    definition.className = name.c_str(); // copied by the engine
    definition.parentClass = parentClass;
    definition.hasInstance = hasInstanceCallback;
    definition.convertToType = convertToTypeCallback;
    JSClassRef c = JSClassCreate(&definition);
    ZK_ASSERT(c, "the engine could not create a class");
    cache->emplace(key, c);
    return c;
}

std::string propertyName(std::string_view accessorName)
{
    if (accessorName.substr(0, 4) == "set ")
        accessorName.remove_prefix(4);
    return std::string(accessorName);
}

RVL_DEFINE_SCRIPT_CLASS(PrototypeObject, DirectObject, nullptr)

ClassDescription::ClassDescription(Kind kind, const ScriptClass& objectClass, std::string constructorName,
                                   Ref<ClassDescription> parent, Validator validator)
    : kind_(kind), parent_(std::move(parent)), exportedObjectClass_(objectClass),
      constructorName_(std::move(constructorName)), validator_(std::move(validator))
{
    RVL_LOG(bindingLog(), 1, "  parentClassDescription " + (parent_ ? parent_->description() : std::string("nil")));
}

ClassDescription::~ClassDescription() = default;

Ref<ClassDescription> ClassDescription::makeRoot(Validator validator)
{
    return Ref<ClassDescription>(
        new ClassDescription(Kind::root, Ravlet::Object::classInfo(), "Object", nullptr, std::move(validator)));
}

Ref<ClassDescription> ClassDescription::make(std::string constructorName, const Ref<ClassDescription>& parent,
                                             Validator validator, const ScriptClass& objectClass)
{
    ZK_ASSERT(objectClass.isScriptClass() && &objectClass != &Ravlet::Object::classInfo(),
              "a class description was asked for Object or a class that is not a script class");
    ZK_ASSERT(parent, "a class description needs a parent");
    Kind kind = Kind::native;
    if (isBuiltInClass(objectClass))
        kind = Kind::builtIn;
    else if (&parent->exportedObjectClass() != &Ravlet::Object::classInfo() &&
             (parent->kind() == Kind::root || parent->kind() == Kind::builtIn || parent->kind() == Kind::builtInSubclass))
        kind = Kind::builtInSubclass;
    if (kind != Kind::builtInSubclass)
        RVL_LOG(bindingLog(), 1, "  constructor name " + constructorName);
    JSClassRef jsClass = nullptr;
    if (kind == Kind::native)
        jsClass = makeJSClass(constructorName, parent->kind() == Kind::native ? parent->jsClass() : nullptr);
    Ref<ClassDescription> d(new ClassDescription(kind, objectClass, std::move(constructorName), parent, std::move(validator)));
    d->jsClass_ = jsClass;
    return d;
}

JSObjectRef ClassDescription::prototype() const
{
    return prototype_ && prototype_->valid() ? prototype_->jsObject() : nullptr;
}

const ClassMembers& ClassDescription::instanceMembers() const
{
    ZK_ASSERT(instanceMembers_, "member tables asked for before set-up");
    return *instanceMembers_;
}

const ClassMembers& ClassDescription::classMembers() const
{
    ZK_ASSERT(classMembers_, "member tables asked for before set-up");
    return *classMembers_;
}

ClassMembers ClassDescription::emptyTable() const { return ClassMembers(&exportedObjectClass_, std::nullopt, {}); }

void ClassDescription::setUp(Runtime& runtime, JSContextRef context)
{
    switch (kind_) {
    case Kind::root:
    case Kind::builtIn:
        setUpBuiltIn(runtime, context);
        break;
    case Kind::builtInSubclass:
        setUpBuiltInSubclass(runtime, context);
        break;
    case Kind::native:
        setUpNative(runtime, context);
        break;
    }
}

void ClassDescription::setUpBuiltIn(Runtime& runtime, JSContextRef context)
{
    auto [prototype, constructor] = runtime.constructorObject(context, constructorName_, exportedObjectClass_);
    bindMembers(runtime, context, constructor, prototype);
}

void ClassDescription::setUpBuiltInSubclass(Runtime& runtime, JSContextRef context)
{
    ZK_ASSERT(!constructorName_.empty() && parent_, "a built-in subclass needs a name and a parent");
    std::string x = lastComponent(constructorName_);
    const std::string& p = parent_->constructorName();
    // The parent's constructor runs on the new object with no arguments; the
    // declaration also defines a global function named x.
    std::string source = "function " + x + "() {\n  " + p + ".call(this);\n}\n" + x + ".prototype = Object.create(" +
                         p + ".prototype);\n" + x + ".prototype.constructor = " + x + ";\n" + x + ";\n";
    JSObjectRef constructorObject = runtime.withScriptInvocation("Runtime/ClassDescription", [&](JSGlobalContextRef ctx) {
        JSString script(source);
        JSValueRef exception = nullptr;
        JSValueRef result = JSEvaluateScript(ctx, script.get(), nullptr, nullptr, 1, &exception);
        ZK_ASSERT(result && !exception && JSValueIsObject(ctx, result), "a built-in subclass could not be defined");
        return JSValueToObject(ctx, result, nullptr);
    });
    JSValueRef proto = getProperty(context, constructorObject, "prototype", nullptr);
    ZK_ASSERT(proto && JSValueIsObject(context, proto), "a built-in subclass has no prototype");
    auto constructor = dynamicRefCast<ConstructorObject>(
        exportedObjectClass_.constructorClass().make(runtime, constructorObject));
    ZK_ASSERT(constructor, "a constructor class is not a ConstructorObject");
    bindMembers(runtime, context, constructor,
                zk::make<PrototypeObject>(runtime, JSValueToObject(context, proto, nullptr)));
}

void ClassDescription::setUpNative(Runtime& runtime, JSContextRef context)
{
    ZK_ASSERT(parent_ && parent_->prototype(), "a native class is set up before its parent");
    JSObjectRef prototypeObject = JSObjectMake(context, prototypeClass(), nullptr);
    ZK_ASSERT(prototypeObject, "the engine could not make a prototype");
    auto prototype = zk::make<PrototypeObject>(runtime, prototypeObject);

    JSClassRef ctorClass = isConstructible(exportedObjectClass_, runtime) ? constructibleConstructorClass()
                                                                          : constructorClass();
    JSObjectRef constructorObject = JSObjectMake(context, ctorClass, nullptr);
    ZK_ASSERT(constructorObject, "the engine could not make a constructor");
    auto constructor =
        dynamicRefCast<ConstructorObject>(exportedObjectClass_.constructorClass().make(runtime, constructorObject));
    ZK_ASSERT(constructor, "a constructor class is not a ConstructorObject");

    defineValueProperty(*constructor, "name", NativeValue(constructorName_));
    defineValueProperty(*prototype, "constructor", NativeValue(Ref<zk::Object>(constructor)));
    defineValueProperty(*constructor, "prototype", NativeValue(Ref<zk::Object>(prototype)));
    JSObjectSetPrototype(context, prototypeObject, parent_->prototype());
    bindMembers(runtime, context, constructor, prototype);
}

void ClassDescription::bindMembers(Runtime& runtime, JSContextRef context, Ref<ConstructorObject> constructor,
                                   Ref<PrototypeObject> prototype)
{
    if (prototype) {
        RVL_LOG(bindingLog(), 1, "  >>> binding prototype for " + description());
        const ClassMembers* table = runtime.lookup(exportedObjectClass_);
        instanceMembers_ = table ? *table : emptyTable();
        installMembers(*instanceMembers_, *prototype, runtime, context);
        RVL_LOG(bindingLog(), 1, "  <<< binding prototype for " + description());
    } else {
        instanceMembers_ = emptyTable();
    }
    if (constructor) {
        RVL_LOG(bindingLog(), 1, "  >>> binding constructor " + description());
        const ClassMembers* table = runtime.lookup(constructor->scriptClass());
        classMembers_ = table ? *table : emptyTable();
        installMembers(*classMembers_, *constructor, runtime, context);
        RVL_LOG(bindingLog(), 1, "  <<< binding constructor " + description());
    } else {
        classMembers_ = emptyTable();
    }
    constructor_ = std::move(constructor);
    prototype_ = std::move(prototype);
}

void ClassDescription::installMembers(const ClassMembers& members, Ravlet::Object& target, Runtime& runtime,
                                      JSContextRef context)
{
    // Later definitions replace earlier ones of the same name: a function
    // wins over a derived property, which wins over a plain property.
    for (const auto& p : members.properties.all()) {
        RVL_LOG(bindingLog(), 1, "  property " + p.name);
        runtime.defineAccessorProperty(context, target, p);
    }
    for (const auto& p : members.derivedProperties.all()) {
        RVL_LOG(bindingLog(), 1, "  derived property " + p.name);
        runtime.defineAccessorProperty_v2(context, target, p);
    }
    for (const auto& f : members.functions.all()) {
        RVL_LOG(bindingLog(), 1, "  function " + f.name);
        runtime.defineReadOnlyAccessorProperty(context, target, f);
    }
}

void ClassDescription::invalidate()
{
    if (prototype_) {
        if (prototype_->valid())
            prototype_->invalidate();
        prototype_.reset();
    }
    if (constructor_) {
        if (constructor_->valid())
            constructor_->invalidate();
        constructor_.reset();
    }
}

JSObjectRef ClassDescription::makeObject(JSContextRef context) const
{
    ZK_ASSERT(prototype(), "an instance was made of a class without a prototype");
    JSObjectRef object = JSObjectMake(context, jsClass_, nullptr);
    ZK_ASSERT(object, "the engine could not make an object");
    JSObjectSetPrototype(context, object, prototype());
    return object;
}

bool ClassDescription::inheritsFromClassDescription(const ClassDescription& other) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get())
        if (d == &other)
            return true;
    return false;
}

std::vector<ClassMembers::Property> ClassDescription::inheritedInstanceProperties() const
{
    std::vector<ClassMembers::Property> out = parent_ ? parent_->inheritedInstanceProperties()
                                                      : std::vector<ClassMembers::Property>();
    const auto& own = instanceMembers().properties.all();
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

std::vector<ClassMembers::Function> ClassDescription::inheritedInstanceFunctions() const
{
    std::vector<ClassMembers::Function> out = parent_ ? parent_->inheritedInstanceFunctions()
                                                      : std::vector<ClassMembers::Function>();
    const auto& own = instanceMembers().functions.all();
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

std::vector<std::string> ClassDescription::inheritedEventNames() const
{
    std::vector<std::string> names;
    for (const ClassDescription* d = this; d; d = d->parent_.get())
        for (const auto& e : d->instanceMembers().events.all())
            names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ClassDescription::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    return "<ClassDescription " + std::string(address) + " " + constructorName_ + ">";
}

std::optional<PropertyType> ClassDescription::instanceProperty(const std::string& name) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get()) {
        const ClassMembers& table = d->instanceMembers();
        if (const auto* p = table.properties.find(name))
            return PropertyType(*p);
        if (const auto* p = table.derivedProperties.find(name))
            return PropertyType(*p);
    }
    return std::nullopt;
}

std::optional<PropertyType> ClassDescription::classProperty(const std::string& name) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get()) {
        const ClassMembers& table = d->classMembers();
        if (const auto* p = table.properties.find(name))
            return PropertyType(*p);
        if (const auto* p = table.derivedProperties.find(name))
            return PropertyType(*p);
    }
    return std::nullopt;
}

const ClassMembers::Function* ClassDescription::instanceFunction(const std::string& name) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get())
        if (const auto* f = d->instanceMembers().functions.find(name))
            return f;
    return nullptr;
}

const ClassMembers::Function* ClassDescription::classFunction(const std::string& name) const
{
    for (const ClassDescription* d = this; d; d = d->parent_.get())
        if (const auto* f = d->classMembers().functions.find(name))
            return f;
    return nullptr;
}

std::string ClassDescription::exportClassName(const ScriptClass& objectClass)
{
    if (objectClass.exportName)
        return objectClass.exportName;
    if (objectClass.isProxyClass() && objectClass.targetClass)
        return objectClass.targetClass->name;
    return objectClass.name;
}

bool ClassDescription::isConstructible(const ScriptClass& objectClass, Runtime& runtime)
{
    const ClassMembers* table = runtime.lookup(objectClass.constructorClass());
    return table && table->functions.find("constructInstance");
}

bool ClassDescription::isInstance(Runtime& runtime, JSContextRef context, JSValueRef value) const
{
    if (!JSValueIsObject(context, value))
        return false;
    std::optional<Identified> found = identify(runtime, context, JSValueToObject(context, value, nullptr));
    return found && found->data.kind == ObjectData::Kind::instance &&
           found->description->inheritsFromClassDescription(*this);
}

JSValueRef ClassDescription::invokeFunction(const std::string& name, Runtime& runtime, JSContextRef context,
                                            JSObjectRef thisObject, const std::vector<JSValueRef>& arguments)
{
    for (JSValueRef a : arguments)
        ZK_ASSERT(a, "the engine passed a null argument");
    ObjectData data = runtime.objectData(thisObject, context, DirectObject::classInfo(), [&] {
        return "invoke function \"" + name + "\"";
    });
    const Ref<ClassDescription>& description = runtime.classMap().classDescription(data.dispatchClass());
    if (data.kind == ObjectData::Kind::constructorPrototype)
        throw runtime.error(Runtime::ErrorKind::generic, "Attempted to call native function \"" + name +
                                                             "\" directly on prototype for " +
                                                             description->constructorName() + ".");
    const ClassMembers::Function* f = data.kind == ObjectData::Kind::constructorClass
                                          ? description->classFunction(name)
                                          : description->instanceFunction(name);
    if (!f)
        throw runtime.error(Runtime::ErrorKind::generic, "Attempted to call native function \"" + name +
                                                             "\" on an instance that doesn't have that function.");
    if (f->deprecated)
        runtime.warnDeprecatedFunction(f->documentation.memberIdentifier, *data.object, name);
    return f->invoke(runtime, context, *data.object, arguments);
}

} // namespace zk::Ravlet
