#pragma once
// A synchronous notification centre. `post` calls, on the posting thread and
// before it returns, every observer registered for the name whose object
// filter is null or the posting object (compared by identity).
//
// Observers may add or remove observers (themselves included) while a
// notification is being dispatched: a removed observer is not called again,
// one added during dispatch first hears the next post. Removal also waits
// for calls of the observer running on other threads, so once
// removeObserver returns the callback is not running anywhere (except
// further up the calling thread's own stack) and will not be called again;
// what it captured may then go. A callback must therefore not wait for a
// thread that is removing that same observer.
//
// The object filter matches the object it was given only while that object
// lives: an object made later at the same address is not matched. Posting a name that
// nobody observes costs one atomic load when the centre has no observers at
// all and one hash lookup otherwise.
//
// A thread can mute itself (ThreadMute): while a mute is held, every post
// made on that thread, to any centre, reaches no observer. Worker threads
// that build and change private copies of model objects hold one, so that
// observers registered without an object filter never run on them.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zk {

struct Notification {
    const std::string& name;
    Object* object;  // the poster; may be null
    const ValueDictionary& userInfo;
};

class NotificationCenter {
public:
    // 0 is never a valid token.
    using Token = uint64_t;
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // `object` filters by poster identity; the centre does not keep it
    // alive.
    Token addObserver(std::string name, const Object* object, Callback callback);
    void removeObserver(Token token);

    // An observer registration that removes itself when destroyed (or
    // reset); it must not outlive its centre.
    class Observation {
    public:
        Observation() noexcept = default;
        Observation(NotificationCenter& center, Token token) noexcept : center_(&center), token_(token) {}
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        ~Observation() { reset(); }
        void reset();
        Token token() const noexcept { return token_; }
        explicit operator bool() const noexcept { return token_ != 0; }

    private:
        NotificationCenter* center_ = nullptr;
        Token token_ = 0;
    };
    // addObserver with the registration held by the handle.
    [[nodiscard]] Observation observe(std::string name, const Object* object, Callback callback);

    void post(const std::string& name, Object* object = nullptr, const ValueDictionary& userInfo = {});
    bool hasObservers(const std::string& name) const;

    // Mutes posting on the constructing thread until destroyed; mutes nest.
    // Must be destroyed on the thread that made it.
    class ThreadMute {
    public:
        ThreadMute();
        ~ThreadMute();
        ThreadMute(const ThreadMute&) = delete;
        ThreadMute& operator=(const ThreadMute&) = delete;
    };
    // True while the calling thread holds a ThreadMute.
    static bool isThreadMuted();

private:
    struct Entry;
    mutable std::mutex mutex_;
    // Signalled when a call of a removed observer returns.
    std::condition_variable callEnded_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<Entry>>> observersByName_;
    std::unordered_map<Token, std::string> nameOfToken_;
    std::atomic<size_t> observerCount_{0};
    Token nextToken_ = 1;
};

} // namespace zk
