#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GuiEnvironment.h"
#include "Platform/QtMainLoop/QtMainLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace zk;

namespace {

class QtMainLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiEnvironment();
        RunLoop::main().runUntilIdle();
    }
    // Lets Qt sleep until an event arrives (never spinning), for at most
    // `seconds`, until `done` holds.
    bool waitInQt(const std::function<bool()>& done, double seconds)
    {
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { timedOut = true; });
        guard.start(static_cast<int>(seconds * 1000));
        while (!done() && !timedOut)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }
};

TEST_F(QtMainLoopTest, APostFromAWorkerThreadWakesQtWithoutPolling)
{
    QtMainLoop loop;
    std::atomic<bool> ran{false};
    bool onMainThread = false;
    long wakesBefore = loop.wakeCount();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        RunLoop::main().post([&] {
            onMainThread = RunLoop::isMainThread();
            ran = true;
        });
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitInQt([&] { return ran.load(); }, 5));
    worker.join();
    EXPECT_TRUE(onMainThread);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // One wake for the post (the guard timer does not run the loop's turns).
    EXPECT_GE(loop.wakeCount() - wakesBefore, 1);
    EXPECT_LE(loop.wakeCount() - wakesBefore, 2);
}

TEST_F(QtMainLoopTest, TheLoopsTimersFireFromQt)
{
    QtMainLoop loop;
    bool fired = false;
    RunLoop::main().scheduleTimer(0.05, [&] { fired = true; });
    EXPECT_TRUE(waitInQt([&] { return fired; }, 5));
}

TEST_F(QtMainLoopTest, EachInputEventIsHandledInATurnOfItsOwn)
{
    QtMainLoop loop;
    int turn = 0;
    auto token = RunLoop::main().addEndOfTurnObserver([&] { ++turn; });
    std::vector<int> turnOf;
    RunLoop::main().post([&] { turnOf.push_back(turn); });  // queued before the events
    QtMainLoop::deliverInputEvent([&] { turnOf.push_back(turn); });
    QtMainLoop::deliverInputEvent([&] {
        turnOf.push_back(turn);
        RunLoop::main().post([&] { turnOf.push_back(turn); });  // work the event leaves behind
    });
    QtMainLoop::deliverInputEvent([&] { turnOf.push_back(turn); });
    RunLoop::main().removeEndOfTurnObserver(token);
    ASSERT_EQ(turnOf.size(), 5u);
    for (size_t i = 1; i < turnOf.size(); ++i)
        EXPECT_LT(turnOf[i - 1], turnOf[i]) << "steps " << i - 1 << " and " << i << " shared a turn";
}

} // namespace
