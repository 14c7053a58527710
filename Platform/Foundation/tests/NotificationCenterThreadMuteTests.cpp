#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace zk;

namespace {

const std::string MutedNotification = "MutedNotification";

// A muted thread's posts reach neither filtered nor unfiltered observers of
// any centre; mutes nest; other threads keep posting normally meanwhile.
TEST(NotificationCenterThreadMute, SilencesOnlyTheHoldingThreadUntilTheLastGuardEnds)
{
    NotificationCenter center;
    Ref<Object> poster = make<Object>();
    std::atomic<int> unfiltered{0}, filtered{0}, fromDefault{0};
    auto a = center.addObserver(MutedNotification, nullptr, [&](const Notification&) { ++unfiltered; });
    auto b = center.addObserver(MutedNotification, poster.get(), [&](const Notification&) { ++filtered; });
    auto c = NotificationCenter::defaultCenter().addObserver(MutedNotification, nullptr,
                                                             [&](const Notification&) { ++fromDefault; });
    {
        NotificationCenter::ThreadMute outer;
        {
            NotificationCenter::ThreadMute inner;
            center.post(MutedNotification, poster.get());
        }
        EXPECT_TRUE(NotificationCenter::isThreadMuted());
        center.post(MutedNotification);
        NotificationCenter::defaultCenter().post(MutedNotification);
        EXPECT_EQ(unfiltered.load(), 0);
        EXPECT_EQ(filtered.load(), 0);
        EXPECT_EQ(fromDefault.load(), 0);

        std::thread other([&] {
            EXPECT_FALSE(NotificationCenter::isThreadMuted());
            center.post(MutedNotification, poster.get());
        });
        other.join();
        EXPECT_EQ(unfiltered.load(), 1);
        EXPECT_EQ(filtered.load(), 1);
    }
    EXPECT_FALSE(NotificationCenter::isThreadMuted());
    center.post(MutedNotification, poster.get());
    NotificationCenter::defaultCenter().post(MutedNotification);
    EXPECT_EQ(unfiltered.load(), 2);
    EXPECT_EQ(filtered.load(), 2);
    EXPECT_EQ(fromDefault.load(), 1);
    center.removeObserver(a);
    center.removeObserver(b);
    NotificationCenter::defaultCenter().removeObserver(c);
}

} // namespace
