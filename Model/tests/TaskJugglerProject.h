#pragma once
// Running TaskJuggler (tj3) on a plan: the project file of a flat plan of
// effort tasks, each worked by one resource of its own on the standard week
// (Monday to Friday 8:00-12:00 and 13:00-17:00, UTC, one-hour slots), the
// program run in a private temporary directory with an argument vector (no
// shell), and its CSV report of task dates read back.
//
// Shared by the comparison tests and the scheduling benchmark; it uses
// nothing of the test framework. Tasks are named "t<id>" in the project and
// "T<id>" in the report read back, resources "r<id>".

#include "Model/Plan/ZKDependency.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

extern char** environ;

namespace zk::taskjuggler {

namespace fs = std::filesystem;

struct Task {
    int id = 0;
    // Whole working hours.
    double effortHours = 1;
    // The resource that works the task at 100 %.
    int resource = 0;
    bool asLateAsPossible = false;
};

struct Link {
    int prerequisite = 0;
    int dependent = 0;
    // FinishToStart, StartToStart (forward plans) or FinishToFinish
    // (backward plans).
    int32_t kind = ZKDependency::FinishToStart;
    // Working hours; 0 for none.
    double lagHours = 0;
};

struct Plan {
    // In the order they are written.
    std::vector<Task> tasks;
    std::vector<Link> links;
    std::vector<int> resources;
    // A plan with a fixed end ends at 17:00 of this day (day 0 is 1 January
    // 2001); otherwise it starts at 0:00 of startDay.
    std::optional<int64_t> fixedEndDay;
    int64_t startDay = 0;
};

// The tj3 program on the search path, or none.
inline std::optional<fs::path> findProgram()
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
inline int runProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& log)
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

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "YYYY-MM-DD-hh:mm" of a day number (day 0 is 1 January 2001) and hour.
inline std::string dateText(int64_t day, int hourOfDay)
{
    using namespace std::chrono;
    const year_month_day date{sys_days{year{2001} / January / 1} + days{day}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u-%02d:00", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), hourOfDay);
    return text;
}

// "day+hh:mm" (day number, time of day) of a report's "YYYY-MM-DD hh:mm",
// or "" for anything else.
inline std::string dayTextOfReportDate(const std::string& text)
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

// The project file of the plan, with a CSV report "dates" of every task's
// start and end. A forward plan starts its unlinked tasks at its start; in
// a backward plan tasks are written with their successors ("precedes") and
// the unlinked ones end at the fixed end.
inline std::string projectText(const Plan& plan)
{
    std::ostringstream out;
    const bool backward = plan.fixedEndDay.has_value();
    const int64_t first = backward ? *plan.fixedEndDay - 400 : plan.startDay;
    out << "project zk \"Comparison\" " << dateText(first, 0) << " - " << dateText(first + 420, 0)
        << " {\n  timezone \"UTC\"\n  timingresolution 60min\n"
        << "  workinghours mon-fri 8:00-12:00, 13:00-17:00\n  workinghours sat, sun off\n}\n";
    for (int resource : plan.resources)
        out << "resource r" << resource << " \"R" << resource << "\"\n";
    std::unordered_map<int, std::vector<const Link*>> linksOf;
    for (const Link& link : plan.links)
        linksOf[backward ? link.prerequisite : link.dependent].push_back(&link);
    for (const Task& task : plan.tasks) {
        out << "task t" << task.id << " \"T" << task.id << "\" {\n  effort " << task.effortHours << "h\n"
            << "  allocate r" << task.resource << "\n";
        const auto found = linksOf.find(task.id);
        const bool linked = found != linksOf.end();
        if (linked) {
            for (const Link* link : found->second) {
                const int other = backward ? link->dependent : link->prerequisite;
                out << (backward ? "  precedes t" : "  depends t") << other << " {";
                if (link->kind == ZKDependency::StartToStart)
                    out << " onstart";
                if (link->kind == ZKDependency::FinishToFinish)
                    out << " onend";
                if (link->lagHours != 0)
                    out << " gaplength " << link->lagHours << "h";
                out << " }\n";
            }
        }
        if (backward) {
            out << "  scheduling alap\n";
            if (!linked)
                out << "  end " << dateText(*plan.fixedEndDay, 17) << "\n";
        } else {
            if (task.asLateAsPossible)
                out << "  scheduling alap\n";
            if (!linked)
                out << "  start " << dateText(plan.startDay, 0) << "\n";
        }
        out << "}\n";
    }
    out << "taskreport dates \"dates\" {\n  formats csv\n  columns id, start, end\n"
        << "  timeformat \"%Y-%m-%d %H:%M\"\n  hideresource 1\n}\n";
    return out.str();
}

// Task title ("T<id>") to "start - end" ("day+hh:mm - day+hh:mm") from the
// report's lines "t<id>";"YYYY-MM-DD hh:mm";"YYYY-MM-DD hh:mm".
inline std::map<std::string, std::string> readReport(const std::string& csv)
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

// Writes the plan into the directory and runs tj3 on it. Answers the
// report's dates, or none when tj3 failed (its output is then in
// "tj3.log" in the directory).
inline std::optional<std::map<std::string, std::string>> schedule(const fs::path& program, const Plan& plan,
                                                                  const fs::path& directory)
{
    const fs::path file = directory / "plan.tjp";
    {
        std::ofstream out(file);
        out << projectText(plan);
    }
    const fs::path log = directory / "tj3.log";
    const int status = runProgram(program, {"--silent", "--no-color", "-o", directory.string(), file.string()}, log);
    if (status != 0)
        return std::nullopt;
    return readReport(readFile(directory / "dates.csv"));
}

} // namespace zk::taskjuggler
