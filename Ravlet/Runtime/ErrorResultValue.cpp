#include "Ravlet/Runtime/ErrorResultValue.h"

#include "Ravlet/Runtime/ErrorObject.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

std::string SourceLocation::description() const
{
    // The URL's path: what follows the scheme and authority, up to a query.
    std::string path = url;
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
        auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    } else if (auto colon = path.find(':'); colon != std::string::npos && path.find('/') > colon) {
        path = path.substr(colon + 1);
    }
    if (auto q = path.find_first_of("?#"); q != std::string::npos)
        path.resize(q);
    return path + ":" + std::to_string(line);
}

namespace {

Ref<ResultValue> wrapException(JSContextRef context, JSValueRef exception)
{
    JSGlobalContextRef global = JSContextGetGlobalContext(context);
    ZK_ASSERT(global, "No global context found for a JSContextRef?");
    if (exception) {
        try {
            return Value::make(context, exception);
        } catch (...) {
        }
    }
    Ref<Runtime> runtime = Runtime::runtimeForGlobalContext(global);
    ZK_ASSERT(runtime && runtime->nullValue(), "no runtime with a null value for a script context");
    return runtime->nullValue();
}

} // namespace

ErrorResultValue::ErrorResultValue(Ref<ResultValue> value) : value_(std::move(value))
{
    ZK_ASSERT(value_);
}

const char* ErrorResultValue::what() const noexcept
{
    // Described on demand, and only while the engine can still be entered.
    if (what_.empty()) {
        auto value = dynamic_cast<const Value*>(value_.get());
        try {
            what_ = value && value->valid() && value->runtime().isValid() ? description() : "script error";
        } catch (...) {
            what_ = "script error";
        }
    }
    return what_.c_str();
}

ErrorResultValue::ErrorResultValue(JSContextRef context, JSValueRef exception)
    : ErrorResultValue(wrapException(context, exception))
{
}

std::string ErrorResultValue::description() const
{
    std::string s = value_->description();
    if (auto location = sourceLocation())
        s += " " + location->description();
    return s;
}

std::optional<SourceLocation> ErrorResultValue::sourceLocation() const
{
    if (auto error = dynamic_cast<const ErrorObject*>(value_.get()); error && error->valid())
        return error->sourceLocation();
    return std::nullopt;
}

std::string errorMessage(const ErrorResultValue& e)
{
    if (auto object = dynamicRefCast<Ravlet::Object>(e.scriptValue()); object && object->valid()) {
        try {
            Ref<Value> message = object->get("message");
            if (message->isString())
                return message->toString();
        } catch (const ErrorResultValue&) {
        }
    }
    return e.description();
}

} // namespace zk::Ravlet
