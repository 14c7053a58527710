// The foundation's process-wide state exists once per program: a notice
// that the model library posts reaches an observer that this program (and
// the document library above it) registers, and a mute taken here silences
// the model's posts on this thread. With two copies of the foundation, each
// library would post into and mute its own centre.

#include "Model/Plan/ZKTask.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

class OneFoundationTest : public PlanTest {};

TEST_F(OneFoundationTest, ModelPostsReachObserversAndMutesOfTheProgram)
{
    Ref<ZKTask> task = addTask(ZKTask::StandardTask);
    int heard = 0;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    NotificationCenter::Token token = center.addObserver(ZKTask::ZKTaskStartDateLockedStateChange, task.get(),
                                                         [&](const Notification&) { ++heard; });

    task->setIsStartDateLocked(true);
    EXPECT_EQ(heard, 1) << "the model posted into another notification centre than the program's";

    {
        NotificationCenter::ThreadMute mute;
        EXPECT_TRUE(NotificationCenter::isThreadMuted());
        task->setIsStartDateLocked(false);
    }
    EXPECT_EQ(heard, 1) << "the program's mute did not reach the model's posts";

    center.removeObserver(token);
    EXPECT_TRUE(RunLoop::isMainThread());
}

} // namespace
} // namespace zk::test
