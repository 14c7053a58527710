#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <utility>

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

// The observers whose callbacks run on this thread, innermost last: a
// removal from inside a callback does not wait for the calls up its own
// stack.
thread_local std::vector<const void*> callsOnThisThread;

int callsOnThisThreadOf(const void* entry)
{
    return int(std::count(callsOnThisThread.begin(), callsOnThisThread.end(), entry));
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
    if (removed) {
        const int own = callsOnThisThreadOf(removed.get());
        callEnded_.wait(lock, [&] { return removed->calls.load() <= own; });
    }
}

NotificationCenter::Observation NotificationCenter::observe(std::string name, const Object* object, Callback callback)
{
    return Observation(*this, addObserver(std::move(name), object, std::move(callback)));
}

NotificationCenter::Observation::Observation(Observation&& other) noexcept
    : center_(std::exchange(other.center_, nullptr)), token_(std::exchange(other.token_, 0))
{
}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(Observation&& other) noexcept
{
    if (this != &other) {
        reset();
        center_ = std::exchange(other.center_, nullptr);
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

void NotificationCenter::Observation::reset()
{
    if (center_ && token_)
        center_->removeObserver(token_);
    center_ = nullptr;
    token_ = 0;
}

namespace {

// One call of an observer: counted as running before the observer's
// `alive` is read (see Entry), and a removal waiting for it is woken when
// it returns.
class ObserverCall {
public:
    ObserverCall(std::atomic<int>& calls, const std::atomic<bool>& alive, const void* entry, std::mutex& mutex,
                 std::condition_variable& callEnded)
        : calls_(calls), alive_(alive), mutex_(mutex), callEnded_(callEnded)
    {
        calls_.fetch_add(1);
        callsOnThisThread.push_back(entry);
    }
    ~ObserverCall()
    {
        callsOnThisThread.pop_back();
        calls_.fetch_sub(1);
        if (!alive_.load()) {
            std::lock_guard lock(mutex_);
            callEnded_.notify_all();
        }
    }
    ObserverCall(const ObserverCall&) = delete;
    ObserverCall& operator=(const ObserverCall&) = delete;

private:
    std::atomic<int>& calls_;
    const std::atomic<bool>& alive_;
    std::mutex& mutex_;
    std::condition_variable& callEnded_;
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
        ObserverCall call(entry->calls, entry->alive, entry.get(), mutex_, callEnded_);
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
