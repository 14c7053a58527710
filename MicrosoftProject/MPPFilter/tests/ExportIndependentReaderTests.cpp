// MPP files made by the export, read by an independent MS Project reader
// (mppdump): for the plans MS Project 2013 saved in format 14, the tasks
// (name, start, finish, duration, work), the links (with their lags in
// minutes), the resources and the assignments it finds in the exported file
// are those it finds in MS Project's own file. Not compared, with the
// reason: task IDs and unique IDs (the writer numbers tasks in outline
// order), the manual-scheduling flag (the writer writes scheduled tasks), the
// project summary task (the writer names it as the format's template does),
// calendar day lines of resource calendars (written in full, inherited in
// MS Project's files), and the work of the assignment without resource that
// every unassigned task carries (the writer gives it the task's work, 0,
// where MS Project stores the duration's worth).

#include "ImportTestSupport.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/HNMSPEMPPExporter.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

// Runs a program with an argument vector; its exit status (-1 when it could
// not run) and its standard output.
int runReader(const std::vector<std::string>& argv, std::string* output)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string mppdumpPath() { return std::string(ZK_SHARED_TESTDATA_DIR) + "/../tools/mpxj-dump/mppdump"; }

// Lags as minutes of an 8-hour day and 5-day week: "1w" and "5d" agree.
std::string lagInMinutes(const std::string& lag)
{
    std::smatch m;
    static const std::regex lagPattern("(-?[0-9.]+)(m|h|d|w)");
    if (!std::regex_match(lag, m, lagPattern))
        return lag;
    const double value = std::stod(m[1]);
    const double perUnit = m[2] == "m" ? 1 : m[2] == "h" ? 60 : m[2] == "d" ? 480 : 2400;
    return std::to_string(long(value * perUnit)) + "m";
}

// The lines of a dump that the export must keep, in a comparable form.
std::multiset<std::string> comparableDump(const std::string& dump)
{
    static const std::regex task("^task uid=([0-9]+) id=[0-9]+ (level=.* work=[^ ]+) ");
    static const std::regex link("^link pred=[0-9]+ succ=[0-9]+ (type=[A-Z]+) lag=([^ ]+)");
    static const std::regex assignment("^assignment task=[0-9]+ (resource=.*)$");
    std::multiset<std::string> lines;
    std::istringstream in(dump);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, task) && m[1] != "0")
            lines.insert("task " + m[2].str());
        else if (std::regex_search(line, m, link))
            lines.insert("link " + m[1].str() + " lag=" + lagInMinutes(m[2]));
        else if (std::regex_search(line, m, assignment) && line.find("resource=-") == std::string::npos)
            lines.insert("assignment " + m[1].str());
        else if (line.rfind("resource uid=", 0) == 0 && line.find("uid=0 ") == std::string::npos)
            lines.insert(std::regex_replace(line, std::regex(" calendar=.*"), ""));
    }
    return lines;
}

TEST(MppExportIndependentReader, AgreesWithMsProjectsOwnFile)
{
    std::vector<fs::path> files;
    for (const fs::path& file : test::sharedMppFiles())
        if (file.filename().string().find("project2013-mpp14") != std::string::npos)
            files.push_back(file);
    if (files.empty() || !fs::exists(mppdumpPath()) || [] { std::string out; return runReader({"java", "-version"}, &out); }() != 0)
        GTEST_SKIP() << "the shared MPP test data, mppdump or java is missing";
    LogLevel level = minimumLogLevel();
    setMinimumLogLevel(LogLevel::Warning);
    test::ScratchFolder scratch;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Error error;
        std::optional<fs::path> package = importMppFile({file, test::templatePackage(), scratch.path(), true, nullptr}, &error);
        ASSERT_TRUE(package);
        std::optional<fs::path> written =
            exportZklxBundle({*package, scratch.path() / file.filename(), ZK_MPP_TEMPLATE, nullptr});
        ASSERT_TRUE(written);
        std::string original, exported;
        ASSERT_EQ(runReader({mppdumpPath(), "--no-meta", file.string()}, &original), 0);
        ASSERT_EQ(runReader({mppdumpPath(), "--no-meta", written->string()}, &exported), 0);
        const std::multiset<std::string> want = comparableDump(original), got = comparableDump(exported);
        for (const std::string& line : want)
            EXPECT_TRUE(got.count(line)) << "missing from the exported file: " << line;
    }
    setMinimumLogLevel(level);
}

} // namespace
} // namespace zk
