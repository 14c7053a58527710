#include "Model/Formatting/ZKDependencyFormatter.h"
#include "Model/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zk {
namespace {

// A plan of a group (1) with two subtasks (1.1, 1.2) and two top-level
// tasks (2, 3); running numbers 1 to 5.
class DependencyFormatterTest : public test::PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        // Leads in the displayed units (days and hours) rather than as the
        // seconds they are kept in.
        project->sharedDurationFormatter().setDisplayUnmodifiedTimeSpan(false);
        edit([&] {
            group = addTask(ZKTask::Group);
            first = addTask(ZKTask::StandardTask, group);
            second = addTask(ZKTask::StandardTask, group);
            third = addTask(ZKTask::StandardTask);
            fourth = addTask(ZKTask::StandardTask);
        });
    }

    static Value value(const Ref<ZKDependency>& dependency) { return Value(Ref<Object>(dependency)); }

    Ref<ZKDependency> read(std::string_view text, bool dependents = false) const
    {
        ZKDependencyFormatter formatter(actual.get());
        formatter.setShowingDependents(dependents);
        Value result;
        if (!formatter.getObjectValue(&result, text, nullptr))
            return nullptr;
        return Ref<ZKDependency>(dynamic_cast<ZKDependency*>(result.objectValue().get()));
    }

    Ref<ZKTask> group, first, second, third, fourth;
};

TEST_F(DependencyFormatterTest, WritesNumberKindAndLead)
{
    Ref<ZKDependency> link;
    edit([&] { link = ZKDependency::dependencyWithPrerequisite(third, fourth); });
    ZKDependencyFormatter formatter(actual.get());
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "2");

    edit([&] { link->setDependencyKind(ZKDependency::StartToStart); });
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "2SS");
    edit([&] { link->setLeadTimeDuration(ZKDuration::withWork(2 * 8 * 3600)); });
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "2SS+2d");
    edit([&] { link->setLeadTimePercentage(-25); });
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "2SS-25%");

    // The other end, and the running number under flat numbering.
    formatter.setShowingDependents(true);
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "3SS-25%");
    edit([&] { project->setUseFlatNumbering(true); });
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "5SS-25%");
    EXPECT_EQ(formatter.stringForObjectValue(Value("3")), "");
}

TEST_F(DependencyFormatterTest, OutlineAndFlatNumbersNameTasks)
{
    Ref<ZKDependency> link;
    edit([&] { link = ZKDependency::dependencyWithPrerequisite(second, third); });
    ZKDependencyFormatter formatter(actual.get());
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "1.2");
    EXPECT_EQ(formatter.taskFromIDString("1.2"), second);

    edit([&] { project->setUseFlatNumbering(true); });
    EXPECT_EQ(formatter.stringForObjectValue(value(link)), "3");
    EXPECT_EQ(formatter.taskFromIDString("3"), second);
    EXPECT_EQ(formatter.taskFromIDString("3.9"), second); // the leading integer
    // The root task (number 0) and numbers past the plan name nothing.
    for (const char* text : {"0", ".5", "6", "99999999999"})
        EXPECT_FALSE(formatter.taskFromIDString(text)) << text;
}

TEST_F(DependencyFormatterTest, ReadsKindsAndLeads)
{
    const struct {
        const char* text;
        Ref<ZKTask> task;
        int32_t kind;
        const char* lead;
    } cases[] = {
        {"2", third, ZKDependency::FinishToStart, ""},
        {"2ss", third, ZKDependency::StartToStart, ""},
        {" 2 ff +2d", third, ZKDependency::FinishToFinish, "+2d"},
        {"1.1SF", first, ZKDependency::StartToFinish, ""},
        {"2xy", third, ZKDependency::FinishToStart, ""},
        {"2+", third, ZKDependency::FinishToStart, ""},
        {"2+50%", third, ZKDependency::FinishToStart, "+50%"},
        {"2-50%", third, ZKDependency::FinishToStart, "-50%"},
        {"3FS-1d", fourth, ZKDependency::FinishToStart, "-1d"},
    };
    for (const auto& c : cases) {
        Ref<ZKDependency> link = read(c.text);
        ASSERT_TRUE(link) << c.text;
        EXPECT_EQ(link->prerequisite(), c.task) << c.text;
        EXPECT_FALSE(link->dependent()) << c.text;
        EXPECT_TRUE(link->isRemoved()) << c.text; // a ghost, not in the plan
        EXPECT_EQ(link->dependencyKind(), c.kind) << c.text;
        EXPECT_EQ(link->leadTimeString(), c.lead) << c.text;
    }
    Ref<ZKDependency> dependent = read("1.2SS", true);
    ASSERT_TRUE(dependent);
    EXPECT_EQ(dependent->dependent(), second);
    EXPECT_FALSE(dependent->prerequisite());
    EXPECT_TRUE(third->dependents().empty());
}

TEST_F(DependencyFormatterTest, RefusesTextsThatNameNoTaskOrLead)
{
    ZKDependencyFormatter formatter(actual.get());
    for (const char* text : {"", "-3", "SS", "99", "4", "1.9", "2+xyz", "2+99999999999%", "2-2q"}) {
        Value result("unchanged");
        std::string error = "untouched";
        EXPECT_FALSE(formatter.getObjectValue(&result, text, &error)) << text;
        EXPECT_EQ(result.stringValue(), "unchanged") << text;
        EXPECT_EQ(error, "untouched") << text;
        // While typing, the same texts are refused.
        EXPECT_FALSE(formatter.isPartialStringValid(text, nullptr, nullptr)) << text;
    }
    EXPECT_TRUE(formatter.isPartialStringValid("2S", nullptr, nullptr));
    EXPECT_FALSE(ZKDependencyFormatter(nullptr).getObjectValue(nullptr, "2", nullptr));
}

TEST_F(DependencyFormatterTest, ListsJoinAndDropWhatDoesNotRead)
{
    ZKDependenciesFormatter formatter(actual.get());
    Value result;
    ASSERT_TRUE(formatter.getObjectValue(&result, "2, x, 1.1SS,, 3FF+1d ,", nullptr));
    ASSERT_EQ(result.arrayValue().size(), 3u);
    EXPECT_EQ(formatter.stringForObjectValue(result), "2, 1.1SS, 3FF+1d");

    ASSERT_TRUE(formatter.getObjectValue(&result, "", nullptr));
    EXPECT_TRUE(result.arrayValue().empty());
    EXPECT_EQ(formatter.stringForObjectValue(result), "");
    EXPECT_EQ(formatter.stringForObjectValue(Value("2")), "");

    std::string editing;
    EXPECT_TRUE(formatter.isPartialStringValid("2, q", &editing, nullptr));
    EXPECT_EQ(editing, "2, q");

    // A dependents list: the copy keeps the item formatter's end.
    formatter.dependencyFormatter()->setShowingDependents(true);
    Ref<ZKDependenciesFormatter> copy = formatter.copy();
    EXPECT_NE(copy->dependencyFormatter(), formatter.dependencyFormatter());
    std::vector<Ref<ZKDependency>> links = copy->dependenciesForString("1.1, 2");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->dependent(), first);
    EXPECT_EQ(copy->stringForDependencies(links), "1.1, 2");
}

TEST_F(DependencyFormatterTest, TaskColumnsShowLinksThroughTheListFormatters)
{
    edit([&] {
        ZKDependency::dependencyWithPrerequisite(third, fourth, ZKDependency::StartToStart);
        ZKDependency::dependencyWithPrerequisite(first, fourth);
    });
    const auto column = [&](const Ref<ZKTask>& task, const char* identifier) {
        const Value value = task->valueForKey(ZKTask::keyForIdentifier(identifier));
        return actual->stringValueForObjectValue(value, identifier, *task);
    };
    EXPECT_EQ(column(fourth, ZKPrerequisiteNumbers), "2SS, 1.1");
    EXPECT_EQ(column(third, ZKDependentNumbers), "3SS");
    EXPECT_EQ(column(third, ZKPrerequisiteNumbers), "");
}

} // namespace
} // namespace zk
