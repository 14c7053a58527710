#pragma once
// An observer registration of a NotificationCenter held by its owner: the
// observer is removed when the handle is destroyed or reset, so that an
// object's observations end with the object.
//
// Removal, through the handle or NotificationCenter::removeObserver, waits
// for calls of the observer running on other threads (not for those further
// up the removing thread's own stack): once it returns, the callback runs
// nowhere else and is not called again, so what it captured may go. A
// callback must therefore not wait for a thread that is removing that same
// observer.
//
// The object filter matches the object it was given only while that object
// lives: an object made later at the same address is not matched.

#include "Platform/Foundation/NotificationCenter.h"

#include <string>

namespace zk {

class NotificationObservation {
public:
    NotificationObservation() noexcept = default;
    // Registers the observer (NotificationCenter::addObserver). The handle
    // must not outlive the centre.
    NotificationObservation(NotificationCenter& center, std::string name, const Object* object,
                            NotificationCenter::Callback callback);
    NotificationObservation(NotificationObservation&& other) noexcept;
    NotificationObservation& operator=(NotificationObservation&& other) noexcept;
    ~NotificationObservation() { reset(); }

    // Removes the observer now; the handle is then empty.
    void reset();
    NotificationCenter::Token token() const noexcept { return token_; }
    explicit operator bool() const noexcept { return token_ != 0; }

private:
    NotificationCenter* center_ = nullptr;
    NotificationCenter::Token token_ = 0;
};

} // namespace zk
