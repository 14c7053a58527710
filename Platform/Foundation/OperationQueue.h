#pragma once
// A queue of closures run by a small pool of worker threads, at most
// maxConcurrentOperationCount at once. The pool's threads start on demand
// and stop when the queue is destroyed (after the queued work has run).
//
// OperationQueue::main() runs its closures on RunLoop::main() instead.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zk {

class RunLoop;

class OperationQueue {
public:
    // The count meaning "as many as the machine has cores".
    static constexpr int defaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(int maxConcurrentOperationCount = defaultMaxConcurrentOperationCount);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // The queue whose closures run on the main loop.
    static OperationQueue& main();

    void addOperation(std::function<void()> operation);
    // Blocks until every operation added so far has finished. On the main
    // queue, called from the main thread, it runs the main loop meanwhile.
    void waitUntilAllOperationsAreFinished();

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    // Operations added and not yet finished.
    size_t operationCount() const;

private:
    explicit OperationQueue(RunLoop* loop);
    int effectiveLimitLocked() const;
    void startWorkerIfNeededLocked();
    void workerLoop();
    void operationFinished();

    RunLoop* loop_ = nullptr;  // set for the main queue only
    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable allFinished_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    int maxConcurrentOperationCount_;
    int running_ = 0;
    int idleWorkers_ = 0;
    size_t unfinished_ = 0;
    bool stopping_ = false;
};

} // namespace zk
