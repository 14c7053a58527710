#pragma once
// References to files passed between the application and a service: the
// absolute path of the file in UTF-8. Resolving refuses anything that is
// not an absolute path without NUL characters.

#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <optional>

namespace zk {

Data bookmarkDataForPath(const std::filesystem::path& path);
std::optional<std::filesystem::path> pathByResolvingBookmarkData(const Data& bookmark);

} // namespace zk
