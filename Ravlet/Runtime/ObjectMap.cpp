#include "Ravlet/Runtime/ObjectMap.h"

#include "Ravlet/Runtime/ClassMap.h"
#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Pointer.h"
#include "Ravlet/Runtime/ProxyObject.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <vector>

namespace zk::Ravlet {

void ObjectMap::registerDirectObject(Ravlet::Object& object, bool holdStrongly)
{
    ZK_ASSERT(!dynamic_cast<ProxyObjectBase*>(&object), "a proxy was registered as a direct object");
    ZK_ASSERT(object.valid(), "an invalidated object was registered");
    JSObjectRef key = object.jsObject();
    RVL_LOG(Log::objectMapChannel(), 1,
            referenceText(this) + " updating jsObject " + referenceText(key) + " -> native exportedObject " +
                referenceText(&object));
    auto [it, isNew] = jsObjectToEntry_.insert_or_assign(
        key, DirectEntry{holdStrongly ? Ref<zk::Object>(&object) : nullptr, Weak<Ravlet::Object>(&object)});
    (void)it;
    if (isNew)
        RVL_LOG(Log::objectMapChannel(), 1, referenceText(this) + "  was new");
}

void ObjectMap::registerExportedObject(Ravlet::Object& exported, const Ref<zk::Object>& nativeObject)
{
    ZK_ASSERT(exported.valid(), "an invalidated object was registered");
    jsObjectToEntry_.insert_or_assign(exported.jsObject(), DirectEntry{nativeObject, Weak<Ravlet::Object>(&exported)});
    nativeObjectToEntry_.insert_or_assign(nativeObject.get(), ProxyEntry{Weak<Ravlet::Object>(&exported)});
}

Ref<Ravlet::Object> ObjectMap::makeProxy(const Ref<zk::Object>& nativeObject, Runtime& runtime, JSContextRef context)
{
    ZK_ASSERT(nativeObject, "a proxy was asked for no object");
    if (auto it = nativeObjectToEntry_.find(nativeObject.get()); it != nativeObjectToEntry_.end())
        if (Ref<Ravlet::Object> live = it->second.exportedObject.lock())
            return live;
    if (auto* maker = dynamic_cast<const MakeWrapperForNativeObject*>(nativeObject.get()))
        return maker->makeWrapper(runtime);

    auto* provider = dynamic_cast<const NativeClassProvider*>(nativeObject.get());
    TypeKey proxyClass = classMap_.findRegisteredAncestor(provider ? &provider->nativeClass() : nullptr);
    if (!proxyClass)
        proxyClass = &AnonymousProxy::classInfo();
    const Ref<ClassDescription>& description = classMap_.classDescription(*proxyClass);
    JSObjectRef prototype = description->prototype();
    ZK_ASSERT(prototype, "a proxy class has no prototype");
    ZK_ASSERT(proxyClass->makeProxy, "the abstract proxy class was chosen for a native object");

    JSObjectRef object = JSObjectMake(context, description->jsClass(), nullptr);
    ZK_ASSERT(object, "the engine could not make an object");
    JSObjectSetPrototype(context, object, prototype);
    Ref<Ravlet::Object> proxy = proxyClass->makeProxy(nativeObject, runtime, object);
    runtime.noteCreatedProxy(*proxy);
    ZK_ASSERT(&proxy->scriptClass() == proxyClass, "a proxy class made an object of another class");
    RVL_LOG(Log::objectMapChannel(), 1,
            referenceText(this) + " registering jsObject " + referenceText(object) + " to nativeObject " +
                referenceText(nativeObject.get()) + " with id " + referenceText(nativeObject.get()) +
                " to exported object " + referenceText(proxy.get()));
    jsObjectToEntry_.insert_or_assign(object, DirectEntry{nativeObject, Weak<Ravlet::Object>(proxy.get())});
    nativeObjectToEntry_.insert_or_assign(nativeObject.get(), ProxyEntry{Weak<Ravlet::Object>(proxy.get())});
    return proxy;
}

std::optional<ObjectData> ObjectMap::directEntry(JSObjectRef object) const
{
    RVL_LOG(Log::objectMapChannel(), 1, referenceText(this) + " checking object map for " + referenceText(object));
    auto it = jsObjectToEntry_.find(object);
    if (it == jsObjectToEntry_.end())
        return std::nullopt;
    Ref<Ravlet::Object> exported = it->second.exportedObject.lock();
    if (!exported)
        return std::nullopt;
    RVL_LOG(Log::objectMapChannel(), 1, referenceText(this) + "  found exportedObject " + referenceText(exported.get()));
    return ObjectData{ObjectData::Kind::instance, exported, nullptr, {}};
}

Ref<zk::Object> ObjectMap::nativeObject(JSObjectRef object) const
{
    auto it = jsObjectToEntry_.find(object);
    if (it == jsObjectToEntry_.end())
        return nullptr;
    Ref<Ravlet::Object> exported = it->second.exportedObject.lock();
    if (!exported)
        return nullptr;
    return it->second.nativeObject ? it->second.nativeObject : Ref<zk::Object>(exported);
}

void ObjectMap::invalidate()
{
    RVL_LOG(Log::objectMapChannel(), 1, referenceText(this) + " Invalidating...");
    auto old = std::move(jsObjectToEntry_);
    jsObjectToEntry_.clear();
    for (auto& item : old) {
        // Named copies: log lambdas cannot capture structured bindings in every compiler.
        const auto& key = item.first;
        auto& entry = item.second;
        Ref<Ravlet::Object> exported = entry.exportedObject.lock();
        RVL_LOG(Log::objectMapChannel(), 1,
                referenceText(this) + " Invalidating entry for " + referenceText(key) + " -> " +
                    (exported ? referenceText(exported.get()) : std::string("(gone)")) + " / " +
                    referenceText(entry.nativeObject.get()));
        // An object that something else already invalidated (a cached value
        // of the runtime) is left alone.
        if (exported && exported->valid())
            exported->invalidate();
    }
}

void ObjectMap::invalidateAndForget(ProxyObjectBase& proxy)
{
    NativeValue target = proxy.toObject();
    if (target.isNull())
        return;
    ZK_ASSERT(proxy.valid(), "a proxy without its engine object was forgotten");
    const zk::Object* identity = target.objectValue().get();
    RVL_LOG(Log::objectMapChannel(), 1,
            referenceText(this) + " Invalidating and forgetting proxy entry for " + referenceText(identity));
    jsObjectToEntry_.erase(proxy.jsObject());
    if (auto it = nativeObjectToEntry_.find(identity); it != nativeObjectToEntry_.end()) {
        Ref<Ravlet::Object> current = it->second.exportedObject.lock();
        if (!current || current.get() == &proxy)
            nativeObjectToEntry_.erase(it);
    }
    proxy.invalidate();
}

} // namespace zk::Ravlet
