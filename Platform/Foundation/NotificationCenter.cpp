#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zk {

struct NotificationCenter::Entry {
    Token token;
    const Object* object;
    // Tells the filter object from a later one at the same address.
    Weak<const Object> objectIdentity;
    Callback callback;
    // Cleared on removal; dispatch skips entries removed after it took its
    // snapshot. Both are sequentially consistent: a dispatch raises `calls`
    // before it reads `alive`, a removal clears `alive` before it reads
    // `calls`, so either the dispatch skips the call or the removal waits
    // for it.
    std::atomic<bool> alive{true};
    std::atomic<int> calls{0};

    bool matches(const Object* poster) const
    {
        return !object || (object == poster && objectIdentity.refersTo(poster));
    }
};

namespace {

// Number of ThreadMute guards alive on this thread.
thread_local unsigned threadMuteDepth = 0;

// One call of an observer on this thread; the calls running on a thread
// form a chain from the innermost. A removal from inside a callback does not
// wait for the calls up its own stack.
struct CallOnThisThread {
    const void* entry;
    const CallOnThisThread* outer;
};
// A plain pointer, so that it stays usable while the thread ends.
thread_local const CallOnThisThread* innermostCall = nullptr;

int callsOnThisThreadOf(const void* entry)
{
    int count = 0;
    for (const CallOnThisThread* call = innermostCall; call; call = call->outer)
        count += call->entry == entry;
    return count;
}

// Signalled, for every centre, when a call of a removed observer returns.
// Made on first use and never destroyed, so that posts during the program's
// exit still find them.
std::mutex& callEndedMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& callEnded()
{
    static auto* condition = new std::condition_variable;
    return *condition;
}

} // namespace

NotificationCenter::ThreadMute::ThreadMute()
{
    ++threadMuteDepth;
}

NotificationCenter::ThreadMute::~ThreadMute()
{
    --threadMuteDepth;
}

bool NotificationCenter::isThreadMuted()
{
    return threadMuteDepth != 0;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const Object* object, Callback callback)
{
    auto entry = std::make_shared<Entry>();
    entry->object = object;
    entry->objectIdentity = Weak<const Object>(object);
    entry->callback = std::move(callback);
    std::lock_guard lock(mutex_);
    entry->token = nextToken_++;
    nameOfToken_.emplace(entry->token, name);
    observersByName_[std::move(name)].push_back(entry);
    observerCount_.fetch_add(1, std::memory_order_relaxed);
    return entry->token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::unique_lock lock(mutex_);
    auto nameIt = nameOfToken_.find(token);
    if (nameIt == nameOfToken_.end())
        return;
    std::shared_ptr<Entry> removed;
    auto listIt = observersByName_.find(nameIt->second);
    if (listIt != observersByName_.end()) {
        auto& list = listIt->second;
        auto it = std::find_if(list.begin(), list.end(), [token](const auto& e) { return e->token == token; });
        if (it != list.end()) {
            removed = *it;
            removed->alive.store(false);
            list.erase(it);
        }
        if (list.empty())
            observersByName_.erase(listIt);
    }
    nameOfToken_.erase(nameIt);
    observerCount_.fetch_sub(1, std::memory_order_relaxed);
    lock.unlock();
    if (removed) {
        const int own = callsOnThisThreadOf(removed.get());
        std::unique_lock waiting(callEndedMutex());
        callEnded().wait(waiting, [&] { return removed->calls.load() <= own; });
    }
}

namespace {

// One call of an observer: counted as running before the observer's
// `alive` is read (see Entry), and a removal waiting for it is woken when
// it returns.
class ObserverCall {
public:
    ObserverCall(std::atomic<int>& calls, const std::atomic<bool>& alive, const void* entry)
        : calls_(calls), alive_(alive), link_{entry, innermostCall}
    {
        calls_.fetch_add(1);
        innermostCall = &link_;
    }
    ~ObserverCall()
    {
        innermostCall = link_.outer;
        calls_.fetch_sub(1);
        if (!alive_.load()) {
            std::lock_guard lock(callEndedMutex());
            callEnded().notify_all();
        }
    }
    ObserverCall(const ObserverCall&) = delete;
    ObserverCall& operator=(const ObserverCall&) = delete;

private:
    std::atomic<int>& calls_;
    const std::atomic<bool>& alive_;
    CallOnThisThread link_;
};

} // namespace

void NotificationCenter::post(const std::string& name, Object* object, const ValueDictionary& userInfo)
{
    if (threadMuteDepth != 0 || observerCount_.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        auto it = observersByName_.find(name);
        if (it == observersByName_.end())
            return;
        for (const auto& entry : it->second)
            if (entry->matches(object))
                targets.push_back(entry);
    }
    Notification notification{name, object, userInfo};
    for (const auto& entry : targets) {
        ObserverCall call(entry->calls, entry->alive, entry.get());
        if (entry->alive.load())
            entry->callback(notification);
    }
}

bool NotificationCenter::hasObservers(const std::string& name) const
{
    if (observerCount_.load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard lock(mutex_);
    return observersByName_.count(name) != 0;
}

} // namespace zk
