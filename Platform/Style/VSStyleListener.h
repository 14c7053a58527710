#pragma once
// Who hears of style changes.
//
// A listener is told before and after a change of a style it listens to,
// and of changes that reach that style through its cascade or its inherited
// named styles. The change is the set of attribute keys whose value may have
// changed; a change of the cascade or of the inherited named styles names
// every attribute of the style's context.
//
// Styles refer to listeners and owners weakly, so both must be Objects; the
// VSStyleListenerRef helper keeps the object and its interface together.

#include "Platform/Foundation/Object.h"

#include <concepts>
#include <set>
#include <string>

namespace zk {

class VSStyle;

using VSStyleChangedKeys = std::set<std::string, std::less<>>;

class VSStyleListener {
public:
    virtual void styleWillChange(VSStyle& style, const VSStyleChangedKeys& change) {}
    virtual void styleDidChange(VSStyle& style, const VSStyleChangedKeys& change) {}

protected:
    ~VSStyleListener() = default;
};

template <class T>
concept VSStyleListenerObject = std::derived_from<T, Object> && std::derived_from<T, VSStyleListener>;

// A weak reference to an object together with one of its interfaces; the
// interface is handed out only while the object lives.
template <class Interface>
class WeakInterface {
public:
    WeakInterface() = default;
    template <class T>
        requires std::derived_from<T, Object> && std::derived_from<T, Interface>
    explicit WeakInterface(T* object) : object_(object), interface_(object) {}

    // The object (kept alive by the answer) and its interface, or nulls.
    std::pair<Ref<Object>, Interface*> lock() const
    {
        Ref<Object> o = object_.lock();
        return {o, o ? interface_ : nullptr};
    }
    bool refersTo(const Object* object) const { return object_.refersTo(object); }
    bool expired() const { return object_.expired(); }

private:
    Weak<Object> object_;
    Interface* interface_ = nullptr;
};

} // namespace zk
