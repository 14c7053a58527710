#pragma once
// Reference-counted objects with weak references.
//
// Two bases:
//  - RefCounted: an intrusive, thread-safe count and nothing else. Immutable
//    values with identity (dates, snapshots) use it; it costs one word.
//  - Object: RefCounted plus weak references. Objects with identity in the
//    plan (tasks, resources, schedules, calendars ...) use it. Owners hold
//    Ref<T>, back-pointers hold Weak<T>; strong cycles are never made.
//
// Ref<T> works with either base. A fresh object starts with a count of 0 and
// is adopted by the first Ref; make<T>(...) is the usual way to create one.

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

namespace zk {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) : refCount_(0) {}
    RefCounted& operator=(const RefCounted&) { return *this; }

    void retain() const noexcept { refCount_.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept
    {
        if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy();
    }
    long retainCount() const noexcept { return refCount_.load(std::memory_order_relaxed); }

protected:
    virtual ~RefCounted() = default;
    // Called once the last strong reference is gone.
    virtual void destroy() const noexcept { delete this; }

    mutable std::atomic<long> refCount_{0};
    friend class Object;
    friend struct WeakControl;
};

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* p) noexcept : p_(p) { if (p_) p_->retain(); }
    Ref(const Ref& o) noexcept : p_(o.p_) { if (p_) p_->retain(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : p_(o.get()) { if (p_) p_->retain(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
    ~Ref() { if (p_) p_->release(); }

    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
    // Gives up ownership without releasing; the caller takes over the count.
    T* leak() noexcept { return std::exchange(p_, nullptr); }
    // Takes over a count the caller already holds on the object.
    static Ref adopt(T* p) noexcept
    {
        Ref r;
        r.p_ = p;
        return r;
    }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.p_ == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> make(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
Ref<T> dynamicRefCast(const Ref<U>& r) noexcept
{
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

class Object;

// Shared between an Object and its weak references. It outlives the object
// while weak references remain; `object` is cleared, under the spin lock,
// before the object is deleted, so a weak reference never sees freed memory.
struct WeakControl {
    std::atomic<long> weakCount{1};  // one for the object itself
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    std::atomic<Object*> object{nullptr};

    void retainWeak() noexcept { weakCount.fetch_add(1, std::memory_order_relaxed); }
    void releaseWeak() noexcept
    {
        if (weakCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // A strong pointer to the object, or null once it is being destroyed.
    Object* lockObject() noexcept;
    // The object while it has strong references, taking none: for a quick
    // look by the thread that owns the object, which cannot see it
    // destroyed meanwhile.
    Object* peekObject() const noexcept;
};

class Object : public RefCounted {
public:
    Object() = default;
    Object(const Object&) : RefCounted() {}
    Object& operator=(const Object&) { return *this; }

    WeakControl* weakControl() const noexcept;

protected:
    ~Object() override;
    void destroy() const noexcept override;

private:
    mutable std::atomic<WeakControl*> weakControl_{nullptr};
};

template <class T>
class Weak {
public:
    Weak() noexcept = default;
    Weak(std::nullptr_t) noexcept {}
    Weak(T* p) noexcept : ctrl_(p ? p->weakControl() : nullptr) { if (ctrl_) ctrl_->retainWeak(); }
    Weak(const Ref<T>& r) noexcept : Weak(r.get()) {}
    Weak(const Weak& o) noexcept : ctrl_(o.ctrl_) { if (ctrl_) ctrl_->retainWeak(); }
    Weak(Weak&& o) noexcept : ctrl_(std::exchange(o.ctrl_, nullptr)) {}
    ~Weak() { if (ctrl_) ctrl_->releaseWeak(); }
    Weak& operator=(Weak o) noexcept { std::swap(ctrl_, o.ctrl_); return *this; }

    // A strong reference, or null when the object is gone.
    Ref<T> lock() const noexcept
    {
        if (!ctrl_)
            return nullptr;
        // lockObject() took a count for us, which the reference keeps.
        return Ref<T>::adopt(static_cast<T*>(ctrl_->lockObject()));
    }
    // The object without taking a reference, or null when it is gone. Only
    // for the thread that owns the object, and only while something else
    // keeps it alive (a look at a field, a comparison): it saves the atomic
    // steps of lock() on the scheduling engine's hottest paths.
    T* peek() const noexcept { return ctrl_ ? static_cast<T*>(ctrl_->peekObject()) : nullptr; }
    bool expired() const noexcept { return !lock(); }
    void reset() noexcept { Weak().swap(*this); }
    void swap(Weak& o) noexcept { std::swap(ctrl_, o.ctrl_); }
    // Identity test that does not need the object alive.
    bool refersTo(const T* p) const noexcept { return p ? ctrl_ == p->weakControl() : ctrl_ == nullptr; }

private:
    WeakControl* ctrl_ = nullptr;
};

// Hash and equality by identity, for tables keyed by objects.
struct RefIdentityHash {
    template <class T>
    size_t operator()(const Ref<T>& r) const noexcept { return std::hash<const void*>()(r.get()); }
};

} // namespace zk
