// The XML filter service program. The application starts it for one
// connection, with the connection's socket at descriptor 3 and pipes as its
// standard output and standard error; it serves requests until the
// application closes the connection. Packages are written into a folder of
// its own under the temporary folder, readable only by the user.

#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/XmlFilterService.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Service/ServiceListener.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zk;

int main()
{
    // Log lines go out as they are, one per line, on standard error.
    setLogSink([](LogLevel, const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvik-xml-filter-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("XmlFilterService: cannot make its temporary folder");
        return 1;
    }
    XmlFilterService service{std::filesystem::path(pattern)};
    ServiceListener listener([&service](const Value& request) { return service.handleRequest(request); });
    int status = listener.resume();
    // The folder goes when the application took every package out of it.
    std::error_code ignored;
    std::filesystem::remove(pattern, ignored);
    return status;
}
