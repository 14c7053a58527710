#include "Platform/Foundation/NetReachability.h"

#include "Platform/Foundation/RunLoop.h"

#include <chrono>
#include <filesystem>
#include <netdb.h>
#include <sys/socket.h>

namespace zk {

// What the worker and the main-thread reports share: the delegate, cleared
// by stop() so that a report already posted delivers nothing.
struct VFNetReachability::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    VFNetReachabilityDelegate* delegate = nullptr;
    VFNetReachability* owner = nullptr;
};

VFNetReachability::VFNetReachability(std::string host, VFNetReachabilityDelegate* delegate, double intervalSeconds)
    : host_(std::move(host)), interval_(intervalSeconds > 0 ? intervalSeconds : 10.0), shared_(std::make_shared<Shared>())
{
    shared_->delegate = delegate;
    shared_->owner = this;
    worker_ = std::thread([this] { run(); });
}

VFNetReachability::~VFNetReachability() { stop(); }

void VFNetReachability::stop()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->delegate = nullptr;
        shared_->owner = nullptr;
    }
    shared_->wake.notify_all();
    if (worker_.joinable())
        worker_.join();
}

bool VFNetReachability::hostIsReachable(const std::string& host)
{
    if (host.empty())
        return false;
    if (host.front() == '/') {
        std::error_code code;
        return std::filesystem::is_directory(host, code);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    return status == 0;
}

void VFNetReachability::run()
{
    bool first = true, last = false;
    std::shared_ptr<Shared> shared = shared_;
    for (;;) {
        const bool now = hostIsReachable(host_);
        if (first || now != last) {
            reachable_ = now;
            RunLoop::performOnMainThread([shared, now] {
                VFNetReachabilityDelegate* delegate;
                VFNetReachability* owner;
                {
                    std::lock_guard lock(shared->mutex);
                    delegate = shared->delegate;
                    owner = shared->owner;
                }
                if (delegate && owner)
                    delegate->reachabilityDidUpdate(*owner, now, false);
            });
        }
        first = false;
        last = now;
        std::unique_lock lock(shared->mutex);
        if (shared->wake.wait_for(lock, std::chrono::duration<double>(interval_), [&] { return shared->stopping; }))
            return;
    }
}

} // namespace zk
