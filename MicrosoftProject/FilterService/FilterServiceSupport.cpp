#include "MicrosoftProject/FilterService/FilterServiceSupport.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Service/ServiceListener.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace zk {

int runFilterService(const std::string& folderPrefix,
                     const std::function<std::function<std::optional<Value>(const Value&)>(
                         const std::filesystem::path& temporaryFolder)>& makeHandler)
{
    // Log lines go out as they are, one per line, on standard error, which
    // the application reads as the import log.
    setLogSink([](LogLevel, const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/" + folderPrefix + "-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("cannot make the service's temporary folder");
        return 1;
    }
    ServiceListener listener(makeHandler(folder));
    int status = listener.resume();
    // The folder goes when the application took every package out of it.
    std::error_code ignored;
    std::filesystem::remove(folder, ignored);
    return status;
}

std::string filterPackageName(const std::filesystem::path& input)
{
    std::string name = input.stem().string();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return "Imported Plan";
    return name;
}

} // namespace zk
