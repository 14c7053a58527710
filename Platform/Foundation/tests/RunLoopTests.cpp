#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zk;

namespace {

TEST(RunLoop, ClosuresPostedFromOtherThreadsAllRunOnTheLoopThread)
{
    RunLoop loop;
    constexpr int threads = 4, perThread = 500;
    int ran = 0;  // touched only by the loop's thread
    bool allOnLoopThread = true;
    auto loopThread = std::this_thread::get_id();
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                loop.post([&] {
                    ++ran;
                    allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
                });
        });
    EXPECT_TRUE(loop.runUntil([&] { return ran == threads * perThread; }, 30));
    for (auto& t : posters)
        t.join();
    EXPECT_TRUE(allOnLoopThread);
    EXPECT_TRUE(RunLoop::isMainThread());
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = RunLoop::isMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
}

TEST(RunLoop, ATurnRunsEarlierWorkThenDueTimersThenEndOfTurnObservers)
{
    RunLoop loop;
    std::vector<std::string> order;
    loop.scheduleTimer(5, [&] { order.push_back("timer 5"); });
    loop.scheduleTimer(1, [&] { order.push_back("timer 1"); });
    RunLoop::TimerId cancelled = loop.scheduleTimer(2, [&] { order.push_back("cancelled"); });
    RunLoop::TimerId later = loop.scheduleTimer(10, [&] { order.push_back("timer 10"); });
    loop.post([&] {
        order.push_back("first");
        loop.post([&] { order.push_back("queued during the turn"); });
    });
    auto token = loop.addEndOfTurnObserver([&] { order.push_back("end of turn"); });

    EXPECT_TRUE(loop.cancelTimer(cancelled));
    EXPECT_FALSE(loop.cancelTimer(cancelled));
    loop.advanceClock(5);
    loop.runOneTurn();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "timer 1", "timer 5", "end of turn"}));

    order.clear();
    loop.removeEndOfTurnObserver(token);
    loop.runOneTurn();
    EXPECT_EQ(order, (std::vector<std::string>{"queued during the turn"}));
    EXPECT_GT(loop.secondsUntilNextTimer(), 0);
    EXPECT_TRUE(loop.cancelTimer(later));
    EXPECT_LT(loop.secondsUntilNextTimer(), 0);
}

TEST(RunLoop, RunUntilIdleStopsWhenIdleOrAtTheTurnBound)
{
    RunLoop loop;
    int chain = 0;
    std::function<void()> step = [&] {
        if (++chain < 5)
            loop.post(step);
    };
    loop.post(step);
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(chain, 5);

    int endOfTurns = 0;
    loop.addEndOfTurnObserver([&] { ++endOfTurns; });
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(endOfTurns, 1) << "an idle loop still runs one turn";

    std::function<void()> forever = [&] { loop.post(forever); };
    loop.post(forever);
    EXPECT_FALSE(loop.runUntilIdle(20));
}

TEST(RunLoop, RunUntilWaitsForARealTimer)
{
    RunLoop loop;
    bool fired = false;
    loop.scheduleTimer(0.02, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 10));
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.01));
}

TEST(OperationQueue, RunsEveryOperationWithinTheConcurrencyLimit)
{
    OperationQueue queue(2);
    std::atomic<int> running{0}, peak{0}, done{0};
    for (int i = 0; i < 64; ++i)
        queue.addOperation([&] {
            int now = ++running;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --running;
            ++done;
        });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done.load(), 64);
    EXPECT_LE(peak.load(), 2);
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueue, MainQueueRunsOnTheMainLoop)
{
    bool ran = false;
    OperationQueue::main().addOperation([&] { ran = RunLoop::isMainThread(); });
    EXPECT_FALSE(ran);
    OperationQueue::main().waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ran);
}

// Waiting for the main queue inside a turn runs turns within it: those must
// not end the outer turn (its undo group stays open until the outer turn
// ends, and the end-of-turn observers run once).
TEST(RunLoop, ATurnInsideATurnLeavesTheEndOfTheTurnToTheOuterOne)
{
    RunLoop& loop = RunLoop::main();
    loop.runUntilIdle();
    auto undo = make<UndoManager>(&loop);
    int endsOfTurn = 0;
    RunLoop::ObserverToken token = loop.addEndOfTurnObserver([&] { ++endsOfTurn; });
    bool operationRan = false;
    int endsSeenAfterWait = -1;
    loop.post([&] {
        undo->registerUndo([] {});
        OperationQueue::main().addOperation([&] { operationRan = true; });
        OperationQueue::main().waitUntilAllOperationsAreFinished();
        undo->registerUndo([] {});
        endsSeenAfterWait = endsOfTurn;
    });
    loop.runOneTurn();
    loop.removeEndOfTurnObserver(token);
    EXPECT_TRUE(operationRan);
    EXPECT_EQ(endsSeenAfterWait, 0);
    EXPECT_EQ(endsOfTurn, 1);
    // Both registrations landed in the one group of the outer turn.
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_FALSE(undo->canUndo());
}

TEST(RunLoop, AThrowingClosureDoesNotDropTheRestOfTheTurn)
{
    RunLoop loop;
    std::vector<std::string> ran;
    loop.addEndOfTurnObserver([&] { ran.push_back("end"); });
    loop.post([&] { ran.push_back("first"); throw std::runtime_error("first failure"); });
    loop.post([&] { ran.push_back("second"); throw std::logic_error("second failure"); });
    loop.scheduleTimer(0, [&] { ran.push_back("timer"); });
    try {
        loop.runOneTurn();
        ADD_FAILURE() << "the first failure was not passed on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first failure");
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "timer", "end"}));
    EXPECT_FALSE(loop.hasPendingWork());
}

} // namespace
