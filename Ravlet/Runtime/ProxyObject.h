#pragma once
// Proxies: script objects that stand for a separate native object, their
// target. ProxyObjectBase is what the class and object maps work with;
// ProxyObject<T> holds a target of class T; AnonymousProxy stands for native
// objects whose class has no proxy class of its own. A proxy drops its
// target when it is invalidated; asking it for the target afterwards is a
// programming error.

#include "Ravlet/Runtime/Object.h"

#include "Platform/Foundation/Diagnostics.h"

#include <string>

namespace zk::Ravlet {

class ProxyObjectBase : public Ravlet::Object {
    RVL_SCRIPT_CLASS(ProxyObjectBase)
public:
    ProxyObjectBase(Runtime& runtime, JSObjectRef object) : Ravlet::Object(runtime, object) {}

    // The target; stops the program once the proxy has been invalidated.
    NativeValue toObject() const override;
    // A ResultObject holding the target; stops the program once the proxy
    // has been invalidated.
    Ref<ResultValue> toResultValue() override;
    // The target or null, without stopping.
    virtual Ref<zk::Object> targetObject() const = 0;
    void invalidate() override;
    // "<Proxy for ...>" or "<Proxy -- INVALID>".
    std::string debugDescription() const;

protected:
    virtual void dropTarget() = 0;
};

// Native objects that make a new script wrapper of their own on every
// conversion instead of getting a proxy.
class MakeWrapperForNativeObject {
public:
    virtual ~MakeWrapperForNativeObject() = default;
    virtual Ref<Ravlet::Object> makeWrapper(Runtime& runtime) const = 0;
};

template <class T>
class ProxyObject : public ProxyObjectBase {
public:
    ProxyObject(Ref<T> target, Runtime& runtime, JSObjectRef object)
        : ProxyObjectBase(runtime, object), target_(std::move(target))
    {
    }
    const Ref<T>& target() const { return target_; }
    void setTarget(Ref<T> target) { target_ = std::move(target); }
    Ref<zk::Object> targetObject() const override { return target_; }

protected:
    void dropTarget() override { target_.reset(); }

private:
    Ref<T> target_;
};

class AnonymousProxy : public ProxyObject<zk::Object> {
    RVL_SCRIPT_CLASS(AnonymousProxy)
public:
    AnonymousProxy(Ref<zk::Object> target, Runtime& runtime, JSObjectRef object)
        : ProxyObject(std::move(target), runtime, object)
    {
    }
};

// A native target carried into the member implementations of proxied classes.
template <class T>
struct Proxy {
    explicit Proxy(Ref<T> t) : target(std::move(t)) {}
    Ref<T> target;
};

// Casts a native object to a proxy class's target class; stops the program
// for an object of another class.
template <class T>
Ref<T> proxyTargetCast(const Ref<zk::Object>& target)
{
    Ref<T> typed = dynamicRefCast<T>(target);
    ZK_ASSERT(typed, "a proxy was made for a target of another class");
    return typed;
}

} // namespace zk::Ravlet

// Defines the record of a proxy class ClassName (a ProxyObject<Target>
// subclass with a (Ref<Target>, Runtime&, JSObjectRef) constructor); Target
// must have a native class record (RVL_NATIVE_CLASS).
#define RVL_DEFINE_PROXY_CLASS(ClassName, Target, Export)                                                   \
    const ::zk::Ravlet::ScriptClass& ClassName::classInfo()                                                 \
    {                                                                                                       \
        static const ::zk::Ravlet::ScriptClass info{                                                        \
            #ClassName,                                                                                     \
            &::zk::Ravlet::ProxyObjectBase::classInfo(),                                                    \
            nullptr,                                                                                        \
            Export,                                                                                         \
            &Target::nativeClassInfo(),                                                                     \
            [](const ::zk::Ref<::zk::Object>& t, ::zk::Ravlet::Runtime& r,                                  \
               JSObjectRef o) -> ::zk::Ref<::zk::Ravlet::Object> {                                          \
                return ::zk::make<ClassName>(::zk::Ravlet::proxyTargetCast<Target>(t), r, o);               \
            }};                                                                                             \
        return info;                                                                                        \
    }

// The same for a proxy class whose script constructor is of class Constructor.
#define RVL_DEFINE_PROXY_CLASS_WITH_CONSTRUCTOR(ClassName, Target, Export, Constructor)                     \
    const ::zk::Ravlet::ScriptClass& ClassName::classInfo()                                                 \
    {                                                                                                       \
        static const ::zk::Ravlet::ScriptClass info{                                                        \
            #ClassName,                                                                                     \
            &::zk::Ravlet::ProxyObjectBase::classInfo(),                                                    \
            nullptr,                                                                                        \
            Export,                                                                                         \
            &Target::nativeClassInfo(),                                                                     \
            [](const ::zk::Ref<::zk::Object>& t, ::zk::Ravlet::Runtime& r,                                  \
               JSObjectRef o) -> ::zk::Ref<::zk::Ravlet::Object> {                                          \
                return ::zk::make<ClassName>(::zk::Ravlet::proxyTargetCast<Target>(t), r, o);               \
            },                                                                                              \
            &Constructor::classInfo};                                                                       \
        return info;                                                                                        \
    }
