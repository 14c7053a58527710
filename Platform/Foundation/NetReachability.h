#pragma once
// Watches whether a host can be reached: its name resolves to an address
// (or, for a local socket folder given as an absolute path, the folder
// exists). A worker thread looks again at a fixed interval and reports each
// change, and the first look, to the delegate on the main thread. Reaching
// the host says nothing about the service on it answering.

#include "Platform/Foundation/Object.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zk {

class VFNetReachability;

class VFNetReachabilityDelegate {
public:
    virtual ~VFNetReachabilityDelegate() = default;
    // `usingCell` is always false here: there is no cellular link to tell.
    virtual void reachabilityDidUpdate(VFNetReachability& reachability, bool reachable, bool usingCell) = 0;
};

class VFNetReachability : public Object {
public:
    // The delegate is not retained and must outlive the watcher (or stop it).
    VFNetReachability(std::string host, VFNetReachabilityDelegate* delegate, double intervalSeconds = 10.0);
    ~VFNetReachability() override;

    const std::string& host() const { return host_; }
    // The last state looked at (false before the first look).
    bool isReachable() const { return reachable_.load(); }
    // Stops watching; no report is delivered afterwards.
    void stop();

    // Whether the host can be reached now (the check the watcher runs).
    static bool hostIsReachable(const std::string& host);

private:
    struct Shared;
    void run();

    std::string host_;
    double interval_;
    std::atomic<bool> reachable_{false};
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

} // namespace zk
