#include "Platform/Service/ServiceBookmark.h"

#include <algorithm>

namespace zk {

Data bookmarkDataForPath(const std::filesystem::path& path)
{
    std::string text = std::filesystem::absolute(path).lexically_normal().string();
    return Data(text.begin(), text.end());
}

std::optional<std::filesystem::path> pathByResolvingBookmarkData(const Data& bookmark)
{
    if (bookmark.empty() || bookmark.front() != '/' || std::find(bookmark.begin(), bookmark.end(), 0) != bookmark.end())
        return std::nullopt;
    return std::filesystem::path(std::string(bookmark.begin(), bookmark.end())).lexically_normal();
}

} // namespace zk
