#include "Platform/Foundation/Object.h"

namespace zk {

namespace {
struct SpinGuard {
    std::atomic_flag& flag;
    explicit SpinGuard(std::atomic_flag& f) : flag(f)
    {
        while (flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~SpinGuard() { flag.clear(std::memory_order_release); }
};
} // namespace

Object* WeakControl::lockObject() noexcept
{
    SpinGuard guard(lock);
    Object* o = object.load(std::memory_order_relaxed);
    if (!o)
        return nullptr;
    // Increment only while the count is not zero: a zero count means the
    // last strong reference is gone and destroy() is on its way.
    long n = o->refCount_.load(std::memory_order_relaxed);
    while (n != 0) {
        if (o->refCount_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel))
            return o;
    }
    return nullptr;
}

Object* WeakControl::peekObject() const noexcept
{
    Object* o = object.load(std::memory_order_acquire);
    return o && o->refCount_.load(std::memory_order_relaxed) != 0 ? o : nullptr;
}

WeakControl* Object::weakControl() const noexcept
{
    WeakControl* c = weakControl_.load(std::memory_order_acquire);
    if (c)
        return c;
    auto* fresh = new WeakControl;
    fresh->object.store(const_cast<Object*>(this), std::memory_order_relaxed);
    if (weakControl_.compare_exchange_strong(c, fresh, std::memory_order_acq_rel))
        return fresh;
    delete fresh;
    return c;
}

// Clears the object pointer so that weak references see the object gone.
static void detach(WeakControl* c) noexcept
{
    SpinGuard guard(c->lock);
    c->object.store(nullptr, std::memory_order_release);
}

// A destructor may make a weak reference to its own object (handing itself
// to a table that holds objects weakly, say). When the object had no control
// block until then, the block was made after destroy() looked for one: it is
// detached and released here, so that the reference sees the object gone
// instead of freed memory.
Object::~Object()
{
    if (WeakControl* c = weakControl_.load(std::memory_order_acquire)) {
        detach(c);
        c->releaseWeak();
    }
}

// Weak references stop answering the object before its destructors run.
void Object::destroy() const noexcept
{
    if (WeakControl* c = weakControl_.load(std::memory_order_acquire))
        detach(c);
    delete this;
}

} // namespace zk
