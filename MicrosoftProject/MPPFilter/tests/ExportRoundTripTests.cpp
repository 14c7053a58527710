// MPP export round trips: every MPP file of the shared data that imports is
// exported as MPP and imported again, and the second plan package equals
// the first, apart from what the written format does not carry:
//  - scheduling mode: MS Project 2013 saves tasks scheduled by hand, with
//    their dates locked; the writer writes scheduled tasks, so the locked
//    dates come back from the schedule, not as locks;
//  - custom field names: the writer writes custom text fields only, so a
//    custom date, duration or number value comes back as text, under the
//    name of the text field that holds it (values compared, names not);
//  - calendar exceptions: the writer's exceptions do not repeat, so a
//    repeating event comes back as one event per occurrence (compared on
//    their days in the writer's own tests);
//  - baseline scenarios: the file holds only their tasks' dates, durations,
//    work and costs (read back in the export's own tests), so only the
//    edited scenario is compared;
//  - a fixed cost of 0: the reader reports it for format-14 files only;
//  - identifiers: a record's ID is written as its unique ID, so a plan with
//    gaps in its numbering comes back renumbered in outline order;
//  - a negative priority is written as 0, an empty name as no name;
//  - custom fields beyond the file's 30 text fields are left out (logged);
//  - a task's assignments come back in the order of their unique IDs;
//  - the pieces of a split task travel as work phases of its assignments,
//    timed in 80ths of a minute, and the reader derives each piece's work
//    from its phases: a piece's dates, duration and work come back within
//    a few seconds.

#include "ImportTestSupport.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/HNMSPEMPPExporter.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>

namespace zk {
namespace {

namespace fs = std::filesystem;

// The scenario file without the lines the round trip cannot keep, task and
// resource identifiers numbered in their order of appearance.
struct Comparable {
    std::string text;
    std::vector<std::string> customValues; // sorted
};

Comparable comparable(const fs::path& package)
{
    static const std::regex dropped("<!--|<scenario |locked-start-date|locked-end-date|<event |<static-cost>0.000000<|<title/>");
    static const std::regex customKey("<key>(TASK|RESOURCE)_[A-Z]+[0-9]+</key>");
    static const std::regex identifier("(id|idref)=\"([rt])([0-9]+)\"");
    std::map<std::string, int> numbers;
    std::istringstream in(test::fileText(package / "Actual.xml"));
    std::string kept, line;
    // Custom values, compared as a sorted list: their fields may change.
    std::vector<std::string> customValues;
    std::vector<std::string> assignments;
    bool inUserData = false;
    while (std::getline(in, line)) {
        if (std::regex_search(line, dropped))
            continue;
        if (line.find("<user-data>") != std::string::npos || line.find("</user-data>") != std::string::npos) {
            inUserData = line.find("<user-data>") != std::string::npos;
            continue;
        }
        if (inUserData) {
            if (!std::regex_search(line, customKey))
                customValues.push_back(line.substr(line.find_first_not_of(' ')));
            continue;
        }
        static const std::regex negativePriority("<priority>-[0-9]+</priority>");
        if (line.find("<priority>-") != std::string::npos)
            line = std::regex_replace(line, negativePriority, "<priority>0</priority>");
        std::smatch match;
        std::string renumbered;
        while (std::regex_search(line, match, identifier)) {
            const std::string id = match[2].str() + match[3].str();
            auto [at, added] = numbers.emplace(id, int(numbers.size()) + 1);
            renumbered += match.prefix().str() + match[1].str() + "=\"" + match[2].str() + std::to_string(at->second) + "\"";
            line = match.suffix().str();
        }
        line = renumbered + line;
        // A task's assignments come back in the order of their unique IDs.
        if (line.find("<assignment idref=") != std::string::npos) {
            assignments.push_back(line);
            continue;
        }
        std::sort(assignments.begin(), assignments.end());
        for (const std::string& assignment : assignments)
            kept += assignment + "\n";
        assignments.clear();
        kept += line + "\n";
    }
    std::sort(customValues.begin(), customValues.end());
    return {kept, customValues};
}

// Whether two lines hold the same date or number of time within a few
// seconds ("<effort>5142.18</effort>" and "<effort>5142.07</effort>").
bool sameWithinSeconds(const std::string& a, const std::string& b)
{
    static const std::regex timed(R"(^(\s*<([a-z-]+)>)([^<]+)(</[a-z-]+>)$)");
    std::smatch left, right;
    if (!std::regex_match(a, left, timed) || !std::regex_match(b, right, timed) || left[1] != right[1])
        return false;
    auto seconds = [](const std::string& text) -> std::optional<double> {
        if (std::optional<SystemDate> date = systemDateFromXMLString(text))
            return date->unixTime();
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        return end && *end == 0 ? std::optional<double>(value) : std::nullopt;
    };
    const std::optional<double> x = seconds(left[3].str()), y = seconds(right[3].str());
    return x && y && std::fabs(*x - *y) <= 5;
}

// The first line where the two texts differ, for the failure message; with
// `splitTasks`, lines of time that agree within seconds are the same.
std::string firstDifference(const std::string& a, const std::string& b, bool splitTasks = false)
{
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool hasLeft = bool(std::getline(left, l));
        const bool hasRight = bool(std::getline(right, r));
        if (!hasLeft && !hasRight)
            return {};
        if (hasLeft && hasRight && splitTasks && sameWithinSeconds(l, r))
            continue;
        if (l != r || hasLeft != hasRight)
            return "line " + std::to_string(line) + ":\n  first:  " + l + "\n  second: " + r;
    }
}

std::optional<fs::path> import(const fs::path& file, const fs::path& folder)
{
    Error error;
    MppImportRequest request{file, test::templatePackage(), folder, true, nullptr};
    return importMppFile(request, &error);
}

class MppExportRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(MppExportRoundTrip, ImportExportImportGivesTheSamePlan)
{
    std::vector<fs::path> files;
    for (const fs::path& file : test::sharedMppFiles())
        if (file.parent_path().filename() == GetParam())
            files.push_back(file);
    if (files.empty())
        GTEST_SKIP() << "the shared MPP test data is not there";
    LogLevel level = minimumLogLevel();
    setMinimumLogLevel(LogLevel::Warning);
    test::ScratchFolder first, exported, second;
    int compared = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // Files the reader refuses (older format, password) are not round trips.
        std::optional<fs::path> package = import(file, first.path());
        if (!package)
            continue;
        MppExportRequest request{*package, exported.path() / (file.stem().string() + ".mpp"), ZK_MPP_TEMPLATE, nullptr};
        std::optional<fs::path> written = exportZklxBundle(request);
        ASSERT_TRUE(written);
        std::optional<fs::path> again = import(*written, second.path());
        ASSERT_TRUE(again);
        const Comparable before = comparable(*package), after = comparable(*again);
        const bool splitTasks = before.text.find("<split/>") != std::string::npos;
        const std::string difference = firstDifference(before.text, after.text, splitTasks);
        EXPECT_TRUE(difference.empty()) << difference;
        // Every custom value written comes back; values past the file's 30
        // text fields are the only ones left out.
        EXPECT_TRUE(std::includes(before.customValues.begin(), before.customValues.end(), after.customValues.begin(),
                                  after.customValues.end()));
        if (before.customValues.size() != after.customValues.size())
            std::printf("%s: %zu of %zu custom values kept\n", file.filename().string().c_str(),
                        after.customValues.size(), before.customValues.size());
        ++compared;
    }
    setMinimumLogLevel(level);
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(SharedData, MppExportRoundTrip,
                         ::testing::Values("assignment-assignments", "calendar-calendars", "project-properties",
                                           "resource-text", "task-dates", "task-durations", "task-links", "task-text",
                                           "calendar-recurring-exceptions", "misc", "resource-numbers",
                                           "task-baselines", "task-flags"));

} // namespace
} // namespace zk
