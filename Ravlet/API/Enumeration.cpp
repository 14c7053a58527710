#include "Ravlet/API/Enumeration.h"

#include "Ravlet/API/Binding.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

using namespace binding;

const char* EnumCases::nameOf(int64_t value) const
{
    for (const Case& c : cases)
        if (c.value == value)
            return c.name;
    return nullptr;
}

std::optional<std::string> EnumValueObject::scriptDescription() const
{
    const char* name = enumCases().nameOf(value);
    return name ? std::string(name) : std::to_string(value);
}

Ref<EnumValueObject> EnumValueConstructor::lookupCase(Runtime& runtime, const ScriptClass& caseClass, int64_t value)
{
    if (auto it = cases_.find(value); it != cases_.end())
        return it->second;
    Ref<EnumValueObject> c = dynamicRefCast<EnumValueObject>(runtime.makeInstance(caseClass));
    ZK_ASSERT(c, "an enumeration's case class makes no case objects");
    c->value = value;
    cases_[value] = c;
    return c;
}

namespace {

EnumValueConstructor* constructorFor(Runtime& runtime, const ScriptClass& caseClass)
{
    Ref<ClassDescription> description = runtime.classDescriptionIfRegistered(caseClass);
    if (!description)
        return nullptr;
    return dynamic_cast<EnumValueConstructor*>(description->constructor().get());
}

} // namespace

JSValueRef enumerationValue(Runtime& runtime, JSContextRef context, const ScriptClass& caseClass, int64_t value)
{
    EnumValueConstructor* constructor = constructorFor(runtime, caseClass);
    if (!constructor)
        return JSValueMakeUndefined(context);
    return constructor->lookupCase(runtime, caseClass, value)->js();
}

int64_t enumerationArgument(Runtime& runtime, JSContextRef context, JSValueRef value, const ScriptClass& caseClass,
                            const ErrorContext& errorContext)
{
    runtime.requireNonNull(value, context, errorContext);
    if (JSValueIsObject(context, value)) {
        Ref<Ravlet::Object> object = runtime.objectValue(JSValueToObject(context, value, nullptr), context,
                                                         DirectObject::classInfo(), errorContext);
        if (object->scriptClass().isSubclass(caseClass))
            return static_cast<EnumValueObject&>(*object).value;
    }
    throw runtime.error(Runtime::ErrorKind::generic, std::string("Cannot convert value to ") + caseClass.name);
}

ClassMembers enumerationConstructorMembers(const char* key, const ScriptClass& constructorClass,
                                           const ScriptClass& caseClass, const EnumCases& cases)
{
    Table table(key, constructorClass);
    // Constructor objects are always valid targets: the class-side members
    // check nothing before they answer.
    for (const EnumCases::Case& c : cases.cases) {
        int64_t value = c.value;
        table.property(c.name, classType(caseClass), [&caseClass, value](Runtime& r, JSContextRef ctx, Ravlet::Object&) {
            return enumerationValue(r, ctx, caseClass, value);
        });
    }
    table.property("all", Runtime::getArrayTypeInfo(caseClass),
                   [&caseClass, &cases](Runtime& r, JSContextRef ctx, Ravlet::Object&) {
                       std::vector<JSValueRef> values;
                       for (const EnumCases::Case& c : cases.cases)
                           values.push_back(enumerationValue(r, ctx, caseClass, c.value));
                       JSValueRef exception = nullptr;
                       JSObjectRef array = JSObjectMakeArray(ctx, values.size(), values.data(), &exception);
                       if (!array)
                           throw ErrorResultValue(ctx, exception);
                       return JSValueRef(array);
                   });
    return table.build();
}

} // namespace zk::Ravlet
