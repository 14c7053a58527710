#include "Platform/Foundation/StringUtilities.h"

namespace zk {

std::string componentsJoinedByComma(const std::vector<std::string>& components)
{
    std::string out;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            out += ',';
        out += components[i];
    }
    return out;
}

namespace {

std::vector<std::string> splitPath(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Components of a standardized path; an absolute path starts with "".
std::vector<std::string> standardComponents(std::string_view path)
{
    bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> out;
    if (absolute)
        out.emplace_back();
    for (std::string& p : splitPath(path)) {
        if (p.empty() || p == ".")
            continue;
        if (p == "..") {
            if (!out.empty() && !out.back().empty() && out.back() != "..") {
                out.pop_back();
                continue;
            }
            if (absolute)
                continue;  // ".." at the root stays at the root
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::string joinComponents(const std::vector<std::string>& parts)
{
    if (parts.size() == 1 && parts[0].empty())
        return "/";
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out;
}

} // namespace

std::string stringByStandardizingPath(std::string_view path)
{
    return joinComponents(standardComponents(path));
}

std::optional<std::string> relativePathToFilename(std::string_view basePath, std::string_view filename)
{
    std::vector<std::string> base = standardComponents(basePath);
    std::vector<std::string> file = standardComponents(filename);
    size_t common = 0;
    while (common < base.size() && common < file.size() && base[common] == file[common])
        ++common;
    // The root of two absolute paths is not a common folder: files on
    // different top-level folders keep their absolute path.
    size_t root = !base.empty() && base.front().empty() ? 1 : 0;
    if (common <= root)
        return joinComponents(file);
    std::vector<std::string> result(file.begin() + ptrdiff_t(common), file.end());
    for (size_t i = common; i < base.size(); ++i) {
        if (base[i] != "..") {
            result.insert(result.begin(), "..");
            continue;
        }
        // The base goes up where the file went down: only a leading ".."
        // of the result can answer for it.
        if (result.empty() || result.front() != "..")
            return std::nullopt;
        result.erase(result.begin());
    }
    return joinComponents(result);
}

std::string stringByRemovingSuffix(std::string_view string, std::string_view suffix)
{
    if (string.size() >= suffix.size() && string.substr(string.size() - suffix.size()) == suffix)
        return std::string(string.substr(0, string.size() - suffix.size()));
    return std::string(string);
}

std::vector<std::string> componentsSeparatedByCharacter(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(begin));
            return parts;
        }
        parts.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

} // namespace zk
