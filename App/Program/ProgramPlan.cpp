#include "App/Program/ProgramPlan.h"

#include "App/ZKDocument.h"
#include "App/ZKMSPDIImporter.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace zk {

namespace {

// The last lines of a failed import's log, which say why it failed.
void printImportLogTail(const Error& error)
{
    auto log = error.userInfo.find(kZKImportLogKey);
    if (log == error.userInfo.end() || log->second.empty())
        return;
    constexpr size_t shown = 12;
    std::vector<std::string_view> lines;
    std::string_view text = log->second;
    while (!text.empty()) {
        size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    std::fprintf(stderr, "zarvik: the import log ends:\n");
    for (size_t i = lines.size() > shown ? lines.size() - shown : 0; i < lines.size(); ++i)
        std::fprintf(stderr, "  %.*s\n", int(lines[i].size()), lines[i].data());
}

} // namespace

ProgramPlan openProgramPlan(const std::string& path)
{
    Calendar::setCachedCalendarTimeZone("UTC");
    Error error;
    Ref<ZKDocument> document = ZKDocument::openDocument(path, &error);
    if (!document) {
        std::fprintf(stderr, "zarvik: %s\n", error.localizedDescription.c_str());
        printImportLogTail(error);
        return {};
    }
    // Loading schedules on the next turns of the main loop.
    RunLoop::main().runUntilIdle();
    Ref<ZKScenario> actual = document->project()->actualScenario();
    if (!actual) {
        std::fprintf(stderr, "zarvik: the plan has no scenario\n");
        return {};
    }
    return {document, actual};
}

} // namespace zk
