#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zk {
namespace {

using test::PlanTest;

class TrackedKeysTest : public PlanTest {};

// The per-class cache answers what each class builds (tasks, resources and
// the project track different keys), and custom data keys, which the cache
// leaves out, still count as tracked.
TEST_F(TrackedKeysTest, CacheAnswersEachClassOwnSetAndCustomKeysStayTracked)
{
    Ref<ZKTask> task;
    Ref<ZKResource> resource;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        resource = addResource(0);
        project->changeUserInfoKeyFrom(std::nullopt, std::string("Budget code"), typeid(ZKTask));
    });
    const std::vector<const ZKObject*> objects{task.get(), resource.get(), actual.get(), project.get()};
    for (const ZKObject* object : objects)
        EXPECT_EQ(object->cachedChangeTrackedKeysSet(), object->changeTrackedKeysSet())
            << object->subclassLocalizedTypeForUndo();
    EXPECT_NE(task->cachedChangeTrackedKeysSet(), resource->cachedChangeTrackedKeysSet());
    EXPECT_TRUE(resource->isTrackedKey("name"));
    EXPECT_FALSE(task->isTrackedKey("name"));
    EXPECT_TRUE(project->cachedChangeTrackedKeysSet().empty());

    EXPECT_TRUE(task->isTrackedKey("Budget code"));
    EXPECT_FALSE(resource->isTrackedKey("Budget code"));
}

// Worker threads that meet a class for the first time at the same moment
// all get the one shared set (run under ThreadSanitizer for the races).
TEST_F(TrackedKeysTest, ThreadsShareOneSetPerClass)
{
    Ref<ZKTask> task;
    Ref<ZKResource> resource;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        resource = addResource(0);
    });
    constexpr int threadCount = 8;
    std::vector<const ZKObject::KeySet*> taskSets(threadCount), resourceSets(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            taskSets[size_t(i)] = &task->cachedChangeTrackedKeysSet();
            resourceSets[size_t(i)] = &resource->cachedChangeTrackedKeysSet();
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_EQ(taskSets[size_t(i)], &task->cachedChangeTrackedKeysSet());
        EXPECT_EQ(resourceSets[size_t(i)], &resource->cachedChangeTrackedKeysSet());
    }
}

} // namespace
} // namespace zk
