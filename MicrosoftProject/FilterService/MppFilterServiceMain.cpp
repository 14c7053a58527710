// The MPP filter service program. The application starts it for one
// connection, with the connection's socket at descriptor 3 and pipes as its
// standard output and standard error; it serves requests until the
// application closes the connection.

#include "MicrosoftProject/FilterService/FilterServiceSupport.h"
#include "MicrosoftProject/FilterService/MppFilterService.h"

#include <memory>

using namespace zk;

int main()
{
    std::unique_ptr<MppFilterService> service;
    return runFilterService("zarvik-mpp-filter", [&service](const std::filesystem::path& folder) {
        service = std::make_unique<MppFilterService>(folder);
        return [&service](const Value& request) { return service->handleRequest(request); };
    });
}
