#include "Platform/Foundation/Error.h"

namespace zk {

std::string Error::description() const
{
    std::string s = domain + " " + std::to_string(code);
    if (!localizedDescription.empty())
        s += ": " + localizedDescription;
    return s;
}

bool fail(Error* error, std::string domain, long code, std::string message)
{
    if (error)
        *error = Error(std::move(domain), code, std::move(message));
    return false;
}

} // namespace zk
