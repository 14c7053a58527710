#pragma once
// Engine references and the small RAII holders around them.
//
// Pointer<Tag> is a typed, non-owning engine reference: the tag only keeps a
// context from being passed where a value is expected. The holders own what
// they hold: JSString releases its engine string, ProtectedValue keeps one
// JSValueProtect of a value (in a context it retains) for as long as it lives.

#include "Ravlet/Runtime/EngineReferences.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zk::Ravlet {

struct JSValueType {};
struct JSObjectType {};
struct JSStringType {};
struct JSContextType {};
struct JSGlobalContextType {};

template <class Tag>
struct Pointer {
    const void* ref = nullptr;

    friend bool operator==(Pointer a, Pointer b) { return a.ref == b.ref; }
};

// An owned engine string.
class JSString {
public:
    JSString() = default;
    // Takes over a string that the caller owns (a ...Copy or ...Create result).
    static JSString adopt(JSStringRef s) { JSString r; r.s_ = s; return r; }
    // UTF-8 in, exact UTF-16 inside; embedded NUL characters are kept.
    explicit JSString(std::string_view utf8);
    JSString(const JSString&) = delete;
    JSString& operator=(const JSString&) = delete;
    JSString(JSString&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    JSString& operator=(JSString&& o) noexcept { std::swap(s_, o.s_); return *this; }
    ~JSString();

    JSStringRef get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }
    std::string utf8() const;

private:
    JSStringRef s_ = nullptr;
};

// UTF-8 text of an engine string (lone surrogates become U+FFFD).
std::string stringFromJSString(JSStringRef s);

// A value kept alive in the engine: one protect and one context retain.
class ProtectedValue {
public:
    ProtectedValue() = default;
    ProtectedValue(JSGlobalContextRef context, JSValueRef value);
    ProtectedValue(const ProtectedValue&) = delete;
    ProtectedValue& operator=(const ProtectedValue&) = delete;
    ProtectedValue(ProtectedValue&& o) noexcept
        : context_(std::exchange(o.context_, nullptr)), value_(std::exchange(o.value_, nullptr)) {}
    ProtectedValue& operator=(ProtectedValue&& o) noexcept;
    ~ProtectedValue() { reset(); }

    JSValueRef get() const { return value_; }
    JSObjectRef object() const { return const_cast<JSObjectRef>(static_cast<const OpaqueJSValue*>(value_)); }
    explicit operator bool() const { return value_ != nullptr; }
    void reset();

private:
    JSGlobalContextRef context_ = nullptr;
    JSValueRef value_ = nullptr;
};

// An owned retain of a global context.
class GlobalContext {
public:
    GlobalContext() = default;
    static GlobalContext adopt(JSGlobalContextRef c) { GlobalContext r; r.c_ = c; return r; }
    GlobalContext(const GlobalContext&) = delete;
    GlobalContext& operator=(const GlobalContext&) = delete;
    GlobalContext(GlobalContext&& o) noexcept : c_(std::exchange(o.c_, nullptr)) {}
    GlobalContext& operator=(GlobalContext&& o) noexcept { std::swap(c_, o.c_); return *this; }
    ~GlobalContext() { reset(); }

    JSGlobalContextRef get() const { return c_; }
    explicit operator bool() const { return c_ != nullptr; }
    void reset();

private:
    JSGlobalContextRef c_ = nullptr;
};

// Reads a property; the exception, when one is raised, goes to *exception.
JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, std::string_view name, JSValueRef* exception);
// The address of an engine reference in hexadecimal, for log lines.
std::string referenceText(const void* ref);

} // namespace zk::Ravlet

template <class Tag>
struct std::hash<zk::Ravlet::Pointer<Tag>> {
    size_t operator()(zk::Ravlet::Pointer<Tag> p) const noexcept { return std::hash<const void*>()(p.ref); }
};
