#include "App/ZKDocument.h"
#include "App/ZKDocumentTemplatesController.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zk {
namespace {

namespace fs = std::filesystem;

// The factory template the program carries is a plan package that opens as
// an empty plan with its actual scenario.
TEST(FactoryTemplateTest, EmptyPlanOpens)
{
    fs::path path = ZKDocumentTemplatesController::sharedController().factoryTemplateWithName("Empty Plan");
    EXPECT_EQ(path.filename(), "Empty Plan.zklx");
    EXPECT_EQ(path.parent_path().filename(), "Templates");
    ASSERT_TRUE(fs::is_directory(path)) << path;

    Error error;
    Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
    ASSERT_TRUE(document) << error.localizedDescription;
    RunLoop::main().runUntilIdle();
    Ref<ZKScenario> actual = document->project()->actualScenario();
    ASSERT_TRUE(actual);
    for (const Ref<ZKTask>& task : actual->allTasks())
        EXPECT_EQ(task.get(), actual->rootTask().get()) << "only the hidden root task";
    document = nullptr;
    RunLoop::main().runUntilIdle();
}

} // namespace
} // namespace zk
