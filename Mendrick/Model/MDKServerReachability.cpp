// The session's watch on the database host, the periodic refresh and the
// login's progress notices.
#include "Mendrick/Model/MDKServer.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <chrono>
#include <thread>

namespace zk {

const char* const MDKServerSetupProgressNotificationName = "MDKServerSetupProgressNotificationName";
const char* const MDKServerSetupProgressKey = "MDKServerSetupProgressKey";
const char* const MDKServerSetupTotalKey = "MDKServerSetupTotalKey";
const char* const MDKServerSetupProgressMessageKey = "MDKServerSetupProgressMessageKey";

namespace {

constexpr unsigned kSetupPhases = 13;
constexpr double kDefaultRefreshInterval = 300.0;

} // namespace

void MDKServer::performBlockWhenServerIsReachable(std::function<void()> block)
{
    if (!serverReachability_)
        serverReachability_ = make<VFNetReachability>(hostname(), this);
    // The watcher's first look may not have come in yet: ask directly.
    if (serverReachability_->isReachable() || VFNetReachability::hostIsReachable(hostname())) {
        if (block)
            block();
        return;
    }
    if (block) {
        std::lock_guard lock(reachabilityBlocksLock_);
        reachabilityBlocks_.push_back(std::move(block));
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

void MDKServer::reachabilityDidUpdate(VFNetReachability&, bool reachable, bool)
{
    if (!hasFirstReachableUpdate_) {
        hasFirstReachableUpdate_ = true;
        return;
    }
    Error error;
    for (VSPostgresConnection* connection : {backgroundUpdateServer_.get(), readOnlyServer_.get(), updateConnection_.get()})
        if (connection && !connection->reconnect(&error))
            logWarning("Reconnecting after a change of the network failed: " + error.localizedDescription);
    if (!reachable)
        return;
    checkSchema();
    performReachabilityBlocks();
    refreshWithCompletionBlock(nullptr);
}

void MDKServer::performReachabilityBlocks()
{
    for (;;) {
        std::vector<std::function<void()>> blocks;
        {
            std::lock_guard lock(reachabilityBlocksLock_);
            blocks.swap(reachabilityBlocks_);
        }
        if (blocks.empty())
            return;
        for (auto& block : blocks)
            block();
        if (!VFNetReachability::hostIsReachable(hostname()))
            return;
    }
}

void MDKServer::scheduleRefreshTimer()
{
    if (refreshTimer_)
        RunLoop::main().cancelTimer(refreshTimer_);
    double interval = defaults_.doubleForKey("MDKServerReferenceDataRefreshTimeInterval");
    if (interval <= 0)
        interval = kDefaultRefreshInterval;
    Weak<MDKServer> weak(this);
    refreshTimer_ = RunLoop::main().scheduleTimer(interval, [weak] {
        if (Ref<MDKServer> self = weak.lock())
            self->refreshTimerFired();
    });
}

void MDKServer::refreshTimerFired()
{
    refreshTimer_ = 0;
    Weak<MDKServer> weak(this);
    refreshWithCompletionBlock([weak] {
        if (Ref<MDKServer> self = weak.lock())
            self->scheduleRefreshTimer();
    });
}

void MDKServer::postSetupProgress(unsigned phase, const std::string& status)
{
    if (phase > kSetupPhases)
        phase = kSetupPhases;
    logInfo("Setup progress: " + std::to_string(phase) + "/" + std::to_string(kSetupPhases) + ": " + status);
    NotificationCenter::defaultCenter().post(MDKServerSetupProgressNotificationName, this,
                                             {{MDKServerSetupProgressKey, Value(int64_t(phase))},
                                              {MDKServerSetupTotalKey, Value(int64_t(kSetupPhases))},
                                              {MDKServerSetupProgressMessageKey, Value(status)}});
}

} // namespace zk
