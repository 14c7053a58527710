#include "Ravlet/API/Binding.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet::binding {

void throwWrongType(Runtime& runtime, JSContextRef context, JSValueRef value, const std::string& expectedTypeName,
                    const ErrorContext& errorContext)
{
    throw runtime.error(Runtime::ErrorKind::generic, errorContext() + " requires a value of type " + expectedTypeName +
                                                         ", but was given a value of type " +
                                                         runtime.typeName(value, context));
}

Ref<Ravlet::Object> objectOrNull(Runtime& runtime, JSContextRef context, JSValueRef value,
                                 const ErrorContext& errorContext)
{
    if (!JSValueIsObject(context, value))
        return nullptr;
    return runtime.objectValue(JSValueToObject(context, value, nullptr), context, DirectObject::classInfo(),
                               errorContext);
}

Ref<Ravlet::Object> nonNullObject(Runtime& runtime, JSContextRef context, JSValueRef value,
                                  const ErrorContext& errorContext)
{
    runtime.requireNonNull(value, context, errorContext);
    return runtime.objectValue(JSValueToObject(context, value, nullptr), context, DirectObject::classInfo(),
                               errorContext);
}

NativeValue object(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    runtime.requireNonNull(value, context, errorContext);
    return runtime.tryConvertJSValueToNative(value, context, errorContext);
}

JSValueRef result(JSContextRef context, const std::string& value)
{
    JSString s(value);
    return JSValueMakeString(context, s.get());
}

ClassMembers::TypeFunction valueType(const char* name, bool optional)
{
    return [name, optional](Runtime&) {
        std::string plain = name;
        std::string markdown = "`" + plain + "`";
        if (optional) {
            plain += " or null";
            markdown += " or `null`";
        }
        return TypeInfo{{TypeInfo::Shape::value, nullptr}, optional, plain, markdown};
    };
}

ClassMembers::TypeFunction classType(const ScriptClass& type, bool optional)
{
    return optional ? Runtime::getOptionalTypeInfo(type) : Runtime::getTypeInfo(type);
}

namespace {
const ClassMembers::Documentation::Container documentationContainer{"com.varoworks.framework.Ravlet",
                                                                    "Ravlet-Interfaces"};
} // namespace

ClassMembers::Documentation Table::documentation(const std::string& member) const
{
    return documentationContainer[key_ + "." + member];
}

Table& Table::property(std::string name, ClassMembers::TypeFunction type, ClassMembers::Getter getter,
                       ClassMembers::Setter setter)
{
    ClassMembers::Property p;
    p.documentation = documentation(name);
    p.name = std::move(name);
    p.type = std::move(type);
    p.getter = std::move(getter);
    p.setter = std::move(setter);
    members_.emplace_back(std::move(p));
    return *this;
}

Table& Table::function(std::string name, std::vector<ClassMembers::Function::Argument> arguments,
                       ClassMembers::TypeFunction returnType, ClassMembers::Call call, bool variadic, bool deprecated)
{
    ClassMembers::Function f;
    f.documentation = documentation(name);
    f.name = std::move(name);
    f.arguments = std::move(arguments);
    f.returnType = std::move(returnType);
    f.invoke = std::move(call);
    f.variadic = variadic;
    f.deprecated = deprecated;
    members_.emplace_back(std::move(f));
    return *this;
}

ClassMembers Table::build() const
{
    return ClassMembers(objectClass_, documentationContainer[key_], members_);
}

Ref<Function> functionValue(Runtime& r, JSContextRef c, JSValueRef value, bool optional, const ErrorContext& context)
{
    if (optional && isAbsent(c, value))
        return nullptr;
    r.requireNonNull(value, c, context);
    if (JSValueIsObject(c, value)) {
        JSObjectRef object = JSValueToObject(c, value, nullptr);
        if (JSObjectIsFunction(c, object))
            if (Ref<Function> f = dynamicRefCast<Function>(r.objectValue(object, c, Function::classInfo(), context)))
                return f;
    }
    throwWrongType(r, c, value, "Function", context);
}

} // namespace zk::Ravlet::binding
