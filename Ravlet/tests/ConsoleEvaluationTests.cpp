// The console's read-evaluate-print loop: commands, their results and errors
// as lines, clearing, and the unseen-line marker.

#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/ConsoleEvaluation.h"

#include <gtest/gtest.h>

namespace zk::Ravlet {
namespace {

struct Editor : PlatformInputEditor {
    void setDelegate(std::weak_ptr<InputEditorDelegate> d) override { delegate = std::move(d); }
    void clearInput() override { ++clears; }
    std::weak_ptr<InputEditorDelegate> delegate;
    int clears = 0;
};

struct Viewer : PlatformResultsViewer {
    void clearResults() override { lines.clear(); }
    void appendResult(Console::Marker marker, const std::string& text) override
    {
        lines.push_back(std::string(Console::rawText(marker)) + ": " + text);
    }
    std::vector<std::string> lines;
};

class ConsoleEvaluationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = make<Context>(builtInConfiguration(), "console");
        context->console().log(Console::Marker::log, "earlier");
        evaluation = ConsoleEvaluation::make(context, editor, viewer);
    }
    void TearDown() override
    {
        evaluation = nullptr;
        context->invalidate();
    }
    Ref<Context> context;
    std::shared_ptr<Editor> editor = std::make_shared<Editor>();
    std::shared_ptr<Viewer> viewer = std::make_shared<Viewer>();
    std::shared_ptr<ConsoleEvaluation> evaluation;
};

TEST_F(ConsoleEvaluationTest, CommandsShowTheirResultOrTheirErrorAndEmptyTheInput)
{
    EXPECT_EQ(editor->delegate.lock(), evaluation);
    evaluation->evaluate("var kept = new Version('1.2'); 1 + 2");
    evaluation->evaluate("kept.versionString");
    evaluation->evaluate("throw new Error('no')");
    ASSERT_EQ(viewer->lines.size(), 7u);
    EXPECT_EQ(viewer->lines.back().rfind("Error: Error: no", 0), 0u) << viewer->lines.back();
    viewer->lines.pop_back();
    EXPECT_EQ(viewer->lines, (std::vector<std::string>{"Log: earlier", "EvaluatedInput: var kept = new Version('1.2'); 1 + 2",
                                                       "Output: 3", "EvaluatedInput: kept.versionString", "Output: 1.2",
                                                       "EvaluatedInput: throw new Error('no')"}));
    EXPECT_EQ(editor->clears, 3);
    EXPECT_GT(ConsoleEvaluation::lastCommandStartTime(), 0);
}

TEST_F(ConsoleEvaluationTest, ACommandThatClearsTheConsoleShowsNoResult)
{
    evaluation->evaluate("console.clear(); 5");
    EXPECT_TRUE(viewer->lines.empty());
    evaluation->evaluate("6");
    EXPECT_EQ(viewer->lines, (std::vector<std::string>{"EvaluatedInput: 6", "Output: 6"}));
}

TEST_F(ConsoleEvaluationTest, LinesWrittenWhileHiddenStayUnseenUntilShown)
{
    evaluation->evaluate("console.warn('careful')");
    EXPECT_TRUE(context->console().markerFromUnseenLines());
    evaluation->setVisible(true);
    EXPECT_FALSE(context->console().markerFromUnseenLines());
    evaluation->evaluate("console.warn('again')");
    EXPECT_FALSE(context->console().markerFromUnseenLines());
}

} // namespace
} // namespace zk::Ravlet
