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

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zk::test {
namespace {

namespace fs = std::filesystem;

constexpr double hour = recipeHour;

// The tj3 program on the search path, or none.
std::optional<fs::path> findTaskJuggler()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/usr/local/bin";
    size_t from = 0;
    while (from <= dirs.size()) {
        const size_t to = std::min(dirs.find(':', from), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(from, to - from)) / "tj3";
        if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return std::nullopt;
}

// A private directory removed with everything in it when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "zk-taskjuggler-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs the program with the arguments, its output going to the log file;
// answers its exit status, or -1 when it could not run or was killed.
int runProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& log)
{
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "YYYY-MM-DD-hh:mm" of a day number (day 0 is 1 January 2001) and hour.
std::string taskJugglerDate(int64_t day, int hourOfDay)
{
    using namespace std::chrono;
    const year_month_day date{sys_days{year{2001} / January / 1} + days{day}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u-%02d:00", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), hourOfDay);
    return text;
}

// "YYYY-MM-DD hh:mm" as recipeDateText writes it ("day+hh:mm"), or "" for
// anything else.
std::string dayTextOfReportDate(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d", &y, &mo, &d, &h, &mi) != 5)
        return {};
    using namespace std::chrono;
    const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    if (!date.ok())
        return {};
    const int64_t dayNumber = (sys_days{date} - sys_days{year{2001} / January / 1}).count();
    char out[48];
    std::snprintf(out, sizeof out, "%lld+%02d:%02d", static_cast<long long>(dayNumber), h, mi);
    return out;
}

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

// The TaskJuggler project of the recipe: same week, UTC, one-hour slots.
std::string taskJugglerProject(const Recipe& recipe)
{
    std::ostringstream out;
    const bool backward = recipe.fixedEndDay.has_value();
    const int64_t first = backward ? *recipe.fixedEndDay - 400 : recipe.startDay;
    out << "project zk \"Comparison\" " << taskJugglerDate(first, 0) << " - " << taskJugglerDate(first + 420, 0)
        << " {\n  timezone \"UTC\"\n  timingresolution 60min\n"
        << "  workinghours mon-fri 8:00-12:00, 13:00-17:00\n  workinghours sat, sun off\n}\n";
    for (const RecipeResource& resource : recipe.resources)
        out << "resource " << "r" << resource.id << " \"" << recipeResourceName(resource.id) << "\"\n";
    for (int id : recipe.outline()) {
        const RecipeTask& task = recipe.tasks.at(id);
        out << "task t" << id << " \"" << recipeTitle(id) << "\" {\n  effort " << task.effort / hour << "h\n";
        for (const auto& [resource, units] : task.assignments)
            out << "  allocate r" << resource << "\n";
        bool linked = false;
        for (const RecipeLink& link : recipe.links) {
            const bool mine = backward ? link.prerequisite == id : link.dependent == id;
            if (!mine)
                continue;
            linked = true;
            const int other = backward ? link.dependent : link.prerequisite;
            out << (backward ? "  precedes t" : "  depends t") << other << " {";
            if (link.kind == ZKDependency::StartToStart)
                out << " onstart";
            if (link.kind == ZKDependency::FinishToFinish)
                out << " onend";
            if (link.lag != 0)
                out << " gaplength " << link.lag / hour << "h";
            out << " }\n";
        }
        if (backward) {
            out << "  scheduling alap\n";
            if (!linked)
                out << "  end " << taskJugglerDate(*recipe.fixedEndDay, 17) << "\n";
        } else if (!linked) {
            out << "  start " << taskJugglerDate(recipe.startDay, 0) << "\n";
        }
        out << "}\n";
    }
    out << "taskreport dates \"dates\" {\n  formats csv\n  columns id, start, end\n"
        << "  timeformat \"%Y-%m-%d %H:%M\"\n  hideresource 1\n}\n";
    return out.str();
}

// Task title to "start - end" from the report's lines
// "t<id>";"YYYY-MM-DD hh:mm";"YYYY-MM-DD hh:mm".
std::map<std::string, std::string> readReport(const std::string& csv)
{
    std::map<std::string, std::string> result;
    std::istringstream lines(csv);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted)
                fields.push_back(std::exchange(field, {}));
            else if (c != '\r')
                field += c;
        }
        fields.push_back(field);
        if (fields.size() != 3 || fields[0].size() < 2 || fields[0][0] != 't')
            continue;
        result["T" + fields[0].substr(1)] = dayTextOfReportDate(fields[1]) + " - " + dayTextOfReportDate(fields[2]);
    }
    return result;
}

class TaskJugglerComparisonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = findTaskJuggler();
        if (!program)
            GTEST_SKIP() << "tj3 is not installed";
    }

    // Both schedules of the recipe, task by task ("T3: 9002+08:00 - ...").
    void expectSameDates(const Recipe& recipe)
    {
        TemporaryDirectory directory;
        ASSERT_FALSE(directory.path().empty()) << "no temporary directory";
        const fs::path file = directory.path() / "plan.tjp";
        {
            std::ofstream out(file);
            out << taskJugglerProject(recipe);
        }
        const fs::path log = directory.path() / "tj3.log";
        const int status = runProgram(*program, {"--silent", "--no-color", "-o", directory.path().string(), file.string()}, log);
        ASSERT_EQ(status, 0) << "tj3 failed:\n" << readFile(log) << "\nplan:\n" << readFile(file);
        const std::map<std::string, std::string> theirs = readReport(readFile(directory.path() / "dates.csv"));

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
        EXPECT_EQ(mine.str(), expected.str()) << "plan:\n" << readFile(file);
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
