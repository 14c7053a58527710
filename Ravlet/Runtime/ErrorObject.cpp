#include "Ravlet/Runtime/ErrorObject.h"

#include "Ravlet/Runtime/Runtime.h"

#include <cmath>

namespace zk::Ravlet {

RVL_DEFINE_SCRIPT_CLASS(ErrorObject, DirectObject, "Error")
RVL_DEFINE_SCRIPT_CLASS(CachedDescriptionErrorObject, ErrorObject, nullptr)

std::optional<std::string> ErrorObject::message() const
{
    try {
        return get("message")->toString();
    } catch (const ErrorResultValue&) {
        return std::nullopt;
    }
}

std::optional<SourceLocation> ErrorObject::sourceLocation() const
{
    if (!runtime().isValid())
        return std::nullopt;
    try {
        // A missing property reads as the text "undefined", a relative URL.
        std::string url = get("sourceURL")->toString();
        if (url.empty())
            return std::nullopt;
        // Only a number is read: converting anything else would make a
        // further error whose description asks for its own location.
        Ref<Value> lineValue = get("line");
        if (!lineValue->isNumber())
            return std::nullopt;
        double line = lineValue->toNumber();
        if (!std::isfinite(line) || line >= 9223372036854775808.0 || line < -9223372036854775808.0)
            return std::nullopt;
        return SourceLocation{url, int64_t(std::trunc(line))};
    } catch (const ErrorResultValue&) {
        return std::nullopt;
    }
}

CachedDescriptionErrorObject::CachedDescriptionErrorObject(Runtime& runtime, JSObjectRef object)
    : ErrorObject(runtime, object)
{
    cachedDescription_ = Value::makeDescription();
}

std::string CachedDescriptionErrorObject::makeDescription() const
{
    return cachedDescription_ ? *cachedDescription_ : Value::makeDescription();
}

} // namespace zk::Ravlet
