#pragma once
// A synchronous notification centre. `post` calls, on the posting thread and
// before it returns, every observer registered for the name whose object
// filter is null or the posting object (compared by identity).
//
// Observers may add or remove observers (themselves included) while a
// notification is being dispatched: a removed observer is not called again,
// one added during dispatch first hears the next post. Posting a name that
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

    // `object` filters by poster identity while it lives. Removal also waits
    // for calls running on other threads (NotificationObservation.h).
    Token addObserver(std::string name, const Object* object, Callback callback);
    void removeObserver(Token token);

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
    std::unordered_map<std::string, std::vector<std::shared_ptr<Entry>>> observersByName_;
    std::unordered_map<Token, std::string> nameOfToken_;
    std::atomic<size_t> observerCount_{0};
    Token nextToken_ = 1;
};

} // namespace zk
