#include "Platform/QtMainLoop/QtMainLoop.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cmath>

namespace zk {

namespace {

const QEvent::Type wakeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Turns run per wake-up before Qt gets its events back, so that a closure
// that keeps posting cannot starve input.
constexpr int maxTurnsPerWake = 64;

} // namespace

struct QtMainLoop::Impl : QObject {
    std::atomic<bool> wakePending{false};
    std::atomic<long> wakes{0};
    QTimer timer;

    Impl()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { runTurns(); });
    }

    // Any thread.
    void wake()
    {
        if (wakePending.exchange(true))
            return;  // one wake event in flight is enough
        QCoreApplication::postEvent(this, new QEvent(wakeEventType));
    }

    bool event(QEvent* e) override
    {
        if (e->type() != wakeEventType)
            return QObject::event(e);
        wakes.fetch_add(1, std::memory_order_relaxed);
        wakePending.store(false);
        runTurns();
        return true;
    }

    void runTurns()
    {
        RunLoop& loop = RunLoop::main();
        for (int i = 0; i < maxTurnsPerWake && loop.hasPendingWork(); ++i)
            loop.runOneTurn();
        if (loop.hasPendingWork()) {
            wake();
            return;
        }
        double seconds = loop.secondsUntilNextTimer();
        if (seconds < 0) {
            timer.stop();
            return;
        }
        timer.start(static_cast<int>(std::ceil(seconds * 1000)));
    }
};

namespace {
QtMainLoop::Impl* installed = nullptr;  // main thread only
}

QtMainLoop::QtMainLoop() : impl_(std::make_unique<Impl>())
{
    ZK_CHECK_MAIN_THREAD("QtMainLoop::QtMainLoop");
    if (!QCoreApplication::instance())
        ZK_FATAL("QtMainLoop needs the Qt application object");
    installed = impl_.get();
    Impl* impl = impl_.get();
    RunLoop::main().setWakeUpHook([impl] { impl->wake(); });
    impl->wake();  // work queued before we were installed
}

QtMainLoop::~QtMainLoop()
{
    RunLoop::main().setWakeUpHook(nullptr);
    installed = nullptr;
}

void QtMainLoop::deliverInputEvent(const std::function<void()>& handler)
{
    ZK_CHECK_MAIN_THREAD("QtMainLoop::deliverInputEvent");
    RunLoop& loop = RunLoop::main();
    // Work queued before the event finishes in turns of its own.
    for (int i = 0; i < maxTurnsPerWake && loop.hasPendingWork(); ++i)
        loop.runOneTurn();
    loop.post(handler);
    loop.runOneTurn();
    if (installed)
        installed->runTurns();
}

int QtMainLoop::exec() { return QCoreApplication::exec(); }
void QtMainLoop::quit(int code) { QCoreApplication::exit(code); }
long QtMainLoop::wakeCount() const { return impl_->wakes.load(); }

} // namespace zk
