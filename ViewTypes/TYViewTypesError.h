#pragma once
// The error domain of the outline view types and its string table.

#include "Platform/Foundation/Error.h"

#include <string>

namespace zk {

inline constexpr const char* TYViewTypesErrorDomain = "com.varoworks.frameworks.TYViewTypes.ErrorDomain";
inline constexpr const char* TYViewTypesStringTable = "TYViewTypes";

enum TYViewTypesErrorCode : long {
    TYViewTypesGroupingError = 0,       // an object a command names has no grouping
    TYViewTypesNoPastingSupportError = 1,
};

// Stores an error of this domain, keeping the error the slot held as its
// underlying error; false, so that a failing operation can return it.
bool TYViewTypesFail(Error* error, long code, std::string description);

// The localized text of an English key.
std::string TYViewTypesLocalized(const char* key);

} // namespace zk
