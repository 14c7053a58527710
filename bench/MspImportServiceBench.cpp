// Opening MS Project files end to end as the program does, beside reading
// the same file with the reader alone.
//
// Files: the largest MPP file and the largest MS Project XML file of the
// shared test data, and a generated MS Project XML file of 10,000 tasks
// (500 summary tasks over 9,500 tasks of one day, each linked to the one
// before it in its group, 200 resources, one assignment per task).
//
// - read alone: for MPP files the compound file opened, the reader of its
//   version made and every task's name, start, finish, duration and work
//   asked for with every resource, assignment and calendar; for XML files
//   the file parsed and the same fields of every task read from the tree;
// - open: ZKDocument::openDocument on the file: the filter service started as
//   a child process, the file imported into a package from the "Empty Plan"
//   template, the package read into a document and scheduled.
//
// Medians of the repetitions, with the ratio of the two.
//
//   msp_import_service_bench [REPETITIONS]

#include "App/ZKDocument.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zk;

namespace {

int repetitions = 5;

double medianMilliseconds(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < repetitions; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

[[noreturn]] void failWith(const std::string& what)
{
    std::fprintf(stderr, "msp_import_service_bench: %s\n", what.c_str());
    std::exit(1);
}

// The largest file of the extension in the shared data that the readers
// take (no MPP 8, no password, no older format saved by a newer version).
fs::path largestSharedFile(const std::string& extension)
{
    fs::path largest;
    std::uintmax_t largestSize = 0;
    for (const char* folder : {"mpp", "mpp-more"}) {
        const fs::path root = fs::path(ZK_SHARED_TESTDATA_DIR) / folder;
        std::error_code code;
        if (!fs::is_directory(root, code))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != extension || name.find("mpp8") != std::string::npos ||
                name.find("-from14") != std::string::npos || name.find("password") != std::string::npos)
                continue;
            if (entry.file_size() > largestSize) {
                largest = entry.path();
                largestSize = entry.file_size();
            }
        }
    }
    return largest;
}

void readMppAlone(const fs::path& file)
{
    Ref<SSLRoot> root = make<SSLRoot>(file.c_str());
    Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(file.string()).getMppReader(*root, true, nullptr);
    HNMSPIMPPAbsProjectReader* project = reader ? reader->projectReader() : nullptr;
    if (!project)
        failWith(file.string() + " cannot be read");
    Error error;
    for (const char* path : {"Resources/Resource", "Assignments/Assignment", "Calendars/Calendar"})
        project->objectsForXQuery(path, &error);
    for (const Value& value : project->objectsForXQuery("Tasks/Task", &error)) {
        Ref<Object> object = value.objectValue();
        auto* task = dynamic_cast<HNMSPIXQuery*>(object.get());
        for (const char* field : {"Name", "Start", "Finish", "Duration", "Work"})
            task->stringValueForXQuery(field, &error);
    }
}

void readXmlAlone(const fs::path& file)
{
    Ref<HNMSPCXMLDocument> document = newXmlDocFromUrlStripNamespace(file.string(), nullptr);
    if (!document)
        failWith(file.string() + " cannot be read");
    Error error;
    for (const char* path : {"Resources/Resource", "Assignments/Assignment", "Calendars/Calendar"})
        document->rootElement()->objectsForXQuery(path, &error);
    for (const Value& value : document->rootElement()->objectsForXQuery("Tasks/Task", &error)) {
        Ref<HNMSPCXMLElement> task = xqObjectAs<HNMSPCXMLElement>(value);
        for (const char* field : {"Name", "Start", "Finish", "Duration", "Work"})
            task->stringValueForXQuery(field, &error);
    }
}

// A plan of `tasks` tasks as MS Project XML: summary tasks of 19 tasks of
// one day each, linked finish to start within their group.
void writeGeneratedPlan(const fs::path& file, int tasks)
{
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
           "<SaveVersion>14</SaveVersion><Title>Generated</Title><ScheduleFromStart>1</ScheduleFromStart>"
           "<StartDate>2024-01-01T08:00:00</StartDate><CalendarUID>1</CalendarUID>\n<Calendars><Calendar><UID>1</UID>"
           "<Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><BaseCalendarUID>-1</BaseCalendarUID><WeekDays>";
    for (int day = 1; day <= 7; ++day) {
        out << "<WeekDay><DayType>" << day << "</DayType><DayWorking>" << (day == 1 || day == 7 ? 0 : 1)
            << "</DayWorking>";
        if (day != 1 && day != 7)
            out << "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime>"
                   "<WorkingTime><FromTime>13:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes>";
        out << "</WeekDay>";
    }
    out << "</WeekDays></Calendar></Calendars>\n<Tasks>\n<Task><UID>0</UID><ID>0</ID><Name>Generated</Name>"
           "<OutlineLevel>0</OutlineLevel><Summary>1</Summary><Type>1</Type></Task>\n";
    std::string assignments;
    int uid = 1;
    int previous = 0;
    for (int index = 0; uid <= tasks; ++index) {
        const bool summary = index % 20 == 0;
        out << "<Task><UID>" << uid << "</UID><ID>" << uid << "</ID><Name>Task " << uid << "</Name><OutlineLevel>"
            << (summary ? 1 : 2) << "</OutlineLevel><Summary>" << (summary ? 1 : 0) << "</Summary><Type>"
            << (summary ? 1 : 0) << "</Type>";
        if (!summary) {
            out << "<Duration>PT8H0M0S</Duration><Work>PT8H0M0S</Work>";
            if (previous)
                out << "<PredecessorLink><PredecessorUID>" << previous << "</PredecessorUID><Type>1</Type>"
                    << "</PredecessorLink>";
            previous = uid;
            assignments += "<Assignment><UID>" + std::to_string(uid) + "</UID><TaskUID>" + std::to_string(uid) +
                           "</TaskUID><ResourceUID>" + std::to_string(1 + uid % 200) +
                           "</ResourceUID><Units>1</Units><Work>PT8H0M0S</Work></Assignment>\n";
        } else {
            previous = 0;
        }
        out << "</Task>\n";
        ++uid;
    }
    out << "</Tasks>\n<Resources>\n<Resource><UID>0</UID><ID>0</ID></Resource>\n";
    for (int resource = 1; resource <= 200; ++resource)
        out << "<Resource><UID>" << resource << "</UID><ID>" << resource << "</ID><Name>Resource " << resource
            << "</Name><Type>1</Type><MaxUnits>1</MaxUnits></Resource>\n";
    out << "</Resources>\n<Assignments>\n" << assignments << "</Assignments>\n</Project>\n";
}

struct Figures {
    std::string name;
    std::uintmax_t bytes = 0;
    double read = 0;
    double open = 0;
};

Figures measure(const fs::path& file, bool mpp)
{
    Figures figures{file.filename().string(), fs::file_size(file)};
    figures.read = medianMilliseconds([&] { mpp ? readMppAlone(file) : readXmlAlone(file); });
    figures.open = medianMilliseconds([&] {
        Error error;
        Ref<ZKDocument> document = ZKDocument::openDocument(file, &error);
        if (!document)
            failWith(file.string() + ": " + error.localizedDescription);
        RunLoop::main().runUntilIdle();
    });
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        repetitions = std::max(1, std::atoi(argv[1]));
    Calendar::setCachedCalendarTimeZone("UTC");
    setMinimumLogLevel(LogLevel::Warning);
    char pattern[] = "/tmp/msp-import-service-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        failWith("no scratch folder");
    const fs::path folder = pattern;
    // Imported documents are untitled; nothing is written beside the files.
    const fs::path generated = folder / "Generated10000.xml";
    writeGeneratedPlan(generated, 10000);

    std::vector<Figures> all;
    if (fs::path mpp = largestSharedFile(".mpp"); !mpp.empty())
        all.push_back(measure(mpp, true));
    if (fs::path xml = largestSharedFile(".xml"); !xml.empty())
        all.push_back(measure(xml, false));
    all.push_back(measure(generated, false));

    std::printf("MS Project files opened through the filter service, medians of %d runs\n\n", repetitions);
    std::printf("| file | bytes | read alone, ms | open through the service, ms | ratio |\n|---|---|---|---|---|\n");
    for (const Figures& figures : all)
        std::printf("| %s | %ju | %.1f | %.1f | %.2f |\n", figures.name.c_str(), figures.bytes, figures.read,
                    figures.open, figures.open / figures.read);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
