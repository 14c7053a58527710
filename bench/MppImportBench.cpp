// Importing an MPP file into a plan package, beside reading the same file
// with the MPP reader alone.
//
// - read: the compound file opened, the reader of its version made (which
//   reads the project's objects) and every task's, resource's, assignment's
//   and calendar's object asked for, with each task's name, start, finish,
//   duration and work;
// - import: the whole import (template copy, the actual plan and every
//   baseline mapped, the package's files written), the package then removed.
//
// Each measure is repeated and its median reported with the ratio of the two.
//
// The package starts from the application's factory template "Empty Plan".
//
//   mpp_import_bench [FILE.mpp [REPETITIONS]]
//
// Without a file, the largest MPP file of the shared test data is used.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPAbsProjectReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPVersionReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace zk;

namespace {

double medianMilliseconds(int repetitions, const std::function<void()>& work)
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

fs::path largestSharedMppFile()
{
    fs::path largest;
    std::uintmax_t largestSize = 0;
    fs::path data = fs::path(ZK_SHARED_TESTDATA_DIR);
    for (const char* folder : {"mpp", "mpp-more"}) {
        std::error_code code;
        if (!fs::is_directory(data / folder, code))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data / folder)) {
            std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".mpp" || name.find("mpp8") != std::string::npos ||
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

void readAlone(const fs::path& file)
{
    Ref<SSLRoot> root = make<SSLRoot>(file.c_str());
    Ref<HNMSPIMPPReader> reader = HNMSPIMPPVersionReader(file.string()).getMppReader(*root, true, nullptr);
    HNMSPIMPPAbsProjectReader* project = reader ? reader->projectReader() : nullptr;
    if (!project) {
        std::fprintf(stderr, "mpp_import_bench: %s cannot be read\n", file.c_str());
        std::exit(1);
    }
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

} // namespace

int main(int argc, char** argv)
{
    fs::path file = argc > 1 ? fs::path(argv[1]) : largestSharedMppFile();
    int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    if (file.empty()) {
        std::fprintf(stderr, "mpp_import_bench: no MPP file given and none in the shared test data\n");
        return 1;
    }
    setMinimumLogLevel(LogLevel::Warning);
    fs::path scratch = fs::temp_directory_path() / ("mpp_import_bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    fs::path templatePackage = ZK_FACTORY_TEMPLATE;
    fs::path output = scratch / "out";
    fs::create_directories(output);

    double read = medianMilliseconds(repetitions, [&] { readAlone(file); });
    double import = medianMilliseconds(repetitions, [&] {
        MppImportRequest request{file, templatePackage, output, true, {}};
        Error failure;
        std::optional<fs::path> package = importMppFile(request, &failure);
        if (!package) {
            std::fprintf(stderr, "mpp_import_bench: %s\n", failure.localizedDescription.c_str());
            std::exit(1);
        }
        fs::remove_all(*package);
    });
    std::printf("%s (%ju bytes), median of %d runs\n", file.filename().c_str(), std::uintmax_t(fs::file_size(file)),
                repetitions);
    std::printf("  read alone  %9.2f ms\n", read);
    std::printf("  import      %9.2f ms  (%.2f times the read)\n", import, import / read);
    fs::remove_all(scratch);
    return 0;
}
