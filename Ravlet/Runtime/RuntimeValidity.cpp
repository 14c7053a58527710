// Target validity, compatible objects and assertions.
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

namespace {

// The text of a kept error: an ErrorResultValue's description, any other
// exception's own text.
std::string errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ErrorResultValue& e) {
        return e.description();
    } catch (const NativeError& e) {
        return e.error().localizedDescription;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

bool Bucket::add(const std::vector<Ref<zk::Object>>& objects)
{
    for (const Ref<zk::Object>& object : objects)
        if (add(object) != BucketResult::match)
            return false;
    return true;
}

std::string shortObjectDescription(const zk::Object* object)
{
    if (!object)
        return "nil";
    auto* scriptObject = dynamic_cast<const Ravlet::Object*>(object);
    std::string type = scriptObject ? std::string(scriptObject->scriptClass().name)
                                    : Runtime::demangledTypeName(typeid(*object));
    return "<" + type + ": " + referenceText(object) + ">";
}

void Runtime::requireValidity(const Validatable& target)
{
    Validity validity = target.currentValidity(*this);
    if (validity.kind == Validity::Kind::invalid)
        throw error(ErrorKind::generic, validity.reason);
}

void Runtime::defaultValidator(Runtime& runtime, Ravlet::Object& object)
{
    const ScriptClass& objectClass = object.scriptClass();
    auto refuse = [&](const std::string& message) { throw runtime.error(ErrorKind::generic, message); };
    auto unknownType = [&] { refuse(std::string("Don't know how to validate instance of type ") + objectClass.name); };
    if (const Ref<Ravlet::Object>& global = runtime.globalObject()) {
        ZK_ASSERT(&object.runtime() == &runtime, "an object was validated by another runtime");
        bool isGlobal = runtime.withScriptInvocation("Runtime/validate", [&](JSGlobalContextRef ctx) {
            return JSValueIsEqual(ctx, object.jsObject(), global->jsObject(), nullptr);
        });
        if (isGlobal) {
            if (&objectClass == &DirectObject::classInfo())
                return;
            if (dynamic_cast<ProxyObjectBase*>(&object))
                unknownType();
            refuse("Don't expect non-proxy custom global objects");
        }
    }
    if (auto* generic = dynamic_cast<ProxyObject<zk::Object>*>(&object)) {
        const Ref<zk::Object>& target = generic->target();
        if (auto* validatable = dynamic_cast<const Validatable*>(target.get()))
            runtime.requireValidity(*validatable);
        return;
    }
    if (&objectClass == &DirectObject::classInfo())
        return;
    unknownType();
}

void Runtime::ensureValidScriptingTarget(const zk::Object* target, const ErrorContext& errorContext)
{
    auto* validatable = dynamic_cast<const Validatable*>(target);
    if (!validatable)
        throw error(ErrorKind::generic, "Unable to determine if " + shortObjectDescription(target) +
                                            " is valid since it doesn't conform to Validatable");
    Validity validity = validatable->currentValidity(*this);
    std::exception_ptr kept;
    switch (validity.kind) {
    case Validity::Kind::valid:
        return;
    case Validity::Kind::compatible:
        try {
            checkCompatibleObjects(validity.objects, std::nullopt);
            return;
        } catch (...) {
            kept = std::current_exception();
        }
        break;
    case Validity::Kind::invalid:
        kept = std::make_exception_ptr(error(ErrorKind::generic, validity.reason));
        break;
    }
    throw error(ErrorKind::generic, errorContext() + " accessed on invalidated object: " + errorText(kept));
}

bool Runtime::ensureValidScriptingTarget(const zk::Object* target, zk::Error* error, const ErrorContext& errorContext)
{
    try {
        ensureValidScriptingTarget(target, errorContext);
        return true;
    } catch (const std::exception&) {
        return fail(error, "RVLErrorDomain", 1, errorText(std::current_exception()));
    }
}

void Runtime::ensureValidTarget(const zk::Object* target, const ScriptClass& type, std::string_view member)
{
    ensureValidScriptingTarget(target, [&] { return propertyContext(typeName(type), member); });
}

void Runtime::checkCompatibleObjects(const std::vector<Ref<zk::Object>>& objects,
                                     const std::optional<ValidationCall>& call)
{
    if (objects.size() < 2)
        return;
    auto mixError = [&] {
        std::string descriptions;
        for (size_t i = 0; i < objects.size(); ++i)
            descriptions += (i ? "," : "") + shortObjectDescription(objects[i].get());
        return error(ErrorKind::generic, "Attempted to mix incompatible objects " + descriptions);
    };
    std::unique_ptr<CompatibleObjectsChecker> checker =
        makeCompatibleObjectsChecker_ ? makeCompatibleObjectsChecker_(call) : nullptr;
    if (!checker || !checker->add(objects) || !checker->check(*this, call))
        throw mixError();
}

bool Runtime::checkAssertion(std::type_index fact, const void* value) const
{
    for (const Assertion& a : assertions_.assertions)
        if (a.fact == fact && a.value == value)
            return true;
    return false;
}

void Runtime::throwMessage(std::string_view message)
{
    Runtime* runtime = currentRuntime();
    if (!runtime)
        throw NoRuntime();
    throw runtime->error(ErrorKind::generic, message);
}

} // namespace zk::Ravlet
