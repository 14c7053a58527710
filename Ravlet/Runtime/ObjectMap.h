#pragma once
// Identity between native objects and the script objects that stand for
// them in one runtime, both ways: from an engine object to its script object
// and native object, and from a native object to the proxy exported for it.
//
// Registered direct objects (script objects that are their own native
// object) are held strongly until the map is invalidated. Proxies are held
// weakly; they live through the script invocation that made them or the
// runtime's kept proxies, and entries whose proxy has gone are stale.

#include "Ravlet/Runtime/ObjectData.h"

#include "Platform/Foundation/Object.h"

#include "Ravlet/Runtime/EngineReferences.h"

#include <optional>
#include <unordered_map>

namespace zk::Ravlet {

class ClassMap;
class ProxyObjectBase;

class ObjectMap {
public:
    explicit ObjectMap(ClassMap& classMap) : classMap_(classMap) {}
    ObjectMap(const ObjectMap&) = delete;
    ObjectMap& operator=(const ObjectMap&) = delete;

    // Records a script object that is its own native object (never a proxy).
    // The map keeps it alive until invalidated unless holdStrongly is false
    // (native functions, which live only while native code holds them).
    void registerDirectObject(Ravlet::Object& object, bool holdStrongly = true);
    void registerDirect(Ravlet::Object& object) { registerDirectObject(object); }
    // Records an already-made script object as the one for a native object.
    void registerExportedObject(Ravlet::Object& exported, const Ref<zk::Object>& nativeObject);
    // The script object for a native object: its live proxy, a new wrapper
    // for objects that make their own, else a new proxy of the nearest
    // registered proxy class (AnonymousProxy when there is none).
    Ref<Ravlet::Object> makeProxy(const Ref<zk::Object>& nativeObject, Runtime& runtime, JSContextRef context);
    // The live registered script object of an engine object.
    std::optional<ObjectData> directEntry(JSObjectRef object) const;
    // The native object registered under an engine object, when its script
    // object is still alive.
    Ref<zk::Object> nativeObject(JSObjectRef object) const;
    // Invalidates every registered script object and empties the table.
    void invalidate();
    // Removes both entries of a proxy and invalidates it.
    void invalidateAndForget(ProxyObjectBase& proxy);

    size_t count() const { return jsObjectToEntry_.size(); }

private:
    struct DirectEntry {
        Ref<zk::Object> nativeObject;
        Weak<Ravlet::Object> exportedObject;
    };
    struct ProxyEntry {
        Weak<Ravlet::Object> exportedObject;
    };

    ClassMap& classMap_;
    std::unordered_map<JSObjectRef, DirectEntry> jsObjectToEntry_;
    std::unordered_map<const zk::Object*, ProxyEntry> nativeObjectToEntry_;
};

} // namespace zk::Ravlet
