#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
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

} // namespace
