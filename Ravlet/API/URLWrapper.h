#pragma once
// The script value class URL: the script object is itself the native value
// and holds one URL reference (absolute, or relative with no base). A native
// URL object that reaches scripts becomes a new URL object each time.

#include "Ravlet/Runtime/Runtime.h"

#include <string>

namespace zk::Ravlet {

// A URL as native code hands it to scripts.
class NativeURL : public zk::Object, public MakeWrapperForNativeObject {
public:
    explicit NativeURL(std::string text) : text_(std::move(text)) {}
    const std::string& absoluteString() const { return text_; }
    Ref<Ravlet::Object> makeWrapper(Runtime& runtime) const override;

private:
    std::string text_;
};

class URLConstructor : public ConstructorObject {
    RVL_SCRIPT_CLASS(URLConstructor)
public:
    using ConstructorObject::ConstructorObject;
};

class URLWrapper : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(URLWrapper)
public:
    using DirectObject::DirectObject;
    static Ref<URLWrapper> make(Runtime& runtime, std::string url);
    // A native URL object holding the same URL.
    NativeValue toObject() const override { return NativeValue(Ref<zk::Object>(zk::make<NativeURL>(value))); }
    std::optional<std::string> scriptDescription() const override { return value; }

    std::string value; // the URL's absolute string
};

// The host name written into request and callback URLs.
extern const char* const loopbackHostName;

// The request URL that asks the application registered for `app` to run a
// script: app://<loopback>/ravlet-run?script=<js>[&arg=<JSON of arg>];
// none when the result is no URL.
std::optional<std::string> tellScriptURL(const std::string& app, const std::string& js, const NativeValue* arg);

ClassMembers urlConstructorMembers();
ClassMembers urlMembers();

} // namespace zk::Ravlet
