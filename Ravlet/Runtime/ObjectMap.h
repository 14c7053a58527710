#pragma once
// Identity between engine objects and their script object wrappers: one
// wrapper per engine object while the wrapper lives. Entries hold wrappers
// weakly; a wrapper takes its own entry out when it is freed.

#include "Platform/Foundation/Object.h"

#include <JavaScriptCore/JavaScript.h>

#include <unordered_map>

namespace zk::Ravlet {

class Object;

class ObjectMap {
public:
    // Records a wrapper under its engine object.
    void registerDirect(Object& object);
    // The live wrapper of an engine object, or null.
    Ref<Object> directEntry(JSObjectRef object) const;
    // Drops the entry when it still belongs to `object`.
    void forget(JSObjectRef jsObject, const Object* object);
    // Invalidates every wrapper it holds and empties itself.
    void invalidate();

private:
    struct Entry {
        Weak<Object> wrapper;
        const Object* raw = nullptr;
    };
    std::unordered_map<JSObjectRef, Entry> jsObjectToEntry_;
};

} // namespace zk::Ravlet
