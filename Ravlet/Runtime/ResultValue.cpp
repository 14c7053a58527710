#include "Ravlet/Runtime/Value.h"

#include "Ravlet/Runtime/Runtime.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>

namespace zk::Ravlet {

namespace {

// A string quoted and escaped as JSON writers do it, "/" included.
std::string jsonQuoted(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out.push_back(char(c));
            }
        }
    }
    return out + "\"";
}

} // namespace

std::optional<std::string> ResultValue::sourceRepresentation() const
{
    if (isNull())
        return std::nullopt;
    if (isBool())
        return toBool() ? "true" : "false";
    if (isNumber())
        return description();
    if (isString())
        return jsonQuoted(toString());
    if (isArray()) {
        auto object = dynamic_cast<const Ravlet::Object*>(this);
        if (!object)
            return std::nullopt;
        double length = 0;
        try {
            length = object->get("length")->toNumber();
        } catch (const ErrorResultValue&) {
            return "[]";
        }
        std::string joined;
        Runtime& runtime = object->runtime();
        for (double i = 0; i < length; ++i) {
            std::optional<std::string> element;
            bool failed = runtime.withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
                JSValueRef exception = nullptr;
                JSValueRef v = JSObjectGetPropertyAtIndex(ctx, object->jsObject(), unsigned(i), &exception);
                if (!v || exception)
                    return true;
                element = runtime.makeResultValue(v, ctx, DirectObject::classInfo(), [] { return "element"; })
                              ->sourceRepresentation();
                return false;
            });
            if (failed)
                return "[]";
            joined += (i > 0 ? ", " : "") + element.value_or("{}");
        }
        return "[" + joined + "]";
    }
    if (isObject())
        return "{}";
    return std::nullopt;
}

} // namespace zk::Ravlet
