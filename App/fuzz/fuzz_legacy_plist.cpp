// Reads arbitrary bytes as a legacy plan file, the way opening one does:
// the bytes are a single-file plan on disk, read (expanded when
// compressed) as a property list of any form and loaded into a new
// document.

#include "App/ZKDocument.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace zk;

namespace {

std::filesystem::path planPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Calendar::setCachedCalendarTimeZone("UTC");
    // One folder per process, so that parallel fuzzers do not share a file.
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-legacy-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    planPath = std::filesystem::path(pattern) / "Plan.zarvik";
    std::atexit([] { std::filesystem::remove_all(planPath.parent_path()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    {
        std::ofstream out(planPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
        if (!out.flush())
            std::abort();
    }
    {
        Error error;
        (void)ZKDocument::openDocument(planPath, &error);
    }
    RunLoop::main().runUntilIdle();
    return 0;
}
