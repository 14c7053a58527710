#include "Ravlet/Runtime/Pointer.h"

#include <cstdio>
#include <vector>

namespace zk::Ravlet {

namespace {

// Decodes UTF-8 into UTF-16; malformed sequences become U+FFFD.
std::u16string utf16FromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 || (c >> 4) == 0xE || (c >> 3) == 0x1E) {
            size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
            char32_t v = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
            bool ok = i + n <= s.size();
            for (size_t k = 1; ok && k < n; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                ok = (cc >> 6) == 0x2;
                v = (v << 6) | (cc & 0x3F);
            }
            static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= minimum[n] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                len = n;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

JSString::JSString(std::string_view utf8)
{
    std::u16string u = utf16FromUtf8(utf8);
    s_ = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(u.data()), u.size());
}

std::string JSString::utf8() const { return s_ ? stringFromJSString(s_) : std::string(); }

std::string stringFromJSString(JSStringRef s)
{
    const JSChar* chars = JSStringGetCharactersPtr(s);
    size_t n = JSStringGetLength(s);
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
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

} // namespace zk::Ravlet
