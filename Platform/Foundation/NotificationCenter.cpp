#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace zk {

struct NotificationCenter::Entry {
    Token token;
    const Object* object;
    Callback callback;
    // Cleared on removal; dispatch skips entries removed after it took its
    // snapshot.
    std::atomic<bool> alive{true};
};

namespace {

// Number of ThreadMute guards alive on this thread.
thread_local unsigned threadMuteDepth = 0;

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
    std::lock_guard lock(mutex_);
    auto nameIt = nameOfToken_.find(token);
    if (nameIt == nameOfToken_.end())
        return;
    auto listIt = observersByName_.find(nameIt->second);
    if (listIt != observersByName_.end()) {
        auto& list = listIt->second;
        auto it = std::find_if(list.begin(), list.end(), [token](const auto& e) { return e->token == token; });
        if (it != list.end()) {
            (*it)->alive.store(false, std::memory_order_release);
            list.erase(it);
        }
        if (list.empty())
            observersByName_.erase(listIt);
    }
    nameOfToken_.erase(nameIt);
    observerCount_.fetch_sub(1, std::memory_order_relaxed);
}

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
            if (!entry->object || entry->object == object)
                targets.push_back(entry);
    }
    Notification notification{name, object, userInfo};
    for (const auto& entry : targets)
        if (entry->alive.load(std::memory_order_acquire))
            entry->callback(notification);
}

bool NotificationCenter::hasObservers(const std::string& name) const
{
    if (observerCount_.load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard lock(mutex_);
    return observersByName_.count(name) != 0;
}

} // namespace zk
