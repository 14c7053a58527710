#pragma once
// The file type a plan is written as, chosen by the extension of the path it
// goes to.

#include "Platform/Foundation/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zk {

// ".zarvik" gives the legacy plan, ".xml" MS Project XML (through its
// filter program), anything else the native package. A type the program
// cannot write yet gives none with the reason in the error.
std::optional<std::string> documentTypeForSavePath(const std::filesystem::path& path, Error* error);

} // namespace zk
