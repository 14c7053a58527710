#include "App/ZKDocument.h"
#include "App/ZKPasteboard.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/XML/ZKTaskPaste.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "examples/ExamplePlan.h"

#include <gtest/gtest.h>

#include <regex>

namespace zk {
namespace {

class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source_ = make<ZKDocument>();
        plan_ = std::make_unique<ExamplePlan>(*source_->project());
    }
    void TearDown() override
    {
        plan_.reset();
        source_ = nullptr;
        RunLoop::main().runUntilIdle();
    }

    // A new plan that starts when the example plan does.
    Ref<ZKDocument> emptyPlan()
    {
        Ref<ZKDocument> document = make<ZKDocument>();
        document->undoManager()->beginUndoGrouping();
        document->project()->actualScenario()->setStartDate(plan_->scenario().startDate());
        document->undoManager()->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        return document;
    }

    // Pastes the pasteboard's tasks at the end of the plan's outline.
    static std::vector<Ref<ZKTask>> paste(const ZKPasteboard& pasteboard, ZKDocument& into)
    {
        ZKScenario& scenario = *into.project()->actualScenario();
        into.undoManager()->beginUndoGrouping();
        std::optional<std::vector<Ref<ZKTask>>> tasks = ZKTaskPasteboard::readTasksFromPasteboard(pasteboard, scenario);
        for (const Ref<ZKTask>& task : tasks.value_or(std::vector<Ref<ZKTask>>()))
            scenario.rootTask()->insertObject(task, scenario.rootTask()->countOfChildren());
        into.undoManager()->endUndoGrouping();
        RunLoop::main().runUntilIdle();
        return tasks.value_or(std::vector<Ref<ZKTask>>());
    }

    static ZKPasteboard copied(const std::vector<Ref<ZKTask>>& tasks)
    {
        ZKPasteboard pasteboard;
        EXPECT_TRUE(ZKTaskPasteboard::writeTasks(tasks, nullptr, pasteboard, ZKTaskPasteboard::writablePasteboardTypes()));
        return pasteboard;
    }

    // The paste document of a plan's top tasks without what names the plan
    // it came from.
    static std::string tasksXML(ZKDocument& document)
    {
        Data data = xmlDataForTasks(document.project()->actualScenario()->rootTask()->childTasks(), nullptr);
        std::string xml(data.begin(), data.end());
        xml = std::regex_replace(xml, std::regex("<uuid>[^<]*</uuid>"), "");
        return std::regex_replace(xml, std::regex("<document-path>[^<]*</document-path>"), "");
    }

    Ref<ZKDocument> source_;
    std::unique_ptr<ExamplePlan> plan_;
};

// The example plan's tasks pasted into a new plan and from there into a
// third come out as they went in.
TEST_F(PasteboardTest, RichPlanRoundTripsThroughThePasteDocument)
{
    Ref<ZKDocument> middle = emptyPlan();
    std::vector<Ref<ZKTask>> pasted = paste(copied(plan_->scenario().rootTask()->childTasks()), *middle);
    ASSERT_EQ(pasted.size(), plan_->scenario().rootTask()->childTasks().size());
    Ref<ZKDocument> last = emptyPlan();
    paste(copied(middle->project()->actualScenario()->rootTask()->childTasks()), *last);
    EXPECT_EQ(tasksXML(*last), tasksXML(*source_));
    EXPECT_EQ(last->project()->actualScenario()->rootResource()->childResources().size(),
              plan_->scenario().rootResource()->childResources().size());
}

TEST_F(PasteboardTest, ReferencesOnlyInTheScenarioCopiedFrom)
{
    std::vector<Ref<ZKTask>> tasks = {plan_->taskNamed("Lease signed"), plan_->taskNamed("Moved in")};
    ZKPasteboard pasteboard = copied(tasks);
    std::vector<Ref<ZKTask>> references =
        ZKTaskPasteboard::referencesToTasksOnPasteboard(pasteboard, plan_->scenario());
    EXPECT_EQ(references, tasks);
    Ref<ZKDocument> other = emptyPlan();
    EXPECT_TRUE(ZKTaskPasteboard::referencesToTasksOnPasteboard(pasteboard, *other->project()->actualScenario())
                    .empty());
}

TEST_F(PasteboardTest, PlainTextAndPreferenceOrder)
{
    ZKPasteboard text;
    text.setString("Call movers\n\nBook van\n", ZKStringPasteboardType);
    std::optional<std::vector<Ref<ZKTask>>> tasks =
        ZKTaskPasteboard::readTasksFromPasteboard(text, plan_->scenario());
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->size(), 2u);
    EXPECT_EQ((*tasks)[0]->title(), "Call movers");
    EXPECT_EQ((*tasks)[1]->title(), "Book van");
    std::optional<std::vector<Ref<ZKResource>>> people =
        ZKResourcePasteboard::readResourcesFromPasteboard(text, nullptr, plan_->scenario());
    ASSERT_TRUE(people);
    ASSERT_EQ(people->size(), 2u);
    EXPECT_EQ((*people)[1]->name(), "Book van");

    // The resource list wins over the text beside it; a copy from a plan
    // without a file carries no document path.
    std::vector<Ref<ZKResource>> crew = plan_->scenario().rootResource()->childResources();
    ZKPasteboard both;
    ASSERT_TRUE(ZKResourcePasteboard::writeResources(crew, both, {ZKResourcePasteboardType, ZKRTFPasteboardType}));
    both.setString("Someone else", ZKStringPasteboardType);
    std::string archive = both.stringForType(ZKResourcePasteboardType).value_or("");
    EXPECT_EQ(archive.find("_documentPath"), std::string::npos);
    EXPECT_EQ(ZKResourcePasteboard::referencesToResourcesOnPasteboard(both, plan_->scenario()), crew);
    Ref<ZKDocument> other = emptyPlan();
    other->undoManager()->beginUndoGrouping();
    std::optional<std::vector<Ref<ZKResource>>> read =
        ZKResourcePasteboard::readResourcesFromPasteboard(both, nullptr, *other->project()->actualScenario());
    other->undoManager()->endUndoGrouping();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), crew.size());
    EXPECT_EQ((*read)[0]->name(), crew[0]->name());

    // Links: the titles in outline order, each linked.
    ZKPasteboard links;
    std::vector<Ref<ZKTask>> three = {plan_->taskNamed("Moved in"), plan_->taskNamed("Lease signed"),
                                      plan_->taskNamed("Packing done")};
    EXPECT_TRUE(ZKTaskPasteboard::writeTasksAsLink(three, links, ZKTaskPasteboard::linkPasteboardTypes()));
    std::string rtf = links.stringForType(ZKRTFPasteboardType).value_or("");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_LT(rtf.find("Lease signed"), rtf.find("Packing done"));
    EXPECT_LT(rtf.find("Packing done"), rtf.find("Moved in"));
}

} // namespace
} // namespace zk
