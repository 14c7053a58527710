#include "Platform/Foundation/OperationQueue.h"

#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace zk {

OperationQueue::OperationQueue(int maxConcurrentOperationCount)
    : maxConcurrentOperationCount_(maxConcurrentOperationCount)
{
}

OperationQueue::OperationQueue(RunLoop* loop) : loop_(loop), maxConcurrentOperationCount_(1) {}

OperationQueue::~OperationQueue()
{
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

OperationQueue& OperationQueue::main()
{
    static OperationQueue queue(&RunLoop::main());
    return queue;
}

int OperationQueue::effectiveLimitLocked() const
{
    if (maxConcurrentOperationCount_ > 0)
        return maxConcurrentOperationCount_;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void OperationQueue::addOperation(std::function<void()> operation)
{
    if (loop_) {
        {
            std::lock_guard lock(mutex_);
            ++unfinished_;
        }
        loop_->post([this, operation = std::move(operation)] {
            operation();
            operationFinished();
        });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ++unfinished_;
        queue_.push_back(std::move(operation));
        startWorkerIfNeededLocked();
    }
    workAvailable_.notify_one();
}

void OperationQueue::startWorkerIfNeededLocked()
{
    // Idle workers will take queued operations; start a thread only for the
    // surplus, and never more threads than the limit.
    if (int(queue_.size()) <= idleWorkers_ || int(workers_.size()) >= effectiveLimitLocked())
        return;
    workers_.emplace_back([this] { workerLoop(); });
}

void OperationQueue::workerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        // A worker stops only once the queue is empty, so the destructor lets
        // queued work finish.
        workAvailable_.wait(lock, [this] {
            return (!queue_.empty() && running_ < effectiveLimitLocked()) || (stopping_ && queue_.empty());
        });
        --idleWorkers_;
        if (queue_.empty())
            return;
        auto operation = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        operation();
        operation = nullptr;  // release captures outside the lock
        lock.lock();
        --running_;
        if (--unfinished_ == 0)
            allFinished_.notify_all();
        // A slot is free again: another waiting worker may start.
        workAvailable_.notify_one();
    }
}

void OperationQueue::operationFinished()
{
    std::lock_guard lock(mutex_);
    if (--unfinished_ == 0)
        allFinished_.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    if (loop_ && RunLoop::isMainThread()) {
        while (operationCount() > 0)
            loop_->runOneTurn();
        return;
    }
    std::unique_lock lock(mutex_);
    allFinished_.wait(lock, [this] { return unfinished_ == 0; });
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(mutex_);
    return maxConcurrentOperationCount_;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(mutex_);
        if (loop_)
            return;  // the main queue runs one operation at a time
        maxConcurrentOperationCount_ = count;
        for (size_t i = queue_.size(); i > 0; --i)
            startWorkerIfNeededLocked();
    }
    workAvailable_.notify_all();
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(mutex_);
    return unfinished_;
}

} // namespace zk
