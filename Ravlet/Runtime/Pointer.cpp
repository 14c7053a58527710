#include "Ravlet/Runtime/Pointer.h"

#include "Platform/Foundation/Unicode.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <vector>

namespace zk::Ravlet {

JSString::JSString(std::string_view utf8)
{
    std::u16string u = utf16FromUTF8(utf8);
    s_ = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(u.data()), u.size());
}

JSString::~JSString()
{
    if (s_)
        JSStringRelease(s_);
}

std::string JSString::utf8() const { return s_ ? stringFromJSString(s_) : std::string(); }

std::string stringFromJSString(JSStringRef s)
{
    const JSChar* chars = JSStringGetCharactersPtr(s);
    static_assert(sizeof(JSChar) == sizeof(char16_t));
    return utf8FromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(chars), JSStringGetLength(s)));
}

ProtectedValue::ProtectedValue(JSGlobalContextRef context, JSValueRef value) : context_(context), value_(value)
{
    JSGlobalContextRetain(context_);
    JSValueProtect(context_, value_);
}

ProtectedValue& ProtectedValue::operator=(ProtectedValue&& o) noexcept
{
    if (this != &o) {
        reset();
        context_ = std::exchange(o.context_, nullptr);
        value_ = std::exchange(o.value_, nullptr);
    }
    return *this;
}

void ProtectedValue::reset()
{
    if (!value_)
        return;
    JSGlobalContextRef c = std::exchange(context_, nullptr);
    JSValueUnprotect(c, std::exchange(value_, nullptr));
    JSGlobalContextRelease(c);
}

JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, std::string_view name, JSValueRef* exception)
{
    JSString key(name);
    return JSObjectGetProperty(ctx, object, key.get(), exception);
}

std::string referenceText(const void* ref)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", ref);
    return buffer;
}

void GlobalContext::reset()
{
    if (c_)
        JSGlobalContextRelease(std::exchange(c_, nullptr));
}

} // namespace zk::Ravlet
