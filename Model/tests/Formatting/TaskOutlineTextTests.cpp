#include "Model/Formatting/ZKTaskOutlineText.h"

#include "Model/Formatting/ZKDateFormatter.h"
#include "Model/Plan/ZKTask.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

class TaskOutlineTextTest : public test::PlanTest {
protected:
    // Reads the text as one user action.
    std::vector<Ref<ZKTask>> scan(std::string_view text)
    {
        document.undo->beginUndoGrouping();
        std::vector<Ref<ZKTask>> tasks = scanTaskPaperTasksFromString(text, *actual);
        document.undo->endUndoGrouping();
        return tasks;
    }

    // "A(B,C)" style: titles and nesting of the tasks read.
    static std::string shape(const std::vector<Ref<ZKTask>>& tasks)
    {
        std::string out;
        for (const Ref<ZKTask>& task : tasks) {
            if (!out.empty())
                out += ",";
            out += task->title();
            if (std::vector<Ref<ZKTask>> children = task->childTasks(); !children.empty())
                out += "(" + shape(children) + ")";
        }
        return out;
    }

    std::string dateText(const Ref<ZKDateTime>& date)
    {
        return sharedDateFormatterForScenario(*actual).stringForDate(date->nsDate());
    }
};

TEST_F(TaskOutlineTextTest, NestingByTabsBlanksAndHeadings)
{
    struct Case {
        const char* text;
        const char* shape;
    } cases[] = {
        {"- A\n\t- B\n\t- C\n- D\n", "A(B,C),D"},
        {"- A\n    - B\n", "A(B)"},
        // A partial level is deeper than none.
        {"- A\n   - B\n", "A(B)"},
        {"Heading:\n\t- B\n", "Heading:(B)"},
        {"- A\n\t\t- B\n\t- C\n", "A(B,C)"},
        // A lone dash makes no task.
        {"- A\n-\n- B\n", "A,B"},
        {"- A\n\n\n- B", "A,B"},
        // A line without a dash before any task line is a task; the dash
        // of the next line makes it one level deeper.
        {"Plain\n- A\n", "Plain(A)"},
        // "\r\n" line ends stay on the titles.
        {"- A\r\n", "A\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shape(scan(c.text)), c.shape) << c.text;
}

TEST_F(TaskOutlineTextTest, NotesAndTagsOnTaskLines)
{
    std::vector<Ref<ZKTask>> tasks = scan("- A @flag @estimate(2d)\n  first\n  second\n- B [x] \n- [x] C @done\n"
                                          "- D @done(not a date)\n- E @ noted\n- F @done\n");
    ASSERT_EQ(tasks.size(), 6u);
    EXPECT_EQ(tasks[0]->title(), "A");
    EXPECT_EQ(tasks[0]->noteString(), "first\nsecond");
    edit([&] { actual->rootTask()->insertObject(tasks[0], 0); });
    EXPECT_FLOAT_EQ(float(tasks[0]->duration()),
                    project->sharedDurationFormatter().timeSpanValueForString("2d")->floatValueInSeconds());
    // " [x] " completes only right after the dash.
    EXPECT_FALSE(tasks[1]->fullyCompleted());
    EXPECT_TRUE(tasks[2]->fullyCompleted());
    EXPECT_TRUE(tasks[3]->fullyCompleted());
    EXPECT_EQ(tasks[4]->title(), "E @ noted");
    // A bare "done" tag completes nothing.
    EXPECT_FALSE(tasks[5]->fullyCompleted());

    std::string title;
    std::map<std::string, std::optional<std::string>> tags;
    scanTaskPaperLine("Call @due(3/5/24) Bob @due(3/6/24) @open(x", title, &tags);
    EXPECT_EQ(title, "Call Bob");
    EXPECT_EQ(tags["due"], std::optional<std::string>("3/6/24"));
    EXPECT_EQ(tags["open"], std::optional<std::string>("x"));
}

TEST_F(TaskOutlineTextTest, DueAndDeferTagsBecomeConstraints)
{
    Ref<ZKDateTime> due = actual->startDate()->dateByAddingDays(10);
    Ref<ZKDateTime> after = actual->startDate()->dateByAddingDays(3);
    std::vector<Ref<ZKTask>> tasks =
        scan("Plan:\n\t- Build @due(" + dateText(due) + ") @defer(" + dateText(after) + ")\n");
    ASSERT_EQ(shape(tasks), "Plan:(Build)");
    Ref<ZKTask> build = tasks[0]->childTasks()[0];
    ASSERT_TRUE(build->noLaterThanConstraintDate());
    EXPECT_EQ(build->noLaterThanConstraintDate()->dayNumber(), due->dayNumber());
    ASSERT_TRUE(build->noEarlierThanConstraintDate());
    EXPECT_EQ(build->noEarlierThanConstraintDate()->dayNumber(), after->dayNumber());
}

// A tree written as outline text and read back keeps titles, nesting and
// notes; a note line that looks like a task line stays a note.
TEST_F(TaskOutlineTextTest, WrittenTreeReadsBack)
{
    Ref<ZKTask> group, first, second, deep;
    edit([&] {
        actual->setHasGenericDates(false);
        group = addTask(ZKTask::Group);
        group->setTitle("Move office");
        first = addTask(ZKTask::StandardTask, group);
        first->setTitle("Pack");
        first->setNotes(Value(std::string("boxes\n- tape\nlabels")));
        second = addTask(ZKTask::Group, group);
        second->setTitle("Transport");
        deep = addTask(ZKTask::StandardTask, second);
        deep->setTitle("Van @ noon");
    });
    settle();
    std::string text = taskPaperText(*group);
    EXPECT_NE(text.find("\t\t\u2013 tape\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" @due(" + dateText(first->endDate()) + ")"), std::string::npos) << text;

    std::vector<Ref<ZKTask>> read = scan(text);
    EXPECT_EQ(shape(read), "Move office(Pack,Transport(Van @ noon))");
    EXPECT_EQ(read[0]->childTasks()[0]->noteString(), "boxes\n\u2013 tape\nlabels");

    // Generic dates write no tags.
    edit([&] { actual->setHasGenericDates(true); });
    settle();
    EXPECT_EQ(taskPaperText(*deep), "- Van @ noon\n");
}

// Indentation far deeper than an outline can hold is read without
// exhausting the stack; the deepest lines stay at the deepest level.
TEST_F(TaskOutlineTextTest, VeryDeepIndentationIsKept)
{
    std::string text;
    const size_t lines = 300;
    for (size_t i = 0; i < lines; ++i)
        text += std::string(i, '\t') + "- T" + std::to_string(i) + "\n";
    std::vector<Ref<ZKTask>> tasks = scan(text);
    ASSERT_EQ(tasks.size(), 1u);
    size_t count = 0;
    size_t depth = 0;
    std::vector<std::pair<Ref<ZKTask>, size_t>> stack = {{tasks[0], 1}};
    while (!stack.empty()) {
        auto [task, level] = stack.back();
        stack.pop_back();
        ++count;
        depth = std::max(depth, level);
        for (const Ref<ZKTask>& child : task->childTasks())
            stack.push_back({child, level + 1});
    }
    EXPECT_EQ(count, lines);
    EXPECT_LE(depth, ZKProjectItem::maximumOutlineDepth);
}

} // namespace
} // namespace zk
