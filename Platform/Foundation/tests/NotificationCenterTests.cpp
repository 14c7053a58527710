#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationObservation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace zk;

namespace {

const std::string TestNotification = "TestNotification";

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersDuringDispatch)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    NotificationCenter::Token first = 0, second = 0, third = 0, late = 0;
    first = center.addObserver(TestNotification, nullptr, [&](const Notification&) {
        calls.push_back("first");
        center.removeObserver(first);
        center.removeObserver(third);
        if (!late)
            late = center.addObserver(TestNotification, nullptr, [&](const Notification&) { calls.push_back("late"); });
    });
    second = center.addObserver(TestNotification, nullptr, [&](const Notification&) { calls.push_back("second"); });
    third = center.addObserver(TestNotification, nullptr, [&](const Notification&) { calls.push_back("third"); });

    center.post(TestNotification);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    calls.clear();
    center.post(TestNotification);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "late"}));

    center.removeObserver(second);
    center.removeObserver(late);
    center.removeObserver(late);  // removing twice is harmless
    EXPECT_FALSE(center.hasObservers(TestNotification));
}

TEST(NotificationCenter, ObjectFilterAndUserInfo)
{
    NotificationCenter center;
    Ref<Object> a = make<Object>();
    Ref<Object> b = make<Object>();
    std::vector<std::string> heard;
    center.addObserver(TestNotification, a.get(), [&](const Notification& n) {
        heard.push_back("a-only " + n.userInfo.at("k").stringValue());
        EXPECT_EQ(n.object, a.get());
    });
    center.addObserver(TestNotification, nullptr, [&](const Notification& n) {
        heard.push_back(n.object == a.get() ? "any from a" : "any from b");
    });
    center.addObserver("OtherNotification", nullptr, [&](const Notification&) { heard.push_back("other"); });

    center.post(TestNotification, b.get(), {{"k", "vb"}});
    center.post(TestNotification, a.get(), {{"k", "va"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"any from b", "a-only va", "any from a"}));
}

// Removal from one thread while the observer runs on another returns only
// once that call is over, so the caller may then free what the callback uses.
TEST(NotificationCenter, RemovalWaitsForACallRunningOnAnotherThread)
{
    NotificationCenter center;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    NotificationCenter::Token token = center.addObserver(TestNotification, nullptr, [&](const Notification&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    std::thread poster([&] { center.post(TestNotification); });
    while (!entered)
        std::this_thread::yield();
    center.removeObserver(token);
    EXPECT_TRUE(finished);
    poster.join();

    // A callback that removes itself does not wait for its own call.
    NotificationCenter::Token self = 0;
    int calls = 0;
    self = center.addObserver(TestNotification, nullptr, [&](const Notification&) {
        ++calls;
        center.removeObserver(self);
    });
    std::thread([&] { center.post(TestNotification); center.post(TestNotification); }).join();
    EXPECT_EQ(calls, 1);
}

// Objects of this class all live at one address, one at a time.
class Reused : public Object {
public:
    static void* operator new(std::size_t) { return storage; }
    static void operator delete(void*) noexcept {}

private:
    alignas(Object) static inline unsigned char storage[sizeof(Object) + 64];
};

TEST(NotificationCenter, AFilterObjectThatIsGoneMatchesNoLaterObjectAtItsAddress)
{
    NotificationCenter center;
    int heard = 0;
    const Object* first = nullptr;
    {
        Ref<Reused> observed = make<Reused>();
        first = observed.get();
        center.addObserver(TestNotification, observed.get(), [&](const Notification&) { ++heard; });
        center.post(TestNotification, observed.get());
    }
    Ref<Reused> successor = make<Reused>();
    ASSERT_EQ(successor.get(), first);
    center.post(TestNotification, successor.get());
    EXPECT_EQ(heard, 1);
}

TEST(NotificationCenter, AnObservationRemovesItsObserverWhenItGoes)
{
    NotificationCenter center;
    int heard = 0;
    {
        NotificationObservation moved;
        {
            NotificationObservation observation(center, TestNotification, nullptr,
                                                [&](const Notification&) { ++heard; });
            moved = std::move(observation);
        }
        center.post(TestNotification);
        EXPECT_EQ(heard, 1) << "a moved-from handle removes nothing";
    }
    center.post(TestNotification);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(center.hasObservers(TestNotification));
}

} // namespace
