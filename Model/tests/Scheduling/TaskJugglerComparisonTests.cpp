// Random plans scheduled both by this engine and by TaskJuggler (tj3), an
// independent scheduler, must give the same start and end of every task to
// the minute. The plans stay within what both express alike: the standard
// week (Monday to Friday 8:00-12:00 and 13:00-17:00), efforts in whole hours
// worked by one resource at 100 % of its own (TaskJuggler levels shared
// resources), links with working-time lags in whole hours, no constraints.
//
// - Forward plans: a fixed start, every task as soon as possible, links
//   finish-to-start and start-to-start ("depends", "depends { onstart }").
// - Backward plans: a fixed end, every task as late as possible, links
//   finish-to-start and finish-to-finish ("precedes", "precedes { onend }").
//   Here both systems mean the same by "as late as possible": a task ends
//   as late as its successors (or, without any, the fixed end) allow. That
//   is why the comparison leaves out late tasks in forward plans, which
//   TaskJuggler places against its successors' actual starts and this engine
//   against their latest starts.
//
// TaskJuggler runs in a private temporary directory with an argument vector
// (no shell) and writes a CSV report, which is read back and compared.

#include "Model/tests/SchedulingRecipe.h"
#include "Model/tests/TaskJugglerProject.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace zk::test {
namespace {

namespace fs = std::filesystem;

using test::hour;

// A flat plan of tasks with one resource each; links only from earlier to
// later tasks, so none closes a loop.
Recipe randomPlan(unsigned seed, bool backward)
{
    std::mt19937 rng(seed);
    const auto pick = [&](size_t n) { return size_t(rng() % n); };
    Recipe recipe;
    if (backward)
        recipe.fixedEndDay = 9002 + 7 * 12 + 4;
    else
        recipe.startDay = 9002;
    const int count = 18;
    for (int id = 1; id <= count; ++id) {
        RecipeTask task;
        task.effort = double(1 + pick(24)) * hour;
        task.scheduleType = backward ? ZKTask::AsLateAsPossible : ZKTask::AsSoonAsPossible;
        task.assignments.push_back({id, 1.0});
        recipe.tasks[id] = task;
        recipe.children[0].push_back(id);
        recipe.resources.push_back(RecipeResource{id, {}, std::nullopt});
    }
    for (int dependent = 2; dependent <= count; ++dependent) {
        const size_t links = pick(3);
        std::set<int> used;
        for (size_t i = 0; i < links; ++i) {
            const int prerequisite = 1 + int(pick(size_t(dependent - 1)));
            if (!used.insert(prerequisite).second)
                continue;
            RecipeLink link;
            link.prerequisite = prerequisite;
            link.dependent = dependent;
            const bool finishToStart = pick(3) != 0;
            link.kind = finishToStart ? ZKDependency::FinishToStart
                                      : (backward ? ZKDependency::FinishToFinish : ZKDependency::StartToStart);
            link.lag = pick(2) == 0 ? 0 : double(pick(13)) * hour;
            recipe.links.push_back(link);
        }
    }
    return recipe;
}

// The recipe as TaskJuggler's plan: every task has one assignment, of its
// own resource at 100 %.
taskjuggler::Plan taskJugglerPlan(const Recipe& recipe)
{
    taskjuggler::Plan plan;
    plan.fixedEndDay = recipe.fixedEndDay;
    plan.startDay = recipe.startDay;
    for (const RecipeResource& resource : recipe.resources)
        plan.resources.push_back(resource.id);
    for (int id : recipe.outline()) {
        const RecipeTask& task = recipe.tasks.at(id);
        plan.tasks.push_back({id, task.effort / hour, task.assignments.front().first, false});
    }
    for (const RecipeLink& link : recipe.links)
        plan.links.push_back({link.prerequisite, link.dependent, link.kind, link.lag / hour});
    return plan;
}

class TaskJugglerComparisonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = taskjuggler::findProgram();
        if (!program)
            GTEST_SKIP() << "tj3 is not installed";
    }

    // Both schedules of the recipe, task by task ("T3: 9002+08:00 - ...").
    void expectSameDates(const Recipe& recipe)
    {
        taskjuggler::TemporaryDirectory directory;
        ASSERT_FALSE(directory.path().empty()) << "no temporary directory";
        const taskjuggler::Plan theirPlan = taskJugglerPlan(recipe);
        const auto scheduled = taskjuggler::schedule(*program, theirPlan, directory.path());
        ASSERT_TRUE(scheduled) << "tj3 failed:\n" << taskjuggler::readFile(directory.path() / "tj3.log")
                               << "\nplan:\n" << taskjuggler::projectText(theirPlan);
        const std::map<std::string, std::string>& theirs = *scheduled;

        ScratchPlan plan;
        std::map<int, Ref<ZKTask>> tasks;
        plan.edit([&] { tasks = buildRecipe(*plan.scenario, recipe); });
        plan.settle();
        std::ostringstream mine, expected;
        for (int id : recipe.outline()) {
            const auto it = theirs.find(recipeTitle(id));
            expected << recipeTitle(id) << ": " << (it == theirs.end() ? "missing" : it->second) << "\n";
            mine << recipeTitle(id) << ": " << recipeDateText(tasks.at(id)->startDate()) << " - "
                 << recipeDateText(tasks.at(id)->endDate()) << "\n";
        }
        EXPECT_EQ(mine.str(), expected.str()) << "plan:\n" << taskjuggler::projectText(theirPlan);
    }

    std::optional<fs::path> program;
};

TEST_F(TaskJugglerComparisonTest, ForwardPlansAsSoonAsPossibleGiveTheSameDates)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectSameDates(randomPlan(seed, false));
    }
}

TEST_F(TaskJugglerComparisonTest, BackwardPlansAsLateAsPossibleGiveTheSameDates)
{
    for (const unsigned seed : {4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectSameDates(randomPlan(seed, true));
    }
}

}  // namespace
}  // namespace zk::test
