#include "ViewTypes/TYViewTypesError.h"

#include "Platform/Foundation/StringTable.h"

namespace zk {

bool TYViewTypesFail(Error* error, long code, std::string description)
{
    if (!error)
        return false;
    Error wrapped(TYViewTypesErrorDomain, code, std::move(description));
    if (error->isSet())
        wrapped.userInfo["NSUnderlyingError"] = error->description();
    *error = std::move(wrapped);
    return false;
}

std::string TYViewTypesLocalized(const char* key) { return localizedString(key, TYViewTypesStringTable); }

} // namespace zk
